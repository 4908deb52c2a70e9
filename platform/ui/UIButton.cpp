/*
 * Keeps one table per attribute, keyed by control state, and turns the entries for the current
 * state into what the button shows. The title, colour and image setters, like state changes, run
 * updateContent, which pushes the looked-up values into a label and an image view created on
 * demand. layoutSubviews then places those two, while drawRect paints the background image
 * directly, without a view. Hit testing passes first through a hook shared by all buttons.
 */
#include "platform/ui/UIButton.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"

namespace {
// A function-local static is built on first use, so the hook can be set from another file's static
// initialiser whatever the initialisation order.
UIButton::HitTestHook& hitTestHook() {
    static UIButton::HitTestHook hook;
    return hook;
}
} // namespace

UIButton::UIButton() {
    // The background picture may be absent or partly transparent, so whatever lies behind the
    // button must be drawn too.
    setOpaque(false);
}

std::shared_ptr<UIButton> UIButton::buttonWithType(UIButtonType type) {
    auto button = std::make_shared<UIButton>();
    // titleColorForState reads the type, so it is set before any content is built.
    button->type_ = type;
    button->initWithFrame(CGRectZero);
    button->updateContent();
    return button;
}

std::shared_ptr<UIButton> UIButton::create(CGRect frame) {
    auto button = std::make_shared<UIButton>();
    button->initWithFrame(frame);
    return button;
}

// Returns a pointer into the table, or null when no candidate has an entry. For highlighted plus
// selected the search runs combined, highlighted, selected, normal; slots whose bit is not set
// merely repeat the first key. An entry holding an empty value still counts as found and ends the
// search, so a nullopt title stored for a state leaves that state without a title.
template <class T> const T* UIButton::lookup(const std::map<UIControlState, T>& table, UIControlState state) {
    // The state's own value, then (for combined states) the highlighted or selected one, then normal.
    const UIControlState order[] = {
        state, (state & UIControlStateDisabled) ? UIControlState(UIControlStateDisabled) : state,
        (state & UIControlStateHighlighted) ? UIControlState(UIControlStateHighlighted) : state,
        (state & UIControlStateSelected) ? UIControlState(UIControlStateSelected) : state,
        UIControlState(UIControlStateNormal)};
    for (UIControlState s : order) {
        auto it = table.find(s);
        if (it != table.end()) return &it->second;
    }
    return nullptr;
}

void UIButton::setTitle(std::optional<std::string> title, UIControlState state) {
    titles_[state] = std::move(title);
    updateContent();
}

std::optional<std::string> UIButton::titleForState(UIControlState state) const {
    const auto* title = lookup(titles_, state);
    return title ? *title : std::nullopt;
}

void UIButton::setTitleColor(std::optional<UIColor> color, UIControlState state) {
    titleColors_[state] = color;
    updateContent();
}

UIColor UIButton::titleColorForState(UIControlState state) const {
    const auto* color = lookup(titleColors_, state);
    // An entry that is present but empty leads to the type's default colour, not to the normal
    // state's entry.
    if (color && *color) return **color;
    // Types other than Custom follow the tint, which is why tintColorDidChange reruns
    // updateContent. Disabled is tested before highlighted, so a state with both bits is grey.
    if (type_ == UIButtonType::Custom) return UIColor::whiteColor();
    if (state & UIControlStateDisabled) return UIColor(0.5, 0.5, 0.5, 1);
    const UIColor tint = tintColor();
    return (state & UIControlStateHighlighted) ? tint.colorWithAlphaComponent(0.2) : tint;
}

void UIButton::setImage(std::shared_ptr<UIImage> image, UIControlState state) {
    images_[state] = std::move(image);
    updateContent();
}

std::shared_ptr<UIImage> UIButton::imageForState(UIControlState state) const {
    const auto* image = lookup(images_, state);
    return image ? *image : nullptr;
}

void UIButton::setBackgroundImage(std::shared_ptr<UIImage> image, UIControlState state) {
    backgroundImages_[state] = std::move(image);
    updateContent();
}

std::shared_ptr<UIImage> UIButton::backgroundImageForState(UIControlState state) const {
    const auto* image = lookup(backgroundImages_, state);
    return image ? *image : nullptr;
}

