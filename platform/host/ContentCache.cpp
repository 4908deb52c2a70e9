#include "platform/host/ContentCache.h"

#include <algorithm>
#include <cstring>
#include <fmt/format.h>

#include "platform/core/Log.h"
#include "platform/gl/CAEAGLLayer.h"
#include "platform/gl/GLPixelTexture.h"
#include "platform/gl/GLTextureCache.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIView.h"

namespace {

// Checked this often (frames); content unused for this long goes.
constexpr std::uint64_t kPruneInterval = 120;
constexpr std::uint64_t kKeyedLifetime = 600;

// Sheets are this wide and at most this tall; a size class fills sheets of 1, 2, 4 ... rows, so that a class
// with few pictures keeps little memory.
constexpr int kSheetSide = 1024;
// Pictures this large go on their own textures: those are trimmed to their ink (TexelRegions), and one draw
// more is small next to their fill.
constexpr std::size_t kSheetPictureTexels = 128 * 128;
constexpr int kSheetClassStep = 8;

int roundUpToClass(int v) {
    return (v + kSheetClassStep - 1) / kSheetClassStep * kSheetClassStep;
}

// Images carry their own process-unique versions; rasterised content numbers itself apart from them.
std::uint64_t nextContentId() {
    static std::uint64_t counter = 0;
    return (std::uint64_t(1) << 63) | ++counter;
}

// The entry kept for `view`: a new one where there is none, or where the address belonged to a view now gone
// (a new view at a reused address starts from nothing: its versions and presents count from the start).
template <typename Entry>
Entry& entryForView(std::unordered_map<const UIView*, Entry>& entries, UIView& view,
                    GLTextureCache& textures) {
    auto found = entries.find(&view);
    if (found != entries.end() && found->second.owner.lock().get() != &view) {
        textures.remove(found->second.key);
        entries.erase(found);
        found = entries.end();
    }
    if (found == entries.end()) {
        Entry entry;
        entry.owner = view.weak_from_this();
        entry.key = GLTextureCache::makeKey();
        found = entries.emplace(&view, entry).first;
    }
    return found->second;
}

// Drops the entries, and their textures, of views that are gone: a view's address may be reused by a new
// view, so only a living owner keeps its entry.
template <typename Entry>
void dropEntriesOfGoneViews(std::unordered_map<const UIView*, Entry>& entries, GLTextureCache& textures) {
    for (auto it = entries.begin(); it != entries.end();) {
        if (it->second.owner.expired()) {
            textures.remove(it->second.key);
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
}

// A drawable's part is read and held when, margin and all, it is under this share of the drawable's pixels:
// a larger one costs about what the whole does, and a canvas that fits its screen is read whole as ever.
constexpr CGFloat kDrawablePartLimit = 0.5;
// Held around the part a frame shows, on each side, as a share of its size: a small pan reads nothing.
constexpr CGFloat kDrawableMargin = 0.25;
// A drawable's part is read this many rows at a time (a megabyte at a phone's width zoomed 1.5 times, the
// margin's).
constexpr int kDrawableBandRows = 128;

// The part of a drawable of `pixels` to read for the part of it a frame shows (pixels, row 0 at the top):
// that grown by the margin, on the pixel grid, within the drawable; nullopt for all of it.
std::optional<CGRect> drawablePart(CGSize pixels, std::optional<CGRect> shown) {
    if (!shown || CGRectIsNull(*shown) || CGRectIsEmpty(*shown) || !(pixels.width > 0) ||
        !(pixels.height > 0))
        return std::nullopt;
    const CGRect grown =
        CGRectInset(*shown, -shown->size.width * kDrawableMargin, -shown->size.height * kDrawableMargin);
    const CGRect part =
        CGRectIntersection(CGRectIntegral(grown), CGRectMake(0, 0, pixels.width, pixels.height));
    if (CGRectIsNull(part) || CGRectIsEmpty(part) ||
        part.size.width * part.size.height >= pixels.width * pixels.height * kDrawablePartLimit)
        return std::nullopt;
    return part;
}

} // namespace

ContentCache::ContentCache() : textures_(std::make_unique<GLTextureCache>()) {}

ContentCache::~ContentCache() = default;

void ContentCache::beginFrame() {
    ++frame_;
    for (const SheetSlot& released : releasedSlots_) {
        Sheet& sheet = sheets_[std::size_t(released.sheet)];
        sheet.free.push_back(released.slot);
        // An empty sheet gives its memory back; its place in sheets_ serves a new one.
        if (--sheet.used == 0) sheet = Sheet{};
    }
    releasedSlots_.clear();
    textures_->beginFrame();
    // Before this frame lets a last screen's textures go: a preload may want some of them again.
    while (auto image = UIImage::takePreloadedImage()) {
        if (!textures_->keepAhead(image) && image->hasPixels() && !image->isFullyTransparent())
            preloaded_.push_back(image);
    }
    if (frame_ % kPruneInterval == 0) prune();
}

void ContentCache::prune() {
    dropEntriesOfGoneViews(views_, *textures_);
    dropEntriesOfGoneViews(drawables_, *textures_);
    for (auto it = keyed_.begin(); it != keyed_.end();) {
        if (frame_ - it->second.lastFrame > kKeyedLifetime) {
            textures_->remove(it->second.key);
            it = keyed_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = keyedOwners_.begin(); it != keyedOwners_.end();) {
        std::erase_if(it->second, [&](const std::string& signature) { return !keyed_.contains(signature); });
        it = it->second.empty() ? keyedOwners_.erase(it) : std::next(it);
    }
}

void ContentCache::removeAll() {
    preloaded_.clear();
    views_.clear();
    keyed_.clear();
    keyedOwners_.clear();
    drawables_.clear();
    shared_.clear();
    sharedUse_.clear();
    sharedBytes_ = 0;
    sheets_.clear();
    releasedSlots_.clear();
    textures_->removeAll();
}

ContentTexture ContentCache::image(const std::shared_ptr<UIImage>& image) {
    if (!image || image->isFullyTransparent()) return {};
    auto texture = textures_->textureForImage(image);
    if (!texture) return {};
    return {texture, image->contentVersion()};
}

bool ContentCache::uploadAhead() {
    // One picture or one band of a large one a frame: each costs the frame its upload.
    if (textures_->continueAhead()) return true;
    while (!preloaded_.empty()) {
        auto image = preloaded_.front().lock();
        preloaded_.pop_front();
        if (image && image->hasPixels() && textures_->uploadAhead(image)) return true;
    }
    return false;
}

ContentTexture ContentCache::upload(std::uint64_t key, std::uint64_t version,
                                    const std::shared_ptr<UIImage>& image) {
    if (!image || image->pixelWidth() <= 0 || image->pixelHeight() <= 0) return {};
    // A picture with nothing in it (a frame-sized shape with no fill) would be blended over the screen for
    // nothing every frame.
    if (image->isFullyTransparent()) return {};
    auto texture =
        textures_->upload(key, version, image->pixelWidth(), image->pixelHeight(), image->pixels().data());
    if (!texture) return {};
    texture->setOpaque(image->isOpaque());
    return {texture, nextContentId()};
}

ContentTexture ContentCache::viewContent(UIView& view, CGFloat scale) {
    const std::uint64_t version = view.contentVersion();
    ViewEntry& entry = entryForView(views_, view, *textures_);
    entry.lastFrame = frame_;
    if (entry.contentId != 0 && entry.version == version && entry.scale == scale) {
        if (entry.empty) return {};
        if (auto texture = textures_->find(entry.key, version)) return {texture, entry.contentId};
    }
    ++rasterisations_;
    auto image = view.renderContent(scale);
    entry.version = version;
    entry.scale = scale;
    entry.empty = image == nullptr;
    entry.contentId = nextContentId();
    if (entry.empty) {
        textures_->remove(entry.key);
        return {};
    }
    ContentTexture content = upload(entry.key, version, image);
    if (!content) {
        entry.empty = true;
        textures_->remove(entry.key);
        return {};
    }
    entry.contentId = content.contentId;
    return content;
}

ContentTexture ContentCache::sharedViewContent(UIView& view, const std::string& viewSignature,
                                               CGFloat scale) {
    const std::string signature = fmt::format("{}@{}", viewSignature, scale);
    auto found = shared_.find(signature);
    if (found != shared_.end()) {
        SharedEntry& entry = found->second;
        sharedUse_.splice(sharedUse_.begin(), sharedUse_, entry.use);
        if (entry.empty) return {};
        if (entry.sheetTexture) return {entry.sheetTexture, entry.contentId, entry.textureRect};
        // The texture cache may have evicted it meanwhile: then it is drawn again below.
        if (auto texture = textures_->find(entry.key, 1)) return {texture, entry.contentId};
        dropSharedEntry(signature);
    }
    ++rasterisations_;
    auto image = view.renderContent(scale);
    SharedEntry entry;
    entry.key = GLTextureCache::makeKey();
    ContentTexture content;
    if (image && !image->isFullyTransparent() && placeOnSheet(*image, entry)) {
        content = {entry.sheetTexture, nextContentId(), entry.textureRect};
    } else if (image) {
        content = upload(entry.key, 1, image);
        if (content) entry.bytes = std::size_t(image->pixelWidth()) * std::size_t(image->pixelHeight()) * 4;
    }
    entry.empty = !content;
    entry.contentId = content ? content.contentId : nextContentId();
    sharedUse_.push_front(signature);
    entry.use = sharedUse_.begin();
    shared_.emplace(signature, entry);
    sharedBytes_ += entry.bytes;
    // The least recently used go; the one just drawn stays whatever its size.
    while (sharedBytes_ > sharedContentBudget && sharedUse_.size() > 1)
        dropSharedEntry(sharedUse_.back());
    return content;
}

void ContentCache::dropSharedEntry(const std::string& signature) {
    auto found = shared_.find(signature);
    if (found == shared_.end()) return;
    SharedEntry& entry = found->second;
    sharedBytes_ -= entry.bytes;
    if (entry.sheetTexture)
        releasedSlots_.push_back(entry.slot);
    else
        textures_->remove(entry.key);
    sharedUse_.erase(entry.use);
    shared_.erase(found);
}

bool ContentCache::placeOnSheet(const UIImage& image, SharedEntry& entry) {
    const int width = image.pixelWidth(), height = image.pixelHeight();
    if (std::size_t(width) * std::size_t(height) >= kSheetPictureTexels || image.isOpaque()) return false;
    const int slotWidth = roundUpToClass(width + 2), slotHeight = roundUpToClass(height + 2);
    if (slotWidth > kSheetSide / 4 || slotHeight > kSheetSide / 4) return false;
    int chosen = -1, sameClass = 0, unused = -1;
    for (std::size_t i = 0; i < sheets_.size() && chosen < 0; ++i) {
        const Sheet& sheet = sheets_[i];
        if (!sheet.texture) {
            if (unused < 0) unused = int(i);
        } else if (sheet.slotWidth == slotWidth && sheet.slotHeight == slotHeight) {
            ++sameClass;
            if (!sheet.free.empty()) chosen = int(i);
        }
    }
    if (chosen < 0) {
        Sheet sheet;
        sheet.slotWidth = slotWidth;
        sheet.slotHeight = slotHeight;
        sheet.columns = kSheetSide / slotWidth;
        sheet.rows = std::min(1 << std::min(sameClass, 16), kSheetSide / slotHeight);
        const std::vector<std::uint8_t> clear(
            std::size_t(sheet.columns * slotWidth) * std::size_t(sheet.rows * slotHeight) * 4, 0);
        sheet.texture =
            GLPixelTexture::create(sheet.columns * slotWidth, sheet.rows * slotHeight, clear.data());
        if (!sheet.texture) return false;
        // Handed out from the top left.
        for (int slot = sheet.columns * sheet.rows - 1; slot >= 0; --slot)
            sheet.free.push_back(slot);
        if (unused >= 0) {
            chosen = unused;
            sheets_[std::size_t(unused)] = std::move(sheet);
        } else {
            chosen = int(sheets_.size());
            sheets_.push_back(std::move(sheet));
        }
    }
    Sheet& sheet = sheets_[std::size_t(chosen)];
    const int slot = sheet.free.back();
    const int x = slot % sheet.columns * slotWidth, y = slot / sheet.columns * slotHeight;
    // The picture and its clear edge in one upload, over whatever the slot held before.
    std::vector<std::uint8_t> pixels(std::size_t(slotWidth) * std::size_t(slotHeight) * 4, 0);
    const std::uint8_t* source = image.pixels().data();
    const std::size_t row = std::size_t(width) * 4;
    for (int r = 0; r < height; ++r)
        std::memcpy(&pixels[(std::size_t(r + 1) * std::size_t(slotWidth) + 1) * 4],
                    source + std::size_t(r) * row, row);
    if (!sheet.texture->updateRect(x, y, slotWidth, slotHeight, pixels.data())) return false;
    ++sheetUploads_;
    sheet.free.pop_back();
    ++sheet.used;
    const CGFloat sheetWidth = sheet.texture->pixelWidth(), sheetHeight = sheet.texture->pixelHeight();
    entry.slot = {chosen, slot};
    entry.sheetTexture = sheet.texture;
    entry.textureRect =
        CGRectMake((x + 1) / sheetWidth, (y + 1) / sheetHeight, width / sheetWidth, height / sheetHeight);
    entry.bytes = std::size_t(slotWidth) * std::size_t(slotHeight) * 4;
    return true;
}

DrawablePicture ContentCache::presentedDrawable(const CAEAGLLayer& layer, std::optional<CGRect> shown) {
    const std::uint64_t presents = layer.presentCount();
    if (presents == 0) return {};
    UIView& view = layer.delegate();
    DrawableEntry& entry = entryForView(drawables_, view, *textures_);
    const CGSize pixels = layer.presentedPixelSize();
    const std::optional<CGRect> wanted = drawablePart(pixels, shown);
    // A texture holding the whole picture serves any part; one holding a part, the parts within it.
    const CGRect drawable = CGRectMake(0, 0, pixels.width, pixels.height);
    const bool holdsShown =
        entry.contentId != 0 && CGSizeEqualToSize(entry.pixels, pixels) &&
        (!entry.held || (wanted && CGRectContainsRect(*entry.held, CGRectIntersection(*shown, drawable))));
    ContentTexture content;
    if (holdsShown && entry.presents == presents) {
        if (auto texture = textures_->find(entry.key, presents)) content = {texture, entry.contentId};
    } else if (holdsShown) {
        if (const auto changed = layer.changedSince(entry.presents))
            content = patchDrawable(layer, entry, *changed);
    }
    if (!content) content = readDrawable(layer, entry, wanted);
    if (!content) return {};
    DrawablePicture picture{content};
    if (entry.held)
        picture.part =
            CGRectMake(entry.held->origin.x / pixels.width, entry.held->origin.y / pixels.height,
                       entry.held->size.width / pixels.width, entry.held->size.height / pixels.height);
    return picture;
}

ContentTexture ContentCache::readDrawable(const CAEAGLLayer& layer, DrawableEntry& entry,
                                          std::optional<CGRect> part) {
    const std::uint64_t presents = layer.presentCount();
    entry.contentId = 0;
    std::shared_ptr<GLPixelTexture> texture;
    if (part) {
        // Read and put up a band at a time: a part of a zoomed canvas is megabytes, which a buffer of its
        // own would take in fresh pages. A part the drawable no longer gives (its context gone) leaves the
        // whole picture the layer kept.
        const int width = int(part->size.width), height = int(part->size.height);
        std::shared_ptr<UIImage> band;
        texture = textures_->uploadPatchableInBands(
            entry.key, presents, width, height, kDrawableBandRows,
            [&](const TexelRect& rows) -> const std::uint8_t* {
                band = layer.readPresented(
                    CGRectMake(part->origin.x + rows.x, part->origin.y + rows.y, rows.width, rows.height));
                if (!band || band->pixelWidth() != rows.width || band->pixelHeight() != rows.height)
                    return nullptr;
                return band->pixels().data();
            });
        if (!texture) part.reset();
    }
    if (!texture) {
        // Read for the upload alone: the layer keeps no copy of a picture the texture now holds.
        const auto image = layer.readPresented();
        if (!image || image->pixelWidth() <= 0 || image->pixelHeight() <= 0) {
            textures_->remove(entry.key);
            return {};
        }
        // Into the same texture where nobody else holds it.
        texture = textures_->uploadPatchable(entry.key, presents, image->pixelWidth(), image->pixelHeight(),
                                             image->pixels().data());
        if (!texture) return {};
    }
    entry.presents = presents;
    entry.pixels = layer.presentedPixelSize();
    entry.held = part;
    entry.contentId = nextContentId();
    return {texture, entry.contentId};
}

ContentTexture ContentCache::patchDrawable(const CAEAGLLayer& layer, DrawableEntry& entry, CGRect changed) {
    // The change in the texture's texels: those of the part it holds, if it holds one.
    const CGPoint origin = entry.held ? entry.held->origin : CGPointZero;
    if (entry.held && !CGRectIsEmpty(changed)) {
        changed = CGRectIntersection(CGRectOffset(CGRectIntegral(changed), -origin.x, -origin.y),
                                     CGRectMake(0, 0, entry.held->size.width, entry.held->size.height));
        if (CGRectIsNull(changed)) changed = CGRectZero;
    }
    TexelRect texels;
    if (!CGRectIsEmpty(changed)) {
        const CGRect whole = CGRectIntegral(changed);
        texels = {int(whole.origin.x), int(whole.origin.y), int(whole.size.width), int(whole.size.height)};
    }
    const auto area = textures_->patchArea(entry.key, entry.presents, texels);
    if (!area) return {};
    std::shared_ptr<UIImage> part;
    if (area->width > 0) {
        part = layer.readPresented(
            CGRectMake(origin.x + area->x, origin.y + area->y, area->width, area->height));
        if (!part || part->pixelWidth() != area->width || part->pixelHeight() != area->height ||
            part->pixels().size() != std::size_t(area->width) * std::size_t(area->height) * 4)
            return {};
    }
    const std::uint64_t presents = layer.presentCount();
    auto texture =
        textures_->patch(entry.key, entry.presents, presents, *area, part ? part->pixels().data() : nullptr);
    if (!texture) return {};
    entry.presents = presents;
    // New pixels, a new frame; nothing changed, nothing to draw again.
    if (part) entry.contentId = nextContentId();
    return {texture, entry.contentId};
}

ContentTexture ContentCache::keyed(const std::string& signature,
                                   const std::function<std::shared_ptr<UIImage>()>& rasterise,
                                   const void* owner) {
    std::vector<std::string>* recent = owner ? &keyedOwners_[owner] : nullptr;
    auto found = keyed_.find(signature);
    if (found == keyed_.end()) {
        KeyedEntry entry;
        entry.key = takeOwnersOldestKey(recent);
        found = keyed_.emplace(signature, entry).first;
    }
    // Most frames draw what the last one did: nothing to move then.
    if (recent && (recent->empty() || recent->back() != signature)) {
        std::erase(*recent, signature);
        recent->push_back(signature);
        if (recent->size() > kOwnerPictures) recent->erase(recent->begin());
    }
    KeyedEntry& entry = found->second;
    entry.lastFrame = frame_;
    if (entry.contentId != 0) {
        if (entry.empty) return {};
        if (auto texture = textures_->find(entry.key, 1)) return {texture, entry.contentId};
    }
    ++rasterisations_;
    auto image = rasterise ? rasterise() : nullptr;
    entry.contentId = nextContentId();
    entry.empty = image == nullptr;
    if (entry.empty) {
        // The key may be an owner's oldest picture's, its texture still holding that picture.
        textures_->remove(entry.key);
        return {};
    }
    ContentTexture content = upload(entry.key, 1, image);
    if (!content) {
        entry.empty = true;
        textures_->remove(entry.key);
        return {};
    }
    entry.contentId = content.contentId;
    return content;
}

bool ContentCache::holdsKeyed(const std::string& signature) const {
    const auto found = keyed_.find(signature);
    if (found == keyed_.end() || found->second.contentId == 0) return false;
    return found->second.empty || textures_->holds(found->second.key, 1);
}

std::uint64_t ContentCache::takeOwnersOldestKey(std::vector<std::string>* recent) {
    if (recent && recent->size() >= kOwnerPictures) {
        const auto oldest = keyed_.find(recent->front());
        recent->erase(recent->begin());
        // Drawn by someone this frame (another node showing the same picture), it stays.
        if (oldest != keyed_.end() && oldest->second.lastFrame != frame_ && !oldest->second.empty) {
            const std::uint64_t key = oldest->second.key;
            keyed_.erase(oldest);
            return key;
        }
    }
    return GLTextureCache::makeKey();
}

std::uint64_t ContentCache::uploads() const {
    return textures_->uploadCount() + sheetUploads_;
}
