/*
 * Builds Core Image filters from one static table, where each entry holds a name, the default
 * inputs and a function that turns a filter's inputs into a recipe. A filter refers to its entry
 * and keeps its own map of inputs, filled from the defaults. Setting a value can replace an input
 * only with one of the same kind, so the table's functions can read their inputs by key and type
 * without checking. Asking for the output first makes sure that the image inputs are set, then
 * runs the entry's function; pixels are painted later, when a context renders the recipe.
 */
#include "platform/graphics/CIFilter.h"

#include <algorithm>
#include <functional>

#include "platform/core/Log.h"
#include "platform/graphics/CIFilterKernels.h"

// One filter of the table: its inputs with their defaults (the kind of each default is the kind the input
// takes) and how its output is made from them.
struct CIFilter::Kind {
    std::string name;
    std::vector<std::pair<std::string, CIValue>> defaults;
    std::function<std::shared_ptr<CIImage>(const CIFilter&)> output;
};

namespace {

const std::vector<CIFilter::Kind>& ciFilterKinds() {
    // Built on the first call and never changed afterwards. Filters hold references to these
    // entries, so the vector must not grow or be rebuilt while a filter exists.
    static const std::vector<CIFilter::Kind> kinds = [] {
        // A null pointer of the image type, so that an unset image input still has a kind for
        // setValue to compare with.
        const std::shared_ptr<CIImage> noImage;
        return std::vector<CIFilter::Kind>{
            {"CIBloom",
             {{"inputImage", noImage}, {"inputRadius", 10.0}, {"inputIntensity", 0.5}},
             [](const CIFilter& f) {
                 // The blur reads the image's extent at once, so it relies on outputImage having
                 // turned away a null image.
                 return CIFilterKernels::bloom(f.valueOf<std::shared_ptr<CIImage>>("inputImage"),
                                               f.valueOf<CGFloat>("inputRadius"),
                                               f.valueOf<CGFloat>("inputIntensity"));
             }},
            {"CIGaussianBlur",
             {{"inputImage", noImage}, {"inputRadius", 10.0}},
             [](const CIFilter& f) {
                 // Shares bloom's code, with intensity 1 and no image added back. The default
                 // radius of 10 reaches 30 pixels each way.
                 return CIFilterKernels::gaussianBlur(f.valueOf<std::shared_ptr<CIImage>>("inputImage"),
                                                      f.valueOf<CGFloat>("inputRadius"));
             }},
            {"CIGaussianGradient",
             {{"inputCenter", CIVector(150, 150)},
              {"inputColor0", CIColor::whiteColor()},
              {"inputColor1", CIColor::clearColor()},
              {"inputRadius", 300.0}},
             [](const CIFilter& f) {
                 // With the defaults σ is 300 / 3 = 100, so 100 pixels from the centre the weight
                 // of colour 0 is exp(-0.5), about 0.61.
                 return CIFilterKernels::gaussianGradient(
                     f.valueOf<CIVector>("inputCenter").CGPointValue(), f.valueOf<CGFloat>("inputRadius"),
                     f.valueOf<CIColor>("inputColor0"), f.valueOf<CIColor>("inputColor1"));
             }},
            {"CILinearGradient",
             {{"inputPoint0", CIVector(0, 0)},
              {"inputPoint1", CIVector(200, 200)},
              {"inputColor0", CIColor::whiteColor()},
              {"inputColor1", CIColor::blackColor()}},
             [](const CIFilter& f) {
                 // With the defaults the point (100, 100) gives (100 · 200 + 100 · 200) / 80000 =
                 // 0.5, an even mix.
                 return CIFilterKernels::linearGradient(f.valueOf<CIVector>("inputPoint0").CGPointValue(),
                                                        f.valueOf<CIVector>("inputPoint1").CGPointValue(),
                                                        f.valueOf<CIColor>("inputColor0"),
                                                        f.valueOf<CIColor>("inputColor1"));
             }},
            {"CIRadialGradient",
             {{"inputCenter", CIVector(150, 150)},
              {"inputRadius0", 5.0},
              {"inputRadius1", 100.0},
              {"inputColor0", CIColor::whiteColor()},
              {"inputColor1", CIColor::blackColor()}},
             [](const CIFilter& f) {
                 // With the defaults a pixel 52.5 from the centre gives (52.5 - 5) / (100 - 5) =
                 // 0.5, halfway between the colours.
                 return CIFilterKernels::radialGradient(
                     f.valueOf<CIVector>("inputCenter").CGPointValue(), f.valueOf<CGFloat>("inputRadius0"),
                     f.valueOf<CGFloat>("inputRadius1"), f.valueOf<CIColor>("inputColor0"),
                     f.valueOf<CIColor>("inputColor1"));
             }},
            {"CISunbeamsGenerator",
             {{"inputCenter", CIVector(150, 150)},
              {"inputColor", CIColor(1, 0.5, 0, 1)},
              {"inputSunRadius", 40.0},
              {"inputMaxStriationRadius", 2.58},
              {"inputStriationStrength", 0.5},
              {"inputStriationContrast", 1.375},
              {"inputTime", 0.0}},
             [](const CIFilter& f) {
                 CIFilterKernels::Sunbeams sun;
                 sun.center = f.valueOf<CIVector>("inputCenter").CGPointValue();
                 sun.color = f.valueOf<CIColor>("inputColor");
                 sun.sunRadius = f.valueOf<CGFloat>("inputSunRadius");
                 // Counted in sun radii and doubled by the painter: 2.58 ends the rays 5.16 radii
                 // beyond the rim, 246.4 pixels from the centre when the sun radius is 40.
                 sun.maxStriationRadius = f.valueOf<CGFloat>("inputMaxStriationRadius");
                 sun.striationStrength = f.valueOf<CGFloat>("inputStriationStrength");
                 sun.striationContrast = f.valueOf<CGFloat>("inputStriationContrast");
                 sun.time = f.valueOf<CGFloat>("inputTime");
                 return CIFilterKernels::sunbeams(sun);
             }},
        };
    }();
    return kinds;
}

const char* ciValueKindName(const CIValue& value) {
    // In the order of CIValue's alternatives, since the variant's index picks the name; a new
    // alternative needs its name at the same position.
    static constexpr const char* kNames[] = {"number", "colour", "vector", "image"};
    return kNames[value.index()];
}

} // namespace

