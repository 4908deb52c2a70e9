/*
 * Keeps uploaded pictures as GL textures from frame to frame, so that unchanged ones are not
 * uploaded again. Live textures sit in entries_, most recently used first, with index_ pointing
 * into that list; those let go wait in pool_, to be refilled for another picture or taken back
 * with their contents. A request tries the index, then the pool, and the caller or storeImage()
 * uploads when both fail. beginFrame() has to run once a frame, since idle drops, eviction and the
 * pool's ageing all compare against frame_. enter() and erase() keep list, index and byte count in
 * step.
 */
#include "platform/gl/GLTextureCache.h"

#include <algorithm>
#include <atomic>

#include "platform/core/Log.h"
#include "platform/gl/GLPixelTexture.h"
#include "platform/gl/TexelRegions.h"
#include "platform/graphics/UIImage.h"

namespace {

// Pictures of at least this many texels are looked at for where their ink is: smaller ones cost little
// to fill whole, and the look costs a pass over their pixels.
constexpr std::size_t kRegionTexels = 128 * 128;

// Textures kept for reuse at most: each new picture looks through them for its size.
constexpr std::size_t kPoolTextures = 64;

} // namespace

GLTextureCache::GLTextureCache(std::size_t byteBudget, std::uint64_t idleFrames, std::size_t idleBytes,
                               std::size_t aheadBandBytes, std::size_t poolBytes)
    : budget_(byteBudget), idleFrames_(idleFrames), idleBytes_(idleBytes),
      aheadBandBytes_(std::max<std::size_t>(aheadBandBytes, 1)), poolBudget_(poolBytes) {}

GLTextureCache::~GLTextureCache() {
    removeAll();
}

// Shared by all caches and safe to call from several threads, as the counter is static and atomic.
// It starts at 1, so 0 is free to mean no key.
std::uint64_t GLTextureCache::makeKey() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

void GLTextureCache::beginFrame() {
    ++frame_;
    // The list runs from the most recently used, so the idle ones are at its end.
    for (auto it = entries_.rbegin(); it != entries_.rend() && it->lastFrame + idleFrames_ < frame_;) {
        // With idleFrames_ at 60, an entry last used in frame 10 becomes idle in frame 71. Small
        // entries and those uploaded ahead are stepped over and stay until evict() needs their
        // room. `it.base()` is one past the entry `it` names, hence the std::prev.
        if (it->bytes >= idleBytes_ && !it->ahead) {
            erase(std::prev(it.base()), true);
            // `it` keeps its base, the entry after the erased one, and so now names the one before it.
        } else {
            ++it;
        }
    }
    trimPool();
}

// Call it after the frame's lookups: an entry not asked for yet counts as unused. Contents go to
// the pool with their key, so a later lookup may still get them back without an upload.
void GLTextureCache::dropLargeUnusedThisFrame() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        // Steps on before the erase, which invalidates the iterator of the erased entry.
        const auto entry = it++;
        if (entry->bytes >= idleBytes_ && entry->lastFrame != frame_ && !entry->ahead) erase(entry, true);
    }
}

std::shared_ptr<GLPixelTexture> GLTextureCache::textureForImage(const std::shared_ptr<UIImage>& image) {
    if (!image) {
        TLOG_ERROR("No texture for a nil image");
        return nullptr;
    }
    // An image's pixels never change, so its content version names both the entry and its version.
    Key key{true, image->contentVersion()};
    if (auto texture = lookup(key, key.id)) return texture;
    if (partial_ && partial_->image == image) {
        // Wanted before its bands are all up: the rest goes up now.
        uploadRows(image->pixelHeight());
        // On success uploadRows() has entered the picture under this key, and the lookup also
        // clears its ahead mark. On failure it has dropped partial_, and the whole picture is
        // stored afresh below.
        if (auto texture = lookup(key, key.id)) return texture;
    }
    return storeImage(key, image);
}

