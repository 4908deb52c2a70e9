/*
 * Builds the buttons of one emoji page, places them in an evenly spaced grid and reports presses
 * to the delegate. The owner creates a page with its grid size, sets the delegate and then calls
 * setButtonTexts, possibly again whenever the page is reused. Emoji buttons come first in buttons_
 * and the three function buttons last; retitling depends on that order. A press is told apart by
 * the button's tag, and an emoji is read back from the button's title.
 */
#include "editing/TavikEmojiKeyboard/ZXEmojiPageView.h"

#include "platform/graphics/UIFont.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"

namespace {

// The emoji font as the app names it; fonts.json maps it to the installed colour emoji font.
constexpr const char* kEmojiFontName = "Apple color emoji";

// Looked up once and shared by all pages; the system font of the same size stands in when the
// named font is not found.
const UIFont& emojiFont() {
    static const UIFont font = UIFont::fontWithName(kEmojiFontName, ZXEmojiPageView::kEmojiFontSize)
                                   .value_or(UIFont::systemFontOfSize(ZXEmojiPageView::kEmojiFontSize));
    return font;
}

} // namespace

std::shared_ptr<ZXEmojiPageView> ZXEmojiPageView::initWithFrame(CGRect frame,
                                                                std::shared_ptr<UIImage> backSpaceButtonImage,
                                                                std::shared_ptr<UIImage> spaceButtonImage,
                                                                std::shared_ptr<UIImage> returnButtonImage,
                                                                CGSize buttonSize, std::uint64_t rows,
                                                                std::uint64_t columns) {
    auto page = std::make_shared<ZXEmojiPageView>();
    // Named with its class because the static initWithFrame here hides the inherited one.
    page->UIView::initWithFrame(frame);
    page->backSpaceButtonImage_ = std::move(backSpaceButtonImage);
    page->spaceButtonImage_ = std::move(spaceButtonImage);
    page->returnButtonImage_ = std::move(returnButtonImage);
    page->buttonSize_ = buttonSize;
    page->rows_ = rows;
    page->columns_ = columns;
    page->buttons_.reserve(rows * columns);
    return page;
}

void ZXEmojiPageView::setButtonTexts(const std::vector<std::string>& texts) {
    // A full page of 32 emoji has 35 buttons and is only retitled for another 32. Going to a last
    // page of 4 needs 7 buttons, so everything is rebuilt.
    if (buttons_.size() == texts.size() + 3) {
        for (std::size_t i = 0; i < texts.size(); ++i)
            buttons_[i]->setTitle(texts[i], UIControlStateNormal);
        return;
    }
    for (const auto& view : std::vector(subviews()))
        view->removeFromSuperview();
    buttons_.clear();
    buttons_.reserve(cellCount());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        auto button = createButtonAtIndex(i);
        button->setTitle(texts[i], UIControlStateNormal);
        addToViewButton(button);
    }
    // A page too small for the function keys has none (and no room for emoji either).
    if (cellCount() < 3) return;
    // Counted from the end of the grid, not from the last emoji: with 35 cells these are 32, 33
    // and 34, even when the page holds only 4 emoji.
    addFunctionButton(cellCount() - 3, backSpaceButtonImage_, kBackSpaceTag);
    addFunctionButton(cellCount() - 2, spaceButtonImage_, kSpaceTag);
    addFunctionButton(cellCount() - 1, returnButtonImage_, kReturnTag);
}

void ZXEmojiPageView::addFunctionButton(std::uint64_t cell, const std::shared_ptr<UIImage>& image, int tag) {
    auto button = createButtonAtIndex(cell);
    button->setImage(image, UIControlStateNormal);
    button->setTag(tag);
    addToViewButton(button);
}

std::shared_ptr<UIButton> ZXEmojiPageView::createButtonAtIndex(std::uint64_t index) const {
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->titleLabel()->setFont(emojiFont());
    // Cells run row by row: with 7 columns, index 9 is column 2 of row 1. A grid without columns
    // puts everything in the first cell instead of dividing by zero.
    const std::uint64_t column = columns_ == 0 ? 0 : index % columns_;
    const std::uint64_t row = columns_ == 0 ? 0 : index / columns_;
    button->setFrame(
        CGRectIntegral({{XMarginForButtonInColumn(column), YMarginForButtonInRow(row)}, buttonSize_}));
    // The button needs a target that is not const, while this method is const. shared_from_this
    // requires the page to be held by a shared_ptr, as initWithFrame makes it.
    auto self = std::const_pointer_cast<ZXEmojiPageView>(
        std::static_pointer_cast<const ZXEmojiPageView>(shared_from_this()));
    button->addTarget(self, &ZXEmojiPageView::emojiButtonPressed, UIControlEventTouchUpInside);
    return button;
}

void ZXEmojiPageView::addToViewButton(const std::shared_ptr<UIButton>& button) {
    buttons_.push_back(button);
    addSubview(button);
}

// For a width of 320 and 7 columns of 45, the 5 spare points give gaps of about 0.71, so column 0
// starts at 0.36 and column 1 at 46.07.
double ZXEmojiPageView::XMarginForButtonInColumn(std::uint64_t column) const {
    const double columns = double(columns_);
    const double gap = columns_ == 0 ? 0 : (bounds().size.width - columns * buttonSize_.width) / columns;
    return gap / 2 + double(column) * (gap + buttonSize_.width);
}

// The same sharing by height: 5 rows of 37 fill 185 points exactly, so the gap is 0 and rows start
// at 0, 37, 74 and so on.
double ZXEmojiPageView::YMarginForButtonInRow(std::uint64_t row) const {
    const double rows = double(rows_);
    const double gap = rows_ == 0 ? 0 : (bounds().size.height - rows * buttonSize_.height) / rows;
    return gap / 2 + double(row) * (gap + buttonSize_.height);
}

void ZXEmojiPageView::emojiButtonPressed(UIButton* button) {
    // Presses are dropped once the keyboard has cleared the delegate.
    if (!button || !delegate_) return;
    switch (button->tag()) {
    case kBackSpaceTag:
        delegate_->emojiPageViewDidPressBackSpace(*this);
        break;
    case kSpaceTag:
        delegate_->emojiPageViewDidPressSpace(*this);
        break;
    case kReturnTag:
        delegate_->emojiPageViewDidPressReturn(*this);
        break;
    // Emoji buttons are given no tag of their own, so whatever is not a function key counts as an
    // emoji.
    default:
        delegate_->emojiPageViewDidUseEmoji(*this, button->titleForState(UIControlStateNormal).value_or(""));
    }
}
