// The hair-colour canvas: strokes blended onto the photo by mode and strength, recolouring and replay, a new
// photo starting a new drawing, and one golden strip of the modes over the sample photo.
#include "../GLCanvasTestSupport.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "drawing/HairColor/GLHairColorView.h"
#include "platform/core/Log.h"
#include "platform/gl/CAEAGLLayer.h"
#include "support/GoldenImage.h"
#include "support/LogCapture.h"

namespace {

using Rgb = std::array<double, 3>;

// A photo of one colour, opaque.
std::shared_ptr<UIImage> solidPhoto(const Rgb& colour, int side = 32) {
    std::vector<std::uint8_t> pixels;
    // lround takes halves away from zero, so 0.5 becomes 127.5 and then byte 128, which reads back
    // as about 0.502. The tests' tolerances have to allow for that.
    for (int i = 0; i < side * side; ++i)
        for (double c : {colour[0], colour[1], colour[2], 1.0})
            pixels.push_back(std::uint8_t(std::lround(c * 255)));
    return UIImage::imageWithPixels(side, side, std::move(pixels));
}

Rgb colourAt(const std::shared_ptr<UIImage>& image, int x, int y) {
    const auto& p = image->pixels();
    // Rows are stored one after another at four bytes a pixel: (2, 2) in a picture 200 wide starts
    // at (2 * 200 + 2) * 4 = 1608. Nothing checks the range, so x and y must lie inside the
    // picture. Alpha is left out of the result.
    const std::size_t at = (std::size_t(y) * std::size_t(image->pixelWidth()) + std::size_t(x)) * 4;
    return {p[at] / 255.0, p[at + 1] / 255.0, p[at + 2] / 255.0};
}

// The pictures side by side, for one golden.
std::shared_ptr<UIImage> strip(const std::vector<std::shared_ptr<UIImage>>& images) {
    // The first picture sets the size for the rest, so the list mustn't be empty and the pictures
    // must all be equally large.
    const int width = images[0]->pixelWidth();
    const int height = images[0]->pixelHeight();
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < height; ++y)
        for (const auto& image : images) {
            // Goes row by row across the pictures: row 0 of each in turn, then row 1 of each,
            // which sets them next to one another instead of on top of each other.
            const auto row = image->pixels().begin() + std::ptrdiff_t(y) * width * 4;
            pixels.insert(pixels.end(), row, row + std::ptrdiff_t(width) * 4);
        }
    return UIImage::imageWithPixels(width * int(images.size()), height, std::move(pixels));
}

// Two null pictures count as different, so a failed read-back can't pass as a match. Only the
// bytes are compared, which is enough for pictures of one canvas at one size.
bool samePicture(const std::shared_ptr<UIImage>& a, const std::shared_ptr<UIImage>& b) {
    return a && b && a->pixels() == b->pixels();
}

// The merge's formulas, worked on the processor, for a stroke that covers the pixel fully.
double lum(const Rgb& c) {
    // The weights add up to 1, so a grey has its own value as its luminance.
    return 0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2];
}

Rgb expectedBlend(int mode, const Rgb& p, const Rgb& c, double strength) {
    Rgb out{};
    for (int i = 0; i < 3; ++i) {
        double b = p[i], s = c[i], r;
        switch (mode) {
        case 1:
            r = b * s;
            break;
        case 2:
            r = 1 - (1 - b) * (1 - s);
            break;
        case 3:
            // The photo's channel picks the branch, not the colour's. Both give `s` at b = 0.5, so
            // there is no jump.
            r = b < 0.5 ? 2 * b * s : 1 - 2 * (1 - b) * (1 - s);
            break;
        case 4: {
            // The two curves meet at b = 0.25, where both give 0.5. In the next line, both
            // branches leave the photo unchanged at s = 0.5.
            const double d = b <= 0.25 ? ((16 * b - 12) * b + 4) * b : std::sqrt(b);
            r = s <= 0.5 ? b - (1 - 2 * s) * b * (1 - b) : b + (2 * s - 1) * (d - b);
            break;
        }
        case 6:
            // Shifts the colour until it has the photo's luminance. For photo (0.6, 0.4, 0.2) and
            // colour (0.2, 0.5, 0.8), the luminances are 0.438 and 0.443, so each channel moves by
            // -0.005 to (0.195, 0.495, 0.795).
            r = s + lum(p) - lum(c);
            break; // no clipping needed for the colours below
        // Modes 0 and 5 both end here. With the same photo and colour, red becomes 0.2 + 0.438 -
        // 0.5 = 0.138.
        default:
            r = std::clamp(s + lum(p) - 0.5, 0.0, 1.0);
        }
        out[std::size_t(i)] = b + (std::clamp(r, 0.0, 1.0) - b) * strength;
    }
    return out;
}

class GLHairColorViewTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        Bundle::mainBundle().setBundlePath(TAVIK_BUNDLE_DIR);
        GLBaseView::resetForTesting();
    }
    void TearDown() override {
        // The fixture gives up its hold on the canvas before the host is taken down and the shared
        // GL state is reset, so it doesn't keep the view alive beyond them.
        canvas.reset();
        HostTest::TearDown();
        GLBaseView::resetForTesting();
        Bundle::mainBundle().resetForTesting();
    }

    // The canvas of `size` points over the photo in a 320 x 480 window, laid out; false without GL.
    bool open(const std::shared_ptr<UIImage>& photo, CGSize size = CGSizeMake(100, 100)) {
        auto delegate = std::make_shared<BlockAppDelegate>();
        delegate->frame = CGRectMake(0, 0, 320, 480);
        // Weakly: the canvas must not need the host to keep the photo (the caller holds it meanwhile).
        delegate->build = [this, weakPhoto = std::weak_ptr<UIImage>(photo), size](UIWindow& window) {
            canvas = std::make_shared<GLHairColorView>();
            canvas->initWithFrame(CGRectMake(0, 0, size.width, size.height), weakPhoto.lock(), brushStamps());
            canvas->setDelegate(events);
            canvas->setBrushShape(2); // the hard stamp: full cover in the middle of a stroke
            canvas->setBrushWidth(40);
            canvas->setBlendAlpha(1.0);
            window.addSubview(canvas);
        };
        if (!launch(delegate, CGSizeMake(320, 480))) return false;
        // Lays the canvas out at once instead of waiting for a frame, so that the next line
        // reports on a finished set-up.
        canvas->layoutIfNeeded();
        return canvas->isInitialized();
    }
    // At the default height the stroke crosses the centre of the 100 x 100 canvas, the spot
    // strokeMiddle() reads.
    void stroke(CGFloat y = 50) { driver->drag(CGPointMake(10, y), CGPointMake(90, y), 0.25, 12); }
    // The pixel in the middle of a stroke at y = 50 points.
    Rgb strokeMiddle() {
        return colourAt(canvas->imageRepresentation(), canvas->backingWidth() / 2,
                        canvas->backingHeight() / 2);
    }

    std::shared_ptr<GLHairColorView> canvas;
    std::shared_ptr<CanvasEvents> events = std::make_shared<CanvasEvents>();
};

// A macro and not a function, because GTEST_SKIP returns from the function it stands in and has to
// leave the test body itself.
#define OPEN_HAIR_OR_SKIP(...)                                                                               \
    do {                                                                                                     \
        if (!open(__VA_ARGS__)) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";                           \
    } while (0)

TEST_F(GLHairColorViewTest, EveryModeBlendsTheStrokeOntoThePhotoByItsFormulaAndStrength) {
    const Rgb photo{0.6, 0.4, 0.2};
    const Rgb colour{0.2, 0.5, 0.8};
    // The photo is a temporary that is gone once open() returns, so every replay below has to work
    // without it.
    OPEN_HAIR_OR_SKIP(solidPhoto(photo));
    canvas->setBrushColor(UIColor(colour[0], colour[1], colour[2], 1));
    stroke();
    // Pairs of mode and strength. One recorded stroke serves them all, and the last pair repeats
    // mode 1 at 0.4 to check the strength by itself.
    const std::pair<int, double> cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {1, 0.4}};
    for (auto [mode, strength] : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << mode << " strength " << strength);
        canvas->setBlendMode(mode);
        canvas->setBlendAlpha(strength); // replays when the strength changed
        // A new mode doesn't redraw by itself and the strength is 1 in most cases, so each case
        // asks for its own replay.
        canvas->redrawUsingPlayback(true);
        const Rgb got = strokeMiddle();
        const Rgb want = expectedBlend(mode, photo, colour, strength);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(got[i], want[i], 3 / 255.0) << "channel " << i;
    }
    // Away from the stroke the photo shows as it is.
    const Rgb corner = colourAt(canvas->imageRepresentation(), 2, 2);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(corner[i], photo[i], 1 / 255.0);
}

