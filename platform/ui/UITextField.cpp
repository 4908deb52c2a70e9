/*
 * Edits and draws one line of UTF-8 text. insertText and deleteBackward go through replace, which
 * asks the delegate and edits the end of the text; textChanged then announces the result by
 * control event and notification. Typing is accepted only while editing_ is set, from
 * becomeFirstResponder to resignFirstResponder. The setters call contentChanged alone, so a change
 * made by the program is neither asked about nor announced. drawRect paints the border, then the
 * text, its mask or the placeholder, and last the caret.
 */
#include "platform/ui/UITextField.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UTF8.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/NSStringDrawing.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/ui/UIKeyboard.h"

namespace {

// Bytes of the last code point.
std::size_t lastCharacterBytes(const std::string& text) {
    std::size_t i = text.size();
    while (i > 0) {
        --i;
        // UTF-8 continuation bytes have the form 10xxxxxx, so the loop stops at the lead byte. For
        // the bytes 61 C3 A9, A9 is passed over, C3 stops it at index 1, and 3 - 1 = 2 is
        // returned.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) break;
    }
    return text.size() - i;
}

constexpr CGFloat kTextInset = 7;
// The insertion point: its width in points and its colour, those of the text view's caret.
constexpr CGFloat kFieldCaretWidth = 2;
const UIColor kFieldCaretColor(0.2, 0.45, 0.95, 1);

} // namespace

UITextField::UITextField() : font_(UIFont::systemFontOfSize(17)) {
    setOpaque(false);
}

std::shared_ptr<UITextField> UITextField::create(CGRect frame) {
    auto field = std::make_shared<UITextField>();
    // This runs after make_shared because shared_from_this has no owner to return inside a
    // constructor.
    field->initWithFrame(frame);
    return field;
}

void UITextField::setText(std::string text) {
    text_ = std::move(text);
    contentChanged();
}

void UITextField::setPlaceholder(std::string placeholder) {
    placeholder_ = std::move(placeholder);
    contentChanged();
}

void UITextField::setFont(const UIFont& font) {
    font_ = font;
    contentChanged();
}

void UITextField::setTextColor(UIColor color) {
    textColor_ = color;
    contentChanged();
}

void UITextField::setTextAlignment(NSTextAlignment alignment) {
    alignment_ = alignment;
    contentChanged();
}

void UITextField::setBorderStyle(UITextBorderStyle style) {
    borderStyle_ = style;
    contentChanged();
}

void UITextField::setSecureTextEntry(bool secure) {
    secure_ = secure;
    contentChanged();
}

bool UITextField::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    // The delegate, an action or an observer called below may release the last outside owner; this
    // reference keeps the field alive until the method returns.
    auto keep = shared_from_this();
    if (auto d = delegate(); d && !d->textFieldShouldBeginEditing(*this)) return false;
    if (!UIControl::becomeFirstResponder()) return false;
    // Set before the callbacks, so a delegate or action that types into the field from there is
    // not turned away by replace.
    editing_ = true;
    // This clearing skips textFieldShouldClear and sends no change event.
    if (clearsOnBeginEditing_) text_.clear();
    contentChanged();
    UIKeyboard::inputBeganEditing(nullptr);
    if (auto d = delegate()) d->textFieldDidBeginEditing(*this);
    sendActions(UIControlEventEditingDidBegin, nullptr);
    NotificationCenter::defaultCenter().postNotification(UITextFieldTextDidBeginEditingNotification, this);
    return true;
}

bool UITextField::resignFirstResponder() {
    if (!editing_) return UIControl::resignFirstResponder();
    auto keep = shared_from_this();
    if (auto d = delegate(); d && !d->textFieldShouldEndEditing(*this)) return false;
    UIControl::resignFirstResponder();
    // Cleared before the callbacks: they see isEditing() false, and a nested resignFirstResponder
    // takes the short path at the top instead of announcing the end twice.
    editing_ = false;
    contentChanged();
    if (auto d = delegate()) d->textFieldDidEndEditing(*this);
    sendActions(UIControlEventEditingDidEnd, nullptr);
    NotificationCenter::defaultCenter().postNotification(UITextFieldTextDidEndEditingNotification, this);
    UIKeyboard::inputEndedEditing();
    return true;
}

bool UITextField::replace(NSRange range, const std::string& replacement, std::size_t eraseBytes) {
    if (!editing_) return false;
    auto keep = shared_from_this();
    // The delegate is asked before the edit, so text() still gives it the old text that the range
    // refers to.
    if (auto d = delegate(); d && !d->textField(*this, range, replacement)) return false;
    text_.erase(text_.size() - eraseBytes);
    text_ += replacement;
    textChanged();
    return true;
}

void UITextField::textChanged() {
    contentChanged();
    sendActions(UIControlEventEditingChanged, nullptr);
    NotificationCenter::defaultCenter().postNotification(UITextFieldTextDidChangeNotification, this);
}

bool UITextField::insertText(const std::string& text) {
    // Only a lone line feed counts as the return key; a longer string containing one is inserted
    // as it is.
    if (text == "\n") {
        returnKeyPressed();
        return true;
    }
    return replace(NSMakeRange(UTF8::utf16Length(text_), 0), text, 0);
}

