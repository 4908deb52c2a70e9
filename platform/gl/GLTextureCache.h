#pragma once
// Textures for images and for content the views and nodes rasterise, uploaded once per content version and
// evicted least-recently-used first when their bytes pass a budget; textures of the frames on screen (this
// one and the last) stay. Once frames are counted, a large texture no frame has drawn for a while goes
// whatever the budget; one uploaded ahead waits for its first frame, the budget aside. An image's decoded
// pixels are released once its texture holds them, so that each picture is kept once. Textures belong to the
// context that was current when they were uploaded. Textures let go are refilled for new pictures of their
// size for a while, rather than made anew.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <unordered_map>

#include "platform/gl/TexelRegions.h"

class GLPixelTexture;
class UIImage;

class GLTextureCache {
public:
    // A few screens of full-size pictures (a 1242 x 2208 one is 11 MB): what one screen shows fits, and
    // the screens left behind go.
    static constexpr std::size_t defaultByteBudget = std::size_t(64) << 20;
    // Two seconds of frames at 60 a second: a screen left that long is not coming straight back, and its
    // pictures would otherwise stay until the budget is reached (a full-screen background alone is 11 MB,
    // a game menu's 37 icons about 1 MB each). Textures under 256 kB (labels, a game's sprites) wait for the
    // budget: a game shows its sprites again now and then, and they cost little to keep.
    static constexpr std::uint64_t defaultIdleFrames = 120;
    static constexpr std::size_t defaultIdleBytes = std::size_t(256) << 10;
    // What a picture uploaded ahead puts up in one go. Larger ones go up a band of rows this size at a
    // time, one a light frame (a 900 x 760 scoreboard in three): the driver clears a new texture whole as it
    // makes it (6 ms of fresh pages for that scoreboard here), and putting the pixels up then costs about
    // 1.5 ms a megabyte more, which would otherwise fall in the same frame.
    static constexpr std::size_t defaultAheadBandBytes = std::size_t(1) << 20;
    // Textures let go (a label's last picture, a screen left) are kept this long and up to these bytes for
    // a new picture of the same size: refilling one spares the driver making a texture, which it clears whole
    // first (a quarter of a picture's upload for a label, 6 ms for a full-screen background here). Enough
    // for one full-screen picture and the labels of a game's counters. Until refilled, one let go for want of
    // use still shows its picture, and is taken back for it unchanged (a game's fruit shown again after two
    // seconds: neither decoded nor uploaded again).
    static constexpr std::size_t defaultPoolBytes = std::size_t(16) << 20;
    static constexpr std::uint64_t defaultPoolFrames = 180;

    explicit GLTextureCache(std::size_t byteBudget = defaultByteBudget,
                            std::uint64_t idleFrames = defaultIdleFrames,
                            std::size_t idleBytes = defaultIdleBytes,
                            std::size_t aheadBandBytes = defaultAheadBandBytes,
                            std::size_t poolBytes = defaultPoolBytes);
    ~GLTextureCache();
    GLTextureCache(const GLTextureCache&) = delete;
    GLTextureCache& operator=(const GLTextureCache&) = delete;

    // Starts a frame: what is used from now on is on screen, as is what the last frame used. Textures of
    // the idle bytes or more that no frame has used for the idle frames go.
    void beginFrame();
    // A new screen is about to be drawn: textures of the idle bytes or more that this frame has not used yet
    // go now, before the new screen's pictures are uploaded, instead of after the idle frames. (A picture
    // the new screen shows again is taken back from the textures let go while they keep it.)
    void dropLargeUnusedThisFrame();

    // The image's texture, uploaded on first use of its content version (which then releases the image's
    // pixels where it can decode them again); nullptr for a nil image or a failed upload.
    std::shared_ptr<GLPixelTexture> textureForImage(const std::shared_ptr<UIImage>& image);
    // Uploads the image's texture before any frame draws it (a screen about to be shown), releasing its
    // pixels as textureForImage does. Until a frame draws it, it is not dropped for being idle or unused by
    // a new screen. A picture larger than the band goes up its first band only; continueAhead puts up the
    // others, and a frame that wants it before then puts up the rest at once. False when nothing was
    // uploaded: stored already (kept as keepAhead does) or failed.
    bool uploadAhead(const std::shared_ptr<UIImage>& image);
    // The next band of the picture going up ahead; false when none is.
    bool continueAhead();
    // The same for an image whose texture is stored already: kept from now until a frame draws it, and any
    // pixels decoded for it meanwhile released. False when none is stored.
    bool keepAhead(const std::shared_ptr<UIImage>& image);