// Marks a texture that is already here, or still in the pool, as wanted soon. The mark holds off
// the idle drops until the first lookup clears it; evict() does not heed it.
bool GLTextureCache::keepAhead(const std::shared_ptr<UIImage>& image) {
    if (!image) return false;
    const Key key{true, image->contentVersion()};
    auto found = index_.find(key);
    if (found == index_.end()) {
        if (!takeBack(key, key.id)) return false;
        found = index_.find(key);
    }
    found->second->ahead = true;
    image->releasePixels();
    return true;
}

// True when pixels went up in this call; false when there was nothing to do, because the texture
// is already held, or when the upload failed.
bool GLTextureCache::uploadAhead(const std::shared_ptr<UIImage>& image) {
    if (!image || keepAhead(image)) return false;
    if (partial_ && partial_->image == image) return continueAhead();
    const std::size_t rowBytes = std::size_t(image->pixelWidth()) * 4;
    // With a band of 1 MiB, a 512x512 picture (exactly 1 MiB) goes up whole, and a 1024x1024 one
    // (4 MiB) in bands.
    if (rowBytes * std::size_t(image->pixelHeight()) > aheadBandBytes_) {
        if (!hasMatchingPixels(*image)) return false;
        // One picture going up in bands at a time: the one before goes up whole first.
        if (partial_) uploadRows(partial_->image->pixelHeight());
        // Its texels are undefined until the last band is up, so it stays in partial_, outside
        // index_, where no lookup can hand it out half filled.
        auto texture = makeTexture(image->pixelWidth(), image->pixelHeight(), nullptr);
        if (!texture) return false;
        partial_ = Partial{image, std::move(texture), 0};
        return continueAhead();
    }
    const Key key{true, image->contentVersion()};
    if (!storeImage(key, image)) return false;
    index_[key]->ahead = true;
    return true;
}

bool GLTextureCache::continueAhead() {
    if (!partial_) return false;
    const std::size_t rowBytes = std::size_t(partial_->image->pixelWidth()) * 4;
    // A 1024 pixel wide picture has rows of 4096 bytes, so a 1 MiB band is 256 rows. A row larger
    // than the band still goes up, one a call, or the upload would never end.
    return uploadRows(int(std::max<std::size_t>(aheadBandBytes_ / rowBytes, 1)));
}

// Needs partial_ to be set. Puts up the next rows and, with the last of them, turns the partial
// picture into an ordinary entry marked as ahead; a failed band drops the whole attempt.
bool GLTextureCache::uploadRows(int rows) {
    Partial& partial = *partial_;
    const auto& image = partial.image;
    const std::uint8_t* pixels = image->pixels().data();
    rows = std::min(rows, image->pixelHeight() - partial.rows);
    const std::size_t rowBytes = std::size_t(image->pixelWidth()) * 4;
    if (!partial.texture->updateRect(0, partial.rows, image->pixelWidth(), rows,
                                     pixels + std::size_t(partial.rows) * rowBytes)) {
        partial_.reset();
        return false;
    }
    partial.rows += rows;
    if (partial.rows < image->pixelHeight()) return true;
    const Key key{true, image->contentVersion()};
    // `partial` and `image` refer into partial_, so the key is taken and both pointers are moved
    // out before the reset.
    auto texture = std::move(partial.texture);
    auto whole = std::move(partial.image);
    partial_.reset();
    ++uploads_;
    // Set before insert(), which skips its search for ink in an opaque texture.
    texture->setOpaque(whole->isOpaque());
    // insert() reads the pixels and makes the entry; adoptImage() may release those pixels and
    // needs that entry. The two cannot change places.
    insert(key, key.id, texture, whole->pixels().data(), nullptr);
    adoptImage(key, whole, *texture);
    index_[key]->ahead = true;
    return true;
}

