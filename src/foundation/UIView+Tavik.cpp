/*
 * Handles everyday work on views: badges, snapshots, panel moves, backgrounds and subview
 * replacement. A badge is a tagged subview, and its presence is the only record that a view is
 * selected, favourite or new, so adding, testing and removing all go through the same search by
 * tag. Snapshots are rendered first and then re-encoded or scaled. Panel moves come in opposite
 * pairs that check the current position before shifting by one screen, so repeating a move has no
 * further effect.
 */
#include "foundation/UIView+Tavik.h"

#include "foundation/CommonUtility.h"
#include "foundation/GeometryMath.h"
#include "foundation/UIImage+Tavik.h"
#include "foundation/UIView+Screenshot.h"
#include "platform/core/Log.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cxxabi.h>
#include <fmt/format.h>
#include <typeinfo>

namespace UIViewTavik {

namespace {

// Panels sit on whole points, but a frame computed from fractions may be off by a little.
constexpr CGFloat kEdgeTolerance = 2;

// Gives the dynamic type's name, so a button held as a UIView is still reported as a button. If
// demangling fails, the raw name is used.
std::string className(const UIView& view) {
    const char* mangled = typeid(view).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    // The demangler allocates its result with malloc, so it is released with free once the string
    // has copied it. Freeing null is harmless.
    std::free(demangled);
    return name;
}

CGRect screenBounds() {
    return CommonUtility::screenBounds();
}

} // namespace

std::string description(const UIView* view) {
    // Takes a raw pointer so that log lines can pass the result of get() on an empty shared
    // pointer, as replaceSubView does.
    if (!view) return "(null)";
    return fmt::format("<{}: {}; frame = {}; tag = {}>", className(*view), fmt::ptr(view),
                       NSStringFromCGRect(view->frame()), view->tag());
}

// ---- Badges.

std::shared_ptr<UIView> viewWithTagExcludeSelf(const std::shared_ptr<UIView>& view, int tag) {
    if (!view) return nullptr;
    // The platform's search starts with the view itself, so a host that happens to carry the tag
    // would otherwise be taken for its own badge and could be removed.
    auto found = view->viewWithTag(tag);
    if (found == view) {
        TLOG_ERROR("tag[{}] == self.tag", tag);
        return nullptr;
    }
    return found;
}

void addCommon(const std::shared_ptr<UIView>& view, const std::string& imageName, int tag) {
    if (!view) return;
    auto image = UIImage::imageNamed(imageName);
    auto badge = view->viewWithTag(tag);
    if (badge == view) {
        // Resizing the host itself as its own badge would wreck the screen's layout.
        TLOG_ERROR("tag[{}] == self.tag", tag);
        return;
    }
    // A missing image must not lose the state. An existing badge stays, and a new one is added as
    // an empty image view, so needCommon still answers true.
    if (!image) {
        if (badge) return;
        auto empty = UIImageView::create(view->bounds());
        empty->setTag(tag);
        view->addSubview(empty);
        return;
    }
    if (badge) {
        // A tagged view of another type keeps its content but still gets the new frame below.
        if (auto imageView = std::dynamic_pointer_cast<UIImageView>(badge)) imageView->setImage(image);
    } else {
        badge = UIImageView::createWithImage(image);
        badge->setTag(tag);
        view->addSubview(badge);
    }
    // Runs for new and existing badges alike, so adding again also adapts the badge to changed
    // host bounds. A 20 x 20 image in a 100 x 50 host becomes 50 x 50 at x = 25.
    badge->setFrame(GeometryMath::makeRectWithAspectRatioInsideRect(image->size(), view->bounds()));
}

bool needCommon(const std::shared_ptr<UIView>& view, int tag) {
    return viewWithTagExcludeSelf(view, tag) != nullptr;
}

void removeCommon(const std::shared_ptr<UIView>& view, int tag) {
    if (auto badge = viewWithTagExcludeSelf(view, tag)) badge->removeFromSuperview();
}

void addSelect(const std::shared_ptr<UIView>& view, const std::string& imageName) {
    addCommon(view, imageName, kSelectTag);
}

void beSelect(const std::shared_ptr<UIView>& view, const std::string& imageName) {
    if (!view) return;
    auto parent = view->superview();
    // Without a parent there are no siblings to clear, and the view itself gets no badge either.
    if (!parent) {
        TLOG_ERROR("No superview...");
        return;
    }
    // Iterates over a copy of the list, so the loop does not depend on the parent's own container
    // while badges are being removed.
    const auto siblings = parent->subviews();
    for (const auto& sibling : siblings)
        removeSelect(sibling);
    // Must follow the loop, which also strips this view; the other way round, the new badge would
    // be removed at once.
    addSelect(view, imageName);
}

void beSelect(const std::shared_ptr<UIView>& view) {
    beSelect(view, kSelectImageName);
}

bool isSelect(const std::shared_ptr<UIView>& view) {
    return needCommon(view, kSelectTag);
}

void removeSelect(const std::shared_ptr<UIView>& view) {
    removeCommon(view, kSelectTag);
}

void addFavorite(const std::shared_ptr<UIView>& view) {
    addCommon(view, kFavoriteImageName, kFavoriteTag);
}

void addFavorite(const std::shared_ptr<UIView>& view, const std::string& imageName) {
    addCommon(view, imageName, kFavoriteTag);
}

bool needFavorite(const std::shared_ptr<UIView>& view) {
    return needCommon(view, kFavoriteTag);
}

void removeFavorite(const std::shared_ptr<UIView>& view) {
    removeCommon(view, kFavoriteTag);
}

void addNew(const std::shared_ptr<UIView>& view) {
    addCommon(view, kNewImageName, kNewTag);
}

void addNew(const std::shared_ptr<UIView>& view, const std::string& imageName) {
    addCommon(view, imageName, kNewTag);
}

bool needNew(const std::shared_ptr<UIView>& view) {
    return needCommon(view, kNewTag);
}

void removeNew(const std::shared_ptr<UIView>& view) {
    removeCommon(view, kNewTag);
}

// ---- Snapshots.

std::shared_ptr<UIImage> createSnapshotWithPNGFormat(const std::shared_ptr<UIView>& view, bool png) {
    return UIImageTavik::imageWithPNGFormat(UIViewScreenshot::imageByRenderingView(view), png);
}

std::shared_ptr<UIImage> createSnapshotWithSize(const std::shared_ptr<UIView>& view, CGSize size) {
    return UIImageTavik::scaleToSize(UIViewScreenshot::imageByRenderingView(view), size, 1.0);
}

std::shared_ptr<UIImage> createSnapshotInViewWithMaxSize(const std::shared_ptr<UIView>& view) {
    if (!view) return nullptr;
    const CGSize boundsSize = view->bounds().size;
    CGSize size = CGSizeZero;
    for (const auto& sub : view->subviews()) {
        auto imageView = std::dynamic_pointer_cast<UIImageView>(sub);
        if (!imageView || !imageView->image()) continue;
        const auto& image = imageView->image();
        const CGSize pixels{image->size().width * image->scale(), image->size().height * image->scale()};
        // Each candidate has the aspect ratio of the bounds, so comparing widths is enough to find
        // the largest. With bounds of 100 x 50, a 300 x 300 pixel image gives 600 x 300 and a 200
        // x 50 one gives 200 x 100, so 600 x 300 wins.
        const CGRect enclosing =
            GeometryMath::makeRectWithAspectRatioOutsideRect(boundsSize, {{0, 0}, pixels});
        if (enclosing.size.width > size.width) size = enclosing.size;
    }
    // Covers views without image subviews, where the size is still zero, and views whose images
    // are all smaller than the bounds.
    if (size.width < boundsSize.width) size = boundsSize;
    return createSnapshotWithSize(view, size);
}

// ---- Moves.

void moveSelf(const std::shared_ptr<UIView>& view, CGFloat dx, CGFloat dy) {
    if (!view) return;
    const CGPoint c = view->center();
    // Shifts the centre, which leaves size and transform untouched.
    view->setCenter({c.x + dx, c.y + dy});
}

void moveOriginTo(const std::shared_ptr<UIView>& view, CGFloat x, CGFloat y) {
    if (!view) return;
    CGRect f = view->frame();
    f.origin = {x, y};
    view->setFrame(f);
}

void moveSelfBelowBottom(const std::shared_ptr<UIView>& view) {
    if (!view) return;
    const CGFloat h = screenBounds().size.height;
    const CGFloat top = view->frame().origin.y;
    // With a height of 800, a panel at 100 goes to 900. A second call finds it outside 0 to 800
    // and leaves it there.
    if (top >= 0 && top < h) moveSelf(view, 0, h);
}

void moveSelfAboveBottom(const std::shared_ptr<UIView>& view) {
    if (!view) return;
    const CGFloat h = screenBounds().size.height;
    const CGFloat top = view->frame().origin.y;
    // Accepts exactly the range that moveSelfBelowBottom produces: 900 lies between 800 and 1600
    // and returns to 100.
    if (top >= h && top < 2 * h) moveSelf(view, 0, -h);
}

void moveSelfBelowLeft(const std::shared_ptr<UIView>& view) {
    if (!view) return;
    const CGFloat w = screenBounds().size.width;
    // The panel moves by the full width and is not snapped to the edge, so a small offset survives
    // the round trip: with a width of 400, 1.5 goes to -398.5 and moveSelfAboveLeft brings it back
    // to 1.5.
    if (std::fabs(view->frame().origin.x) <= kEdgeTolerance) moveSelf(view, -w, 0);
}

void moveSelfAboveLeft(const std::shared_ptr<UIView>& view) {
    if (!view) return;
    const CGFloat w = screenBounds().size.width;
    if (std::fabs(view->frame().origin.x + w) <= kEdgeTolerance) moveSelf(view, w, 0);
}

void moveSelfBelowRight(const std::shared_ptr<UIView>& view) {
    if (!view) return;
    const CGFloat w = screenBounds().size.width;
    // Here the right edge is tested, so panels narrower than the screen qualify too. With a width
    // of 400, the edge goes from 400 to 800, which is where moveSelfAboveRight expects it.
    if (std::fabs(CGRectGetMaxX(view->frame()) - w) <= kEdgeTolerance) moveSelf(view, w, 0);
}

void moveSelfAboveRight(const std::shared_ptr<UIView>& view) {
    if (!view) return;
    const CGFloat w = screenBounds().size.width;
    if (std::fabs(CGRectGetMaxX(view->frame()) - 2 * w) <= kEdgeTolerance) moveSelf(view, -w, 0);
}

// ---- Backgrounds and hierarchy.

void setBackgroundColorWithImage(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIImage>& image) {
    if (!view || !image) return;
    // An image already of the view's size at scale 1 is the pattern as it is.
    auto pattern = image->size() == view->bounds().size && image->scale() == 1
                       ? image
                       : UIImageTavik::scaleToSize(image, view->bounds().size, 1.0);
    // Checked before the colour is cleared, so a failed scaling leaves the old background in
    // place.
    if (!pattern) return;
    // The pattern replaces any plain colour, as a pattern colour would.
    view->setBackgroundColor(UIColor::clearColor());
    view->setBackgroundPatternImage(pattern);
}

void setBackgroundColorWithImageName(const std::shared_ptr<UIView>& view, const std::string& imageName) {
    // If the lookup yields no image, the call above returns early and the background stays as it
    // was.
    setBackgroundColorWithImage(view, UIImage::imageNamed(imageName));
}

void replaceSubView(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& oldView,
                    const std::shared_ptr<UIView>& withView) {
    if (!view || !withView) return;
    const auto& subviews = view->subviews();
    const auto it = std::find(subviews.begin(), subviews.end(), oldView);
    // The new view is still added in this case, so the caller ends up with it on screen even when
    // there was nothing to replace.
    if (!oldView || it == subviews.end()) {
        TLOG_ERROR("SubView[{}] not found...", description(oldView.get()));
        view->addSubview(withView);
        return;
    }
    // The position is saved as a number because removing the old view can invalidate the iterator.
    // Replacing b in a, b, c saves 1; after the removal a, c remain, and inserting at 1 puts the
    // new view between them.
    const auto index = std::size_t(it - subviews.begin());
    oldView->removeFromSuperview();
    view->insertSubview(withView, index);
}

} // namespace UIViewTavik