TEST_F(GLHairColorViewTest, SmallStrengthChangesAreIgnoredAndLargerOnesReplay) {
    OPEN_HAIR_OR_SKIP(solidPhoto({0.5, 0.5, 0.5}));
    canvas->setBrushColor(UIColor(1, 0, 0, 1));
    canvas->setBlendAlpha(0.5);
    stroke();
    const auto half = canvas->imageRepresentation();
    // 0.02 away from the strength in force is ignored and the old value stays; 0.06 away, further
    // down, is taken. The threshold lies between the two and isn't pinned here.
    canvas->setBlendAlpha(0.52);
    EXPECT_EQ(canvas->blendAlpha(), 0.5);
    EXPECT_TRUE(samePicture(canvas->imageRepresentation(), half));
    canvas->setBlendAlpha(0.56);
    EXPECT_EQ(canvas->blendAlpha(), 0.56);
    EXPECT_GT(strokeMiddle()[0], colourAt(half, canvas->backingWidth() / 2, canvas->backingHeight() / 2)[0]);
}

TEST_F(GLHairColorViewTest, ANewBlendModeShowsAtTheNextMergeWithoutARedraw) {
    OPEN_HAIR_OR_SKIP(solidPhoto({0.5, 0.5, 0.5}));
    canvas->setBrushColor(UIColor(1, 0, 0, 1));
    stroke();
    const auto tinted = canvas->imageRepresentation();
    // Whatever the mode was before, at least one of these two calls changes it, and neither may
    // touch the picture.
    canvas->setBlendMode(0);
    canvas->setBlendMode(1);
    EXPECT_EQ(canvas->blendMode(), 1);
    EXPECT_TRUE(samePicture(canvas->imageRepresentation(), tinted));
    canvas->manuallyRedraw();
    EXPECT_FALSE(samePicture(canvas->imageRepresentation(), tinted));
}

TEST_F(GLHairColorViewTest, TheNextStrokeAfterANewModeShowsTheWholeDrawingInIt) {
    OPEN_HAIR_OR_SKIP(solidPhoto({0.5, 0.5, 0.5}));
    canvas->setBrushColor(UIColor(1, 0, 0, 1));
    stroke();
    canvas->setBlendMode(1);
    stroke(15); // well away from the first
    // Reads the first stroke, at y = 50, although only the one at y = 15 was drawn since the mode
    // changed. Multiplying grey 0.5 by red should give about (0.5, 0, 0) there.
    const Rgb first = strokeMiddle();
    const Rgb want = expectedBlend(1, {0.5, 0.5, 0.5}, {1, 0, 0}, 1);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(first[i], want[i], 3 / 255.0) << "channel " << i;
    // Both the read-back and the image presented on the layer must equal a full redraw byte for
    // byte. A live merge that refreshed only the new stroke's surroundings would leave the first
    // stroke in the old mode.
    const auto live = canvas->imageRepresentation();
    const auto liveShown = static_cast<CAEAGLLayer&>(canvas->layer()).presentedImage();
    canvas->manuallyRedraw();
    EXPECT_TRUE(samePicture(live, canvas->imageRepresentation()));
    EXPECT_TRUE(samePicture(liveShown, static_cast<CAEAGLLayer&>(canvas->layer()).presentedImage()));
}

TEST_F(GLHairColorViewTest, ANewColourRecoloursUndoneStrokesSoARedoShowsIt) {
    OPEN_HAIR_OR_SKIP(solidPhoto({0.5, 0.5, 0.5}));
    canvas->setBrushColor(UIColor(1, 0, 0, 1));
    stroke();
    canvas->backward();
    canvas->setBrushColor(UIColor(0, 0, 1, 1));
    // An undone stroke stays in the list until it is redone or dropped, so it can be given the new
    // colour.
    EXPECT_EQ(canvas->currentPaintInfo()[0]->brushColor, UIColor(0, 0, 1, 1));
    canvas->forward();
    const Rgb middle = strokeMiddle();
    EXPECT_GT(middle[2], 0.9);
    EXPECT_LT(middle[0], 0.1);
}