bool UITextField::deleteBackward() {
    if (text_.empty()) return false;
    const std::size_t bytes = lastCharacterBytes(text_);
    const std::string last = text_.substr(text_.size() - bytes);
    // The delegate counts UTF-16 units while the string is cut in bytes. For "a" followed by an
    // emoji outside the basic plane, the last code point is 4 bytes but 2 units, so the range is
    // location 3 - 2 = 1, length 2.
    const std::size_t units = UTF8::utf16Length(last);
    return replace(NSMakeRange(UTF8::utf16Length(text_) - units, units), "", bytes);
}

bool UITextField::clearText() {
    if (auto d = delegate(); d && !d->textFieldShouldClear(*this)) return false;
    // An already empty field reports success without announcing a change, though the delegate has
    // been asked.
    if (text_.empty()) return true;
    text_.clear();
    textChanged();
    return true;
}

void UITextField::returnKeyPressed() {
    if (!editing_) return;
    auto keep = shared_from_this();
    const bool proceed = delegate() ? delegate()->textFieldShouldReturn(*this) : true;
    if (!proceed) return;
    // Ending on exit takes the keyboard away only when someone listens for it.
    if (allControlEvents() & UIControlEventEditingDidEndOnExit) {
        // Sent before resigning, so the listeners run while the field is still editing.
        sendActions(UIControlEventEditingDidEndOnExit, nullptr);
        resignFirstResponder();
    }
}

void UITextField::endTrackingWithTouch(UITouch*, UIEvent*) {
    if (isTouchInside() && !editing_) becomeFirstResponder();
}

CGSize UITextField::sizeThatFits(CGSize) const {
    // With neither text nor placeholder a space is measured, which keeps the height of a line.
    const std::string& shown = text_.empty() ? placeholder_ : text_;
    CGSize size = NSStringSizeWithFont(shown.empty() ? " " : shown, font_);
    // The inset is added in full at each side but by half above and below. A 20-point line gives
    // 27, raised to the minimum of 30; a 24-point line gives 31.
    return {size.width + 2 * kTextInset, std::max<CGFloat>(size.height + 2 * kTextInset / 2, 30)};
}

void UITextField::drawRect(CGRect) {
    CGContextRef c = UIGraphicsGetCurrentContext();
    const CGRect b = bounds();
    if (borderStyle_ == UITextBorderStyle::RoundedRect) {
        CGContextSetFillColorWithColor(c, UIColor::whiteColor());
        CGContextAddPath(c, CGPathCreateWithRoundedRect(CGRectInset(b, 0.5, 0.5), 5, 5));
        CGContextFillPath(c);
    }
    if (borderStyle_ != UITextBorderStyle::None) {
        CGContextSetStrokeColorWithColor(c, UIColor(0.8, 0.8, 0.8, 1));
        CGContextSetLineWidth(c, 1);
        // Filling used up the current path, so it is added again for the stroke. The half-point
        // inset keeps the one-point line, centred on its path, inside the bounds.
        if (borderStyle_ == UITextBorderStyle::RoundedRect)
            CGContextAddPath(c, CGPathCreateWithRoundedRect(CGRectInset(b, 0.5, 0.5), 5, 5));
        else
            CGContextAddRect(c, CGRectInset(b, 0.5, 0.5));
        CGContextStrokePath(c);
    }
    std::string shown = text_;
    UIColor color = textColor_;
    // One star stands for each UTF-16 unit, so a character taking two units shows two. Only the
    // drawing is masked; text_ is untouched.
    if (secure_) shown = std::string(UTF8::utf16Length(text_), '*');
    // Taken before the placeholder is swapped in, so the caret does not move to the placeholder's
    // end.
    const bool typed = !shown.empty();
    if (!typed) {
        shown = placeholder_;
        color = UIColor(0.7, 0.7, 0.78, 1);
    }
    const CGFloat lineHeight = font_.lineHeight();
    const CGRect textRect{{b.origin.x + kTextInset, b.origin.y + (b.size.height - lineHeight) / 2},
                          {b.size.width - 2 * kTextInset, lineHeight}};
    if (!shown.empty())
        NSStringDrawInRect(c, shown, textRect, font_, color, alignment_, NSLineBreakMode::TruncatingTail);
    if (editing_) drawCaret(c, textRect, typed ? NSStringSizeWithFont(shown, font_).width : 0);
}

// The insertion point, after the typed text (where a placeholder starts when nothing is typed). Like the
// text view's, it stays lit rather than blinking, so that what is drawn depends on the text alone.
void UITextField::drawCaret(const CGContextRef& context, CGRect textRect, CGFloat textWidth) {
    const CGFloat width = std::min(textWidth, textRect.size.width);
    CGFloat x = CGRectGetMinX(textRect) + width;
    // Centred text reaches half its width past the middle: in a rectangle from 7 to 93, text 40
    // wide puts the caret at 50 + 20 = 70.
    if (alignment_ == NSTextAlignment::Center) x = CGRectGetMidX(textRect) + width / 2;
    if (alignment_ == NSTextAlignment::Right) x = CGRectGetMaxX(textRect);
    // Right-aligned or overlong text would put the caret at the edge, outside the rectangle; here
    // 93 becomes 91.
    x = std::min(x, CGRectGetMaxX(textRect) - kFieldCaretWidth);
    CGContextSetFillColorWithColor(context, kFieldCaretColor);
    CGContextFillRect(context, CGRectMake(x, textRect.origin.y, kFieldCaretWidth, textRect.size.height));
}
