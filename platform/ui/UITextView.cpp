/*
 * Edits and draws wrapped UTF-8 text of several lines. Keyboard input ends in replace, which asks
 * the delegate, turns a UTF-16 range into byte offsets, edits the text, moves the caret and
 * reports the change. selectedRange_ has to stay inside the text, so setText moves it and
 * setSelectedRange clamps it. Input is accepted only while editing_ is set, from
 * becomeFirstResponder to resignFirstResponder. contentHeight and drawRect take the same two
 * insets off the bounds, so that measuring and drawing agree on the line width.
 */
#include "platform/ui/UITextView.h"

#include "platform/core/UTF8.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/ComposedCharacters.h"
#include "platform/graphics/NSStringDrawing.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/ui/UIKeyboard.h"

namespace {

// The caret's width in points.
constexpr CGFloat kCaretWidth = 2;

// Insets wider than the rectangle give a zero size, not a negative one: a width of 10 with 8 off
// each side becomes 0 instead of -6.
CGRect insetRect(CGRect rect, UIEdgeInsets insets) {
    return {{rect.origin.x + insets.left, rect.origin.y + insets.top},
            {std::max<CGFloat>(0, rect.size.width - insets.left - insets.right),
             std::max<CGFloat>(0, rect.size.height - insets.top - insets.bottom)}};
}

} // namespace

UITextView::UITextView() : font_(UIFont::systemFontOfSize(12)) {
    setOpaque(false);
    setBackgroundColor(UIColor::whiteColor());
}

std::shared_ptr<UITextView> UITextView::create(CGRect frame) {
    auto view = std::make_shared<UITextView>();
    view->initWithFrame(frame);
    return view;
}

void UITextView::setText(std::string text) {
    text_ = std::move(text);
    // The old range could lie beyond the new text. Unlike setSelectedRange, this does not tell the
    // delegate that the selection moved.
    selectedRange_ = NSMakeRange(UTF8::utf16Length(text_), 0);
    contentChanged();
}

void UITextView::setFont(const UIFont& font) {
    font_ = font;
    contentChanged();
}

void UITextView::setTextColor(UIColor color) {
    textColor_ = color;
    contentChanged();
}

void UITextView::setSelectedRange(NSRange range) {
    const std::size_t length = UTF8::utf16Length(text_);
    // The location is clamped first so that the unsigned subtraction below cannot wrap. In a text
    // of 5 units, {7, 3} becomes {5, 0} and {3, 10} becomes {3, 2}.
    range.location = std::min(range.location, length);
    range.length = std::min(range.length, length - range.location);
    // Stopping here also ends the recursion when a delegate sets the same range again from
    // textViewDidChangeSelection.
    if (range == selectedRange_) return;
    selectedRange_ = range;
    contentChanged();
    if (auto d = delegate()) d->textViewDidChangeSelection(*this);
}

void UITextView::setTextContainerInset(UIEdgeInsets insets) {
    textContainerInset_ = insets;
    contentChanged();
}

void UITextView::setContentInset(UIEdgeInsets insets) {
    contentInset_ = insets;
    contentChanged();
}

CGFloat UITextView::contentHeight() const {
    const CGRect area = insetRect(insetRect(bounds(), contentInset_), textContainerInset_);
    // An empty text, or one ending in a line feed, still has room for the caret's line.
    std::string measured = text_.empty() || text_.back() == '\n' ? text_ + " " : text_;
    // Keeps the wrapping width positive when the insets use up the whole view.
    const CGFloat width = std::max<CGFloat>(1, area.size.width);
    // The content inset narrows the lines but is not added to the height. Three lines of 14 with
    // the default insets of 8 give 42 + 16 = 58.
    return NSStringSizeWithFont(measured, font_, width).height + textContainerInset_.top +
           textContainerInset_.bottom;
}

bool UITextView::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    // Holds the view through the delegate calls, which may drop its last outside owner.
    auto keep = shared_from_this();
    if (auto d = delegate(); d && !d->textViewShouldBeginEditing(*this)) return false;
    if (!UIView::becomeFirstResponder()) return false;
    editing_ = true;
    contentChanged();
    UIKeyboard::inputBeganEditing(inputView_);
    if (auto d = delegate()) d->textViewDidBeginEditing(*this);
    return true;
}

