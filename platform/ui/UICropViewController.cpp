#include "platform/ui/UICropViewController.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/core/SystemText.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UITouch.h"

namespace {

// A picture of more than this many times the screen's pixels is shown through a copy made to fit the
// screen on the global queue: a 4096 x 4096 pick would otherwise go up whole as a texture (64 MB), in the
// frame that first shows it. A phone's photo of the screen's size or a little more is shown as it is.
constexpr double kShownCopyAbove = 2;

// The stored size, in pixels, of the image's copy that fits the screen's pixels as it shows; nullopt when
// the image is shown as it is.
std::optional<std::pair<int, int>> shownCopySize(const UIImage& image) {
    const CGFloat screenScale = UIScreen::mainScreen().scale();
    const CGSize screen = UIScreen::mainScreen().bounds().size;
    const double screenPixels = double(screen.width * screenScale) * double(screen.height * screenScale);
    if (!(screenPixels > 0) ||
        double(image.pixelWidth()) * image.pixelHeight() <= kShownCopyAbove * screenPixels)
        return std::nullopt;
    const CGSize shown = image.size();
    const CGFloat fit = std::min(screen.width * screenScale / (shown.width * image.scale()),
                                 screen.height * screenScale / (shown.height * image.scale()));
    return std::pair{std::max(1, int(std::lround(image.pixelWidth() * fit))),
                     std::max(1, int(std::lround(image.pixelHeight() * fit)))};
}

// The stored pixels averaged down to width x height, shown with the image's orientation at its point size.
// The source is read once, in place: drawing it smaller through Cairo would first copy it whole (64 MB for a
// pick).
std::shared_ptr<UIImage> shrunkCopy(const UIImage& image, int width, int height) {
    ImageCodec::Bitmap shrunk =
        ImageCodec::shrink(image.pixels().data(), image.pixelWidth(), image.pixelHeight(), width, height);
    const CGFloat scale = image.scale() * CGFloat(width) / CGFloat(image.pixelWidth());
    return std::make_shared<UIImage>(width, height, std::move(shrunk.pixels), scale,
                                     image.imageOrientation());
}

CGRect largestCentredRectOfRatio(CGSize size, CGFloat ratio) {
    if (!(ratio > 0)) return CGRectMake(0, 0, size.width, size.height);
    CGFloat width = size.width;
    CGFloat height = width / ratio;
    if (height > size.height) {
        height = size.height;
        width = height * ratio;
    }
    return CGRectMake((size.width - width) / 2, (size.height - height) / 2, width, height);
}

std::shared_ptr<UIButton> cropBarButton(const std::string& title, CGRect frame,
                                        std::function<void()> action) {
    auto button = UIButton::buttonWithType(UIButtonType::System);
    button->setFrame(frame);
    button->setTitle(title, UIControlStateNormal);
    button->addTarget(
        button.get(), [action = std::move(action)](UIControl&, UIEvent*) { action(); },
        UIControlEventTouchUpInside);
    return button;
}

} // namespace

void UICropViewController::setImage(std::shared_ptr<UIImage> image) {
    image_ = std::move(image);
    shown_ = image_;
    const auto copySize = image_ ? shownCopySize(*image_) : std::nullopt;
    std::weak_ptr<UIViewController> weak = weak_from_this();
    if (copySize && !weak.expired()) {
        shown_ = nullptr; // nothing until the copy comes
        // The block owns the picture; the screen hears of the copy only while it still shows that picture.
        DispatchQueue::global().async([weak, image = image_, size = *copySize] {
            // Through a picture of its own that shares the pixels: the screen may let the picture's pixels
            // go meanwhile (croppedImage does), and this one then decodes them again.
            auto own = UIImage::imageWithImage(image, image->scale(), image->imageOrientation());
            auto copy = shrunkCopy(*own, size.first, size.second);
            if (copy) copy->isOpaque(); // found here rather than by the frame that uploads it
            dispatchAsyncToMain([weak, image, copy] {
                auto screen = std::static_pointer_cast<UICropViewController>(weak.lock());
                if (!screen || screen->image_ != image) return;
                screen->shown_ = copy ? copy : image;
                screen->refresh();
            });
        });
    }
    resetCropRect();
}

void UICropViewController::setKeepingCropAspectRatio(bool keeping) {
    keepingCropAspectRatio_ = keeping;
    if (keeping) fitRatio();
}

void UICropViewController::setCropAspectRatio(CGFloat ratio) {
    if (!(ratio > 0) || !std::isfinite(ratio)) {
        TLOG_ERROR("Crop: a ratio must be above zero, not {}", ratio);
        return;
    }
    cropAspectRatio_ = ratio;
    if (keepingCropAspectRatio_) fitRatio();
}

void UICropViewController::setToolbarHidden(bool hidden) {
    toolbarHidden_ = hidden;
    if (toolbar_) toolbar_->setHidden(hidden);
}

