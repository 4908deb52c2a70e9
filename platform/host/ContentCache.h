#pragma once
// The textures of a frame's content, each rasterised once and uploaded once: images by their content
// version, a view's own drawing by the view and its content version, and other rasterised content (labels,
// shapes, rounded corners) by a signature text that names everything the picture depends on. Content no
// longer drawn is dropped after a while; the texture cache's byte budget bounds the rest.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/graphics/Geometry.h"

class CAEAGLLayer;
class GLPixelTexture;
class GLTextureCache;
class UIImage;
class UIView;

struct ContentTexture {
    std::shared_ptr<GLPixelTexture> texture;
    std::uint64_t contentId = 0;                 // changes whenever the texture's pixels do
    CGRect textureRect = CGRectMake(0, 0, 1, 1); // the picture's part of the texture (a shared sheet's slot)
    explicit operator bool() const { return texture != nullptr; }
};

// A GL view's picture as the host holds it: the texture, and the part of the drawable it holds (unit
// coordinates of the drawable, row 0 at the top): all of it, unless a frame shows only a small part of a
// large drawable (a zoomed canvas).
struct DrawablePicture {
    ContentTexture content;
    CGRect part = CGRectMake(0, 0, 1, 1);
};

class ContentCache {
public:
    ContentCache();
    ~ContentCache();
    ContentCache(const ContentCache&) = delete;
    ContentCache& operator=(const ContentCache&) = delete;

    // Counts frames, and now and then drops what has not been drawn for a while. Pictures preloaded for a
    // screen about to show (UIImage::takePreloadedImage) keep their textures, or wait for uploadAhead.
    void beginFrame();

    ContentTexture image(const std::shared_ptr<UIImage>& image);
    // Uploads the texture of one picture preloaded for a screen about to show, or the next band of a large
    // one (GLTextureCache::uploadAhead); false when none was waiting. Needs the context current.
    bool uploadAhead();
    // The view's own drawing (renderContent) at `scale`; empty when it draws nothing of its own.
    ContentTexture viewContent(UIView& view, CGFloat scale);
    // The drawing of a view that names it by a signature (UIView::sharedContentSignature): views drawing
    // the same picture (labels of the same text, font and size) share one texture, so that a label shown
    // again by a new view is neither drawn nor uploaded again. The most recently used are kept, up to
    // sharedContentBudget bytes of pixels. Small see-through pictures (an emoji, a short title) are kept
    // side by side on sheets (textures holding many pictures of one size class), so that a page of them is
    // drawn with a few draws instead of one each.
    ContentTexture sharedViewContent(UIView& view, const std::string& signature, CGFloat scale);
    // What a GL view's layer presented last, in one texture kept for the view: refilled only where the
    // presents since the one it holds changed pixels (a stroke segment's patch), whole otherwise.
    // `shown`: the drawable's pixels (row 0 at the top) the frame shows, when known. Where those are well
    // under all of them, the texture holds only them and a margin around, so that a zoomed canvas is
    // neither read back nor kept whole; a pan within the margin reads nothing new.
    DrawablePicture presentedDrawable(const CAEAGLLayer& layer, std::optional<CGRect> shown = std::nullopt);
    // Content named by `signature`; `rasterise` runs only when no texture holds it yet (nullptr: nothing).
    // `owner` (a node, or nullptr) is what draws it. An owner's last few pictures are kept (a shape turned
    // back to an angle it held is found again); past those, an owner's new picture (a score's next value, a
    // shape turned to a new angle) goes into the texture of its oldest one, refilled in place, unless
    // someone drew that one this frame. A new texture beside them would stay until its lifetime ran out,
    // and costs its pages afresh: a page's first touch is dear under a hypervisor (some 9 us, 300 for a
    // quarter-megapixel picture).
    ContentTexture keyed(const std::string& signature,
                         const std::function<std::shared_ptr<UIImage>()>& rasterise,
                         const void* owner = nullptr);
    // Whether keyed would find `signature` without rasterising it.
    bool holdsKeyed(const std::string& signature) const;

    // Enough for the emoji of every keyboard category's first pages at 3x (about 45 kB each), and for the
    // titles of a few screens.
    static constexpr std::size_t sharedContentBudget = std::size_t(24) << 20;
    std::size_t sharedContentBytes() const { return sharedBytes_; }

