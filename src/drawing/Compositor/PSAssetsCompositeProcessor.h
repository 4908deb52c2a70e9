#pragma once
// Flattens a picture and a list of placed images into one new opaque image: the background colour over a
// canvas of `canvasSize`, the base picture stretched over the whole canvas, then each placed image in list
// order at its centre, size and turn, mapped onto the canvas by its scale transform.
//
//   PSAssetsCompositeProcessor processor;
//   processor.setCanvasSize({1242, 2208});
//   processor.setCanvasBackgroundColor(UIColor(1, 1, 1));
//   processor.setAssetInfosToDraw(stickers);
//   auto flat = processor.processImage(photo);

#include <memory>
#include <optional>
#include <vector>

#include "drawing/Compositor/PSAssetRenderingInfo.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/UIColor.h"

class UIImage;

class PSAssetsCompositeProcessor {
public:
    // The composite of `image` (may be null: the background shows) and the records, canvasSize points at one
    // pixel a point, or at the main screen's scale with the flag set. A record without a readable image is
    // skipped. nullptr (logged) when a side of the canvas is not positive.
    std::shared_ptr<UIImage> processImage(const std::shared_ptr<UIImage>& image) const;

    // The canvas and the result, in points.
    CGSize canvasSize() const { return canvasSize_; }
    void setCanvasSize(CGSize size) { canvasSize_ = size; }
    // Filled before anything is drawn; none leaves the opaque canvas black.
    const std::optional<UIColor>& canvasBackgroundColor() const { return canvasBackgroundColor_; }
    void setCanvasBackgroundColor(std::optional<UIColor> color) { canvasBackgroundColor_ = std::move(color); }
    // Drawn in order: a later record covers an earlier one.
    const std::vector<std::shared_ptr<PSAssetRenderingInfo>>& assetInfosToDraw() const { return assetInfos_; }
    void setAssetInfosToDraw(std::vector<std::shared_ptr<PSAssetRenderingInfo>> infos) {
        assetInfos_ = std::move(infos);
    }
    bool shouldCanvasScaleAccordingToDeviceScreenScale() const { return scalesWithScreen_; }
    void setShouldCanvasScaleAccordingToDeviceScreenScale(bool scales) { scalesWithScreen_ = scales; }

private:
    bool scalesWithScreen_ = false;
    std::optional<UIColor> canvasBackgroundColor_;
    std::vector<std::shared_ptr<PSAssetRenderingInfo>> assetInfos_;
    CGSize canvasSize_;
};
