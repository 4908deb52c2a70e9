/*
 * Wraps a text view in a container whose height follows the text. Edits typed by the user arrive
 * through the inner view's delegate calls, while the setters act on the inner view or the stored
 * limits; both lead to refreshHeight, which compares the wanted height with the current frame and
 * resizes between two delegate reports. The text and width of the last fit are kept so that typing
 * at the maximum height can skip measuring. The inner view must exist before the text or font is
 * used, so an instance has to go through initWithFrame first.
 */
#include "platform/ui/GrowingTextView.h"

namespace {

// How long an animated height change takes, in seconds.
constexpr double kHeightAnimationDuration = 0.1;

} // namespace

// Initialisation runs after make_shared because initWithFrame calls shared_from_this, which throws
// while no shared_ptr owns the object.
std::shared_ptr<GrowingTextView> GrowingTextView::create(CGRect frame) {
    auto view = std::make_shared<GrowingTextView>();
    view->initWithFrame(frame);
    return view;
}

void GrowingTextView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    internalTextView_ = UITextView::create({CGPointZero, frame.size});
    internalTextView_->setDelegate(std::static_pointer_cast<GrowingTextView>(shared_from_this()));
    internalTextView_->setBackgroundColor(UIColor::clearColor());
    addSubview(internalTextView_);
}

void GrowingTextView::setText(std::string text) {
    internalTextView_->setText(std::move(text));
    refreshHeight();
}

void GrowingTextView::setFont(const UIFont& font) {
    internalTextView_->setFont(font);
    refreshHeight();
}

void GrowingTextView::setContentInset(UIEdgeInsets insets) {
    contentInset_ = insets;
    setNeedsLayout();
}

// Zero or a negative count becomes one line.
void GrowingTextView::setMinNumberOfLines(int lines) {
    minNumberOfLines_ = std::max(1, lines);
    refreshHeight();
}

// A negative height becomes 0, which fittingHeight reads as no limit.
void GrowingTextView::setMaxHeight(CGFloat height) {
    maxHeight_ = std::max<CGFloat>(0, height);
    refreshHeight();
}

CGFloat GrowingTextView::minHeight() const {
    const UIEdgeInsets inner = internalTextView_->textContainerInset();
    // Rounding follows the multiplication: two lines of 20.3 give 41, where rounding each line
    // first would give 42.
    return std::ceil(font().lineHeight() * minNumberOfLines_) + inner.top + inner.bottom + contentInset_.top +
           contentInset_.bottom;
}

CGFloat GrowingTextView::fittingHeight() const {
    CGFloat height = std::ceil(internalTextView_->contentHeight()) + contentInset_.top + contentInset_.bottom;
    height = std::max(height, minHeight());
    // The minimum wins over a smaller maximum: text needing 200 with a maximum of 120 and a
    // minimum of 40 gives 120, but a maximum of 30 gives 40.
    if (maxHeight_ > 0) height = std::min(height, std::max(maxHeight_, minHeight()));
    return height;
}

void GrowingTextView::refreshHeight() {
    // Pending layout goes first, so the inner view has its current width before the text is
    // measured.
    layoutIfNeeded();
    // Text added at the end cannot make a view already at its maximum shorter: laying the whole text out
    // again for every letter would make typing a long message slower with each letter.
    const std::string& now = text();
    // True when the old text is a prefix of the new: "hello" to "hello!" passes, "hell" fails on
    // size and "jello!" on the comparison.
    const bool appended =
        now.size() >= measuredText_.size() && now.compare(0, measuredText_.size(), measuredText_) == 0;
    if (maxHeight_ > 0 && frame().size.height >= maxHeight_ && appended &&
        measuredWidth_ == bounds().size.width) {
        measuredText_ = now;
        return;
    }
    measuredText_ = now;
    measuredWidth_ = bounds().size.width;
    const CGFloat height = fittingHeight();
    if (height == frame().size.height) return;
    // A delegate callback may release the last outside owner, so this reference holds the view
    // until the method returns.
    auto keep = shared_from_this();
    if (auto d = delegate()) d->growingTextViewWillChangeHeight(*this, height);
    const auto resize = [this, height] {
        // The frame is read here, after the first report, so an origin the delegate moved in that
        // callback is kept.
        CGRect f = frame();
        f.size.height = height;
        setFrame(f);
        layoutSubviews();
    };
    if (animateHeightChange_)
        UIView::animateWithDuration(kHeightAnimationDuration, resize);
    else
        resize();
    if (auto d = delegate()) d->growingTextViewDidChangeHeight(*this, height);
}

void GrowingTextView::layoutSubviews() {
    UIView::layoutSubviews();
    const CGRect b = bounds();
    // Insets larger than the bounds give a size of zero: a width of 10 with 8 on each side would
    // otherwise be -6.
    internalTextView_->setFrame(
        {{contentInset_.left, contentInset_.top},
         {std::max<CGFloat>(0, b.size.width - contentInset_.left - contentInset_.right),
          std::max<CGFloat>(0, b.size.height - contentInset_.top - contentInset_.bottom)}});
}

bool GrowingTextView::textViewShouldBeginEditing(UITextView&) {
    auto d = delegate();
    return !d || d->growingTextViewShouldBeginEditing(*this);
}

bool GrowingTextView::textViewShouldEndEditing(UITextView&) {
    auto d = delegate();
    return !d || d->growingTextViewShouldEndEditing(*this);
}

void GrowingTextView::textViewDidBeginEditing(UITextView&) {
    if (auto d = delegate()) d->growingTextViewDidBeginEditing(*this);
}

void GrowingTextView::textViewDidEndEditing(UITextView&) {
    if (auto d = delegate()) d->growingTextViewDidEndEditing(*this);
}

bool GrowingTextView::textViewShouldChangeTextInRange(UITextView&, NSRange range, const std::string& text) {
    auto d = delegate();
    if (!d) return true;
    // Only a lone line feed counts as the return key; pasted text that merely contains one goes
    // straight to the change callback. A refusal here ends the matter before that callback.
    if (text == "\n" && !d->growingTextViewShouldReturn(*this)) return false;
    return d->growingTextViewShouldChangeTextInRange(*this, range, text);
}

void GrowingTextView::textViewDidChange(UITextView&) {
    // Fitting comes first, so height reports reach the delegate before the change report.
    refreshHeight();
    if (auto d = delegate()) d->growingTextViewDidChange(*this);
}

void GrowingTextView::textViewDidChangeSelection(UITextView&) {
    if (auto d = delegate()) d->growingTextViewDidChangeSelection(*this);
}