TEST_F(GLHairColorViewTest, ANewPhotoDropsEveryStrokeAndLeavesUndoAndRedoUnavailable) {
    OPEN_HAIR_OR_SKIP(solidPhoto({0.5, 0.5, 0.5}));
    canvas->setBrushColor(UIColor(1, 0, 0, 1));
    stroke();
    stroke(30);
    // Two strokes with one undone make both undo and redo available, without which the checks
    // after the new photo would prove nothing.
    canvas->backward();
    ASSERT_TRUE(canvas->canForward());
    ASSERT_TRUE(canvas->canBackward());
    auto green = solidPhoto({0, 1, 0});
    canvas->setInputImage(green);
    EXPECT_TRUE(canvas->currentPaintInfo().empty());
    EXPECT_FALSE(canvas->canForward());
    EXPECT_FALSE(canvas->canBackward());
    // Exact equality works here because bytes 0 and 255 convert to exactly 0 and 1.
    EXPECT_EQ(strokeMiddle(), (Rgb{0, 1, 0}));
}

TEST_F(GLHairColorViewTest, NilPhotoOrColourIsRefusedAndThePhotoIsNotOwned) {
    auto photo = solidPhoto({0.2, 0.4, 0.6});
    OPEN_HAIR_OR_SKIP(photo);
    canvas->setBrushColor(UIColor(1, 0, 0, 1));
    stroke();
    LogCapture log(true);
    // Each refused call logs one error and changes nothing: the stroke and its red colour are
    // still there below.
    canvas->setInputImage(nullptr);
    canvas->setBrushColor(std::nullopt);
    EXPECT_EQ(log.count("Param error...", LogFlagError), 2);
    EXPECT_EQ(canvas->currentPaintInfo().size(), 1u);
    EXPECT_EQ(canvas->currentPaintInfo()[0]->brushColor, UIColor(1, 0, 0, 1));

    // The host lets the photo go: the canvas keeps drawing from its own texture.
    EXPECT_EQ(canvas->inputImage(), photo);
    // This was the last strong reference, so the null that follows shows that neither the canvas
    // nor the host's build block kept the photo alive.
    photo.reset();
    EXPECT_EQ(canvas->inputImage(), nullptr);
    canvas->redrawUsingPlayback(true);
    const Rgb corner = colourAt(canvas->imageRepresentation(), 2, 2);
    EXPECT_NEAR(corner[2], 0.6, 1 / 255.0);
}

TEST_F(GLHairColorViewTest, TheSameStrokeOverTheSamplePhotoInEveryMode) {
    // The photo's own shape (3 : 4); the stroke goes over the hair and on into the sky and the shirt.
    OPEN_HAIR_OR_SKIP(UIImage::imageNamed("editkit-sample"), CGSizeMake(75, 100));
    // Replaces the hard stamp that open() had chosen.
    canvas->setBrushShape(1);
    canvas->setBrushWidth(40);
    canvas->setBrushColor(UIColor(0.75, 0.25, 0.55, 1));
    driver->drag(CGPointMake(12, 18), CGPointMake(62, 70), 0.25, 12);
    std::vector<std::shared_ptr<UIImage>> pictures;
    // The order of these pairs is the order of the seven panels in the golden, so changing it
    // means a new golden. Mode 5 has no panel; expectedBlend gives it the same formula as mode 0.
    const std::pair<int, double> panels[] = {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {6, 1}, {1, 0.4}};
    for (auto [mode, strength] : panels) {
        canvas->setBlendMode(mode);
        canvas->setBlendAlpha(strength);
        canvas->redrawUsingPlayback(true);
        pictures.push_back(canvas->imageRepresentation());
    }
    EXPECT_TRUE(matchesGoldenImage(strip(pictures), "hair-colour-modes"));
}

} // namespace

#undef OPEN_HAIR_OR_SKIP
