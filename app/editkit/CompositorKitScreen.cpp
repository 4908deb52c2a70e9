#include "CompositorKitScreen.h"

#include <algorithm>
#include <numbers>

#include "EditKitSample.h"
#include "drawing/Compositor/PSAssetRenderingInfo.h"
#include "drawing/Compositor/PSAssetsCompositeProcessor.h"
#include "drawing/UIImage/PSTools/UIImage+PSResize.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIScreen.h"

namespace {

// The canvas the records are placed on, in points.
constexpr CGSize kCompositorKitCanvas{300, 400};

// A red ring with a clear middle: a sticker whose transparency shows over what lies under it.
std::shared_ptr<UIImage> compositorKitRing() {
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(120, 120), false, 2);
    auto context = UIGraphicsGetCurrentContext();
    CGContextSetStrokeColorWithColor(context, UIColor(0.85, 0.15, 0.2, 1));
    CGContextSetLineWidth(context, 18);
    CGContextStrokeEllipseInRect(context, CGRectMake(12, 12, 96, 96));
    auto ring = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return ring;
}

std::shared_ptr<PSAssetRenderingInfo> compositorKitRecord(CGPoint center, CGSize size, double rotate) {
    auto info = std::make_shared<PSAssetRenderingInfo>();
    info->setCenter(center);
    info->setSize(size);
    info->setRotate(rotate);
    info->setScaleTransform(CGAffineTransformIdentity);
    return info;
}

} // namespace

std::shared_ptr<UIViewController> CompositorKitScreen::make(const std::vector<std::string>&) {
    return std::make_shared<CompositorKitScreen>();
}

void CompositorKitScreen::viewDidLoad() {
    const CGRect bounds = UIScreen::mainScreen().bounds();
    view()->setBackgroundColor(UIColor::colorWithWhite(0.12, 1));
    auto photo = EditKitSample::photo();

    // In memory: the photo, small, at the top left.
    auto inMemory = compositorKitRecord({100, 120}, {150, 200}, 0);
    inMemory->setImage(photo);
    // From a file: the ring, written where the compositor reads it at every flattening.
    const std::string ringPath = Sandbox::tmpDirectory() + "/editkit-ring.png";
    if (!FileSystem::writeFileAtomically(ringPath, UIImagePNGRepresentation(compositorKitRing())))
        TLOG_ERROR("editkit: the ring could not be written to {}", ringPath);
    auto fromFile = compositorKitRecord({200, 180}, {120, 120}, 0);
    fromFile->setImagePath(ringPath);
    // Turned: the mirrored photo, a sixth of a half turn.
    auto turned = compositorKitRecord({190, 290}, {120, 160}, std::numbers::pi / 6);
    turned->setImage(UIImagePSResize::reverseImage(photo));
    records_ = {inMemory, fromFile, turned};

    // The canvas fitted between the top bar and the button below it, on every device class.
    const CGFloat ratio = kCompositorKitCanvas.height / kCompositorKitCanvas.width;
    const CGFloat height = std::min((bounds.size.width - 32) * ratio, bounds.size.height - 72 - 56);
    const CGFloat width = height / ratio;
    result_ = UIImageView::create(CGRectMake((bounds.size.width - width) / 2, 72, width, height));
    view()->addSubview(result_);

    auto again = UIButton::buttonWithType(UIButtonType::System);
    again->setFrame(CGRectMake(bounds.size.width / 2 - 60, 80 + height, 120, 40));
    again->setTitle("Flatten", UIControlStateNormal);
    auto self = std::dynamic_pointer_cast<CompositorKitScreen>(shared_from_this());
    again->addTarget(self, &CompositorKitScreen::flatten, UIControlEventTouchUpInside);
    view()->addSubview(again);
    EditKitSample::addBackButton(*view());
    flatten();
}

void CompositorKitScreen::flatten() {
    PSAssetsCompositeProcessor processor;
    processor.setCanvasSize(kCompositorKitCanvas);
    processor.setCanvasBackgroundColor(UIColor::whiteColor());
    processor.setShouldCanvasScaleAccordingToDeviceScreenScale(true); // as sharp as the screen shows it
    processor.setAssetInfosToDraw(records_);
    auto flat = processor.processImage(nullptr);
    result_->setImage(flat);
    if (flat)
        TLOG_INFO("editkit: the compositor flattened {} records into {} x {} pixels", records_.size(),
                  flat->pixelWidth(), flat->pixelHeight());
}
