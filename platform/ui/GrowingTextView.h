#pragma once
// A multi-line text input that grows with its text: its height follows the text between a minimum number
// of lines and a maximum height (past that the text scrolls inside). It wraps a UITextView and reports
// editing, changes, height changes and the return key to its own delegate. The frame's origin stays where
// it is: a host that wants the view to grow upwards moves it in the height callbacks.
//
//   auto view = GrowingTextView::create({{8, 600}, {300, 40}});
//   view->setMinNumberOfLines(1);
//   view->setMaxHeight(120);
//   view->setDelegate(host);

#include <memory>
#include <string>

#include "platform/ui/UITextView.h"

class GrowingTextView;

class GrowingTextViewDelegate {
public:
    virtual ~GrowingTextViewDelegate() = default;
    virtual bool growingTextViewShouldBeginEditing(GrowingTextView& view) {
        (void)view;
        return true;
    }
    virtual bool growingTextViewShouldEndEditing(GrowingTextView& view) {
        (void)view;
        return true;
    }
    virtual void growingTextViewDidBeginEditing(GrowingTextView& view) { (void)view; }
    virtual void growingTextViewDidEndEditing(GrowingTextView& view) { (void)view; }
    virtual bool growingTextViewShouldChangeTextInRange(GrowingTextView& view, NSRange range,
                                                        const std::string& text) {
        (void)view, (void)range, (void)text;
        return true;
    }
    virtual void growingTextViewDidChange(GrowingTextView& view) { (void)view; }
    // Heights in points, before and after the frame changes.
    virtual void growingTextViewWillChangeHeight(GrowingTextView& view, CGFloat height) {
        (void)view, (void)height;
    }
    virtual void growingTextViewDidChangeHeight(GrowingTextView& view, CGFloat height) {
        (void)view, (void)height;
    }
    virtual void growingTextViewDidChangeSelection(GrowingTextView& view) { (void)view; }
    // Asked when return is typed: true lets the line feed go in (still asked of the change callback).
    virtual bool growingTextViewShouldReturn(GrowingTextView& view) {
        (void)view;
        return true;
    }
};

class GrowingTextView : public UIView, public UITextViewDelegate {
public:
    static std::shared_ptr<GrowingTextView> create(CGRect frame = CGRectZero);
    void initWithFrame(CGRect frame) override;

    const std::shared_ptr<UITextView>& internalTextView() const { return internalTextView_; }
    std::shared_ptr<GrowingTextViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<GrowingTextViewDelegate>& delegate) { delegate_ = delegate; }

    const std::string& text() const { return internalTextView_->text(); }
    // Sets the text, caret at the end, and fits the height to it.
    void setText(std::string text);
    const UIFont& font() const { return internalTextView_->font(); }
    void setFont(const UIFont& font);
    NSRange selectedRange() const { return internalTextView_->selectedRange(); }
    void setSelectedRange(NSRange range) { internalTextView_->setSelectedRange(range); }
    UIEdgeInsets contentInset() const { return contentInset_; }
    // Insets of the inner text view within this view's bounds.
    void setContentInset(UIEdgeInsets insets);
    bool isScrollable() const { return internalTextView_->isScrollEnabled(); }
    void setIsScrollable(bool scrollable) { internalTextView_->setScrollEnabled(scrollable); }
    void setReturnKeyType(UIReturnKeyType type) { internalTextView_->setReturnKeyType(type); }
    int minNumberOfLines() const { return minNumberOfLines_; }
    void setMinNumberOfLines(int lines);
    CGFloat maxHeight() const { return maxHeight_; }
    void setMaxHeight(CGFloat height);
    bool animateHeightChange() const { return animateHeightChange_; }
    void setAnimateHeightChange(bool animate) { animateHeightChange_ = animate; }

    // The height the text asks for now, between the minimum lines' height and the maximum height.
    CGFloat fittingHeight() const;
    // Resizes to fittingHeight, telling the delegate before and after when the height changes.
    void refreshHeight();

    bool becomeFirstResponder() override { return internalTextView_->becomeFirstResponder(); }
    bool resignFirstResponder() override { return internalTextView_->resignFirstResponder(); }
    bool isFirstResponder() const override { return internalTextView_->isFirstResponder(); }
    void layoutSubviews() override;

    bool textViewShouldBeginEditing(UITextView& textView) override;
    bool textViewShouldEndEditing(UITextView& textView) override;
    void textViewDidBeginEditing(UITextView& textView) override;
    void textViewDidEndEditing(UITextView& textView) override;
    bool textViewShouldChangeTextInRange(UITextView& textView, NSRange range,
                                         const std::string& text) override;
    void textViewDidChange(UITextView& textView) override;
    void textViewDidChangeSelection(UITextView& textView) override;

private:
    CGFloat minHeight() const;

    std::shared_ptr<UITextView> internalTextView_;
    std::weak_ptr<GrowingTextViewDelegate> delegate_;
    UIEdgeInsets contentInset_;
    int minNumberOfLines_ = 1;
    CGFloat maxHeight_ = 0; // 0: no limit
    bool animateHeightChange_ = true;
    // The text and width the height was last fitted to.
    std::string measuredText_;
    CGFloat measuredWidth_ = -1;
};