// Uploads read 4 * width * height bytes from a bare pointer, so a shorter buffer would be read
// past its end.
bool GLTextureCache::hasMatchingPixels(const UIImage& image) {
    if (image.pixels().size() == size_t(image.pixelWidth()) * size_t(image.pixelHeight()) * 4) return true;
    TLOG_ERROR("Image pixels do not match its size {}x{}", image.pixelWidth(), image.pixelHeight());
    return false;
}

std::shared_ptr<GLPixelTexture> GLTextureCache::storeImage(const Key& key,
                                                           const std::shared_ptr<UIImage>& image) {
    if (!hasMatchingPixels(*image)) return nullptr;
    auto texture = store(key, key.id, image->pixelWidth(), image->pixelHeight(), image->pixels().data(),
                         false, image->isOpaque());
    if (!texture) return nullptr;
    adoptImage(key, image, *texture);
    return texture;
}

// Lets the image give up its pixels now that the texture has them. When it does, the entry
// remembers the image without owning it, so that erase() can tell it the texture is gone. The key
// must already be in index_.
void GLTextureCache::adoptImage(const Key& key, const std::shared_ptr<UIImage>& image,
                                GLPixelTexture& texture) {
    texture.setOpaque(image->isOpaque());
    if (image->releasePixels()) {
        image->setHeldInTexture(true);
        index_[key]->image = image;
    }
}

// The false in the key keeps callers' numbers apart from images' content versions: key 7 and an
// image of version 7 are two entries.
std::shared_ptr<GLPixelTexture> GLTextureCache::find(std::uint64_t key, std::uint64_t version) {
    return lookup(Key{false, key}, version);
}

// Answers as find() would, but moves nothing: the entry's age, its place in the list and the pool
// stay as they are.
bool GLTextureCache::holds(std::uint64_t key, std::uint64_t version) const {
    const auto found = index_.find(Key{false, key});
    if (found == index_.end()) return findKept(Key{false, key}, version) != pool_.end();
    return found->second->version == version;
}

std::shared_ptr<GLPixelTexture> GLTextureCache::upload(std::uint64_t key, std::uint64_t version,
                                                       int pixelWidth, int pixelHeight,
                                                       const std::uint8_t* premultipliedRGBA) {
    if (!premultipliedRGBA) {
        TLOG_ERROR("Texture upload for key {} without pixels", key);
        return nullptr;
    }
    return store(Key{false, key}, version, pixelWidth, pixelHeight, premultipliedRGBA);
}

std::shared_ptr<GLPixelTexture> GLTextureCache::uploadPatchable(std::uint64_t key, std::uint64_t version,
                                                                int pixelWidth, int pixelHeight,
                                                                const std::uint8_t* premultipliedRGBA) {
    if (!premultipliedRGBA) {
        TLOG_ERROR("Texture upload for key {} without pixels", key);
        return nullptr;
    }
    return store(Key{false, key}, version, pixelWidth, pixelHeight, premultipliedRGBA, true);
}