    // A process-unique key for content that its owner rasterises itself (a view's layer, a label).
    static std::uint64_t makeKey();
    // The texture stored for `key` at exactly `version`, else nullptr (never stored, older, or evicted:
    // the owner then rasterises again and uploads).
    std::shared_ptr<GLPixelTexture> find(std::uint64_t key, std::uint64_t version);
    // Whether find would give a texture, without counting it as used.
    bool holds(std::uint64_t key, std::uint64_t version) const;
    // Stores new premultiplied RGBA pixels for `key`, replacing any other version.
    std::shared_ptr<GLPixelTexture> upload(std::uint64_t key, std::uint64_t version, int pixelWidth,
                                           int pixelHeight, const std::uint8_t* premultipliedRGBA);
    // The same for a picture its owner changes in parts (a GL view's drawable): the entry keeps the alpha of
    // each tile, so that a patch finds where the ink is from the changed texels alone.
    std::shared_ptr<GLPixelTexture> uploadPatchable(std::uint64_t key, std::uint64_t version, int pixelWidth,
                                                    int pixelHeight, const std::uint8_t* premultipliedRGBA);
    // The same for a picture put up a band of `bandRows` rows (a multiple of TexelRegions::kTile) at a time:
    // `band` gives the premultiplied RGBA of each band's texels (4 * width bytes a row, its top row first;
    // nullptr when it cannot), so that no copy of the whole picture is needed beside the texture (a zoomed
    // canvas's part read back from its drawable). nullptr, nothing stored, when a band fails.
    using BandPixels = std::function<const std::uint8_t*(const TexelRect& band)>;
    std::shared_ptr<GLPixelTexture> uploadPatchableInBands(std::uint64_t key, std::uint64_t version,
                                                           int width, int height, int bandRows,
                                                           const BandPixels& band);
    // The texels to read for a change of `changed` (texels, row 0 at the top) to the picture stored for
    // `key` at `version`: the change grown to whole tiles, empty when nothing changed. Nothing when the
    // entry cannot be patched (not stored at that version, evicted, not patchable, or its texture held by
    // someone else, who may still draw the old pixels): the owner uploads the whole picture then.
    std::optional<TexelRect> patchArea(std::uint64_t key, std::uint64_t version, const TexelRect& changed);
    // Puts new texels over `area` (as patchArea gave; 4 * area.width bytes a row) and moves the entry to
    // `newVersion`, its opacity and ink regions those of the whole new picture. nullptr, the entry gone,
    // when it cannot be patched.
    std::shared_ptr<GLPixelTexture> patch(std::uint64_t key, std::uint64_t version, std::uint64_t newVersion,
                                          const TexelRect& area, const std::uint8_t* premultipliedRGBA);
    void remove(std::uint64_t key);
    void removeImage(const std::shared_ptr<UIImage>& image);
    void removeAll();

