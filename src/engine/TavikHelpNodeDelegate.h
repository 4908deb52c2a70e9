#pragma once
// The owner of a help panel: told when the close button is tapped.

#include <memory>

class SKNode;

class TavikHelpNodeDelegate {
public:
    virtual ~TavikHelpNodeDelegate() = default;
    virtual void onHelpClose(const std::shared_ptr<SKNode>& closeNode) = 0;
};