std::shared_ptr<GLPixelTexture> GLTextureCache::uploadPatchableInBands(std::uint64_t key,
                                                                       std::uint64_t version, int width,
                                                                       int height, int bandRows,
                                                                       const BandPixels& band) {
    // Each tile must lie within a single band, since remeasure() sees one band's pixels at a time.
    if (width <= 0 || height <= 0 || bandRows <= 0 || bandRows % TexelRegions::kTile != 0) {
        TLOG_ERROR("Cannot put up a {}x{} texture in bands of {} rows", width, height, bandRows);
        return nullptr;
    }
    const Key entry{false, key};
    std::shared_ptr<GLPixelTexture> texture;
    if (auto found = index_.find(entry); found != index_.end()) {
        // Every texel is put up below: the old texture serves as it is, where nobody else holds it and it has
        // the size.
        auto old = std::move(found->second->texture);
        // The texture has been moved out, so erase() finds nothing to put in the pool and just
        // takes the entry off the books.
        erase(found->second);
        if (old.use_count() == 1 && old->pixelWidth() == width && old->pixelHeight() == height) {
            texture = std::move(old);
            texture->setFlipped(false);
            texture->setLinearFiltering(true);
        } else {
            letGo(std::move(old));
        }
    }
    if (!texture) texture = makeTexture(width, height, nullptr);
    if (!texture) return nullptr;
    auto tiles = std::make_shared<TexelTiles>(TexelTiles::unmeasured(width, height));
    for (int top = 0; top < height; top += bandRows) {
        // The last band takes what is left: 600 rows in bands of 256 go up as 256, 256 and 88.
        const TexelRect area{0, top, width, std::min(bandRows, height - top)};
        const std::uint8_t* pixels = band(area);
        if (!pixels || !texture->updateRect(area.x, area.y, area.width, area.height, pixels)) {
            TLOG_ERROR("Cannot put up rows {} to {} of texture key {}", area.y, area.y + area.height, key);
            // The half-filled texture is pooled without a key, good for its memory alone. The
            // key's former entry is gone by now, so the caller has to upload again.
            letGo(std::move(texture));
            return nullptr;
        }
        tiles->remeasure(pixels, area);
    }
    showTiles(*texture, *tiles);
    ++uploads_;
    // No pixels are passed, as insert() does not look for ink when it is given tiles.
    insert(entry, version, texture, nullptr, std::move(tiles));
    return texture;
}

// An entry can be changed in place when it has the expected version, its tiles were measured, and
// the cache alone holds the texture; otherwise a frame being built could draw the new pixels too
// early. The pool is not searched, so a texture waiting there has to come back through find()
// first.
std::optional<GLTextureCache::List::iterator> GLTextureCache::patchable(std::uint64_t key,
                                                                        std::uint64_t version) {
    auto found = index_.find(Key{false, key});
    if (found == index_.end()) return std::nullopt;
    const auto it = found->second;
    if (it->version != version || !it->tiles || it->texture.use_count() != 1) return std::nullopt;
    return it;
}

// Widens the changed rectangle to whole tiles, the shape patch() insists on. Without a value, the
// caller has to upload the whole picture.
std::optional<TexelRect> GLTextureCache::patchArea(std::uint64_t key, std::uint64_t version,
                                                   const TexelRect& changed) {
    const auto it = patchable(key, version);
    if (!it) return std::nullopt;
    return (*it)->tiles->tileAligned(changed);
}

std::shared_ptr<GLPixelTexture> GLTextureCache::patch(std::uint64_t key, std::uint64_t version,
                                                      std::uint64_t newVersion, const TexelRect& area,
                                                      const std::uint8_t* premultipliedRGBA) {
    const auto found = patchable(key, version);
    if (!found) return nullptr;
    const auto it = *found;
    TexelTiles& tiles = *it->tiles;
    // An empty area means that the new version looks the same: the texture just takes the new
    // version number.
    if (area.width > 0 && area.height > 0) {
        if (!premultipliedRGBA || !(tiles.tileAligned(area) == area) ||
            !it->texture->updateRect(area.x, area.y, area.width, area.height, premultipliedRGBA)) {
            TLOG_ERROR("Cannot patch texels ({}, {}, {}, {}) of key {}", area.x, area.y, area.width,
                       area.height, key);
            // Dropped without a key to find it by, so the next request for it leads to a full
            // upload.
            erase(it);
            return nullptr;
        }
        tiles.remeasure(premultipliedRGBA, area);
        showTiles(*it->texture, tiles);
        ++patches_;
    }
    it->version = newVersion;
    it->lastFrame = frame_;
    // Moving to the front along with the new lastFrame keeps the list sorted by last use, which
    // beginFrame() and evict() rely on to stop early.
    entries_.splice(entries_.begin(), entries_, it);
    return it->texture;
}

