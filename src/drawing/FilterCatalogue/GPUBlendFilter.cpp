/*
 * Blends two pictures through a catalogue filter and shows the result in an image view. A start
 * has the base class build the filter and set up the slider, then runs a first pass with new
 * picture sources. Later slider releases arrive through the delegate call and blend again from
 * those same sources. Pictures and view therefore have to be set before the start.
 */
#include "drawing/FilterCatalogue/GPUBlendFilter.h"

#include <cstdint>

#include "platform/core/Log.h"
#include "platform/imagefilter/ImageFilter.h"
#include "platform/ui/UIImageView.h"

std::shared_ptr<GPUBlendFilter> GPUBlendFilter::sharedInstance() {
    static std::shared_ptr<GPUBlendFilter> instance = create();
    return instance;
}

std::shared_ptr<GPUBlendFilter> GPUBlendFilter::create() {
    auto filter = std::make_shared<GPUBlendFilter>();
    filter->init();
    return filter;
}

void GPUBlendFilter::init() {
    // shared_from_this() needs an owning shared_ptr, which a constructor does not have yet; hence
    // the two steps in create().
    delegate_ = std::static_pointer_cast<GPUShowcaseFilterDelegate>(
        std::static_pointer_cast<GPUBlendFilter>(shared_from_this()));
}

void GPUBlendFilter::startFilterWithType(GPUShowcaseFilterType type,
                                         const std::shared_ptr<UISlider>& slider) {
    // 91...115 in one unsigned comparison: anything below 91 wraps round to a huge number.
    if (static_cast<std::uint64_t>(type - 91) >= 25) {
        TLOG_ERROR("Blend type error: type={}", type);
        return;
    }
    setupFilterWithType(type, slider);
    // Null for 92 and 94, which pass the range check but have no catalogue row; the pass below
    // then clears the view.
    twoInputfilter_ = filter();
    processImage(false);
    TLOG_INFO("Blender name: {}", filterName());
}

void GPUBlendFilter::processImage(bool reuse) {
    const auto& blend = filter();
    if (!reuse) {
        bg_ = StillPicture::create(backgroundImage_);
        fg_ = StillPicture::create(foregroundImage_);
        if (blend && bg_ && fg_) {
            bg_->addTarget(blend, 0);
            fg_->addTarget(blend, 1);
        }
    } else if (!bg_ || !fg_) {
        TLOG_ERROR("Blend pass without picture sources: start a blend first");
        return;
    }
    if (!blend) {
        // The types that build no blend leave the view without a picture.
        if (imageView_) imageView_->setImage(nullptr);
        return;
    }
    if (!bg_ || !fg_) {
        TLOG_ERROR("Blend pass needs a background and a foreground picture");
        return;
    }
    // Has to come before the sources run, so that the frame they render is kept for reading back.
    blend->useNextFrameForImageCapture();
    bg_->processImage();
    fg_->processImage();
    auto result = blend->imageFromCurrentFramebuffer();
    if (imageView_) imageView_->setImage(result);
}
