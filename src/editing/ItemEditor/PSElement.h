#pragma once
// One element of an item, as an item editor edits it. Its contents belong to a concrete editor.

class PSElement {
public:
    virtual ~PSElement() = default;
};