void GLTextureCache::showTiles(GLPixelTexture& texture, const TexelTiles& tiles) {
    texture.setOpaque(tiles.opaque());
    std::shared_ptr<const TexelRegions> regions;
    // Counts texels, not sides: 200x100 (20000) is searched, 128x100 (12800) is not.
    if (std::size_t(tiles.width) * std::size_t(tiles.height) >= kRegionTexels) {
        auto found = std::make_shared<TexelRegions>(TexelRegions::find(tiles));
        if (!found->coversWhole(tiles.width, tiles.height)) regions = std::move(found);
    }
    // Set even when null, so that regions found before a patch do not outlive the pixels they
    // described.
    texture.setRegions(std::move(regions));
}

std::shared_ptr<GLPixelTexture> GLTextureCache::lookup(const Key& key, std::uint64_t version) {
    auto found = index_.find(key);
    if (found == index_.end()) return takeBack(key, version);
    // The outdated entry stays, so that the upload that follows can reuse its texture.
    if (found->second->version != version) return nullptr;
    found->second->lastFrame = frame_;
    found->second->ahead = false;
    // Splicing moves the list node itself, so the iterator stored in index_ stays good.
    entries_.splice(entries_.begin(), entries_, found->second);
    return found->second->texture;
}

std::shared_ptr<GLPixelTexture> GLTextureCache::store(const Key& key, std::uint64_t version, int width,
                                                      int height, const std::uint8_t* pixels, bool patchable,
                                                      bool opaque) {
    std::shared_ptr<GLPixelTexture> texture;
    auto found = index_.find(key);
    if (found != index_.end()) {
        // Reuse the old texture only when nobody else holds it: a frame being built may still draw the old
        // pixels from it. One of another size is re-specified only when no texture of the new size is free.
        auto old = std::move(found->second->texture);
        erase(found->second);
        const bool sameSize = old->pixelWidth() == width && old->pixelHeight() == height;
        // update() comes last in the condition because it overwrites the old pixels, which must
        // not happen while somebody else holds the texture.
        if (old.use_count() == 1 && (sameSize || findPooled(width, height) == pool_.end()) &&
            old->update(width, height, pixels))
            texture = std::move(old);
        else
            letGo(std::move(old));
    }
    if (!texture) texture = makeTexture(width, height, pixels);
    if (!texture) return nullptr;
    if (opaque) texture->setOpaque(true);
    std::shared_ptr<TexelTiles> tiles;
    if (patchable) {
        tiles = std::make_shared<TexelTiles>(TexelTiles::measure(pixels, width, height));
        showTiles(*texture, *tiles);
    }
    ++uploads_;
    insert(key, version, texture, pixels, std::move(tiles));
    return texture;
}

void GLTextureCache::insert(const Key& key, std::uint64_t version, std::shared_ptr<GLPixelTexture> texture,
                            const std::uint8_t* pixels, std::shared_ptr<TexelTiles> tiles) {
    if (auto found = index_.find(key); found != index_.end()) erase(found->second);
    // Older contents under this key must not come back from the pool once this entry goes. A key
    // is thus either in index_ or kept in the pool, not both.
    forgetKept(key);
    const int width = texture->pixelWidth(), height = texture->pixelHeight();
    if (!tiles && !texture->isOpaque() && std::size_t(width) * std::size_t(height) >= kRegionTexels) {
        auto regions = std::make_shared<TexelRegions>(TexelRegions::find(pixels, width, height));
        if (!regions->coversWhole(width, height)) texture->setRegions(std::move(regions));
    }
    // Taken beforehand, as the call below moves the texture away and the order in which arguments
    // are evaluated is not fixed.
    const std::size_t bytes = texture->byteSize();
    enter(key, version, std::move(texture), bytes, std::move(tiles));
}

void GLTextureCache::enter(const Key& key, std::uint64_t version, std::shared_ptr<GLPixelTexture> texture,
                           std::size_t bytes, std::shared_ptr<TexelTiles> tiles) {
    entries_.push_front(Entry{key, version, std::move(texture), bytes, frame_, std::move(tiles), false, {}});
    index_[key] = entries_.begin();
    bytes_ += bytes;
    // Runs once the new entry is at the front, where evict() spares it even if it exceeds the
    // budget alone.
    evict();
}

