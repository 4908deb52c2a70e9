#pragma once
// The filter catalogue: 121 numbered still-picture filters. Given a type it builds one filter of the image
// filter library, titles it, sets up an optional slider (shown or hidden, range, value) and keeps the
// filter's main parameter in step with the slider when the user lets go of it, then tells its delegate.
//
//     auto catalogue = GPUShowcaseFilter::sharedInstance();
//     auto sepia = catalogue->filterImage(photo, 21, slider); // slider may be nil
//
// Main thread only. Types 0, 92, 94, 119 and every number outside 1...121 build no filter.

#include <cstdint>
#include <memory>
#include <string>

class GPUShowcaseFilterDelegate;
class ImageFilter;
class StillPicture;
class UIImage;
class UISlider;

using GPUShowcaseFilterType = std::int64_t;

class GPUShowcaseFilter : public std::enable_shared_from_this<GPUShowcaseFilter> {
public:
    // The one catalogue of this class, made at first use.
    static std::shared_ptr<GPUShowcaseFilter> sharedInstance();
    // A catalogue of its own (tests, or a screen that wants one apart from the shared one).
    static std::shared_ptr<GPUShowcaseFilter> create();

    GPUShowcaseFilter() = default;
    virtual ~GPUShowcaseFilter() = default;
    GPUShowcaseFilter(const GPUShowcaseFilter&) = delete;
    GPUShowcaseFilter& operator=(const GPUShowcaseFilter&) = delete;

    // Stores the type and the slider, then sets the filter up.
    void setupFilterWithType(GPUShowcaseFilterType type, const std::shared_ptr<UISlider>& slider);
    // Keeps `image` (weakly), sets the type up and gives the image filtered once; the image itself for a type
    // that builds no filter; nil for a nil image.
    std::shared_ptr<UIImage> filterImage(const std::shared_ptr<UIImage>& image, GPUShowcaseFilterType type,
                                         const std::shared_ptr<UISlider>& slider);
    // Builds the filter of filterType() and configures the slider: saved state, title, row settings, the
    // "NeedSecondImage" log line, the caller's own slider range kept, the slider's action registered.
    void setupFilter();

    // The slider's action (touch-up inside and outside): the parameter, then the delegate.
    void updateFilterFromSliderWithCallback(UISlider* slider);
    void updateFilterFromSliderWithoutCallback(UISlider* slider);
    // Sets the parameter the row of filterType() drives from the slider's value; nothing for rows without
    // one.
    void updateFilterFromSlider(UISlider* slider);
    // filterSettingsSliderValueChanged, then refilterWithResult with the image filtered again (when there is
    // an image and the delegate answers it).
    void callbackDelegate();

    std::shared_ptr<GPUShowcaseFilterDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<GPUShowcaseFilterDelegate>& delegate) { delegate_ = delegate; }
    // Held weakly: the caller keeps the picture; once it is gone the slider refilters nothing.
    std::shared_ptr<UIImage> image() const { return image_.lock(); }
    void setImage(const std::shared_ptr<UIImage>& image) { image_ = image; }
    GPUShowcaseFilterType filterType() const { return filterType_; }
    void setFilterType(GPUShowcaseFilterType type) { filterType_ = type; }
    const std::string& filterName() const { return filterName_; }
    void setFilterName(std::string name) { filterName_ = std::move(name); }
    const std::shared_ptr<UISlider>& filterSettingsSlider() const { return filterSettingsSlider_; }
    void setFilterSettingsSlider(std::shared_ptr<UISlider> slider) {
        filterSettingsSlider_ = std::move(slider);
    }

    // The filter built by the last set-up (nil for the types that build none); a group for type 120.
    const std::shared_ptr<ImageFilter>& filter() const { return filter_; }
    // The seed-point picture of the Voronoi type, kept until another Voronoi set-up.
    const std::shared_ptr<StillPicture>& sourcePicture() const { return sourcePicture_; }

protected:
    // The weak delegate may be the object itself (the blend filter is its own delegate).
    std::weak_ptr<GPUShowcaseFilterDelegate> delegate_;

private:
    // The Voronoi consumer, its seed picture run through the generator once and kept as sourcePicture().
    std::shared_ptr<ImageFilter> buildVoronoi();

    std::shared_ptr<ImageFilter> filter_;
    std::shared_ptr<StillPicture> sourcePicture_;
    std::weak_ptr<UIImage> image_;
    GPUShowcaseFilterType filterType_ = 0;
    std::string filterName_ = "None";
    std::shared_ptr<UISlider> filterSettingsSlider_;
};
