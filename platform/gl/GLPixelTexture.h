#pragma once
// A 2D texture of premultiplied pixels, owned by the object (deleted with it). It takes RGBA bytes and stores
// them BGRA, the order Mesa's software rasteriser draws fastest; sampling and read-backs see RGBA as ever.
// Needs a current OpenGL ES context; release it while that context is still current.

#include <cstddef>
#include <cstdint>
#include <memory>

class UIImage;
struct TexelRegions;

class GLPixelTexture {
public:
    // `premultipliedRGBA` is 4*width*height bytes, row 0 at the top of the picture; null leaves the
    // pixels undefined (for render targets). nullptr for an empty or oversized size or without a context.
    static std::shared_ptr<GLPixelTexture> create(int pixelWidth, int pixelHeight,
                                                  const std::uint8_t* premultipliedRGBA);
    // The image's pixels as stored (its orientation is not applied).
    static std::shared_ptr<GLPixelTexture> createWithImage(const std::shared_ptr<UIImage>& image);

    GLPixelTexture(unsigned int name, int pixelWidth, int pixelHeight);
    ~GLPixelTexture();
    GLPixelTexture(const GLPixelTexture&) = delete;
    GLPixelTexture& operator=(const GLPixelTexture&) = delete;

    // New pixels; the texture is re-specified when the size changes. False (texture unchanged) on bad input.
    bool update(int pixelWidth, int pixelHeight, const std::uint8_t* premultipliedRGBA);
    // New pixels for the rectangle (x, y, width, height) only (row 0 at the top, as the rest); false
    // (texture unchanged) when it does not lie inside. What the owner said of the whole (opaque, regions)
    // is its to say again.
    bool updateRect(int x, int y, int width, int height, const std::uint8_t* premultipliedRGBA);

    unsigned int name() const { return name_; }
    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }
    std::size_t byteSize() const { return std::size_t(width_) * std::size_t(height_) * 4; }

    // Rows stored bottom-up, as in a texture that was rendered into; the compositor turns them over.
    bool isFlipped() const { return flipped_; }
    void setFlipped(bool flipped) { flipped_ = flipped; }

    // Every texel has full alpha (as its owner found when uploading): quads of it may be drawn without
    // blending, and one covering the frame needs no clear under it.
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }

    // Where the picture has ink, as its owner found when uploading: quads of it need fill only there.
    // nullptr when not known or when the ink is everywhere.
    const std::shared_ptr<const TexelRegions>& regions() const { return regions_; }
    void setRegions(std::shared_ptr<const TexelRegions> regions) { regions_ = std::move(regions); }

    // Linear (the default) or nearest sampling when scaled.
    bool linearFiltering() const { return linear_; }
    void setLinearFiltering(bool linear);
    // Samples this way for the next draws, leaving the setting above as it is (the compositor samples
    // nearest where texels fall one to one onto pixels, which looks the same and costs less).
    void applyFiltering(bool linear);

    // Copies `texels` pixels from one byte order to the other (RGBA to BGRA or back); `from` may be `to`.
    static void swapRedAndBlue(const std::uint8_t* from, std::uint8_t* to, std::size_t texels);

    // The largest width or height the current context accepts (0 without a context). The driver's figure:
    // these are the host's own textures (it stands for Core Animation, which shows any layer); what the app's
    // GL code may ask for is the device's (GLDeviceLimits).
    static int maxSize();

private:
    unsigned int name_;
    int width_;
    int height_;
    bool flipped_ = false;
    bool linear_ = true;
    bool appliedLinear_ = true; // what GL samples with now
    bool opaque_ = false;
    std::shared_ptr<const TexelRegions> regions_;
};