// Takes an entry off the books and offers its texture to the pool. With `findAgain` the key,
// version, tiles and image go along, so that takeBack() can restore it; without, the pool has a
// bare texture to refill. The list node goes last, as the steps before it read from it.
void GLTextureCache::erase(List::iterator it, bool findAgain) {
    if (auto image = it->image.lock()) image->setHeldInTexture(false);
    bytes_ -= it->bytes;
    index_.erase(it->key);
    std::optional<Kept> kept;
    if (findAgain) kept = Kept{it->key, it->version, std::move(it->tiles), it->image};
    letGo(std::move(it->texture), std::move(kept));
    entries_.erase(it);
}

// Turns a pooled texture back into an entry without an upload. It goes through enter() and not
// insert(), since its opacity and regions are still set. Other holders do no harm here, as the
// pixels do not change.
std::shared_ptr<GLPixelTexture> GLTextureCache::takeBack(const Key& key, std::uint64_t version) {
    const auto pooled = findKept(key, version);
    if (pooled == pool_.end()) return nullptr;
    auto texture = pooled->texture;
    const std::size_t bytes = pooled->bytes;
    Kept kept = *pooled->kept;
    poolBytes_ -= bytes;
    pool_.erase(pooled);
    enter(key, version, texture, bytes, std::move(kept.tiles));
    // Decoded again meanwhile (a physics body traced from it), its pixels go again.
    if (auto image = kept.image.lock()) adoptImage(key, image, *texture);
    return texture;
}

std::list<GLTextureCache::Pooled>::const_iterator GLTextureCache::findKept(const Key& key,
                                                                           std::uint64_t version) const {
    return std::find_if(pool_.begin(), pool_.end(), [&](const Pooled& pooled) {
        return pooled.kept && pooled.kept->key == key && pooled.kept->version == version;
    });
}

// The texture itself stays in the pool and can still be refilled for another picture.
void GLTextureCache::forgetKept(const Key& key) {
    for (Pooled& pooled : pool_) {
        if (pooled.kept && pooled.kept->key == key) pooled.kept.reset();
    }
}

std::list<GLTextureCache::Pooled>::const_iterator GLTextureCache::findPooled(int width, int height) const {
    // Only one nobody draws any more: a frame being built may still hold one let go in it.
    return std::find_if(pool_.begin(), pool_.end(), [&](const Pooled& pooled) {
        return pooled.texture.use_count() == 1 && pooled.texture->pixelWidth() == width &&
               pooled.texture->pixelHeight() == height;
    });
}

// Picks the smallest free texture of one to two times the wanted bytes, so that a small picture
// does not use up a large one. For 40000 bytes, one of 60000 wins over one of 80000, while 39600
// and 90000 are passed over.
std::list<GLTextureCache::Pooled>::const_iterator
GLTextureCache::findPooledToResize(std::size_t bytes) const {
    auto best = pool_.end();
    for (auto it = pool_.begin(); it != pool_.end(); ++it) {
        if (it->texture.use_count() != 1 || it->bytes < bytes || it->bytes > 2 * bytes) continue;
        if (best == pool_.end() || it->bytes < best->bytes) best = it;
    }
    return best;
}