void UICropViewController::setCropRect(CGRect rect) {
    if (!image_) return;
    const CGRect whole = {CGPointZero, image_->size()};
    cropRect_ = CGRectIntersection(CGRectStandardize(rect), whole);
    if (CGRectIsNull(cropRect_)) cropRect_ = whole;
    refresh();
}

void UICropViewController::resetCropRect() {
    if (!image_) {
        cropRect_ = CGRectZero;
        return;
    }
    cropRect_ = keepingCropAspectRatio_ ? largestCentredRectOfRatio(image_->size(), cropAspectRatio_)
                                        : CGRect{CGPointZero, image_->size()};
    refresh();
}

void UICropViewController::fitRatio() {
    if (!image_) return;
    // The largest rectangle of the ratio inside the current one, about its centre.
    const CGRect inner = largestCentredRectOfRatio(cropRect_.size, cropAspectRatio_);
    cropRect_ = CGRectOffset(inner, cropRect_.origin.x, cropRect_.origin.y);
    refresh();
}

CGRect UICropViewController::contentArea() const {
    const CGRect bounds = viewBounds_;
    return CGRectMake(0, kBarHeight, bounds.size.width, bounds.size.height - 2 * kBarHeight);
}

CGFloat UICropViewController::imageToView() const {
    if (!image_) return 0;
    const CGRect area = contentArea();
    const CGSize size = image_->size();
    if (!(size.width > 0 && size.height > 0)) return 0;
    return std::min(area.size.width / size.width, area.size.height / size.height);
}

CGRect UICropViewController::imageFrame() const {
    if (!image_) return CGRectZero;
    const CGRect area = contentArea();
    const CGFloat s = imageToView();
    const CGSize size = CGSizeMake(image_->size().width * s, image_->size().height * s);
    return CGRectMake(CGRectGetMidX(area) - size.width / 2, CGRectGetMidY(area) - size.height / 2, size.width,
                      size.height);
}

CGRect UICropViewController::cropFrame() const {
    const CGRect image = imageFrame();
    const CGFloat s = imageToView();
    return CGRectMake(image.origin.x + cropRect_.origin.x * s, image.origin.y + cropRect_.origin.y * s,
                      cropRect_.size.width * s, cropRect_.size.height * s);
}

std::shared_ptr<UIImage> UICropViewController::croppedImage() const {
    if (!image_ || CGRectIsEmpty(cropRect_)) return nullptr;
    const CGFloat scale = image_->scale();
    // Whole pixels, so that the cut is what the rectangle covers and nothing is resampled.
    const CGRect pixels =
        CGRectIntegral(CGRectMake(cropRect_.origin.x * scale, cropRect_.origin.y * scale,
                                  cropRect_.size.width * scale, cropRect_.size.height * scale));
    // An upright picture is cut from its pixels as they are: drawing would hold the photo twice more (Cairo's
    // copy of it and the context).
    if (image_->imageOrientation() == UIImageOrientation::Up &&
        CGRectContainsRect(CGRectMake(0, 0, image_->pixelWidth(), image_->pixelHeight()), pixels)) {
        auto cropped = image_->croppedToRect(pixels);
        // Shown from its texture, the picture need not keep the pixels decoded again for the cut.
        image_->releasePixels();
        return cropped;
    }
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(pixels.size.width / scale, pixels.size.height / scale),
                                           false, scale);
    if (!UIGraphicsGetCurrentContext()) return nullptr;
    image_->drawInRect(CGRectMake(-pixels.origin.x / scale, -pixels.origin.y / scale, image_->size().width,
                                  image_->size().height));
    // The bitmap drawn becomes the image: a crop of a large photo is not held twice.
    return UIGraphicsGetImageAndEndImageContext();
}

void UICropViewController::done() {
    auto cropped = croppedImage();
    if (!cropped) {
        TLOG_ERROR("Crop: nothing to crop");
        return;
    }
    if (auto d = delegate()) d->cropViewControllerDidFinishCroppingImage(*this, cropped);
}

void UICropViewController::cancel() {
    if (auto d = delegate()) d->cropViewControllerDidCancel(*this);
}

void UICropViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    const CGRect bounds = view()->bounds();
    viewBounds_ = bounds;
    view()->setBackgroundColor(UIColor::blackColor());
    imageView_ = UIImageView::create(CGRectZero);
    view()->addSubview(imageView_);
    cropView_ = UIView::create(CGRectZero);
    cropView_->setUserInteractionEnabled(false);
    cropView_->layer().setBorderColor(UIColor::whiteColor());
    cropView_->layer().setBorderWidth(2);
    view()->addSubview(cropView_);

    std::weak_ptr<UICropViewController> weak =
        std::static_pointer_cast<UICropViewController>(shared_from_this());
    auto bar = UIView::create(CGRectMake(0, 0, bounds.size.width, kBarHeight));
    bar->setBackgroundColor(UIColor::colorWithWhite(0.1, 1));
    bar->addSubview(cropBarButton(SystemText::localized("Cancel"), CGRectMake(8, 6, 72, 32), [weak] {
        if (auto s = weak.lock()) s->cancel();
    }));
    bar->addSubview(
        cropBarButton(SystemText::localized("Done"), CGRectMake(bounds.size.width - 80, 6, 72, 32), [weak] {
            if (auto s = weak.lock()) s->done();
        }));
    view()->addSubview(bar);
    toolbar_ = UIView::create(CGRectMake(0, bounds.size.height - kBarHeight, bounds.size.width, kBarHeight));
    toolbar_->setBackgroundColor(UIColor::colorWithWhite(0.1, 1));
    toolbar_->addSubview(cropBarButton("Reset", CGRectMake(bounds.size.width / 2 - 36, 6, 72, 32), [weak] {
        if (auto s = weak.lock()) s->resetCropRect();
    }));
    toolbar_->setHidden(toolbarHidden_);
    view()->addSubview(toolbar_);
    refresh();
}

void UICropViewController::viewDidLayoutSubviews() {
    viewBounds_ = view()->bounds();
    refresh();
}

void UICropViewController::refresh() {
    if (!isViewLoaded() || !imageView_) return;
    imageView_->setImage(shown_);
    imageView_->setFrame(imageFrame());
    cropView_->setFrame(cropFrame());
}

void UICropViewController::touchesBegan(const UITouchSet& touches, UIEvent*) {
    if (touches.empty() || !image_) return;
    const CGPoint p = touches.front()->locationInView(view().get());
    const CGRect frame = cropFrame();
    const auto near = [&](CGFloat x, CGFloat y) { return std::hypot(p.x - x, p.y - y) <= kCornerReach; };
    if (near(CGRectGetMinX(frame), CGRectGetMinY(frame)))
        grab_ = Grab::TopLeft;
    else if (near(CGRectGetMaxX(frame), CGRectGetMinY(frame)))
        grab_ = Grab::TopRight;
    else if (near(CGRectGetMinX(frame), CGRectGetMaxY(frame)))
        grab_ = Grab::BottomLeft;
    else if (near(CGRectGetMaxX(frame), CGRectGetMaxY(frame)))
        grab_ = Grab::BottomRight;
    else if (CGRectContainsPoint(frame, p))
        grab_ = Grab::Move;
    else
        grab_ = Grab::None;
    grabPoint_ = p;
    rectAtGrab_ = cropRect_;
}

void UICropViewController::touchesMoved(const UITouchSet& touches, UIEvent*) {
    if (touches.empty() || grab_ == Grab::None) return;
    const CGFloat s = imageToView();
    if (!(s > 0)) return;
    const CGPoint p = touches.front()->locationInView(view().get());
    const CGFloat dx = (p.x - grabPoint_.x) / s;
    const CGFloat dy = (p.y - grabPoint_.y) / s;
    const CGSize size = image_->size();
    CGRect r = rectAtGrab_;
    if (grab_ == Grab::Move) {
        r.origin.x = std::clamp(r.origin.x + dx, CGFloat(0), size.width - r.size.width);
        r.origin.y = std::clamp(r.origin.y + dy, CGFloat(0), size.height - r.size.height);
        cropRect_ = r;
        refresh();
        return;
    }
    // The corner opposite the grabbed one stays; the grabbed one follows the finger inside the image.
    const bool left = grab_ == Grab::TopLeft || grab_ == Grab::BottomLeft;
    const bool top = grab_ == Grab::TopLeft || grab_ == Grab::TopRight;
    const CGFloat anchorX = left ? CGRectGetMaxX(r) : CGRectGetMinX(r);
    const CGFloat anchorY = top ? CGRectGetMaxY(r) : CGRectGetMinY(r);
    const CGFloat minSide = kMinimumCropSide / s;
    CGFloat width = std::max(minSide, left ? anchorX - (r.origin.x + dx) : r.size.width + dx);
    CGFloat height = std::max(minSide, top ? anchorY - (r.origin.y + dy) : r.size.height + dy);
    width = std::min(width, left ? anchorX : size.width - anchorX);
    height = std::min(height, top ? anchorY : size.height - anchorY);
    if (keepingCropAspectRatio_) {
        // The smaller of the two lengths the finger asks for decides, so the rectangle stays in the image.
        if (width / cropAspectRatio_ > height)
            width = height * cropAspectRatio_;
        else
            height = width / cropAspectRatio_;
    }
    cropRect_ = CGRectMake(left ? anchorX - width : anchorX, top ? anchorY - height : anchorY, width, height);
    refresh();
}

void UICropViewController::touchesEnded(const UITouchSet&, UIEvent*) {
    grab_ = Grab::None;
}