    GLTextureCache& textures() { return *textures_; }
    // Pictures drawn with Cairo so far (views, labels, shapes...), for statistics and tests.
    std::uint64_t rasterisations() const { return rasterisations_; }
    // Pixel uploads so far: whole textures and pictures put on sheets.
    std::uint64_t uploads() const;
    void removeAll();

private:
    struct ViewEntry {
        std::weak_ptr<UIView> owner;
        std::uint64_t key = 0;
        std::uint64_t version = 0;
        CGFloat scale = 0;
        bool empty = false;
        std::uint64_t contentId = 0;
        std::uint64_t lastFrame = 0;
    };
    struct KeyedEntry {
        std::uint64_t key = 0;
        bool empty = false;
        std::uint64_t contentId = 0;
        std::uint64_t lastFrame = 0;
    };

    // A slot of a sheet: the picture at (x + 1, y + 1) of a slot whose one-texel edge stays clear, so that
    // filtered sampling at the picture's edge never reads a neighbour.
    struct SheetSlot {
        int sheet = -1; // index into sheets_; -1: not on a sheet
        int slot = 0;
    };
    struct Sheet {
        std::shared_ptr<GLPixelTexture> texture;
        int slotWidth = 0, slotHeight = 0, columns = 0, rows = 0;
        std::vector<int> free; // slots to hand out
        int used = 0;
    };

    struct DrawableEntry {
        std::weak_ptr<UIView> owner;
        std::uint64_t key = 0;
        std::uint64_t presents = 0; // the present the texture holds
        std::uint64_t contentId = 0;
        CGSize pixels;              // the drawable's size then (zero: not known)
        std::optional<CGRect> held; // the drawable's pixels the texture holds; nullopt: all of them
    };

    struct SharedEntry {
        std::uint64_t key = 0;
        bool empty = false;
        std::uint64_t contentId = 0;
        std::size_t bytes = 0;
        std::list<std::string>::iterator use; // in sharedUse_
        SheetSlot slot;
        std::shared_ptr<GLPixelTexture> sheetTexture; // the sheet's texture, when on one
        CGRect textureRect = CGRectMake(0, 0, 1, 1);
    };

    ContentTexture upload(std::uint64_t key, std::uint64_t version, const std::shared_ptr<UIImage>& image);
    void prune();
    // The texture key for an owner's new picture: its oldest one's when it has kOwnerPictures and nobody
    // drew that one this frame (that entry goes), else a new key. `recent`: nullptr without an owner.
    std::uint64_t takeOwnersOldestKey(std::vector<std::string>* recent);
    // Puts a small see-through picture on a sheet; false when it does not go on one.
    bool placeOnSheet(const UIImage& image, SharedEntry& entry);
    void releaseSlot(const SheetSlot& slot);
    void dropSharedEntry(const std::string& signature);
    ContentTexture patchDrawable(const CAEAGLLayer& layer, DrawableEntry& entry, CGRect changed);
    // Reads `part` of the drawable (nullopt: all of it) into the entry's texture.
    ContentTexture readDrawable(const CAEAGLLayer& layer, DrawableEntry& entry, std::optional<CGRect> part);

    std::unique_ptr<GLTextureCache> textures_;
    std::unordered_map<const UIView*, ViewEntry> views_;
    std::unordered_map<std::string, KeyedEntry> keyed_;
    // The signatures each owner of keyed content drew last, the oldest first.
    static constexpr std::size_t kOwnerPictures = 6;
    std::unordered_map<const void*, std::vector<std::string>> keyedOwners_;
    std::unordered_map<const UIView*, DrawableEntry> drawables_;
    std::unordered_map<std::string, SharedEntry> shared_;
    std::list<std::string> sharedUse_; // the signatures of shared_, most recently used first
    std::size_t sharedBytes_ = 0;
    std::vector<Sheet> sheets_;
    // Slots given up while a frame is built: that frame may still draw their old pictures, so they are handed
    // out again only from the next frame on.
    std::vector<SheetSlot> releasedSlots_;
    std::deque<std::weak_ptr<UIImage>> preloaded_; // decoded for a screen about to show, to upload ahead
    std::uint64_t frame_ = 0;
    std::uint64_t rasterisations_ = 0;
    std::uint64_t sheetUploads_ = 0;
};
