/*
 * Keeps the ad settings as one process-wide object and moves it to and from a keyed archive in
 * user defaults. The first access loads the object under a mutex: a stored archive is decoded
 * through initWithCoder, and a missing or undecodable one gives way to an object with the
 * defaults. Later changes stay in memory until saveData archives them through encodeWithCoder.
 * Encoder and decoder are tied together only by their key strings, so the two lists have to change
 * together. The mutex covers the shared slot, not the fields.
 */
#include "ads/ADConfigInfo.h"

#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"

#include <mutex>

namespace {

// Used when the settings hold no address. The .invalid domain is reserved, so mail to it cannot be
// delivered.
constexpr const char* kDefaultEmail = "support@tavik.invalid";

// A function-local static is built at first use, so the lock is ready even for a caller that runs
// during static initialisation.
std::mutex& sharedMutex() {
    static std::mutex mutex;
    return mutex;
}

// Null means not loaded yet. Touch it only while holding sharedMutex().
std::shared_ptr<ADConfigInfo>& sharedSlot() {
    static std::shared_ptr<ADConfigInfo> instance;
    return instance;
}

// Runs with sharedMutex() held, and that mutex is not recursive: nothing reached from here,
// initWithCoder included, may call sharedInstance() or it would lock up.
std::shared_ptr<ADConfigInfo> loadShared() {
    std::shared_ptr<ADConfigInfo> info;
    Value stored = UserDefaults::standardUserDefaults().objectForKey(ADConfigInfo::kADConfigInfoKey);
    if (!stored.isNull()) {
        // Decoding goes into a separate object, so one left half filled by a failed decode is
        // dropped and the fallback below starts from clean defaults.
        auto candidate = std::make_shared<ADConfigInfo>();
        if (stored.isData() && KeyedArchive::unarchiveObjectWithData(stored.data(), *candidate)) {
            info = std::move(candidate);
            TLOG_WARN("^^^^^^^^^^ Init ADConfigData from data...");
        } else {
            TLOG_ERROR("^^^^^^^^^^ Init ADConfigData from data failed: unarchive error...");
        }
    } else {
        TLOG_ERROR("^^^^^^^^^^ Init ADConfigData from data failed: no data...");
    }
    if (!info) {
        info = std::make_shared<ADConfigInfo>();
        TLOG_WARN("^^^^^^^^^^ Init ADConfigData from alloc...");
    }
    return info;
}

ValueArray toValueArray(const std::vector<std::string>& strings) {
    return ValueArray(strings.begin(), strings.end());
}

// The string members of an archived address list; nullopt when the key is missing or holds no array.
std::optional<std::vector<std::string>> decodeStrings(const KeyedUnarchiver& coder, const std::string& key) {
    const Value& value = coder.decodeObject(key);
    if (!value.isArray()) return std::nullopt;
    std::vector<std::string> strings;
    // Other kinds of items are skipped without failing the list: ["a", 7, "b"] gives a and b. An
    // empty array gives an empty list, not nullopt, so the caller logs no error for it.
    for (const auto& item : value.array())
        if (item.isString()) strings.push_back(item.string());
    return strings;
}

} // namespace

// The reference is borrowed from the slot. It does not keep the object alive across
// resetForTesting(); a holder that must outlive a reset takes sharedInstancePtr() instead.
ADConfigInfo& ADConfigInfo::sharedInstance() {
    return *sharedInstancePtr();
}

std::shared_ptr<ADConfigInfo> ADConfigInfo::sharedInstancePtr() {
    std::lock_guard lock(sharedMutex());
    auto& slot = sharedSlot();
    // Loading inside the lock makes threads that arrive together wait for one object instead of
    // each decoding their own.
    if (!slot) slot = loadShared();
    return slot;
}

// Only the slot lets go: whoever still holds the shared pointer keeps the old object, which is
// then no longer the one sharedInstance() returns.
void ADConfigInfo::resetForTesting() {
    std::lock_guard lock(sharedMutex());
    sharedSlot().reset();
}

// Looks the setting up at each call, so the constructor and the repair in initWithCoder follow the
// same rule.
std::string ADConfigInfo::defaultEmail() {
    const Settings& settings = Settings::shared();
    return settings.contains("FeedbackEmail") ? settings.string("FeedbackEmail", kDefaultEmail)
                                              : kDefaultEmail;
}

// The address is the one default that comes from the settings at run time; the other members take
// theirs from the initialisers in the class.
ADConfigInfo::ADConfigInfo() : email_(defaultEmail()) {}

void ADConfigInfo::saveData() {
    Data data = KeyedArchive::archivedDataWithRootObject(*this);
    // Leaving here, before setObject, is what keeps an earlier archive from being overwritten with
    // nothing.
    if (data.empty()) {
        TLOG_ERROR("^^^^^^^^^^ Save ADConfigData failed: archive error...");
        return;
    }
    auto& defaults = UserDefaults::standardUserDefaults();
    defaults.setObject(kADConfigInfoKey, Value(std::move(data)));
    defaults.synchronize();
    TLOG_WARN("^^^^^^^^^^ Save ADConfigData...");
}

