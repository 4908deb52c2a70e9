/*
 * Builds the simulated device from a small table of presets and keeps one process-wide copy behind
 * a mutex. Lookup by key fills in a complete profile, including an identifier hashed from the key.
 * The current profile is created on first read unless one was set before. Deriving a language
 * variant or the defaults dictionary works on the object itself and takes no lock.
 */
#include "platform/core/DeviceProfile.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <mutex>

namespace {

std::mutex& profileMutex() {
    static std::mutex mutex;
    return mutex;
}

// Access only with profileMutex held; empty until the first read or set.
std::optional<DeviceProfile>& currentProfile() {
    static std::optional<DeviceProfile> profile;
    return profile;
}

// A fixed identifier per device kind, shaped like a name-based UUID, so that runs are repeatable.
std::string vendorIdentifier(const std::string& seed) {
    // FNV-1a: the unsigned product wraps modulo 2^64, and the two starting values give two
    // different halves from one seed.
    auto fnv = [&](std::uint64_t hash) {
        for (unsigned char c : seed)
            hash = (hash ^ c) * 0x100000001b3ULL;
        return hash;
    };
    std::uint64_t hi = fnv(0xcbf29ce484222325ULL);
    std::uint64_t lo = fnv(0x84222325cbf29ce4ULL);
    // Bits 12 to 15 lead the third printed group, so it reads 5xxx; the next line makes the fourth
    // group start with 8, 9, A or B.
    hi = (hi & ~0xF000ULL) | 0x5000ULL;                         // version 5
    lo = (lo & ~0xC000000000000000ULL) | 0x8000000000000000ULL; // RFC 4122 variant
    return fmt::format("{:08X}-{:04X}-{:04X}-{:04X}-{:012X}", hi >> 32, (hi >> 16) & 0xFFFF, hi & 0xFFFF,
                       lo >> 48, lo & 0xFFFFFFFFFFFFULL);
}

DeviceProfile make(std::string key, std::string machine, std::string model, std::string name,
                   std::string systemVersion, double width, double height, double scale, int gpuLimit) {
    DeviceProfile p;
    // Must come before key is moved from below.
    p.identifierForVendor = vendorIdentifier("tavik-" + key);
    p.key = std::move(key);
    p.machine = std::move(machine);
    p.model = std::move(model);
    p.name = std::move(name);
    p.systemName = "iOS";
    p.systemVersion = std::move(systemVersion);
    p.pointWidth = width;
    p.pointHeight = height;
    p.scale = scale;
    p.maxTextureSize = gpuLimit;
    p.maxRenderbufferSize = gpuLimit;
    p.preferredLanguages = {"en"};
    p.timeZone = "UTC";
    return p;
}

} // namespace

std::optional<DeviceProfile> DeviceProfile::named(const std::string& key) {
    std::string k = key;
    std::transform(k.begin(), k.end(), k.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    // The alias stores the full key, so both spellings yield the same identifier.
    if (k == "iphone6plus" || k == "iphone")
        return make("iphone6plus", "iPhone7,1", "iPhone", "iPhone 6 Plus", "10.3", 414, 736, 3, 4096);
    if (k == "ipad") return make("ipad", "iPad4,1", "iPad", "iPad Air", "10.3", 768, 1024, 2, 4096);
    if (k == "iphone4") return make("iphone4", "iPhone4,1", "iPhone", "iPhone 4S", "9.3", 320, 480, 2, 2048);
    return std::nullopt;
}

const DeviceProfile& DeviceProfile::current() {
    std::lock_guard lock(profileMutex());
    auto& profile = currentProfile();
    // named takes no lock, so calling it with the non-recursive mutex held cannot deadlock; this
    // key always matches, so the dereference is valid.
    if (!profile) profile = named("iphone6plus");
    return *profile;
}

void DeviceProfile::setCurrent(const DeviceProfile& profile) {
    std::lock_guard lock(profileMutex());
    currentProfile() = profile;
}

void DeviceProfile::resetForTesting() {
    std::lock_guard lock(profileMutex());
    currentProfile() = named("iphone6plus");
}

DeviceProfile DeviceProfile::withLanguage(const std::string& language) const {
    DeviceProfile copy = *this;
    // An empty language keeps the existing list.
    if (!language.empty()) copy.preferredLanguages = {language};
    return copy;
}

Value DeviceProfile::registrationDefaults() const {
    ValueArray languages(preferredLanguages.begin(), preferredLanguages.end());
    return Value(ValueDictionary{{"AppleLanguages", Value(std::move(languages))}});
}