std::shared_ptr<GLPixelTexture> GLTextureCache::makeTexture(int width, int height,
                                                            const std::uint8_t* pixels) {
    auto found = findPooled(width, height);
    // Else one a little larger, given the new size: the driver lets its memory go and takes as much again
    // at once, which it finds among the pages just let go rather than in fresh ones (a shape turned to a
    // new angle, a label's next value).
    if (found == pool_.end() && pixels)
        found = findPooledToResize(std::size_t(width) * std::size_t(height) * 4);
    // The pool entry goes along with any contents kept under a key, since the texture is about to
    // be refilled.
    if (found != pool_.end()) {
        auto texture = found->texture;
        poolBytes_ -= found->bytes;
        pool_.erase(found);
        // As made: what the last owner said of it goes with its pixels, which the new ones cover whole.
        texture->setFlipped(false);
        texture->setLinearFiltering(true);
        texture->setOpaque(false);
        texture->setRegions(nullptr);
        // Without pixels the texture has exactly the wanted size and the caller fills it. If the
        // update fails, it is given up and a new one made below.
        if (!pixels || texture->update(width, height, pixels)) {
            ++reused_;
            return texture;
        }
    }
    auto texture = GLPixelTexture::create(width, height, pixels);
    if (texture) ++made_;
    return texture;
}

void GLTextureCache::letGo(std::shared_ptr<GLPixelTexture> texture, std::optional<Kept> kept) {
    if (!texture || poolBudget_ == 0) return;
    const std::size_t bytes = texture->byteSize();
    // One larger than the whole budget would push everything else out of the pool and then go
    // itself.
    if (bytes > poolBudget_) return;
    // Others may still hold the texture. The pool's searches for one to refill skip it until the
    // pool's reference is the last.
    pool_.push_front(Pooled{std::move(texture), bytes, frame_, std::move(kept)});
    poolBytes_ += bytes;
    trimPool();
}

// Drops from the back, where the textures let go longest ago are, until bytes, count and age are
// all within limits. If defaultPoolFrames were 10, a texture let go in frame 5 would leave in
// frame 16.
void GLTextureCache::trimPool() {
    while (!pool_.empty() && (poolBytes_ > poolBudget_ || pool_.size() > kPoolTextures ||
                              pool_.back().frame + defaultPoolFrames < frame_)) {
        poolBytes_ -= pool_.back().bytes;
        pool_.pop_back();
    }
}

void GLTextureCache::evict() {
    // Oldest first, up to the textures on screen (once frames are counted): those would only be uploaded
    // again for the next frame (the budget is exceeded for a while rather than every frame paying for it).
    // The newest entry stays in any case: its owner is about to draw it.
    while (bytes_ > budget_ && entries_.size() > 1) {
        const auto oldest = std::prev(entries_.end());
        // In frame 8, entries last used in frame 7 or 8 stay and one from frame 6 goes. The list
        // is sorted by last use, so the first entry to keep ends the search. Before the first
        // beginFrame() the budget alone decides.
        if (frame_ > 0 && oldest->lastFrame + 1 >= frame_) break;
        erase(oldest, true);
    }
}

// Drops the contents for good, whether live or kept in the pool; the texture's memory may still be
// reused.
void GLTextureCache::remove(std::uint64_t key) {
    const Key entryKey{false, key};
    auto found = index_.find(entryKey);
    if (found != index_.end()) erase(found->second);
    forgetKept(entryKey);
}

void GLTextureCache::removeImage(const std::shared_ptr<UIImage>& image) {
    if (!image) return;
    if (partial_ && partial_->image == image) partial_.reset();
    const Key key{true, image->contentVersion()};
    auto found = index_.find(key);
    if (found != index_.end()) erase(found->second);
    forgetKept(key);
}

// Nothing goes to the pool here: the cache gives up its references at once, after telling the
// images that their textures are gone. Textures nobody else holds are deleted, so the GL context
// has to be current.
void GLTextureCache::removeAll() {
    partial_.reset();
    for (const Entry& entry : entries_) {
        if (auto image = entry.image.lock()) image->setHeldInTexture(false);
    }
    entries_.clear();
    index_.clear();
    bytes_ = 0;
    pool_.clear();
    poolBytes_ = 0;
}

// A smaller budget takes effect at once, except for textures used in this frame or the last, so
// bytes_ may stay above it for a while.
void GLTextureCache::setByteBudget(std::size_t bytes) {
    budget_ = bytes;
    evict();
}
