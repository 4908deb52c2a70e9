/*
 * Keeps edits in one list, where curr_ is the index of the last applied edit and last_ that of the
 * newest one, both -1 when there is none. Undo and redo only move the cursor; push and pop also
 * cut the list behind it.
 */
#include "foundation/EditRecorder.h"

#include "platform/core/Log.h"

#include <utility>

EditRecorder::EditRecorder() {
    clear();
}

void EditRecorder::clear() {
    edits_.clear();
    curr_ = -1;
    last_ = -1;
}

bool EditRecorder::undoable() const {
    return curr_ >= 0;
}

bool EditRecorder::redoable() const {
    return curr_ < last_;
}

void EditRecorder::push(std::shared_ptr<Edit> edit) {
    if (!edit) {
        TLOG_ERROR("Edit recorder: cannot record a null edit");
        return;
    }
    // With three edits and curr_ at 0, this keeps one; the new edit lands at index 1 and both
    // indexes become 1.
    edits_.resize(static_cast<std::size_t>(curr_ + 1));
    edits_.push_back(std::move(edit));
    curr_ += 1;
    last_ = curr_;
}

std::shared_ptr<EditRecorder::Edit> EditRecorder::undo() {
    if (!undoable()) return nullptr;
    auto edit = edits_[static_cast<std::size_t>(curr_)];
    // The cursor moves only after the edit has returned.
    edit->backward();
    curr_ -= 1;
    return edit;
}

bool EditRecorder::redo() {
    if (!redoable()) return false;
    edits_[static_cast<std::size_t>(curr_ + 1)]->forward();
    curr_ += 1;
    return true;
}

std::shared_ptr<EditRecorder::Edit> EditRecorder::pop() {
    if (!undoable()) return nullptr;
    auto edit = edits_[static_cast<std::size_t>(curr_)];
    edits_.resize(static_cast<std::size_t>(curr_));
    curr_ -= 1;
    last_ = curr_;
    return edit;
}

std::shared_ptr<EditRecorder::Edit> EditRecorder::top() const {
    if (!undoable()) return nullptr;
    return edits_[static_cast<std::size_t>(curr_)];
}
