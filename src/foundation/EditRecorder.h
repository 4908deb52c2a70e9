#pragma once
// An undo and redo list of the caller's edit objects with a cursor. Not locked: its owner calls it from
// one thread.

#include <cstdint>
#include <memory>
#include <vector>

class EditRecorder {
public:
    // An edit the recorder can take back and apply again.
    class Edit {
    public:
        virtual ~Edit() = default;
        virtual void forward() = 0;
        virtual void backward() = 0;
    };

    EditRecorder();

    void clear();
    bool undoable() const;
    bool redoable() const;
    // Drops the redo tail, then records the edit as the last applied one. A null edit is refused.
    void push(std::shared_ptr<Edit> edit);
    // Takes back the edit at the cursor and answers it; nullptr when there is nothing to undo.
    std::shared_ptr<Edit> undo();
    // Applies the edit after the cursor again; false when there is nothing to redo.
    bool redo();
    // Removes the edit at the cursor with the redo tail, without sending it anything.
    std::shared_ptr<Edit> pop();
    std::shared_ptr<Edit> top() const;

    std::int64_t curr() const { return curr_; }
    std::int64_t last() const { return last_; }
    std::size_t count() const { return edits_.size(); }

private:
    std::vector<std::shared_ptr<Edit>> edits_;
    std::int64_t curr_ = -1;
    std::int64_t last_ = -1;
};
