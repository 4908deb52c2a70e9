/*
 * Sets up a growing text view for the input bar and adds caret movement and a larger tap area. The
 * frame given at initialization is remembered, and hit testing falls back on its size.
 */
#include "editing/TavikEmojiKeyboard/TavikGrowingTextView.h"

#include "platform/core/UTF8.h"

std::shared_ptr<TavikGrowingTextView> TavikGrowingTextView::create(CGRect frame) {
    auto view = std::make_shared<TavikGrowingTextView>();
    view->initWithFrame(frame);
    return view;
}

void TavikGrowingTextView::initWithFrame(CGRect frame) {
    originalFrame_ = frame;
    GrowingTextView::initWithFrame(frame);
    internalInit();
}

void TavikGrowingTextView::internalInit() {
    setIsScrollable(false);
    setContentInset({0, 5, 0, 5});
    setReturnKeyType(UIReturnKeyType::Default);
    setFont(UIFont::systemFontOfSize(kBodyPointSize));
    internalTextView()->setScrollIndicatorInsets({5, 0, 5, 0});
    setBackgroundColor(UIColor::clearColor());
}

std::shared_ptr<UIView> TavikGrowingTextView::hitTest(CGPoint point, const UIEvent* event) {
    auto found = GrowingTextView::hitTest(point, event);
    // The test uses the view's own coordinates, hence the zero origin. Editing starts as a side
    // effect, while the result stays null.
    if (!found && CGRectContainsPoint({{0, 0}, originalFrame_.size}, point)) becomeFirstResponder();
    return found;
}

void TavikGrowingTextView::moveRight() {
    const NSRange range = selectedRange();
    if (range.location == NSNotFound) return;
    if (range.length > 0) {
        // A selection collapses to its end instead of moving: location 2, length 3 puts the caret
        // at 5, and moveLeft would put it at 2.
        setSelectedRange(NSMakeRange(range.location + range.length, 0));
        return;
    }
    // Ranges count UTF-16 units while the text is UTF-8, so the limit is converted.
    if (range.location < UTF8::utf16Length(text())) setSelectedRange(NSMakeRange(range.location + 1, 0));
}

void TavikGrowingTextView::moveLeft() {
    const NSRange range = selectedRange();
    if (range.location == NSNotFound) return;
    if (range.length > 0) {
        setSelectedRange(NSMakeRange(range.location, 0));
        return;
    }
    setSelectedRange(NSMakeRange(range.location > 0 ? range.location - 1 : 0, 0));
}
