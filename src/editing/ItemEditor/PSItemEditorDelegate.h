#pragma once
// What an item editor reports to; a concrete editor defines the reports it sends.

class PSItemEditorDelegate {
public:
    virtual ~PSItemEditorDelegate() = default;
};
