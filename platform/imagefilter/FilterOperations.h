#pragma once
// The standard image operations, one factory each. Every filter's parameters are named floats (or float
// vectors) set with ImageFilter::setFloat / setVector; each factory's comment gives them with their range
// and default. Colours are straight (not premultiplied) RGBA in 0...1; positions are fractions of the
// picture, (0, 0) its top left.
//
//     auto blur = FilterOperations::gaussianBlur();
//     blur->setFloat("blurRadiusInPixels", 8);
//     auto soft = blur->imageByFilteringImage(photo);

#include <memory>
#include <string>
#include <vector>

#include "platform/imagefilter/ShaderFilter.h"

class UIImage;

namespace FilterOperations {

// Per-pixel colour.
std::shared_ptr<ShaderFilter> saturation(); // saturation 0...2, default 1 (0: grey)
std::shared_ptr<ShaderFilter> contrast();   // contrast 0...4, default 1
std::shared_ptr<ShaderFilter> brightness(); // brightness -1...1 added, default 0
// levelMinimum, levelMiddle (gamma), levelMaximum, minOutput, maxOutput: vec3 each, default 0, 1, 1, 0, 1
std::shared_ptr<ShaderFilter> levels();
std::shared_ptr<ShaderFilter> exposure();     // exposure in stops -10...10, default 0
std::shared_ptr<ShaderFilter> rgb();          // red, green, blue gains 0...2, default 1
std::shared_ptr<ShaderFilter> hue();          // hue rotation in degrees, default 90
std::shared_ptr<ShaderFilter> whiteBalance(); // temperature in kelvin (5000 neutral), tint -200...200
std::shared_ptr<ShaderFilter> monochrome();   // intensity 0...1, color (vec4), default 1 and sepia brown
std::shared_ptr<ShaderFilter> falseColor();   // firstColor, secondColor (vec4): dark and light ends
std::shared_ptr<ShaderFilter> gamma();        // gamma 0...3, default 1
// red-, green-, blueControlPoints: (x, y) pairs in 0...1 through which a curve maps each channel.
std::shared_ptr<ShaderFilter> toneCurve();
std::shared_ptr<ShaderFilter> highlightShadow(); // shadows 0...1 (default 0), highlights 0...1 (default 1)
std::shared_ptr<ShaderFilter> haze();            // distance -0.3...0.3 (default 0.2), slope (default 0)
std::shared_ptr<ShaderFilter> sepia();           // intensity 0...1, default 1
// A 512 x 512 colour table of 8 x 8 tiles of 64 x 64 (blue picks the tile, red and green the cell);
// a second table, when given, is applied after the first.
std::shared_ptr<ShaderFilter> lookup(std::shared_ptr<UIImage> table,
                                     std::shared_ptr<UIImage> second = nullptr);
std::shared_ptr<ShaderFilter> colorInvert();
std::shared_ptr<ShaderFilter> grayscale();
std::shared_ptr<ShaderFilter> luminanceThreshold(); // threshold 0...1, default 0.5
std::shared_ptr<ShaderFilter> cgaColorspace();      // the 4-colour CGA palette (black, cyan, magenta, white)
std::shared_ptr<ShaderFilter> posterize();          // colorLevels 1...256, default 10
// thresholdSensitivity 0...1 (default 0.4), smoothing (default 0.1), colorToReplace (vec3, default green)
std::shared_ptr<ShaderFilter> chromaKey();
std::shared_ptr<ShaderFilter>
vignette(); // vignetteCenter, vignetteColor (vec3), vignetteStart 0.3, vignetteEnd 0.75
std::shared_ptr<ShaderFilter> opacity(); // opacity 0...1, default 1

// Geometry.
// affineTransform: a, b, c, d, tx, ty (as CGAffineTransform) applied about the picture's centre, in pixels.
std::shared_ptr<ShaderFilter> transform2D();
// transform3D: a 4 x 4 matrix as CATransform3D keeps it (m11, m12, ... m44 in order, row vectors), applied
// to the picture plane about its centre.
std::shared_ptr<ShaderFilter> transform3D();
std::shared_ptr<ShaderFilter> crop();              // cropRegion x, y, width, height in 0...1
std::shared_ptr<ShaderFilter> pixellate();         // fractionalWidthOfAPixel 0...1, default 0.05
std::shared_ptr<ShaderFilter> polarPixellate();    // pixelSize (vec2, default 0.05), center
std::shared_ptr<ShaderFilter> pixellatePosition(); // radius 0...1 (0.25), center, fractionalWidthOfAPixel
std::shared_ptr<ShaderFilter> polkaDot();          // fractionalWidthOfAPixel (0.05), dotScaling 0...1 (0.9)
std::shared_ptr<ShaderFilter> halftone();          // fractionalWidthOfAPixel (0.01)
std::shared_ptr<ShaderFilter> crosshatch();        // crossHatchSpacing (0.03), lineWidth (0.003)
std::shared_ptr<ShaderFilter> swirl();             // angle in radians (1), radius (0.5), center
std::shared_ptr<ShaderFilter> bulge();             // scale -1...1 (0.5), radius (0.25), center
std::shared_ptr<ShaderFilter> pinch();             // scale -2...2 (0.5), radius (1), center
std::shared_ptr<ShaderFilter> sphereRefraction();  // radius (0.25), refractiveIndex (0.71), center
std::shared_ptr<ShaderFilter> glassSphere();       // as sphereRefraction, with a lit glass rim
std::shared_ptr<ShaderFilter> stretch();           // center
// displayTileSize (vec2, 0.025), numTiles in the tile set (a horizontal strip, dark to light), colorOn 0 or 1
std::shared_ptr<ShaderFilter> mosaic(std::shared_ptr<UIImage> tileSet);

// Neighbourhood.
std::shared_ptr<ShaderFilter> sharpen();            // sharpness -4...4, default 0
std::shared_ptr<ShaderFilter> unsharpMask();        // intensity (1), blurRadiusInPixels (4)
std::shared_ptr<ShaderFilter> adaptiveThreshold();  // blurRadiusInPixels (4): local mean window
std::shared_ptr<ShaderFilter> sobelEdgeDetection(); // edgeStrength (1)
std::shared_ptr<ShaderFilter> prewittEdgeDetection();
std::shared_ptr<ShaderFilter> cannyEdgeDetection(); // blurTexelSpacingMultiplier (1), thresholds 0.1 and 0.4
std::shared_ptr<ShaderFilter> thresholdEdgeDetection(); // threshold (0.25), edgeStrength (1)
std::shared_ptr<ShaderFilter> xyDerivative();           // red dx², green dy², blue dx·dy (shifted by 0.5)
// Corner and feature detectors: threshold (0.2), sensitivity (a scale of the response), blurRadiusInPixels
// (2) of the structure tensor; white corner points on black.
std::shared_ptr<ShaderFilter> harrisCornerDetection();
std::shared_ptr<ShaderFilter> nobleCornerDetection();
std::shared_ptr<ShaderFilter> shiTomasiFeatureDetection();
std::shared_ptr<ShaderFilter> sketch();          // edgeStrength (1)
std::shared_ptr<ShaderFilter> thresholdSketch(); // threshold (0.25), edgeStrength (1)
std::shared_ptr<ShaderFilter> toon();            // threshold (0.2), quantizationLevels (10)
std::shared_ptr<ShaderFilter> smoothToon();      // blurRadiusInPixels (2), threshold, quantizationLevels
// topFocusLevel (0.4), bottomFocusLevel (0.6), focusFallOffRate (0.2), blurRadiusInPixels (7)
std::shared_ptr<ShaderFilter> tiltShift();
std::shared_ptr<ShaderFilter> convolution3x3(); // convolutionKernel (mat3, rows as given)
std::shared_ptr<ShaderFilter> emboss();         // intensity 0...4, default 1
std::shared_ptr<ShaderFilter> laplacian();
std::shared_ptr<ShaderFilter> kuwahara();     // radius 1...12 pixels, default 3
std::shared_ptr<ShaderFilter> gaussianBlur(); // blurRadiusInPixels 0...32, default 2
// excludeCircleRadius (0.125), excludeCirclePoint, excludeBlurSize (0.09), blurRadiusInPixels (5)
std::shared_ptr<ShaderFilter> gaussianSelectiveBlur();
// blurCircleRadius (0.125), blurCirclePoint, blurEdgeSize (0.09), blurRadiusInPixels (5)
std::shared_ptr<ShaderFilter> gaussianBlurInCircle();
std::shared_ptr<ShaderFilter> boxBlur();          // blurRadiusInPixels 0...32, default 2
std::shared_ptr<ShaderFilter> median();           // 3 x 3, per channel
std::shared_ptr<ShaderFilter> bilateralBlur();    // distanceNormalizationFactor (8), blurRadiusInPixels (4)
std::shared_ptr<ShaderFilter> motionBlur();       // blurAngle in degrees (0), blurSize in pixels (2.5)
std::shared_ptr<ShaderFilter> zoomBlur();         // blurSize (1), blurCenter
std::shared_ptr<ShaderFilter> frostedGlassBlur(); // a wide blur, desaturated and its luminance range narrowed
std::shared_ptr<ShaderFilter> dilation(int radius); // per-channel maximum over a square of side 2·radius+1
std::shared_ptr<ShaderFilter> erosion(int radius);  // per-channel minimum
std::shared_ptr<ShaderFilter> opening(int radius);  // erosion then dilation
std::shared_ptr<ShaderFilter> closing(int radius);  // dilation then erosion
std::shared_ptr<ShaderFilter> localBinaryPattern(); // texelWidth, texelHeight (0: one pixel)

// Statistics (reduced on the CPU).
std::shared_ptr<ShaderFilter> histogram();                 // downsamplingFactor (16); bars on black
std::shared_ptr<ShaderFilter> histogramEqualization();     // downsamplingFactor (16); luminance
std::shared_ptr<ShaderFilter> averageColor();              // the picture filled with its average colour
std::shared_ptr<ShaderFilter> luminosity();                // the picture filled with its average luminance
std::shared_ptr<ShaderFilter> averageLuminanceThreshold(); // thresholdMultiplier (1)
std::shared_ptr<ShaderFilter> houghLineDetection(); // lineDetectionThreshold (0.6); white lines on black

// Temporal: frames of a stream; a still picture repeated is a stream that does not change.
std::shared_ptr<ShaderFilter> buffer();         // each frame comes out one frame late (the first at once)
std::shared_ptr<ShaderFilter> lowPass();        // filterStrength 0...1 (0.5): weight of the past
std::shared_ptr<ShaderFilter> highPass();       // filterStrength: what changed against the low pass
std::shared_ptr<ShaderFilter> motionDetector(); // lowPassFilterStrength (0.5): moved pixels white

// Generators.
std::shared_ptr<ShaderFilter> perlinNoise(); // scale 1...30 (8), colorStart, colorFinish (vec4)
// A jump-flooding Voronoi map of the seed points (non-black pixels) of its input: each pixel holds the
// position of its nearest seed (red, green: x; blue, alpha: y, each 16 bits); the map is width x height
// pixels, whatever the input's size.
std::shared_ptr<ShaderFilter> jfaVoronoi(int width, int height);
// Two inputs: the picture (0) and a Voronoi map (1); each cell takes the colour under its seed.
std::shared_ptr<ShaderFilter> voronoiConsumer();

// Two inputs: background (input 0) and foreground (input 1).
std::shared_ptr<ShaderFilter> mask();           // backgroundColor where the foreground mask is dark
std::shared_ptr<ShaderFilter> chromaKeyBlend(); // input 0 with its key colour replaced by input 1
// Blend modes by name: "normal", "add", "divide", "multiply", "overlay", "lighten", "darken", "screen",
// "colorBurn", "colorDodge", "linearBurn", "difference", "subtract", "exclusion", "hardLight", "softLight",
// "color", "hue", "saturation", "luminosity"; nullptr for another name.
std::shared_ptr<ShaderFilter> blend(const std::string& mode);
std::shared_ptr<ShaderFilter> alphaBlend();    // mix 0...1 (0.5): the foreground's weight
std::shared_ptr<ShaderFilter> dissolveBlend(); // mix 0...1 (0.5)
std::shared_ptr<ShaderFilter> poissonBlend();  // mix 0...1 (0.5), numIterations (10)

// The normalised Gaussian weights of offsets -radius...radius (sigma = radius / 3); {1} for radius 0.
std::vector<float> gaussianWeights(int radius);

} // namespace FilterOperations
