/*
 * Puts images and plain values into one shared object cache, which holds all the state; this class
 * adds key checks, logging and the conversion between images and bytes. Lookups and stores with a
 * missing key, and stores of nothing, are logged and dropped.
 */
#include "foundation/TavikCache.h"

#include "platform/core/Log.h"
#include "platform/core/ObjectCache.h"
#include "platform/graphics/UIImage.h"

#include <any>
#include <fmt/format.h>

namespace {

std::string describeKey(const std::optional<std::string>& key) {
    return key ? *key : "(null)";
}

std::string describeImage(const std::shared_ptr<UIImage>& image) {
    if (!image) return "(null)";
    return fmt::format("<UIImage: {}, {{{}, {}}}>", fmt::ptr(image.get()), image->size().width,
                       image->size().height);
}

} // namespace

TavikCache& TavikCache::sharedInstance() {
    static TavikCache cache;
    return cache;
}

TavikCache::TavikCache() {
    // This sets the age limit on the shared cache itself, so it also holds for code that uses that
    // cache directly, once sharedInstance has first been called.
    sharedStore().setMaxCacheAge(kMaxCacheAge);
}

ObjectCache& TavikCache::sharedStore() {
    return ObjectCache::sharedCache();
}

// The suffix lets an image and a value use the same caller key without overwriting each other: "a"
// and "a###kv".
std::string TavikCache::specilKey(const std::string& key) {
    return key + "###kv";
}

std::shared_ptr<UIImage> TavikCache::searchImage(const std::optional<std::string>& key) {
    if (!key) {
        TLOG_ERROR("key={}", describeKey(key));
        return nullptr;
    }
    std::any object = sharedStore().objectForKey(*key, [](const Data& data) -> std::any {
        auto image = UIImage::imageWithData(data);
        if (!image) return {};
        // Must be wrapped as exactly shared_ptr<UIImage>, since the any_cast below matches no
        // other type.
        return image;
    });
    // The pointer form yields null on an empty or differently typed object instead of throwing.
    if (auto* image = std::any_cast<std::shared_ptr<UIImage>>(&object)) return *image;
    return nullptr;
}

void TavikCache::updateImage(const std::shared_ptr<UIImage>& image, const std::optional<std::string>& key) {
    if (!image || !key) {
        TLOG_ERROR("key={} image={}", describeKey(key), describeImage(image));
        return;
    }
    std::string cachedKey = *key;
    // The callbacks capture the image pointer and key by value because they can run after this
    // call has returned.
    sharedStore().storeObjectAsync(
        image, cachedKey, [image] { return UIImagePNGRepresentation(image); },
        [cachedKey](bool) { TLOG_INFO("Image with key({}) has been cached...", cachedKey); });
}

std::optional<Value> TavikCache::searchValue(const std::optional<std::string>& key) {
    if (!key) {
        TLOG_ERROR("key={}", describeKey(key));
        return std::nullopt;
    }
    return sharedStore().valueForKey(specilKey(*key));
}

void TavikCache::updateValue(const Value& value, const std::optional<std::string>& key) {
    if (value.isNull() || !key) {
        TLOG_ERROR("key={} value={}", describeKey(key), value.description());
        return;
    }
    sharedStore().storeValue(value, specilKey(*key));
}