const std::shared_ptr<UILabel>& UIButton::titleLabel() {
    if (!titleLabel_) {
        // Assigned before updateContent, which calls back into this method; the nested call finds
        // the label and returns it, ending the recursion.
        titleLabel_ = UILabel::create();
        titleLabel_->setFont(UIFont::systemFontOfSize(15));
        titleLabel_->setTextAlignment(NSTextAlignment::Center);
        addSubview(titleLabel_);
        updateContent();
    }
    return titleLabel_;
}

const std::shared_ptr<UIImageView>& UIButton::imageView() {
    if (!imageView_) {
        imageView_ = UIImageView::create();
        // Index 0 keeps the picture beneath the title label, whichever of the two is created
        // first.
        insertSubview(imageView_, 0);
        updateContent();
    }
    return imageView_;
}

void UIButton::setContentEdgeInsets(UIEdgeInsets insets) {
    contentEdgeInsets_ = insets;
    setNeedsLayout();
}

void UIButton::setTitleEdgeInsets(UIEdgeInsets insets) {
    titleEdgeInsets_ = insets;
    setNeedsLayout();
}

void UIButton::setImageEdgeInsets(UIEdgeInsets insets) {
    imageEdgeInsets_ = insets;
    setNeedsLayout();
}

void UIButton::setAdjustsImageWhenHighlighted(bool adjusts) {
    adjustsImageWhenHighlighted_ = adjusts;
    // The flag is read in drawRect alone, so a redraw is enough; the disabled flag below sets the
    // image view's alpha and needs updateContent.
    contentChanged();
}

void UIButton::setAdjustsImageWhenDisabled(bool adjusts) {
    adjustsImageWhenDisabled_ = adjusts;
    updateContent();
}

void UIButton::stateDidChange() {
    UIControl::stateDidChange();
    updateContent();
}

void UIButton::updateContent() {
    const UIControlState s = state();
    const auto title = titleForState(s);
    // A label that exists is updated even without a title, so text from the previous state is
    // cleared and hidden.
    if (title || titleLabel_) {
        auto& label = titleLabel();
        label->setText(title.value_or(""));
        label->setTextColor(titleColorForState(s));
        label->setHidden(!title || title->empty());
    }
    auto image = imageForState(s);
    if (image || imageView_) {
        auto& view = imageView();
        view->setImage(image);
        view->setHidden(!image);
        // Disabled artwork fades unless the state has its own image.
        const bool dim = (s & UIControlStateDisabled) && adjustsImageWhenDisabled_ &&
                         images_.find(UIControlStateDisabled) == images_.end();
        // Written on every pass, so the alpha returns to 1 when the button is enabled again.
        view->setAlpha(dim ? 0.4 : 1);
    }
    setNeedsLayout();
    contentChanged();
}

CGSize UIButton::imageSize() const {
    auto image = imageForState(state());
    return image ? image->size() : CGSizeZero;
}

CGSize UIButton::titleSize() const {
    if (!titleLabel_ || titleLabel_->text().empty()) return CGSizeZero;
    return titleLabel_->sizeThatFits(CGSizeZero);
}

// The proposed size is ignored, and the title and image insets do not count. A 20x20 image, a
// 50x18 title and content insets of 10 at the sides and 4 above and below give 90x28, which a
// System button raises to 90x30.
CGSize UIButton::sizeThatFits(CGSize) const {
    const CGSize image = imageSize(), title = titleSize();
    CGSize size{image.width + title.width, std::max(image.height, title.height)};
    size.width += contentEdgeInsets_.left + contentEdgeInsets_.right;
    size.height += contentEdgeInsets_.top + contentEdgeInsets_.bottom;
    if (type_ == UIButtonType::System) size.height = std::max<CGFloat>(size.height, 30);
    return size;
}

