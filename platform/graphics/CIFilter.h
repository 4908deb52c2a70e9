#pragma once
// Core Image's filters, looked up by name, with their inputs set under the filters' own keys. Each filter
// starts with the defaults below; `outputImage` builds a recipe (CIImage) that a CIContext renders.
// Coordinates are Core Image's (pixels, y up); colours are CIColor, premultiplied while painting.
//
//   auto glow = CIFilter::filterWithName("CIRadialGradient");
//   glow->setValue(CIVector(50, 50), "inputCenter");
//   auto context = CIContext::contextWithOptions();
//   auto image = context->createCGImage(glow->outputImage(), CGRectMake(0, 0, 100, 100));
//
// How each filter paints. d is a pixel centre's distance from "inputCenter"; colours mix linearly in
// premultiplied form, so a fade to clear keeps its hue.
// - "CIRadialGradient": "inputColor0" out to "inputRadius0", "inputColor1" from "inputRadius1" on, mixed
//   linearly in d between them. Radii below 0 count as 0; equal radii make a hard edge; a radius 0 larger
//   than radius 1 turns the rings around. Defaults: centre (150, 150), radii 5 and 100, white to black.
// - "CILinearGradient": "inputColor0" at "inputPoint0", "inputColor1" at "inputPoint1", mixed linearly along
//   the line between them and held beyond either end; colour 0 everywhere when the points coincide.
//   Defaults: (0, 0) and (200, 200), white to black.
// - "CIGaussianGradient": "inputColor1" mixed towards "inputColor0" by g = exp(-d² / 2σ²), σ a third of
//   "inputRadius": colour 0 at the centre, within 1.2% of colour 1 at the radius. A radius of 0 or less is
//   colour 1 everywhere. Defaults: centre (150, 150), radius 300, white to clear.
// - "CISunbeamsGenerator": a sun of "inputColor" around "inputCenter"; s is "inputSunRadius", u = d / s.
//   The disc (u ≤ 1) is white at the centre shading to the colour at its rim, at the colour's alpha.
//   Outside it the colour is at intensity min(1, u⁻³ + rays), with
//   rays = "inputStriationStrength" · n(θ) ^ "inputStriationContrast", fading linearly from the rim to 0 at
//   2 · "inputMaxStriationRadius" sun radii beyond it. n(θ), 0...1, is a fixed sum of six sines of the
//   angle θ (frequencies 7 to 41) whose phases turn with "inputTime", so every render is the same.
//   Defaults: centre (150, 150), colour (1, 0.5, 0), sun radius 40, striation radius 2.58, strength 0.5,
//   contrast 1.375, time 0.
// - "CIBloom": "inputImage" plus "inputIntensity" times its Gaussian blur, each premultiplied channel capped
//   at 1. The blur's σ is "inputRadius" in pixels (below 0 counts as 0; at most 1000); its kernel reaches
//   3σ each way, in two separable passes (rows, then columns) that skip what lies outside the image, which
//   is clear. The output's extent is the image's grown by 3σ. Defaults: radius 10, intensity 0.5, no image
//   (and so no output).
// - "CIGaussianBlur": the same Gaussian blur of "inputImage" alone (σ = "inputRadius" pixels, default 10).
//   What lies outside the image counts as clear, so rendered over the image's own extent the blurred edge
//   fades inside it; the output's extent is the image's grown by 3σ.
//
// An unknown filter name, an unknown key or a value of the wrong kind is a logged error, never an exception.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/graphics/CIColor.h"
#include "platform/graphics/CIImage.h"
#include "platform/graphics/CIVector.h"

// A filter input: a number, a colour, a vector or an image.
using CIValue = std::variant<CGFloat, CIColor, CIVector, std::shared_ptr<CIImage>>;

class CIFilter {
public:
    // nullptr (logged) when no filter has that name.
    static std::shared_ptr<CIFilter> filterWithName(const std::string& name);
    // The names this subset knows, sorted.
    static std::vector<std::string> filterNames();

    const std::string& name() const { return name_; }
    // The filter's input keys, sorted.
    std::vector<std::string> inputKeys() const;
    // Puts back every input's default (an image input becomes unset).
    void setDefaults();
    // Sets one input; an unknown key or a value of another kind than the key's is logged and ignored.
    void setValue(const CIValue& value, const std::string& key);
    // The input's value; empty for an unknown key or an unset image.
    std::optional<CIValue> valueForKey(const std::string& key) const;

    // A new recipe from the current inputs; nullptr (logged) when an image input is unset.
    std::shared_ptr<CIImage> outputImage() const;

    // An input as its own kind, for the filters' builders (every key has a value of its kind).
    template <typename T> const T& valueOf(const std::string& key) const {
        return std::get<T>(inputs_.at(key));
    }

    struct Kind;
    explicit CIFilter(const Kind& kind);

private:
    const Kind& kind_;
    std::string name_;
    std::map<std::string, CIValue> inputs_;
};
