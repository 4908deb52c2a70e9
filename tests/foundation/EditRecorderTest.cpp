/*
 * Checks an undo and redo history through what it does to its edits and where it says its cursor
 * is. Fake edits append each forward or backward call to one journal owned by the fixture, and the
 * tests compare that journal and the cursor with the expected state. The cursor is an index into
 * the history, with -1 for nothing to undo, so undo lowers it while the last index stays and
 * leaves room for redo.
 */
#include "foundation/EditRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Writes every message it gets into a shared journal.
class JournalEdit : public EditRecorder::Edit {
public:
    JournalEdit(std::string name, std::vector<std::string>& journal)
        : name_(std::move(name)), journal_(journal) {}
    void forward() override { journal_.push_back(name_ + ".forward"); }
    void backward() override { journal_.push_back(name_ + ".backward"); }

private:
    std::string name_;
    std::vector<std::string>& journal_;
};

class EditRecorderTest : public ::testing::Test {
protected:
    std::shared_ptr<EditRecorder::Edit> edit(const std::string& name) {
        return std::make_shared<JournalEdit>(name, journal_);
    }
    // Both flags must follow from the indexes: curr 0 with last 1 allows undo and redo, while curr
    // -1 with last 1 allows redo alone.
    void expectCursor(std::int64_t curr, std::int64_t last) {
        EXPECT_EQ(recorder_.curr(), curr);
        EXPECT_EQ(recorder_.last(), last);
        EXPECT_EQ(recorder_.undoable(), curr >= 0);
        EXPECT_EQ(recorder_.redoable(), curr < last);
    }

    // Declared before the recorder so that it outlives the recorder's edits, which keep a
    // reference to it.
    std::vector<std::string> journal_;
    EditRecorder recorder_;
};

TEST_F(EditRecorderTest, PushAfterUndoDropsTheRedoTail) {
    expectCursor(-1, -1);
    auto a = edit("a"), b = edit("b"), c = edit("c");
    recorder_.push(a);
    recorder_.push(b);
    EXPECT_EQ(recorder_.top(), b);
    EXPECT_EQ(recorder_.undo(), b);
    EXPECT_EQ(journal_, (std::vector<std::string>{"b.backward"}));
    expectCursor(0, 1);

    // The cursor is at 0, so c takes index 1 from b and the count stays 2.
    recorder_.push(c);
    expectCursor(1, 1);
    EXPECT_EQ(recorder_.count(), 2u);
    EXPECT_EQ(recorder_.undo(), c);
    EXPECT_EQ(recorder_.undo(), a);
    EXPECT_EQ(recorder_.undo(), nullptr);
    expectCursor(-1, 1);
    EXPECT_EQ(journal_, (std::vector<std::string>{"b.backward", "c.backward", "a.backward"}));
}

TEST_F(EditRecorderTest, RedoAppliesTheUndoneEditsInOrder) {
    recorder_.push(edit("a"));
    recorder_.push(edit("b"));
    EXPECT_FALSE(recorder_.redo());
    recorder_.undo();
    recorder_.undo();
    journal_.clear();
    EXPECT_TRUE(recorder_.redo());
    EXPECT_TRUE(recorder_.redo());
    EXPECT_FALSE(recorder_.redo());
    EXPECT_EQ(journal_, (std::vector<std::string>{"a.forward", "b.forward"}));
    expectCursor(1, 1);
}

TEST_F(EditRecorderTest, PopRemovesTheCurrentEditWithTheTailSilently) {
    auto a = edit("a");
    recorder_.push(a);
    recorder_.push(edit("b"));
    recorder_.undo();
    journal_.clear();
    EXPECT_EQ(recorder_.pop(), a);
    EXPECT_TRUE(journal_.empty());
    expectCursor(-1, -1);
    EXPECT_EQ(recorder_.count(), 0u);
    EXPECT_EQ(recorder_.pop(), nullptr);
    EXPECT_EQ(recorder_.top(), nullptr);
}

TEST_F(EditRecorderTest, ClearAndNullEdits) {
    recorder_.push(edit("a"));
    // A null edit must leave the cursor on a.
    recorder_.push(nullptr);
    expectCursor(0, 0);
    recorder_.clear();
    expectCursor(-1, -1);
    EXPECT_EQ(recorder_.undo(), nullptr);
    EXPECT_TRUE(journal_.empty());
}

} // namespace