// Image and title are placed as one row. In a 100x40 content area at the origin, centred, a 20x20
// image and a 50x18 title total 70, so the image goes to (15, 10) and the title to (35, 11).
void UIButton::layoutSubviews() {
    const CGRect b = bounds();
    const CGRect content{{b.origin.x + contentEdgeInsets_.left, b.origin.y + contentEdgeInsets_.top},
                         {b.size.width - contentEdgeInsets_.left - contentEdgeInsets_.right,
                          b.size.height - contentEdgeInsets_.top - contentEdgeInsets_.bottom}};
    CGSize image = imageSize();
    CGSize title = titleSize();
    const auto horizontal = contentHorizontalAlignment();
    const auto vertical = contentVerticalAlignment();
    if (horizontal == UIControlContentHorizontalAlignment::Fill) {
        // With Fill the image takes the width the title leaves; without an image the title keeps
        // its own width.
        if (image.width > 0) image.width = content.size.width - title.width;
    }
    if (vertical == UIControlContentVerticalAlignment::Fill) {
        if (image.height > 0) image.height = content.size.height;
        if (title.height > 0) title.height = content.size.height;
    }
    // The title gives way when space is short: with 60 available and a 20 wide image, a 50 wide
    // title shrinks to 40. The inner max stops the width going below zero.
    title.width = std::min(title.width, std::max<CGFloat>(0, content.size.width - image.width));
    const CGFloat total = image.width + title.width;
    CGFloat x = content.origin.x;
    switch (horizontal) {
    case UIControlContentHorizontalAlignment::Center:
        x += (content.size.width - total) / 2;
        break;
    case UIControlContentHorizontalAlignment::Right:
        x += content.size.width - total;
        break;
    // Left and Fill both start at the content's left edge.
    default:
        break;
    }
    auto yFor = [&](CGFloat height) {
        switch (vertical) {
        case UIControlContentVerticalAlignment::Top:
            return content.origin.y;
        case UIControlContentVerticalAlignment::Bottom:
            return content.origin.y + content.size.height - height;
        default:
            return content.origin.y + (content.size.height - height) / 2;
        }
    };
    auto shift = [](CGRect r, UIEdgeInsets insets) {
        // Moves the frame by half the inset difference without resizing it: left 5 and right -5
        // shift it 5 to the right, while equal insets cancel out.
        return CGRectOffset(r, (insets.left - insets.right) / 2, (insets.top - insets.bottom) / 2);
    };
    if (imageView_) imageView_->setFrame(shift({{x, yFor(image.height)}, image}, imageEdgeInsets_));
    if (titleLabel_)
        titleLabel_->setFrame(shift({{x + image.width, yFor(title.height)}, title}, titleEdgeInsets_));
}

void UIButton::drawRect(CGRect rect) {
    const UIControlState s = state();
    auto background = backgroundImageForState(s);
    if (!background) return UIView::drawRect(rect);
    CGContextRef context = UIGraphicsGetCurrentContext();
    // Drawn over the full bounds, not the rect passed in, so a partial redraw does not rescale the
    // picture.
    background->drawInRect(bounds());
    // Artwork without a highlighted picture of its own is darkened while pressed.
    if ((s & UIControlStateHighlighted) && adjustsImageWhenHighlighted_ &&
        backgroundImages_.find(UIControlStateHighlighted) == backgroundImages_.end()) {
        CGContextSaveGState(context);
        // Source-atop tints only where something is already painted and keeps its alpha, so
        // transparent corners stay clear. Black at 0.3 leaves 70 percent of the colour: a channel
        // of 200 becomes 140.
        CGContextSetBlendMode(context, kCGBlendModeSourceAtop);
        CGContextSetFillColorWithColor(context, UIColor(0, 0, 0, 0.3));
        CGContextFillRect(context, bounds());
        CGContextRestoreGState(context);
    }
}

void UIButton::setHitTestHook(HitTestHook hook) {
    // Replaces the previous hook for all buttons; an empty function switches the hook off.
    hitTestHook() = std::move(hook);
}

std::shared_ptr<UIView> UIButton::hitTest(CGPoint point, const UIEvent* event) {
    if (const auto& hook = hitTestHook()) {
        // A result holding a null view is still an answer and means a miss; only nullopt goes on
        // to the control's own test.
        if (auto result = hook(*this, point, event)) return *result;
    }
    return UIControl::hitTest(point, event);
}
