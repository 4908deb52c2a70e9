#pragma once
// The filter catalogue narrowed to the blends of two pictures (types 91...115): the background goes to the
// blend's input 0, the foreground to input 1, and the result is shown in an image view. The object is its
// own catalogue delegate, so letting go of the slider blends the same two pictures again.
//
//     auto blends = GPUBlendFilter::sharedInstance();
//     blends->setBackgroundImage(photo); blends->setForegroundImage(overlay); blends->setImageView(view);
//     blends->startFilterWithType(97, slider); // multiply
//
// Main thread only.

#include <memory>

#include "drawing/FilterCatalogue/GPUShowcaseFilter.h"
#include "drawing/FilterCatalogue/GPUShowcaseFilterDelegate.h"

class UIImageView;

class GPUBlendFilter : public GPUShowcaseFilter, public GPUShowcaseFilterDelegate {
public:
    // The one blend object, apart from the catalogue's shared one.
    static std::shared_ptr<GPUBlendFilter> sharedInstance();
    static std::shared_ptr<GPUBlendFilter> create();
    // Makes the object its own delegate (weakly).
    void init();

    // Refuses, with a logged error, any type outside 91...115; otherwise builds the blend, blends once and
    // logs its name.
    void startFilterWithType(GPUShowcaseFilterType type, const std::shared_ptr<UISlider>& slider);
    // Blends the two pictures into the image view. reuse false: new picture sources of the two images;
    // true: the sources of the last pass (an error, and the view unchanged, before any start).
    void processImage(bool reuse);

    bool respondsToFilterSettingsSliderValueChanged() const override { return true; }
    void filterSettingsSliderValueChanged() override { processImage(true); }
    bool respondsToRefilterWithResult() const override { return true; }
    void refilterWithResult(const std::shared_ptr<UIImage>&) override {}

    const std::shared_ptr<UIImage>& backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(std::shared_ptr<UIImage> image) { backgroundImage_ = std::move(image); }
    const std::shared_ptr<UIImage>& foregroundImage() const { return foregroundImage_; }
    void setForegroundImage(std::shared_ptr<UIImage> image) { foregroundImage_ = std::move(image); }
    const std::shared_ptr<UIImageView>& imageView() const { return imageView_; }
    void setImageView(std::shared_ptr<UIImageView> view) { imageView_ = std::move(view); }

    // The blend of the last accepted start (the same object as filter()), and the two picture sources.
    const std::shared_ptr<ImageFilter>& twoInputfilter() const { return twoInputfilter_; }
    const std::shared_ptr<StillPicture>& bg() const { return bg_; }
    const std::shared_ptr<StillPicture>& fg() const { return fg_; }

private:
    std::shared_ptr<ImageFilter> twoInputfilter_;
    std::shared_ptr<StillPicture> bg_;
    std::shared_ptr<StillPicture> fg_;
    std::shared_ptr<UIImage> backgroundImage_;
    std::shared_ptr<UIImage> foregroundImage_;
    std::shared_ptr<UIImageView> imageView_;
};
