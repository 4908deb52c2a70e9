/*
 * The field keeps its text, its settings and a weak link to its delegate. The delegate's bool
 * methods are asked before a step and can refuse it, while the void ones report a step already
 * taken. Each has a default that agrees or does nothing, so a delegate overrides just what it
 * needs. Setters that alter what is drawn are defined out of line and call contentChanged; the
 * inline ones only store a value.
 */
#pragma once
// A one-line text field: tapping it starts editing (it becomes the first responder and the keyboard
// comes up); the host's keyboard types through insertText / deleteBackward / returnKeyPressed, each
// change asked of the delegate first. Editing control events and UITextFieldTextDidChangeNotification
// follow every change. While editing, an insertion point stands after the text.

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/UIFont.h"
#include "platform/ui/NSRange.h"
#include "platform/ui/UIControl.h"
#include "platform/ui/UIKeyInput.h"

class UITextField;

// These are posted with the field as the object, so an observer can tell which field changed. Each
// follows the matching control event.
inline constexpr const char* UITextFieldTextDidBeginEditingNotification =
    "UITextFieldTextDidBeginEditingNotification";
inline constexpr const char* UITextFieldTextDidChangeNotification = "UITextFieldTextDidChangeNotification";
inline constexpr const char* UITextFieldTextDidEndEditingNotification =
    "UITextFieldTextDidEndEditingNotification";

// None draws no border and RoundedRect is filled white and outlined; Line and Bezel both come out
// as a plain one-point rectangle.
enum class UITextBorderStyle { None, Line, Bezel, RoundedRect };
// The type does not limit what is typed: a NumberPad field still takes letters through insertText
// unless the delegate refuses them.
enum class UIKeyboardType {
    Default,
    ASCIICapable,
    NumbersAndPunctuation,
    URL,
    NumberPad,
    PhonePad,
    NamePhonePad,
    EmailAddress,
    DecimalPad
};
// The choice does not change what returnKeyPressed does.
enum class UIReturnKeyType {
    Default,
    Go,
    Google,
    Join,
    Next,
    Route,
    Search,
    Send,
    Yahoo,
    Done,
    EmergencyCall
};
enum class UITextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };

// The field does not keep its delegate alive, so something else must own it. Once it is gone, the
// field acts as if every question were answered with true.
class UITextFieldDelegate {
public:
    virtual ~UITextFieldDelegate() = default;
    // False stops becomeFirstResponder before the base class is called.
    virtual bool textFieldShouldBeginEditing(UITextField& textField) {
        (void)textField;
        return true;
    }
    virtual void textFieldDidBeginEditing(UITextField& textField) { (void)textField; }
    // False keeps the field editing, with the keyboard still in use.
    virtual bool textFieldShouldEndEditing(UITextField& textField) {
        (void)textField;
        return true;
    }
    virtual void textFieldDidEndEditing(UITextField& textField) { (void)textField; }
    // The range is in UTF-16 units of the current text.
    virtual bool textField(UITextField& textField, NSRange range, const std::string& replacementString) {
        (void)textField, (void)range, (void)replacementString;
        // False leaves the text as it was, and no change event or notification goes out.
        return true;
    }
    // Asked by clearText, not when clearsOnBeginEditing empties the field.
    virtual bool textFieldShouldClear(UITextField& textField) {
        (void)textField;
        return true;
    }
    // False ends the handling of the key: no on-exit event is sent and editing goes on.
    virtual bool textFieldShouldReturn(UITextField& textField) {
        (void)textField;
        return true;
    }
};

// A field must be owned by a shared_ptr, as create arranges, because starting, ending and changing
// text call shared_from_this, which throws without an owner.
class UITextField : public UIControl, public UIKeyInput {
public:
    UITextField();
    static std::shared_ptr<UITextField> create(CGRect frame = CGRectZero);

    // Refers to the live text, so copy it to keep the old value across an edit.
    const std::string& text() const { return text_; }
    void setText(std::string text);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string placeholder);
    const UIFont& font() const { return font_; }
    void setFont(const UIFont& font);
    const UIColor& textColor() const { return textColor_; }
    void setTextColor(UIColor color);
    NSTextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(NSTextAlignment alignment);
    UITextBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(UITextBorderStyle style);
    UIKeyboardType keyboardType() const { return keyboardType_; }
    void setKeyboardType(UIKeyboardType type) { keyboardType_ = type; }
    UIReturnKeyType returnKeyType() const { return returnKeyType_; }
    void setReturnKeyType(UIReturnKeyType type) { returnKeyType_ = type; }
    bool isSecureTextEntry() const { return secure_; }
    void setSecureTextEntry(bool secure);
    bool clearsOnBeginEditing() const { return clearsOnBeginEditing_; }
    void setClearsOnBeginEditing(bool clears) { clearsOnBeginEditing_ = clears; }
    UITextFieldViewMode clearButtonMode() const { return clearButtonMode_; }
    void setClearButtonMode(UITextFieldViewMode mode) { clearButtonMode_ = mode; }
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSizeToFitWidth_; }
    void setAdjustsFontSizeToFitWidth(bool adjusts) { adjustsFontSizeToFitWidth_ = adjusts; }
    // The returned pointer owns the delegate, which therefore lasts through a call made on it;
    // null when it was never set or is gone.
    std::shared_ptr<UITextFieldDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UITextFieldDelegate>& delegate) { delegate_ = delegate; }
    bool isEditing() const { return editing_; }

    // Keyboard input while editing; false when the delegate refused or nothing was editing.
    bool insertText(const std::string& text) override;
    bool deleteBackward() override;
    // The clear button.
    bool clearText();
    void returnKeyPressed() override;

    bool canBecomeFirstResponder() const override { return isEnabled(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void endTrackingWithTouch(UITouch* touch, UIEvent* event) override;
    CGSize sizeThatFits(CGSize size) const override;
    void drawRect(CGRect rect) override;

private:
    // The range tells the delegate in UTF-16 units what eraseBytes cuts from the end in bytes, so
    // both must describe the same tail. eraseBytes may not exceed the text's size.
    bool replace(NSRange range, const std::string& replacement, std::size_t eraseBytes);
    void drawCaret(const CGContextRef& context, CGRect textRect, CGFloat textWidth);
    void textChanged();

    std::string text_;
    std::string placeholder_;
    UIFont font_;
    UIColor textColor_ = UIColor::blackColor();
    NSTextAlignment alignment_ = NSTextAlignment::Left;
    UITextBorderStyle borderStyle_ = UITextBorderStyle::None;
    UIKeyboardType keyboardType_ = UIKeyboardType::Default;
    UIReturnKeyType returnKeyType_ = UIReturnKeyType::Default;
    UITextFieldViewMode clearButtonMode_ = UITextFieldViewMode::Never;
    bool secure_ = false;
    bool clearsOnBeginEditing_ = false;
    bool adjustsFontSizeToFitWidth_ = false;
    // Turned on once the base class has accepted first responder status and off after it is
    // resigned; replace refuses input while it is false.
    bool editing_ = false;
    std::weak_ptr<UITextFieldDelegate> delegate_;
};