// The key strings are the stored format. Renaming one makes archives already on a device lose that
// setting, since initWithCoder no longer finds it.
void ADConfigInfo::encodeWithCoder(KeyedArchiver& coder) const {
    coder.encodeDouble(usesUntilPrompt_, "usesUntilPrompt");
    coder.encodeBool(enableDispatchFlow_, "enableDispatchFlow");
    coder.encodeBool(disableBanner_, "disableBanner");
    coder.encodeBool(disableSplashInterstitial_, "disableSplashInterstitial");
    coder.encodeBool(disableTimerInterstitial_, "disableTimerInterstitial");
    coder.encodeBool(disableShareInterstitial_, "disableShareInterstitial");
    coder.encodeBool(hitCountBased_, "hitCountBased");
    coder.encodeInteger(interstitialSource_, "interstitialSource");
    coder.encodeDouble(interstitialTimeInterval_, "interstitialTimeInterval");
    coder.encodeInteger(interstitialMaxShowCount_, "interstitialMaxShowCount");
    coder.encodeDouble(nativeADTimeInterval_, "nativeADTimeInterval");
    coder.encodeInteger(interstitialModulo_, "interstitialModulo");
    coder.encodeInteger(interstitialChinaModulo_, "interstitialChinaModulo");
    coder.encodeInteger(videoInterstitialModulo_, "videoInterstitialModulo");
    coder.encodeInteger(videoInterstitialChinaModulo_, "videoInterstitialChinaModulo");
    coder.encodeDouble(firstShowInterval_, "firstShowInterval");
    coder.encodeDouble(autoShowInterval_, "autoShowInterval");
    coder.encodeBool(disableRecommended_, "disableRecommended");
    // Kept as an unsigned 32-bit number; reading it back as an integer restores the sign.
    coder.encodeInteger(std::int64_t(std::uint32_t(recommendedShowType_)), "recommendedShowType");
    coder.encodeObject(Value(recommendedVendorIDs_), "recommendedVendorIDs");
    coder.encodeString(email_, "email");
    // Written only when set, so the missing key itself stands for "no message" and reads back as
    // nullopt.
    if (feedbackMessage_) coder.encodeString(*feedbackMessage_, "feedbackMessage");
    coder.encodeBool(disableGameCenter_, "disableGameCenter");
    // An empty list is still written, as an empty array. That lets the decoder tell it from a
    // missing key, which it logs as an error.
    coder.encodeObject(Value(toValueArray(materialIPs_)), "materialIPs");
    coder.encodeBool(materialBackupWithS3_, "materialBackupWithS3");
    coder.encodeObject(Value(toValueArray(serviceIPs_)), "serviceIPs");
}

bool ADConfigInfo::initWithCoder(const KeyedUnarchiver& coder) {
    // Reals go through single precision, as they always have.
    usesUntilPrompt_ = coder.decodeFloat("usesUntilPrompt");
    // A setting added later is absent from archives saved before it, and then reads as zero rather
    // than its default. An absent disableSplashInterstitial, for example, turns from the built-in
    // true into false, so a new key with a non-zero default needs its own repair.
    enableDispatchFlow_ = coder.decodeBool("enableDispatchFlow");
    disableBanner_ = coder.decodeBool("disableBanner");
    disableSplashInterstitial_ = coder.decodeBool("disableSplashInterstitial");
    disableTimerInterstitial_ = coder.decodeBool("disableTimerInterstitial");
    disableShareInterstitial_ = coder.decodeBool("disableShareInterstitial");
    hitCountBased_ = coder.decodeBool("hitCountBased");
    interstitialSource_ = coder.decodeInteger("interstitialSource");
    interstitialTimeInterval_ = coder.decodeFloat("interstitialTimeInterval");
    interstitialMaxShowCount_ = coder.decodeInteger("interstitialMaxShowCount");
    nativeADTimeInterval_ = coder.decodeFloat("nativeADTimeInterval");
    interstitialModulo_ = coder.decodeInteger("interstitialModulo");
    interstitialChinaModulo_ = coder.decodeInteger("interstitialChinaModulo");
    videoInterstitialModulo_ = coder.decodeInteger("videoInterstitialModulo");
    videoInterstitialChinaModulo_ = coder.decodeInteger("videoInterstitialChinaModulo");
    firstShowInterval_ = coder.decodeFloat("firstShowInterval");
    autoShowInterval_ = coder.decodeFloat("autoShowInterval");
    disableRecommended_ = coder.decodeBool("disableRecommended");
    // Undoes the unsigned form used when encoding: -1 is stored as 4294967295, and cutting that to
    // 32 bits and reading it as signed gives -1 again.
    recommendedShowType_ =
        std::int32_t(std::uint32_t(std::uint64_t(coder.decodeInteger("recommendedShowType"))));

    const Value& vendors = coder.decodeObject("recommendedVendorIDs");
    if (vendors.isArray()) {
        // Taken over whole: unlike the address lists, the items are not filtered by kind, so
        // readers must check each one.
        recommendedVendorIDs_ = vendors.array();
    } else {
        TLOG_ERROR("Nil recommendedVendorIDs");
        recommendedVendorIDs_.clear();
    }
    if (auto email = coder.decodeString("email")) {
        email_ = std::move(*email);
    } else {
        TLOG_ERROR("Nil email");
        email_ = defaultEmail();
    }
    // No repair and no log here, because a missing message is a normal state.
    feedbackMessage_ = coder.decodeString("feedbackMessage");
    disableGameCenter_ = coder.decodeBool("disableGameCenter");

    if (auto ips = decodeStrings(coder, "materialIPs")) {
        materialIPs_ = std::move(*ips);
    } else {
        TLOG_ERROR("Nil materialIPs");
        materialIPs_.clear();
    }
    materialBackupWithS3_ = coder.decodeBool("materialBackupWithS3");
    if (auto ips = decodeStrings(coder, "serviceIPs")) {
        serviceIPs_ = std::move(*ips);
    } else {
        TLOG_ERROR("Nil serviceIPs");
        serviceIPs_.clear();
    }
    // Missing keys never make decoding fail; they are zeroed or repaired above.
    return true;
}
