#pragma once
// Bitmap images: premultiplied RGBA8 pixels with a point scale and an orientation.
// Decoded from PNG (libpng) and JPEG (libjpeg-turbo), the orientation from the file's EXIF block
// (ExifOrientation): the pixels stay as stored, and drawing and size() show them turned. Encoded to PNG and
// JPEG as stored. Undecodable input gives a logged error and nullptr.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Value.h"
#include "platform/graphics/Geometry.h"

enum class UIImageOrientation {
    Up,
    Down,
    Left,
    Right,
    UpMirrored,
    DownMirrored,
    LeftMirrored,
    RightMirrored
};

// How a resizable image fills what lies between its caps.
enum class UIImageResizingMode { Tile, Stretch };

class UIImage {
public:
    // The largest picture file read: a camera's full-size photo is a few tens of megabytes at most.
    static constexpr std::size_t kMaxFileSize = std::size_t(64) << 20;

    // PNG or JPEG bytes; nullptr if undecodable.
    static std::shared_ptr<UIImage> imageWithData(const Data& bytes, CGFloat scale = 1);
    // The same decoded to the smallest size that covers `shownPixelSize` in the shape the picture shows in,
    // its aspect ratio kept (whole when no larger; ImageCodec::decodeToFit otherwise), as a downloaded
    // picture is decoded for the view that shows it: a flat 8000 x 8000 PNG of 250 KB would take 256 MB
    // whole. Sources up to the whole decode's limit (ImageCodec::kMaxPixels); the bytes are kept, to decode
    // released pixels again, only where they weigh less than the pixels. nullptr, logged, if undecodable.
    static std::shared_ptr<UIImage> imageWithData(const Data& bytes, CGSize shownPixelSize, CGFloat scale);
    // "@2x"/"@3x" before the extension set the scale. nullptr for a missing file, and nullptr, logged, for
    // one that cannot be read (above kMaxFileSize, say) or decoded.
    static std::shared_ptr<UIImage> imageWithContentsOfFile(const std::string& path);
    // Decoded to fit inside the size in pixels in the shape it shows in, a photo stored on its side turned
    // (ImageCodec::decodeToFit: a larger picture is never held whole), at scale 1. The file's bytes are
    // kept, to decode released pixels again, only where they weigh less than the pixels. nullptr for a
    // missing or undecodable file, its reason in `error` when given, else logged for an undecodable one.
    static std::shared_ptr<UIImage> imageWithContentsOfFile(const std::string& path, CGSize maxPixelSize,
                                                            std::string* error = nullptr);
    // Main bundle lookup ("png" with "@3x"/"@2x" variants, then "jpg"/"jpeg"), cached by name. Only the
    // header is read here: the pixels are decoded when first asked for (a list's rows that never scroll
    // into view never are), and a body damaged past its header then decodes as clear pixels, logged.
    static std::shared_ptr<UIImage> imageNamed(const std::string& name);
    // Pixels must be exactly 4*width*height bytes, else nullptr.
    static std::shared_ptr<UIImage> imageWithPixels(int pixelWidth, int pixelHeight,
                                                    std::vector<std::uint8_t> premultipliedRGBA,
                                                    CGFloat scale = 1,
                                                    UIImageOrientation orientation = UIImageOrientation::Up);
    // The same over pixels held elsewhere too (a buffer the PixelBufferPool takes back), never copied.
    static std::shared_ptr<UIImage>
    imageWithPixelStorage(int pixelWidth, int pixelHeight,
                          std::shared_ptr<const std::vector<std::uint8_t>> premultipliedRGBA,
                          CGFloat scale = 1);
    // The same pixels seen with another scale and orientation.
    static std::shared_ptr<UIImage> imageWithImage(const std::shared_ptr<UIImage>& image, CGFloat scale,
                                                   UIImageOrientation orientation);
    // Forgets the images cached by imageNamed.
    static void clearNamedImageCache();
    // Decodes these bundle images on a background queue into imageNamed's cache, so that a screen about to
    // be shown finds its pictures decoded. Names are found in the bundle now, on the caller's thread; names
    // decoded now or not in the bundle are skipped. One whose pixels were released is decoded again, unless
    // a texture holds them still (isHeldInTexture). Each image decoded here, or held in a texture, then
    // waits for takePreloadedImage.
    static void preloadImagesNamed(const std::vector<std::string>& names);
    // The oldest image preloadImagesNamed handed on that is still alive, else nullptr; each is given once.
    // The renderer keeps the textures of these for the screen about to show, and uploads the decoded ones
    // on idle frames, so that the frame first showing a screen does not make its textures. Main thread.
    static std::shared_ptr<UIImage> takePreloadedImage();
    // Whether imageNamed has this name, decoded, already (it decodes nothing here).
    static bool isNamedImageCached(const std::string& name);

