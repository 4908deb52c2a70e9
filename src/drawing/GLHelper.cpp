/*
 * Cuts a path out of a picture by stamping a soft erase brush on a hidden canvas. blurImageEdge
 * gets the shared instance, which loads the brushes once and keeps the canvas between calls. It
 * then collects the points inside the path, draws them and reads the picture back.
 */
#include "drawing/GLHelper.h"

#include <cmath>

#include "drawing/GLColorSplashView.h"
#include "foundation/UIImage+Tavik.h"
#include "platform/core/Log.h"
#include "platform/graphics/CGPath.h"
#include "platform/graphics/UIImage.h"

namespace {

// The soft brush ("brush-2") at 128 backing pixels: the erased border's softness.
constexpr int kGLHelperBrushIndex = 1;
constexpr double kGLHelperBrushWidth = 128;

// Returns the holder by reference, so instance() can fill it and resetForTesting() can empty it;
// the next instance() call then makes a new helper.
std::shared_ptr<GLHelper>& sharedHelper() {
    static std::shared_ptr<GLHelper> helper;
    return helper;
}

} // namespace

std::shared_ptr<GLHelper> GLHelper::instance() {
    auto& helper = sharedHelper();
    if (!helper) helper = std::make_shared<GLHelper>();
    return helper;
}

void GLHelper::resetForTesting() {
    sharedHelper().reset();
}

const std::vector<std::shared_ptr<UIImage>>& GLHelper::cachedBrushImages() {
    if (!brushImagesRead_) {
        // Set before loading, so a missing image is not looked up again. Its null entry is still
        // stored, which keeps brush-2 at index 1.
        brushImagesRead_ = true;
        cachedBrushImages_.reserve(3);
        for (int i = 1; i <= 3; ++i) {
            auto image = UIImageTavik::imageWithFormat("brush-{}", i);
            if (!image) TLOG_ERROR("The brush image brush-{} is missing from the bundle", i);
            cachedBrushImages_.push_back(std::move(image));
        }
    }
    return cachedBrushImages_;
}

std::shared_ptr<UIImage> GLHelper::blurImageEdge(const std::shared_ptr<UIImage>& picture, CGRect bounds,
                                                 const CGPath& path) {
    // The negated tests also refuse NaN sizes.
    if (!picture || !(bounds.size.width >= 1) || !(bounds.size.height >= 1)) {
        TLOG_ERROR("Param error...");
        return nullptr;
    }
    auto helper = instance();
    const auto& brushes = helper->cachedBrushImages();
    if (brushes.size() <= std::size_t(kGLHelperBrushIndex) || !brushes[kGLHelperBrushIndex]) {
        TLOG_ERROR("No soft brush to erase the path with; the picture is not cut");
        return nullptr;
    }
    // A reference to the member, so the canvas made below is kept for later calls.
    auto& canvas = helper->paintView_;
    if (!canvas) {
        canvas = std::make_shared<GLColorSplashView>();
        canvas->initWithFrame(bounds, nullptr, picture, brushes);
        canvas->setDelegate(helper);
        canvas->setIgnoreOriginalLayer(true);
        canvas->setIgnoreSplashLayer(true);
        canvas->setColorSplashType(ColorSplashTypeErase);
        // Nothing here puts the canvas in a window, so its layout is run by hand.
        canvas->layoutSubviews();
    } else {
        canvas->setFrame(bounds);
        canvas->replaceInputImage(nullptr, picture, false);
    }
    std::vector<CGPoint> points;
    // Tests one point per whole coordinate, so the cost grows with the area: 100 x 100 takes 10000
    // tests. A width of 100.5 gives x from 0 to 100.
    for (int x = 0; x < bounds.size.width; ++x) {
        for (int y = 0; y < bounds.size.height; ++y) {
            const CGPoint point = CGPointMake(x, y);
            if (CGPathContainsPoint(path, nullptr, point, false)) points.push_back(point);
        }
    }
    canvas->setBrushShape(kGLHelperBrushIndex);
    canvas->setBrushWidth(kGLHelperBrushWidth);
    canvas->drawPoints(points, true);
    return canvas->imageRepresentation();
}
