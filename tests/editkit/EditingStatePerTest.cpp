// The editing screens this program opens keep shared state of their own (the lasso screen, the sticker
// eraser's remembered place, the keyboards' segment pictures): it goes after each test, whatever its
// fixture, so that a screen opened on one device is not found again on the next test's.

#include <gtest/gtest.h>

#include "editing/Erase/LassoViewController.h"
#include "editing/StickerErase/StickerEraseViewController.h"
#include "editing/TavikEmojiKeyboard/TavikEmojiKeyboard.h"
#include "editing/TavikEmojiKeyboard/ZXEmojiKeyboardView.h"

namespace {

class EditingStatePerTest : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        LassoViewController::resetForTesting();
        StickerEraseViewController::resetForTesting();
        TavikEmojiKeyboard::resetForTesting();
        ZXEmojiKeyboardView::resetForTesting();
    }
};

const bool editingStateResetAfterEachTest = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new EditingStatePerTest);
    return true;
}();

} // namespace
