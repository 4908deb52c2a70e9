#pragma once
// The textures of a frame's content, each rasterised once and uploaded once: images by their content
// version, a view's own drawing by the view and its content version, and other rasterised content (labels,
// shapes, rounded corners) by a signature text that names everything the picture depends on. Content no
// longer drawn is dropped after a while; the texture cache's byte budget bounds the rest.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/graphics/Geometry.h"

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
    // Content named by `signature`; `rasterise` runs only when no texture holds it yet (nullptr: nothing).
    ContentTexture keyed(const std::string& signature,
                         const std::function<std::shared_ptr<UIImage>()>& rasterise);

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

    ContentTexture upload(std::uint64_t key, std::uint64_t version, const std::shared_ptr<UIImage>& image);
    void prune();

    std::unique_ptr<GLTextureCache> textures_;
    std::unordered_map<const UIView*, ViewEntry> views_;
    std::unordered_map<std::string, KeyedEntry> keyed_;
    std::uint64_t frame_ = 0;
    std::uint64_t rasterisations_ = 0;
};
