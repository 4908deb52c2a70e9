/*
 * Makes, caches, draws and encodes bitmap images whose pixels can be dropped and decoded again.
 * The factories decode PNG or JPEG bytes, or read just the header, and can keep the compressed
 * bytes beside the pixels; pixels() decodes from those bytes when the pixels are absent. Named
 * images share a process-wide cache, which preloading fills from a worker queue, leaving weak
 * references for the renderer to collect. Separate mutexes guard the cache, the hand-on queue and
 * the pixel pointers. The pixel mutex is taken at times with the cache's held, so code holding it
 * must not ask for the cache's.
 */
#include "platform/graphics/UIImage.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <map>
#include <mutex>

#include "platform/core/Bundle.h"
#include "platform/core/Dispatch.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/CairoSupport.h"
#include "platform/graphics/ExifOrientation.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/UIGraphics.h"

namespace {

// Numbers start at 1. Each constructed image draws a new one, even when it shares its pixels with
// another, so a texture cache keyed by it treats the two as different.
std::uint64_t nextContentVersion() {
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

// Whether `bytes` are the RGBA pixels of a picture of that size within the codec's limit; logged when not.
bool hasPixelSize(int pixelWidth, int pixelHeight, std::size_t bytes) {
    // The signs are tested first and the product is taken in 64 bits: 70000 x 70000 would overflow
    // an int before it could be compared with the limit.
    if (pixelWidth > 0 && pixelHeight > 0 &&
        std::int64_t(pixelWidth) * pixelHeight <= ImageCodec::kMaxPixels &&
        bytes == std::size_t(pixelWidth) * std::size_t(pixelHeight) * 4)
        return true;
    TLOG_ERROR("Image pixels error: {}x{} with {} bytes", pixelWidth, pixelHeight, bytes);
    return false;
}

// The four orientations that exchange width and height. Callers swap a box or a size when this is
// true, to go between the stored and the shown shape.
bool isRotated(UIImageOrientation o) {
    return o == UIImageOrientation::Left || o == UIImageOrientation::Right ||
           o == UIImageOrientation::LeftMirrored || o == UIImageOrientation::RightMirrored;
}

// The part of a file name before its extension.
std::string baseName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

// The scale is read from the end of the bare name: "star@2x~ipad.png" becomes "star@2x~ipad", then
// "star@2x", and answers 2. A name with neither mark answers 1.
CGFloat scaleFromFileName(const std::string& path) {
    std::string name = baseName(path);
    // "name@2x~ipad" carries a device suffix after the scale.
    const auto tilde = name.find('~');
    if (tilde != std::string::npos) name.resize(tilde);
    if (name.size() >= 3 && name.compare(name.size() - 3, 3, "@2x") == 0) return 2;
    if (name.size() >= 3 && name.compare(name.size() - 3, 3, "@3x") == 0) return 3;
    return 1;
}

// A picture file's bytes. A missing file is an ordinary nil, as on the platform; any other failure is logged.
std::optional<Data> readImageFile(const std::string& path) {
    std::string reason;
    auto bytes = FileSystem::readFile(path, UIImage::kMaxFileSize, &reason);
    // Existence is asked only after a failed read, so a good read costs no second look at the file
    // system and a missing file stays silent.
    if (!bytes && FileSystem::fileExists(path)) TLOG_ERROR("Read image[{}] error: {}", path, reason);
    return bytes;
}

// Holds strong references, so a named image lives until the cache is cleared. The key is the name
// as it was asked for: "star" and "star.png" are two entries even when they lead to the same file.
struct NamedCache {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<UIImage>> images;
};

NamedCache& namedCache() {
    static NamedCache cache;
    return cache;
}

// Images preloadImagesNamed handed on, oldest first, until the renderer takes them. Bounded for a process
// without a renderer to take them (a tool, a test).
struct Preloaded {
    static constexpr std::size_t kLimit = 64;
    std::mutex mutex;
    // Weak, so that waiting here keeps no picture in memory; takePreloadedImage skips those that
    // have died.
    std::deque<std::weak_ptr<UIImage>> images;
};

Preloaded& preloaded() {
    static Preloaded handedOn;
    return handedOn;
}

void handOn(const std::shared_ptr<UIImage>& image) {
    // Done before the lock is taken, because finding the alpha may decode the whole picture, and
    // the queue must not be blocked for that long.
    image->isOpaque(); // found here (off the main thread when decoded here), before an upload asks
    auto& handedOn = preloaded();
    std::lock_guard lock(handedOn.mutex);
    handedOn.images.push_back(image);
    // Pushing first and trimming after keeps at most kLimit entries: the 65th image pushes out the
    // oldest.
    if (handedOn.images.size() > Preloaded::kLimit) handedOn.images.pop_front();
}

// Compares whole path components, so "a/../b" is refused while "a..b" is an ordinary name.
bool hasParentReference(const std::string& name) {
    std::size_t start = 0;
    // The bound includes size() so that the empty part after a trailing slash is looked at as
    // well; the search then finds no further slash and the loop ends.
    while (start <= name.size()) {
        const auto end = name.find('/', start);
        const std::string part =
            name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part == "..") return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

// The bundle file for a name: its own extension or png then jpg/jpeg, the screen's scale variant first.
std::optional<std::string> bundlePathForImageName(const std::string& name) {
    std::string subdir, file = name;
    const auto slash = name.find_last_of('/');
    if (slash != std::string::npos) {
        subdir = name.substr(0, slash);
        file = name.substr(slash + 1);
    }
    std::vector<std::string> types = {"png", "jpg", "jpeg"};
    const auto dot = file.find_last_of('.');
    // The dot must have text on both sides to count as an extension: ".star" and "star." keep the
    // default types.
    if (dot != std::string::npos && dot > 0 && dot + 1 < file.size()) {
        types = {file.substr(dot + 1)};
        file.resize(dot);
    }
    // Rounded to the nearest whole scale, so 2.6 picks the 3x order.
    const int screenScale = int(std::lround(UIGraphicsGetDefaultScale()));
    std::vector<std::string> suffixes;
    if (screenScale >= 3)
        suffixes = {"@3x", "@2x", ""};
    else if (screenScale == 2)
        suffixes = {"@2x", "", "@3x"};
    else
        suffixes = {"", "@2x", "@3x"};
    // A name with an '@' in it is tried only as it stands; "star@2x" must not be looked up as
    // "star@2x@2x".
    const bool explicitScale = file.find('@') != std::string::npos;
    Bundle& bundle = Bundle::mainBundle();
    // The type is the outer loop, so any png variant is preferred to a jpg whose scale fits the
    // screen better.
    for (const auto& type : types) {
        for (const auto& suffix : suffixes) {
            if (!suffix.empty() && explicitScale) continue;
            if (auto path = bundle.pathForResource(file + suffix, type, subdir)) return path;
        }
    }
    return std::nullopt;
}

} // namespace

// Images made from bare pixels have no encoded bytes, which is why releasePixels refuses them:
// nothing could bring the pixels back.
UIImage::UIImage(int pixelWidth, int pixelHeight, std::vector<std::uint8_t> pixels, CGFloat scale,
                 UIImageOrientation orientation)
    : UIImage(pixelWidth, pixelHeight, std::make_shared<const std::vector<std::uint8_t>>(std::move(pixels)),
              nullptr, scale, orientation) {}

// Pixels may be null only when encoded bytes are given, since pixels() dereferences those without
// a test. A zero, negative or non-finite scale becomes 1, because size() divides by it.
UIImage::UIImage(int pixelWidth, int pixelHeight, std::shared_ptr<const std::vector<std::uint8_t>> pixels,
                 std::shared_ptr<const Data> encoded, CGFloat scale, UIImageOrientation orientation)
    : width_(pixelWidth), height_(pixelHeight), pixels_(std::move(pixels)), encoded_(std::move(encoded)),
      scale_(scale > 0 && std::isfinite(scale) ? scale : 1), orientation_(orientation),
      version_(nextContentVersion()) {}

std::shared_ptr<UIImage> UIImage::imageWithData(const Data& bytes, CGFloat scale) {
    std::string error;
    auto bitmap = ImageCodec::decode(bytes, &error);
    if (!bitmap) {
        TLOG_ERROR("Decode image error: {}", error);
        return nullptr;
    }
    // The decoded pixels are moved in, but the caller's bytes are copied: the image needs its own
    // to decode again after releasePixels.
    return std::make_shared<UIImage>(
        bitmap->width, bitmap->height,
        std::make_shared<const std::vector<std::uint8_t>>(std::move(bitmap->pixels)),
        std::make_shared<const Data>(bytes), scale, ExifOrientation::orientationOfData(bytes));
}

std::shared_ptr<UIImage> UIImage::imageWithContentsOfFile(const std::string& path) {
    auto bytes = readImageFile(path);
    if (!bytes) return nullptr;
    std::string error;
    auto bitmap = ImageCodec::decode(*bytes, &error);
    if (!bitmap) {
        TLOG_ERROR("Decode image[{}] error: {}", path, error);
        return nullptr;
    }
    // Read before the call below, whose arguments move the bytes away; the order in which
    // arguments are evaluated is not fixed.
    const UIImageOrientation orientation = ExifOrientation::orientationOfData(*bytes);
    // The file's bytes, not its path: the file may change or go while the image lives.
    return std::make_shared<UIImage>(
        bitmap->width, bitmap->height,
        std::make_shared<const std::vector<std::uint8_t>>(std::move(bitmap->pixels)),
        std::make_shared<const Data>(std::move(*bytes)), scaleFromFileName(path), orientation);
}

std::shared_ptr<UIImage> UIImage::imageWithContentsOfFile(const std::string& path, CGSize maxPixelSize,
                                                          std::string* error) {
    std::string message;
    auto bytes = FileSystem::readFile(path, kMaxFileSize, &message);
    if (!bytes) {
        if (error) *error = message;
        return nullptr;
    }
    // Limited while still floating point, because converting a value beyond int's range is
    // undefined. Rounding down keeps the result inside the box asked for.
    int fitWidth = int(std::clamp<CGFloat>(std::floor(maxPixelSize.width), 0, 1 << 30));
    int fitHeight = int(std::clamp<CGFloat>(std::floor(maxPixelSize.height), 0, 1 << 30));
    // The box holds the picture as it shows: a photo stored on its side is fitted turned.
    const UIImageOrientation orientation = ExifOrientation::orientationOfData(*bytes);
    // A photo stored 4000 x 3000 and shown turned is 3000 x 4000 to the caller. A box of 300 x 400
    // therefore becomes 400 x 300 before it meets the stored pixels.
    if (isRotated(orientation)) std::swap(fitWidth, fitHeight);
    auto image = fittedImage(std::move(*bytes), fitWidth, fitHeight, 1, orientation, &message);
    if (!image) {
        // A caller that passes `error` gets the reason and decides whether to log it; nothing is
        // logged here in that case.
        if (error)
            *error = message;
        else
            TLOG_ERROR("Decode image[{}] error: {}", path, message);
    }
    return image;
}

std::shared_ptr<UIImage> UIImage::imageWithData(const Data& bytes, CGSize shownPixelSize, CGFloat scale) {
    std::string error;
    // Only the header is read first, so the reduction is chosen before memory is spent on pixels.
    auto header = ImageCodec::readSize(bytes, &error);
    if (!header) {
        TLOG_ERROR("Decode image error: {}", error);
        return nullptr;
    }
    // The shown size in the stored pixels' terms: a photo stored on its side shows turned.
    const UIImageOrientation orientation = ExifOrientation::orientationOfData(bytes);
    CGSize shown = shownPixelSize;
    if (isRotated(orientation)) std::swap(shown.width, shown.height);
    // The larger reduction that still covers the shown size on both sides.
    const double reduction = std::min(double(header->width) / std::max<CGFloat>(shown.width, 1),
                                      double(header->height) / std::max<CGFloat>(shown.height, 1));
    // Written as a negated test so that a NaN reduction takes the whole decode too.
    if (!(reduction > 1)) return imageWithData(bytes, scale);
    // Rounded up, so that the box does not fall below the shown size by a fraction of a pixel.
    auto image = fittedImage(bytes, int(std::ceil(header->width / reduction)),
                             int(std::ceil(header->height / reduction)), scale, orientation, &error);
    if (!image) TLOG_ERROR("Decode image error: {}", error);
    return image;
}

std::shared_ptr<UIImage> UIImage::fittedImage(Data bytes, int fitWidth, int fitHeight, CGFloat scale,
                                              UIImageOrientation orientation, std::string* error) {
    auto bitmap = ImageCodec::decodeToFit(bytes, fitWidth, fitHeight, error);
    if (!bitmap) return nullptr;
    std::shared_ptr<const Data> encoded;
    // A 100 x 100 result weighs 40,000 bytes, so a 3 MB source is dropped and the pixels stay for
    // the image's life. Once `encoded` is null, releasePixels answers false.
    if (bytes.size() < bitmap->pixels.size()) encoded = std::make_shared<const Data>(std::move(bytes));
    auto image = std::make_shared<UIImage>(
        bitmap->width, bitmap->height,
        std::make_shared<const std::vector<std::uint8_t>>(std::move(bitmap->pixels)), std::move(encoded),
        scale, orientation);
    // pixels() needs the same box to arrive at the same size again. Without it the source would be
    // decoded whole, fail the size check and show as transparent.
    image->fitWidth_ = fitWidth;
    image->fitHeight_ = fitHeight;
    return image;
}

std::shared_ptr<UIImage> UIImage::undecodedImageFromFile(const std::string& path) {
    auto bytes = readImageFile(path);
    if (!bytes) return nullptr;
    std::string error;
    auto header = ImageCodec::readSize(*bytes, &error);
    if (!header) {
        TLOG_ERROR("Decode image[{}] error: {}", path, error);
        return nullptr;
    }
    const UIImageOrientation orientation = ExifOrientation::orientationOfData(*bytes);
    // Null pixels with encoded bytes mark an image not decoded yet. Its size comes from the
    // header, and pixels() later checks the decoded picture against it.
    return std::make_shared<UIImage>(header->width, header->height, nullptr,
                                     std::make_shared<const Data>(std::move(*bytes)), scaleFromFileName(path),
                                     orientation);
}

namespace {

// Guards the lazy decode of released pixels; images are shared across threads.
std::mutex& pixelsMutex() {
    // One mutex serves all images. It is held just long enough to read or change a pointer, not
    // during a decode, so sharing it costs little.
    static std::mutex mutex;
    return mutex;
}

} // namespace

const std::vector<std::uint8_t>& UIImage::pixels() const {
    {
        std::lock_guard lock(pixelsMutex());
        if (pixels_) return *pixels_;
    }
    // Decoded outside the lock: a screen-sized picture takes tens of milliseconds, and other images' pixels
    // are asked for meanwhile (a preload decodes on a worker while the main thread draws).
    std::string error;
    // A box width above 0 means the image was decoded to fit and has to be again; 0 means it was
    // decoded whole.
    auto bitmap = fitWidth_ > 0 ? ImageCodec::decodeToFit(*encoded_, fitWidth_, fitHeight_, &error)
                                : ImageCodec::decode(*encoded_, &error);
    std::shared_ptr<const std::vector<std::uint8_t>> decoded;
    if (!bitmap || bitmap->width != width_ || bitmap->height != height_) {
        TLOG_ERROR("Decode image pixels error: {}", bitmap ? "size changed" : error);
        // Still the right size, so that no caller reads past the end; transparent.
        decoded = std::make_shared<const std::vector<std::uint8_t>>(std::size_t(width_) * height_ * 4);
    } else {
        decoded = std::make_shared<const std::vector<std::uint8_t>>(std::move(bitmap->pixels));
    }
    std::lock_guard lock(pixelsMutex());
    // Two threads may decode the same image at once. The first to get here stores its result and
    // the other drops its own, so a reference already returned to the first stays valid.
    if (!pixels_) pixels_ = std::move(decoded);
    return *pixels_;
}

bool UIImage::releasePixels() const {
    if (!encoded_) return false;
    // Must come before the lock: alphaKind can call pixels(), which takes the same non-recursive
    // mutex and would deadlock.
    alphaKind(); // known before the pixels go
    std::lock_guard lock(pixelsMutex());
    // Drops this image's share only. Another image made over the same pixels keeps them until it
    // lets go as well.
    pixels_.reset();
    return true;
}

bool UIImage::hasPixels() const {
    std::lock_guard lock(pixelsMutex());
    return pixels_ != nullptr;
}

UIImage::AlphaKind UIImage::alphaKind() const {
    // Relaxed order is enough. Threads that race here work out the same answer from the same
    // pixels, and no other data is published through this value.
    AlphaKind kind = alphaKind_.load(std::memory_order_relaxed);
    if (kind != AlphaKind::Unknown) return kind;
    const std::vector<std::uint8_t>& p = pixels();
    // Every alpha is 255 when their AND is, and 0 when their OR is; anything else is mixed. A block of
    // pixels at a time, with no branch a pixel (the compiler vectorises it), until it is plainly mixed.
    constexpr std::size_t kAlphaBlockPixels = 4096;
    std::uint8_t all = 255, any = 0;
    // Alpha is the fourth byte of each pixel, hence the start at 3 and steps of 4. Alphas of 255,
    // 255 and 128 leave `all` at 128 and `any` at 255, so the picture is mixed and the scan stops
    // after that block.
    for (std::size_t begin = 3; begin < p.size() && (all == 255 || any == 0);
         begin += kAlphaBlockPixels * 4) {
        const std::size_t end = std::min(p.size(), begin + kAlphaBlockPixels * 4);
        for (std::size_t i = begin; i < end; i += 4) {
            all &= p[i];
            any |= p[i];
        }
    }
    // An empty buffer is tested first: `all` would still be 255 and would pass for opaque.
    kind = p.empty()    ? AlphaKind::Mixed
           : all == 255 ? AlphaKind::Opaque
           : any == 0   ? AlphaKind::Transparent
                        : AlphaKind::Mixed;
    alphaKind_.store(kind, std::memory_order_relaxed);
    return kind;
}

std::shared_ptr<UIImage> UIImage::imageNamed(const std::string& name) {
    if (name.empty()) return nullptr;
    if (hasParentReference(name)) {
        TLOG_ERROR("Image name[{}] leaves the bundle", name);
        return nullptr;
    }
    auto& cache = namedCache();
    {
        std::lock_guard lock(cache.mutex);
        auto it = cache.images.find(name);
        if (it != cache.images.end()) return it->second;
    }
    // The file is found and read with the cache unlocked, so other names can be served meanwhile.
    // A failure is not remembered, and the next call for the name looks again.
    auto path = bundlePathForImageName(name);
    if (!path) return nullptr;
    auto image = undecodedImageFromFile(*path);
    if (!image) return nullptr;
    std::lock_guard lock(cache.mutex);
    // If another thread cached the name in the meantime, emplace keeps that entry and it is
    // returned, so callers share one image per name.
    return cache.images.emplace(name, image).first->second;
}

void UIImage::preloadImagesNamed(const std::vector<std::string>& names) {
    std::vector<std::pair<std::string, std::string>> wanted; // name, path
    std::vector<std::shared_ptr<UIImage>> undecoded;         // named already, not decoded now
    std::vector<std::shared_ptr<UIImage>> held;              // the same, its pixels held in a texture
    {
        auto& cache = namedCache();
        std::lock_guard lock(cache.mutex);
        for (const auto& name : names) {
            if (name.empty() || hasParentReference(name)) continue;
            if (auto it = cache.images.find(name); it != cache.images.end()) {
                // Already decoded, so there is nothing to do. The rest are sorted by whether a
                // texture still holds their pixels: those are handed on without a decode, the
                // others go to the worker.
                if (it->second->hasPixels()) continue;
                (it->second->isHeldInTexture() ? held : undecoded).push_back(it->second);
            } else if (auto path = bundlePathForImageName(name)) {
                wanted.emplace_back(name, *path);
            }
        }
    }
    // Now, so that the texture is kept from the next frame on: the screen about to show may let it go.
    for (const auto& image : held)
        handOn(image);
    if (wanted.empty() && undecoded.empty()) return;
    // The lists move into the block. Its shared pointers keep the images alive even if the cache
    // is cleared before the worker runs.
    DispatchQueue::global().async([wanted = std::move(wanted), undecoded = std::move(undecoded)] {
        for (const auto& image : undecoded) {
            image->pixels();
            handOn(image);
        }
        for (const auto& [name, path] : wanted) {
            // Decoded in full before the cache lock is taken, so the main thread's lookups do not
            // wait for it.
            auto image = imageWithContentsOfFile(path);
            if (!image) continue;
            std::shared_ptr<UIImage> named;
            {
                auto& cache = namedCache();
                std::lock_guard lock(cache.mutex);
                named = cache.images.emplace(name, image).first->second;
            }
            // One named meanwhile on the main thread stays, and is decoded here instead.
            if (named != image) named->pixels();
            handOn(named);
        }
    });
}

std::shared_ptr<UIImage> UIImage::takePreloadedImage() {
    auto& handedOn = preloaded();
    std::lock_guard lock(handedOn.mutex);
    while (!handedOn.images.empty()) {
        // lock() yields null for an image that has died; its entry is removed all the same and the
        // next one is tried.
        auto image = handedOn.images.front().lock();
        handedOn.images.pop_front();
        if (image) return image;
    }
    return nullptr;
}

bool UIImage::isNamedImageCached(const std::string& name) {
    auto& cache = namedCache();
    std::lock_guard lock(cache.mutex);
    auto it = cache.images.find(name);
    // An entry that imageNamed made from the header alone answers false. One whose pixels were
    // decoded and then released still answers true.
    return it != cache.images.end() && !it->second->neverDecoded();
}

bool UIImage::neverDecoded() const {
    // releasePixels learns the alpha before the pixels go, so released pixels leave it known.
    std::lock_guard lock(pixelsMutex());
    return !pixels_ && alphaKind_.load(std::memory_order_relaxed) == AlphaKind::Unknown;
}

void UIImage::clearNamedImageCache() {
    auto& cache = namedCache();
    std::lock_guard lock(cache.mutex);
    // Images held elsewhere live on. The next imageNamed makes a new object with a new content
    // version.
    cache.images.clear();
}

std::shared_ptr<UIImage> UIImage::imageWithPixels(int pixelWidth, int pixelHeight,
                                                  std::vector<std::uint8_t> premultipliedRGBA, CGFloat scale,
                                                  UIImageOrientation orientation) {
    // The size is checked here, before the vector is moved into the image, since the constructor
    // does not check it.
    if (!hasPixelSize(pixelWidth, pixelHeight, premultipliedRGBA.size())) return nullptr;
    return std::make_shared<UIImage>(pixelWidth, pixelHeight, std::move(premultipliedRGBA), scale,
                                     orientation);
}

std::shared_ptr<UIImage>
UIImage::imageWithPixelStorage(int pixelWidth, int pixelHeight,
                               std::shared_ptr<const std::vector<std::uint8_t>> premultipliedRGBA,
                               CGFloat scale) {
    // The null test has to come first, because the size check reads through the pointer.
    if (!premultipliedRGBA || !hasPixelSize(pixelWidth, pixelHeight, premultipliedRGBA->size()))
        return nullptr;
    return std::make_shared<UIImage>(pixelWidth, pixelHeight, std::move(premultipliedRGBA), nullptr, scale,
                                     UIImageOrientation::Up);
}

std::shared_ptr<UIImage> UIImage::imageWithImage(const std::shared_ptr<UIImage>& image, CGFloat scale,
                                                 UIImageOrientation orientation) {
    if (!image) return nullptr;
    image->pixels(); // shared decoded, so the new image needs no source of its own
    std::shared_ptr<const std::vector<std::uint8_t>> pixels;
    {
        // The pointer is copied under the lock because another thread may be replacing or
        // resetting it. The copy then keeps the pixels alive by itself.
        std::lock_guard lock(pixelsMutex());
        pixels = image->pixels_;
    }
    auto seen = std::make_shared<UIImage>(image->width_, image->height_, std::move(pixels), image->encoded_,
                                          scale, orientation);
    // The box goes along with the encoded bytes. Were it left at 0, a decode after a release would
    // give the whole picture instead of the fitted size.
    seen->fitWidth_ = image->fitWidth_;
    seen->fitHeight_ = image->fitHeight_;
    return seen;
}

std::shared_ptr<UIImage> UIImage::resizableImageWithCapInsets(UIEdgeInsets capInsets,
                                                              UIImageResizingMode mode) const {
    pixels(); // shared decoded, as imageWithImage does
    std::shared_ptr<const std::vector<std::uint8_t>> shared;
    {
        std::lock_guard lock(pixelsMutex());
        shared = pixels_;
    }
    auto image =
        std::make_shared<UIImage>(width_, height_, std::move(shared), encoded_, scale_, orientation_);
    image->fitWidth_ = fitWidth_;
    image->fitHeight_ = fitHeight_;
    // Negative, infinite and NaN insets all become 0, so later layout works with finite caps.
    auto clean = [](CGFloat inset) { return std::isfinite(inset) && inset > 0 ? inset : 0.0; };
    image->resizable_ = true;
    image->capInsets_ = UIEdgeInsetsMake(clean(capInsets.top), clean(capInsets.left), clean(capInsets.bottom),
                                         clean(capInsets.right));
    image->resizingMode_ = mode;
    return image;
}

CGSize UIImage::size() const {
    // 600 x 400 pixels at scale 2 are 300 x 200 points, answered as 200 x 300 when the orientation
    // is a turned one.
    const CGFloat w = width_ / scale_, h = height_ / scale_;
    return isRotated(orientation_) ? CGSize{h, w} : CGSize{w, h};
}

void UIImage::drawInRect(CGRect rect) const {
    drawInRect(rect, 1);
}

void UIImage::drawInRect(CGRect rect, CGFloat alpha) const {
    auto c = UIGraphicsGetCurrentContext();
    if (!c) return;
    // Makes a negative width or height positive, since the transforms below take x + w and y + h
    // as the far edges.
    rect = CGRectStandardize(rect);
    const CGFloat x = rect.origin.x, y = rect.origin.y, w = rect.size.width, h = rect.size.height;
    // Maps the raw bitmap, drawn into (0, 0, rw, rh), onto the rectangle as the orientation shows it.
    CGAffineTransform t = CGAffineTransformMakeTranslation(x, y);
    CGFloat rw = w, rh = h;
    switch (orientation_) {
    case UIImageOrientation::Up:
        break;
    case UIImageOrientation::Down:
        t = CGAffineTransformMake(-1, 0, 0, -1, x + w, y + h);
        break;
    case UIImageOrientation::UpMirrored:
        t = CGAffineTransformMake(-1, 0, 0, 1, x + w, y);
        break;
    case UIImageOrientation::DownMirrored:
        t = CGAffineTransformMake(1, 0, 0, -1, x, y + h);
        break;
    case UIImageOrientation::Left:
        t = CGAffineTransformMake(0, -1, 1, 0, x, y + h);
        break;
    case UIImageOrientation::Right:
        // The raw origin lands on the top right corner, and the raw x axis runs down the right
        // edge: a quarter turn clockwise. Left does the reverse from the bottom left corner.
        t = CGAffineTransformMake(0, 1, -1, 0, x + w, y);
        break;
    case UIImageOrientation::LeftMirrored:
        t = CGAffineTransformMake(0, 1, 1, 0, x, y);
        break;
    case UIImageOrientation::RightMirrored:
        t = CGAffineTransformMake(0, -1, -1, 0, x + w, y + h);
        break;
    }
    // A turned picture drawn into 200 x 300 is laid out as 300 x 200 first; the transform then
    // brings it upright to fill the rectangle.
    if (isRotated(orientation_)) std::swap(rw, rh);
    // Saved so that neither the transform nor the alpha below stays in the caller's context.
    CGContextSaveGState(c);
    CGContextConcatCTM(c, t);
    // Multiplied with the context's own alpha instead of replacing it: 0.5 in a context at 0.8
    // draws at 0.4.
    if (alpha < 1) CGContextSetAlpha(c, alpha * CairoSupport::alpha(*c));
    CairoSupport::drawImage(*c, CGRectMake(0, 0, rw, rh), *this);
    CGContextRestoreGState(c);
}

void UIImage::drawAtPoint(CGPoint point) const {
    // size() is already in points and turned, so the picture appears at its natural size with
    // `point` as its top left corner.
    const CGSize s = size();
    drawInRect(CGRectMake(point.x, point.y, s.width, s.height), 1);
}

std::shared_ptr<UIImage> UIImage::resized(CGSize newSize) const {
    // Negated so that a NaN side is refused along with zero and negative ones.
    if (!(newSize.width > 0 && newSize.height > 0)) {
        TLOG_ERROR("Resize image error: size {}", NSStringFromCGSize(newSize));
        return nullptr;
    }
    // The new size is in points at this image's scale, so 50 x 50 at scale 2 draws into 100 x 100
    // pixels. The context is not opaque, to keep transparent parts.
    UIGraphicsBeginImageContextWithOptions(newSize, false, scale_);
    if (!UIGraphicsGetCurrentContext()) return nullptr;
    drawInRect(CGRectMake(0, 0, newSize.width, newSize.height));
    // Taken before the context is popped, since afterwards it is no longer the current one.
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

std::shared_ptr<UIImage> UIImage::croppedToRect(CGRect pixelRect) const {
    const CGRect bounds = CGRectMake(0, 0, width_, height_);
    // The rectangle is in stored pixels, not turned by the orientation. Fractions round outwards:
    // x from 10.4 to 15.6 becomes 10 to 16, so partly covered pixels are kept.
    const CGRect r = CGRectIntegral(CGRectIntersection(CGRectStandardize(pixelRect), bounds));
    if (CGRectIsNull(r) || CGRectIsEmpty(r)) {
        TLOG_ERROR("Crop image error: rect {} outside {}x{}", NSStringFromCGRect(pixelRect), width_, height_);
        return nullptr;
    }
    const int x0 = int(r.origin.x), y0 = int(r.origin.y);
    // Clamped again after the rounding, so that the row copies below cannot run past the right or
    // bottom edge.
    const int w = std::min(int(r.size.width), width_ - x0), h = std::min(int(r.size.height), height_ - y0);
    std::vector<std::uint8_t> out(std::size_t(w) * std::size_t(h) * 4);
    const std::vector<std::uint8_t>& all = pixels();
    for (int row = 0; row < h; ++row) {
        // With a width of 100 and a corner at (10, 2), the first row starts at pixel 210, byte
        // 840. The arithmetic is done in size_t, so large pictures do not overflow an int.
        const auto* src = all.data() + (std::size_t(y0 + row) * width_ + x0) * 4;
        std::copy(src, src + std::size_t(w) * 4, out.data() + std::size_t(row) * w * 4);
    }
    return std::make_shared<UIImage>(w, h, std::move(out), scale_, orientation_);
}

std::shared_ptr<UIImage> UIImage::imageWithAlpha(CGFloat alpha) const {
    // A non-finite alpha counts as 1 and leaves the picture unchanged.
    const CGFloat a = std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 1.0;
    std::vector<std::uint8_t> out = pixels();
    // All four channels are scaled, not just alpha, because the colours are premultiplied: red 200
    // with alpha 200 at 0.5 becomes 100 and 100. Scaling alpha alone would leave colours brighter
    // than their alpha allows.
    for (auto& v : out)
        v = std::uint8_t(std::lround(v * a));
    return std::make_shared<UIImage>(width_, height_, std::move(out), scale_, orientation_);
}

Data UIImagePNGRepresentation(const std::shared_ptr<UIImage>& image) {
    if (!image) return {};
    std::string error;
    // Neither the orientation nor the scale is passed on, so a turned picture is written in its
    // stored shape. The encoder reads the pixels in place.
    Data data =
        ImageCodec::encodePNG(image->pixelWidth(), image->pixelHeight(), image->pixels().data(), &error);
    if (data.empty()) TLOG_ERROR("Encode PNG error: {}", error);
    return data;
}

Data UIImageJPEGRepresentation(const std::shared_ptr<UIImage>& image, CGFloat quality) {
    if (!image) return {};
    std::string error;
    // The JPEG encoder takes a Bitmap, so the pixels are copied here and the image's own stay
    // untouched.
    ImageCodec::Bitmap bitmap{image->pixelWidth(), image->pixelHeight(), image->pixels()};
    Data data = ImageCodec::encodeJPEG(bitmap, quality, &error);
    if (data.empty()) TLOG_ERROR("Encode JPEG error: {}", error);
    return data;
}
