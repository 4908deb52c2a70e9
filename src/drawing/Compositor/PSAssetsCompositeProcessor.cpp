/*
 * Paints a whole composite in one PSImageContext::drawImage pass. processImage checks the canvas,
 * picks the pixel scale and hands over a callback that paints from back to front, so the order of
 * the calls alone decides what covers what. psCompositeDraw draws each record between a save and a
 * restore of the context, so one record's shift and turn do not reach the next.
 */
#include "drawing/Compositor/PSAssetsCompositeProcessor.h"

#include "drawing/UIImage/PSTools/PSImageContext.h"
#include "platform/core/Log.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIScreen.h"

namespace {

// One record: its centre through the whole transform, its size through the transform without the
// translation, then turned about that centre.
void psCompositeDraw(const CGContextRef& context, const PSAssetRenderingInfo& info) {
    auto image = info.imageToDraw();
    if (!image) return;
    const CGAffineTransform t = info.scaleTransform();
    const CGPoint center = CGPointApplyAffineTransform(info.center(), t);
    // With a scale of 2 and a shift of (10, 10), a centre of (50, 40) lands on (110, 90), while a
    // size of 30 x 20 becomes 60 x 40.
    const CGSize size = CGSizeApplyAffineTransform(info.size(), t);
    CGContextSaveGState(context);
    CGContextTranslateCTM(context, center.x, center.y);
    CGContextRotateCTM(context, info.rotate());
    image->drawInRect(CGRectMake(-size.width / 2, -size.height / 2, size.width, size.height));
    CGContextRestoreGState(context);
}

} // namespace

std::shared_ptr<UIImage>
PSAssetsCompositeProcessor::processImage(const std::shared_ptr<UIImage>& image) const {
    // Written as a negated test so that a side that is not a number is refused too.
    if (!(canvasSize_.width > 0 && canvasSize_.height > 0)) {
        TLOG_ERROR("[PSAssetsCompositeProcessor] No canvas to draw on: size {}",
                   NSStringFromCGSize(canvasSize_));
        return nullptr;
    }
    const CGRect canvas = CGRectMake(0, 0, canvasSize_.width, canvasSize_.height);
    const CGFloat scale = scalesWithScreen_ ? UIScreen::mainScreen().scale() : 1;
    return PSImageContext::drawImage(canvasSize_, true, scale, [&](const CGContextRef& context) {
        if (canvasBackgroundColor_) {
            CGContextSaveGState(context);
            CGContextSetFillColorWithColor(context, *canvasBackgroundColor_);
            CGContextFillRect(context, canvas);
            CGContextRestoreGState(context);
        }
        if (image) image->drawInRect(canvas);
        for (const auto& info : assetInfos_)
            if (info) psCompositeDraw(context, *info);
    });
}