    std::size_t byteBudget() const { return budget_; }
    void setByteBudget(std::size_t bytes);
    std::size_t bytesUsed() const { return bytes_; }
    std::size_t count() const { return entries_.size(); }
    // Pixel uploads done so far, for tests and statistics.
    std::uint64_t uploadCount() const { return uploads_; }
    // Patches of part of a picture done so far (not counted as uploads).
    std::uint64_t patchCount() const { return patches_; }
    // Textures the driver made so far, and uploads that refilled one let go instead.
    std::uint64_t madeCount() const { return made_; }
    std::uint64_t reusedCount() const { return reused_; }
    // Textures let go and kept for reuse, and their bytes.
    std::size_t pooledCount() const { return pool_.size(); }
    std::size_t pooledBytes() const { return poolBytes_; }

private:
    struct Key {
        bool image;
        std::uint64_t id;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            return std::hash<std::uint64_t>()(k.id) ^ (k.image ? 1 : 0);
        }
    };
    struct Entry {
        Key key;
        std::uint64_t version;
        std::shared_ptr<GLPixelTexture> texture;
        std::size_t bytes; // as uploaded, so the total stays right whatever happens to the texture later
        std::uint64_t lastFrame;
        std::shared_ptr<TexelTiles> tiles; // patchable entries only
        bool ahead = false;                // uploaded ahead, not drawn since
        std::weak_ptr<UIImage> image;      // one that can decode again: told whether its pixels are here
    };
    using List = std::list<Entry>; // most recently used first
    // What a texture let go still shows, its entry having gone only for want of use or room.
    struct Kept {
        Key key;
        std::uint64_t version;
        std::shared_ptr<TexelTiles> tiles;
        std::weak_ptr<UIImage> image;
    };
    struct Pooled {
        std::shared_ptr<GLPixelTexture> texture;
        std::size_t bytes;
        std::uint64_t frame;      // when let go
        std::optional<Kept> kept; // until it is refilled, or its key stored or removed anew
    };

    // A picture going up ahead a band at a time: its texture holds the rows above `rows`.
    struct Partial {
        std::shared_ptr<UIImage> image;
        std::shared_ptr<GLPixelTexture> texture;
        int rows = 0;
    };

    std::shared_ptr<GLPixelTexture> lookup(const Key& key, std::uint64_t version);
    // Puts up the partial picture's next `rows` rows; once all are up, stores it as uploaded ahead.
    bool uploadRows(int rows);
    std::shared_ptr<GLPixelTexture> storeImage(const Key& key, const std::shared_ptr<UIImage>& image);
    // `opaque`: every one of the pixels has full alpha, as their owner knows.
    std::shared_ptr<GLPixelTexture> store(const Key& key, std::uint64_t version, int width, int height,
                                          const std::uint8_t* pixels, bool patchable = false,
                                          bool opaque = false);
    // Enters a texture holding `pixels` (its ink regions found from them unless it is opaque, when they are
    // everywhere) under `key`, then evicts.
    void insert(const Key& key, std::uint64_t version, std::shared_ptr<GLPixelTexture> texture,
                const std::uint8_t* pixels, std::shared_ptr<TexelTiles> tiles);
    // Logs and answers false when the image's pixels are not its size's.
    static bool hasMatchingPixels(const UIImage& image);
    // The image's entry made from its texture: opacity, and its pixels released where they decode again.
    void adoptImage(const Key& key, const std::shared_ptr<UIImage>& image, GLPixelTexture& texture);
    std::optional<List::iterator> patchable(std::uint64_t key, std::uint64_t version);
    static void showTiles(GLPixelTexture& texture, const TexelTiles& tiles);
    // The texture as the most recently used entry of `key`, then evicts.
    void enter(const Key& key, std::uint64_t version, std::shared_ptr<GLPixelTexture> texture,
               std::size_t bytes, std::shared_ptr<TexelTiles> tiles);
    // Drops the entry and lets its texture go; `findAgain` when the picture it shows is still that key's
    // (unused, or no room), so that a frame wanting it while it is pooled takes it back unchanged.
    void erase(List::iterator it, bool findAgain = false);
    // The pooled texture still showing that key's picture at that version, back in its entry: nothing to
    // decode or upload. nullptr when none is pooled.
    std::shared_ptr<GLPixelTexture> takeBack(const Key& key, std::uint64_t version);
    std::list<Pooled>::const_iterator findKept(const Key& key, std::uint64_t version) const;
    // A key stored or removed anew: no texture let go shows its picture any more.
    void forgetKept(const Key& key);
    void evict();
    // A texture of the size holding `pixels` (null: undefined, all to be put up by the caller), refilled
    // from the pool where one of that size is free, else made.
    std::shared_ptr<GLPixelTexture> makeTexture(int width, int height, const std::uint8_t* pixels);
    // Keeps a texture no entry holds any more for reuse; one that others still hold waits there until they
    // let it go too.
    void letGo(std::shared_ptr<GLPixelTexture> texture, std::optional<Kept> kept = std::nullopt);
    // A pooled texture of that size that nobody holds any more; pool_.end() when there is none.
    std::list<Pooled>::const_iterator findPooled(int width, int height) const;
    // The smallest pooled texture that nobody holds of `bytes` to twice as many; pool_.end() when none.
    std::list<Pooled>::const_iterator findPooledToResize(std::size_t bytes) const;
    // Lets go of pooled textures past the pool's bytes, oldest first, and of those idle past its frames.
    void trimPool();

    std::size_t budget_;
    std::uint64_t idleFrames_;
    std::size_t idleBytes_;
    std::size_t aheadBandBytes_;
    std::optional<Partial> partial_;
    std::size_t bytes_ = 0;
    std::uint64_t uploads_ = 0;
    std::uint64_t patches_ = 0;
    std::uint64_t frame_ = 0; // no frames counted: plain least-recently-used
    std::size_t poolBudget_;
    std::size_t poolBytes_ = 0;
    std::uint64_t made_ = 0;
    std::uint64_t reused_ = 0;
    std::list<Pooled> pool_; // most recently let go first
    List entries_;
    std::unordered_map<Key, List::iterator, KeyHash> index_;
};
