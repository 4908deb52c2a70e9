#pragma once
// The textures of a frame's content, each rasterised once and uploaded once: images by their content
// version, a view's own drawing by the view and its content version, and other rasterised content (labels,
// shapes, rounded corners) by a signature text that names everything the picture depends on. Content no
// longer drawn is dropped after a while; the texture cache's byte budget bounds the rest.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/graphics/Geometry.h"

class CAEAGLLayer;
class GLPixelTexture;
class GLTextureCache;
class UIImage;
class UIView;

struct ContentTexture {
    std::shared_ptr<GLPixelTexture> texture;
    std::uint64_t contentId = 0; // changes whenever the texture's pixels do
    explicit operator bool() const { return texture != nullptr; }
};

class ContentCache {
public:
    ContentCache();
    ~ContentCache();
    ContentCache(const ContentCache&) = delete;
    ContentCache& operator=(const ContentCache&) = delete;

    // Counts frames, and now and then drops what has not been drawn for a while.
    void beginFrame();

    ContentTexture image(const std::shared_ptr<UIImage>& image);
    // The view's own drawing (renderContent) at `scale`; empty when it draws nothing of its own.
    ContentTexture viewContent(UIView& view, CGFloat scale);
    // The drawing of a view that names it by a signature (UIView::sharedContentSignature): views drawing
    // the same picture (labels of the same text, font and size) share one texture, so that a label shown
    // again by a new view is neither drawn nor uploaded again. The most recently used are kept, up to
    // sharedContentBudget bytes of pixels.
    ContentTexture sharedViewContent(UIView& view, const std::string& signature, CGFloat scale);
    // What a GL view's layer presented last, in one texture kept for the view: refilled only where the
    // presents since the one it holds changed pixels (a stroke segment's patch), whole otherwise.
    ContentTexture presentedDrawable(const CAEAGLLayer& layer);
    // Content named by `signature`; `rasterise` runs only when no texture holds it yet (nullptr: nothing).
    ContentTexture keyed(const std::string& signature,
                         const std::function<std::shared_ptr<UIImage>()>& rasterise);

    // Enough for the emoji of every keyboard category's first pages at 3x (about 45 kB each), and for the
    // titles of a few screens.
    static constexpr std::size_t sharedContentBudget = std::size_t(24) << 20;
    std::size_t sharedContentBytes() const { return sharedBytes_; }

    GLTextureCache& textures() { return *textures_; }
    // Pictures drawn with Cairo so far (views, labels, shapes...), for statistics and tests.
    std::uint64_t rasterisations() const { return rasterisations_; }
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

    struct DrawableEntry {
        std::weak_ptr<UIView> owner;
        std::uint64_t key = 0;
        std::uint64_t presents = 0; // the present the texture holds
        std::uint64_t contentId = 0;
    };

    struct SharedEntry {
        std::uint64_t key = 0;
        bool empty = false;
        std::uint64_t contentId = 0;
        std::size_t bytes = 0;
        std::list<std::string>::iterator use; // in sharedUse_
    };

    ContentTexture upload(std::uint64_t key, std::uint64_t version, const std::shared_ptr<UIImage>& image);
    void prune();
    ContentTexture patchDrawable(const CAEAGLLayer& layer, DrawableEntry& entry, CGRect changed);

    std::unique_ptr<GLTextureCache> textures_;
    std::unordered_map<const UIView*, ViewEntry> views_;
    std::unordered_map<std::string, KeyedEntry> keyed_;
    std::unordered_map<const UIView*, DrawableEntry> drawables_;
    std::unordered_map<std::string, SharedEntry> shared_;
    std::list<std::string> sharedUse_; // the signatures of shared_, most recently used first
    std::size_t sharedBytes_ = 0;
    std::uint64_t frame_ = 0;
    std::uint64_t rasterisations_ = 0;
};
