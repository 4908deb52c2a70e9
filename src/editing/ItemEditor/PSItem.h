#pragma once
// An item of a decorated picture, as an item editor edits it. Its contents belong to a concrete editor.

class PSItem {
public:
    virtual ~PSItem() = default;
};