std::shared_ptr<CIFilter> CIFilter::filterWithName(const std::string& name) {
    for (const Kind& kind : ciFilterKinds())
        if (kind.name == name) return std::make_shared<CIFilter>(kind);
    TLOG_ERROR("CIFilter: no filter named \"{}\"", name);
    return nullptr;
}

std::vector<std::string> CIFilter::filterNames() {
    std::vector<std::string> names;
    for (const Kind& kind : ciFilterKinds())
        names.push_back(kind.name);
    std::sort(names.begin(), names.end());
    return names;
}

CIFilter::CIFilter(const Kind& kind) : kind_(kind), name_(kind.name) {
    setDefaults();
}

std::vector<std::string> CIFilter::inputKeys() const {
    std::vector<std::string> keys;
    for (const auto& [key, value] : inputs_)
        keys.push_back(key);
    return keys; // a std::map iterates in key order
}

void CIFilter::setDefaults() {
    inputs_.clear();
    for (const auto& [key, value] : kind_.defaults)
        inputs_[key] = value;
}

void CIFilter::setValue(const CIValue& value, const std::string& key) {
    // A lookup with [] would insert the unknown key.
    auto it = inputs_.find(key);
    if (it == inputs_.end()) {
        TLOG_ERROR("CIFilter {}: no input \"{}\"", name_, key);
        return;
    }
    // A null image has the image index and so passes, which unsets the input.
    if (it->second.index() != value.index()) {
        TLOG_ERROR("CIFilter {}: \"{}\" takes a {}, not a {}", name_, key, ciValueKindName(it->second),
                   ciValueKindName(value));
        return;
    }
    it->second = value;
}

std::optional<CIValue> CIFilter::valueForKey(const std::string& key) const {
    auto it = inputs_.find(key);
    if (it == inputs_.end()) return std::nullopt;
    // An unset image is stored as a null pointer, so it is turned into an empty result here.
    if (auto image = std::get_if<std::shared_ptr<CIImage>>(&it->second); image && !*image)
        return std::nullopt;
    return it->second;
}

std::shared_ptr<CIImage> CIFilter::outputImage() const {
    for (const auto& [key, value] : inputs_) {
        if (auto image = std::get_if<std::shared_ptr<CIImage>>(&value); image && !*image) {
            TLOG_ERROR("CIFilter {}: no \"{}\" set", name_, key);
            return nullptr;
        }
    }
    // The painters capture copies of the numbers, vectors and colours, so a later setValue changes
    // only recipes made after it.
    return kind_.output(*this);
}
