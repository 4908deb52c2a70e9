#pragma once
// A multi-line text input: tapping it starts editing (it becomes the first responder and its keyboard, the
// input view when it has one, comes up). Typing replaces the selection and leaves the caret after it; each
// change is asked of the delegate first. Ranges are in UTF-16 units, as the platform counts them; backspace
// removes the user-perceived character before the caret (a flag or a joined emoji whole).

#include <memory>
#include <string>

#include "platform/graphics/UIFont.h"
#include "platform/ui/NSRange.h"
#include "platform/ui/UIKeyInput.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UIView.h"

class UITextView;

class UITextViewDelegate {
public:
    virtual ~UITextViewDelegate() = default;
    virtual bool textViewShouldBeginEditing(UITextView& textView) {
        (void)textView;
        return true;
    }
    virtual bool textViewShouldEndEditing(UITextView& textView) {
        (void)textView;
        return true;
    }
    virtual void textViewDidBeginEditing(UITextView& textView) { (void)textView; }
    virtual void textViewDidEndEditing(UITextView& textView) { (void)textView; }
    virtual bool textViewShouldChangeTextInRange(UITextView& textView, NSRange range,
                                                 const std::string& text) {
        (void)textView, (void)range, (void)text;
        return true;
    }
    virtual void textViewDidChange(UITextView& textView) { (void)textView; }
    virtual void textViewDidChangeSelection(UITextView& textView) { (void)textView; }
};

class UITextView : public UIView, public UIKeyInput {
public:
    UITextView();
    static std::shared_ptr<UITextView> create(CGRect frame = CGRectZero);

    const std::string& text() const { return text_; }
    // Puts the caret at the end; the delegate is not asked.
    void setText(std::string text);
    const UIFont& font() const { return font_; }
    void setFont(const UIFont& font);
    const UIColor& textColor() const { return textColor_; }
    void setTextColor(UIColor color);
    NSRange selectedRange() const { return selectedRange_; }
    // Clamped to the text; tells the delegate when it changes.
    void setSelectedRange(NSRange range);

    // Space between the bounds and the text, in points.
    UIEdgeInsets textContainerInset() const { return textContainerInset_; }
    void setTextContainerInset(UIEdgeInsets insets);
    UIEdgeInsets contentInset() const { return contentInset_; }
    void setContentInset(UIEdgeInsets insets);
    UIEdgeInsets scrollIndicatorInsets() const { return scrollIndicatorInsets_; }
    void setScrollIndicatorInsets(UIEdgeInsets insets) { scrollIndicatorInsets_ = insets; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
    UIKeyboardType keyboardType() const { return keyboardType_; }
    void setKeyboardType(UIKeyboardType type) { keyboardType_ = type; }
    UIReturnKeyType returnKeyType() const { return returnKeyType_; }
    void setReturnKeyType(UIReturnKeyType type) { returnKeyType_ = type; }
    // Shown in place of the system keyboard while editing; takes effect at the next begin of editing.
    const std::shared_ptr<UIView>& inputView() const { return inputView_; }
    void setInputView(std::shared_ptr<UIView> view) { inputView_ = std::move(view); }
    std::shared_ptr<UITextViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UITextViewDelegate>& delegate) { delegate_ = delegate; }
    bool isEditing() const { return editing_; }

    // The height the whole text takes at the view's width, with the container insets.
    CGFloat contentHeight() const;

    bool insertText(const std::string& text) override;
    bool deleteBackward() override;
    // Types a line feed.
    void returnKeyPressed() override;

    bool canBecomeFirstResponder() const override { return true; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void drawRect(CGRect rect) override;

private:
    // Replaces a range (UTF-16 units) after asking the delegate; the caret goes after the new text.
    bool replace(NSRange range, const std::string& replacement);

    std::string text_;
    UIFont font_;
    UIColor textColor_ = UIColor::blackColor();
    NSRange selectedRange_;
    UIEdgeInsets textContainerInset_{8, 0, 8, 0};
    UIEdgeInsets contentInset_;
    UIEdgeInsets scrollIndicatorInsets_;
    bool scrollEnabled_ = true;
    UIKeyboardType keyboardType_ = UIKeyboardType::Default;
    UIReturnKeyType returnKeyType_ = UIReturnKeyType::Default;
    bool editing_ = false;
    std::shared_ptr<UIView> inputView_;
    std::weak_ptr<UITextViewDelegate> delegate_;
};