    CGSize size() const; // points = pixels / scale, width and height swapped for Left/Right orientations
    CGFloat scale() const { return scale_; }
    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }
    // Premultiplied RGBA, stride = 4*width. Decoded here when not yet decoded (imageNamed) or released (see
    // releasePixels); the reference holds until the next releasePixels.
    const std::vector<std::uint8_t>& pixels() const;
    // Frees the decoded pixels of an image that can decode them again (one made from PNG or JPEG bytes),
    // so that a picture kept as a texture is not also kept here; the next pixels() decodes anew. False (and
    // nothing freed) for an image made from pixels. Main thread, like the renderer that calls it.
    bool releasePixels() const;
    bool hasPixels() const;
    // Whether a renderer's texture holds the pixels, as its texture cache says: a preload then decodes
    // nothing.
    bool isHeldInTexture() const { return heldInTexture_; }
    void setHeldInTexture(bool held) const { heldInTexture_ = held; }
    // Every pixel has full alpha, or none has any; found from the pixels once, when first asked.
    bool isOpaque() const { return alphaKind() == AlphaKind::Opaque; }
    bool isFullyTransparent() const { return alphaKind() == AlphaKind::Transparent; }
    UIImageOrientation imageOrientation() const { return orientation_; }
    std::uint64_t contentVersion() const { return version_; } // process-unique, for texture caches

    // Drawing into the current UIGraphics context (nothing when there is none).
    void drawInRect(CGRect rect) const;
    void drawInRect(CGRect rect, CGFloat alpha) const;
    void drawAtPoint(CGPoint point) const;

    // New images; nullptr for an empty size or rectangle.
    std::shared_ptr<UIImage> resized(CGSize size) const;            // in points, same scale
    std::shared_ptr<UIImage> croppedToRect(CGRect pixelRect) const; // in pixels, clipped to the image
    std::shared_ptr<UIImage> imageWithAlpha(CGFloat alpha) const;
    // The same pixels drawn into any rectangle with the corners (the cap insets, in points) unscaled, the
    // edges and the centre stretched or tiled between them. Negative caps count as 0, caps that leave no
    // middle on an axis are dropped there, and a rectangle smaller than the caps shrinks them.
    std::shared_ptr<UIImage>
    resizableImageWithCapInsets(UIEdgeInsets capInsets,
                                UIImageResizingMode mode = UIImageResizingMode::Tile) const;
    bool isResizable() const { return resizable_; }
    UIEdgeInsets capInsets() const { return capInsets_; }
    UIImageResizingMode resizingMode() const { return resizingMode_; }

    UIImage(int pixelWidth, int pixelHeight, std::vector<std::uint8_t> pixels, CGFloat scale,
            UIImageOrientation orientation);
    // Pixels shared with other images; `encoded` (may be null) decodes to the same pixels again.
    UIImage(int pixelWidth, int pixelHeight, std::shared_ptr<const std::vector<std::uint8_t>> pixels,
            std::shared_ptr<const Data> encoded, CGFloat scale, UIImageOrientation orientation);
    UIImage(const UIImage&) = delete;
    UIImage& operator=(const UIImage&) = delete;

private:
    // Decoded to fit in fitWidth x fitHeight stored pixels, remembering the box to decode released pixels
    // again; nullptr with `error` set when undecodable.
    static std::shared_ptr<UIImage> fittedImage(Data bytes, int fitWidth, int fitHeight, CGFloat scale,
                                                UIImageOrientation orientation, std::string* error);
    // The file's size and bytes, decoded on first use; nullptr for a missing file or a refused header.
    static std::shared_ptr<UIImage> undecodedImageFromFile(const std::string& path);
    // Made from a file's bytes and not decoded yet (released pixels do not count).
    bool neverDecoded() const;

    enum class AlphaKind : std::uint8_t { Unknown, Opaque, Transparent, Mixed };
    AlphaKind alphaKind() const;

    int width_;
    int height_;
    // Shared by images seen with another scale or orientation; null while released.
    mutable std::shared_ptr<const std::vector<std::uint8_t>> pixels_;
    std::shared_ptr<const Data> encoded_;
    // The box encoded_ was decoded to fit in; 0 x 0 when decoded whole.
    int fitWidth_ = 0;
    int fitHeight_ = 0;
    mutable std::atomic<AlphaKind> alphaKind_{AlphaKind::Unknown};
    mutable std::atomic<bool> heldInTexture_{false};
    CGFloat scale_;
    UIImageOrientation orientation_;
    std::uint64_t version_;
    bool resizable_ = false;
    UIEdgeInsets capInsets_{};
    UIImageResizingMode resizingMode_ = UIImageResizingMode::Tile;
};

Data UIImagePNGRepresentation(const std::shared_ptr<UIImage>& image); // empty on failure
Data UIImageJPEGRepresentation(const std::shared_ptr<UIImage>& image,
                               CGFloat quality); // quality 0...1; empty on failure