bool UITextView::resignFirstResponder() {
    if (!editing_) return UIView::resignFirstResponder();
    auto keep = shared_from_this();
    if (auto d = delegate(); d && !d->textViewShouldEndEditing(*this)) return false;
    UIView::resignFirstResponder();
    editing_ = false;
    contentChanged();
    UIKeyboard::inputEndedEditing();
    // The delegate hears last, so if it starts editing another view from here, the keyboard learns
    // of that begin after this end.
    if (auto d = delegate()) d->textViewDidEndEditing(*this);
    return true;
}

bool UITextView::replace(NSRange range, const std::string& replacement) {
    if (!editing_) return false;
    auto keep = shared_from_this();
    if (auto d = delegate(); d && !d->textViewShouldChangeTextInRange(*this, range, replacement))
        return false;
    // Offsets are worked out after the delegate's answer, from the text as it then stands. With a
    // two-byte "é" before "1", the range {1, 1} becomes bytes 2 to 3.
    const std::size_t from = UTF8::byteOffsetOfUTF16Offset(text_, range.location);
    const std::size_t to = UTF8::byteOffsetOfUTF16Offset(text_, range.location + range.length);
    text_.replace(from, to - from, replacement);
    // Replacing {2, 3} with "ab" leaves the caret at 2 + 2 = 4, with nothing selected.
    selectedRange_ = NSMakeRange(range.location + UTF8::utf16Length(replacement), 0);
    contentChanged();
    if (auto d = delegate()) {
        d->textViewDidChange(*this);
        d->textViewDidChangeSelection(*this);
    }
    return true;
}

bool UITextView::insertText(const std::string& text) {
    // With a bare caret the range has length 0, so this inserts; a line feed is ordinary text
    // here.
    return replace(selectedRange_, text);
}

bool UITextView::deleteBackward() {
    if (selectedRange_.length > 0) return replace(selectedRange_, "");
    // At the start of the text there is nothing to remove, and the delegate is not asked.
    if (selectedRange_.location == 0) return false;
    const std::size_t end = UTF8::byteOffsetOfUTF16Offset(text_, selectedRange_.location);
    const std::size_t start = ComposedCharacters::previousCharacterStart(text_, end);
    // The character is found in bytes but reported in UTF-16 units. For "a" and a flag with the
    // caret at 5, bytes 1 to 9 hold 4 units, so the range is {1, 4}.
    const std::size_t units = UTF8::utf16Length(std::string_view(text_).substr(start, end - start));
    return replace(NSMakeRange(selectedRange_.location - units, units), "");
}

void UITextView::returnKeyPressed() {
    insertText("\n");
}

void UITextView::touchesEnded(const UITouchSet& touches, UIEvent* event) {
    if (!editing_) becomeFirstResponder();
    UIView::touchesEnded(touches, event);
}

void UITextView::drawRect(CGRect) {
    CGContextRef c = UIGraphicsGetCurrentContext();
    const CGRect area = insetRect(insetRect(bounds(), contentInset_), textContainerInset_);
    const CGSize used = NSStringDrawInRect(c, text_, area, font_, textColor_);
    if (!editing_) return;
    // A caret after the text's last line; the text being short, that is where typing lands.
    const std::string lastLine =
        text_.substr(text_.rfind('\n') == std::string::npos ? 0 : text_.rfind('\n') + 1);
    const CGFloat lineWidth =
        lastLine.empty() ? 0 : NSStringSizeWithFont(lastLine, font_, area.size.width).width;
    // The last line starts one line height above the bottom of the drawn text: three lines of 14
    // put it 28 down. The lower bound of zero keeps the caret within the area when less than a
    // line was drawn.
    const CGFloat lineTop = area.origin.y + std::max<CGFloat>(0, used.height - font_.lineHeight());
    CGContextSetFillColorWithColor(c, UIColor(0.2, 0.45, 0.95, 1));
    // The caret is held inside the right edge: in an area 100 wide its offset is at most 98.
    CGContextFillRect(c, {{area.origin.x + std::min(lineWidth, area.size.width - kCaretWidth), lineTop},
                          {kCaretWidth, font_.lineHeight()}});
}
