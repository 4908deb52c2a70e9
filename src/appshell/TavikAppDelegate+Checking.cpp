/*
 * Logs how the delegate is configured and compares a property list with what the services need.
 * propertyChecking goes through the properties first, then reads the list and passes its entries
 * to checkPlist, whose answer decides whether nested values are examined. It is more than a
 * report: on the way it hands the encryption key and folder to UIImageEncryption and fills in the
 * default list name, so leaving the call out changes behaviour as well as the log.
 */
#include "appshell/TavikAppDelegate.h"

#include "foundation/UIImage+Encryption.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/PropertyList.h"

// The check of the configuration properties and of the property list's entries that the ad, share and
// push services need. It reports; it never stops the launch.

namespace {

// The service domain Sina Weibo's client reaches over plain HTTP.
constexpr const char* kSinaExceptionDomain = "sina.com.cn";

// Gives the value's kind as a Foundation class name for the log. Booleans, integers and reals
// share one name, because Foundation wraps them all in NSNumber; a kind not listed ends as NSNull.
const char* typeName(const Value& value) {
    switch (value.type()) {
    case Value::Type::Boolean:
    case Value::Type::Integer:
    case Value::Type::Real:
        return "__NSCFNumber";
    case Value::Type::Data:
        return "__NSCFData";
    case Value::Type::Date:
        return "__NSDate";
    case Value::Type::Dictionary:
        return "__NSDictionaryM";
    case Value::Type::Array:
        return "__NSArrayM";
    case Value::Type::String:
        return "__NSCFString";
    default:
        return "NSNull";
    }
}

} // namespace

void TavikAppDelegate::propertyChecking() {
    // The log works in two directions here: needed settings are reported when missing, optional
    // ones when they are set or not zero.
    if (!startAppID_) TLOG_WARN("StartAppID empty...");
    if (!googleBannerID_ || !googleInterstitialID_)
        TLOG_ERROR("GoogleBannerID or GoogleInterstitialID empty...");
    if (googleRewardedVideoID_) TLOG_WARN("GoogleRewardedVideoID={}", *googleRewardedVideoID_);
    if (googleNativeID_) TLOG_WARN("GoogleNativeID={}", *googleNativeID_);
    if (coreDataName_) TLOG_WARN("CoreDataName={}", *coreDataName_);
    if (!firstAPPController_) TLOG_ERROR("FirstAPPController empty...");
    if (controllerPushType_ != 0) TLOG_WARN("controllerPushType={}", controllerPushType_);
    if (controllerPushInterval_ > 0) TLOG_WARN("controllerPushInterval={:.2f}", controllerPushInterval_);
    if (controllerPushOrientation_ != 0)
        TLOG_WARN("controllerPushOrientation={}", unsigned(controllerPushOrientation_));
    if (excludeSaveButton_) TLOG_WARN("excludeSaveButton={}", unsigned(excludeSaveButton_));
    if (needShareGIF_) TLOG_WARN("needShareGIF={}", unsigned(needShareGIF_));
    if (aviaryExcludeTools_) TLOG_WARN("AviaryExcludeTools={}", Value(*aviaryExcludeTools_).description());
    if (aviaryToolsOrder_) TLOG_WARN("AviaryToolsOrder={}", Value(*aviaryToolsOrder_).description());
    if (showLocalNotification_) TLOG_WARN("showLocalNotification={}", int(showLocalNotification_));
    if (encryptKey_) {
        // The resource password is a secret: the log says only that one was given.
        TLOG_WARN("encryptKey is set");
        UIImageEncryption::setEncryptKey(*encryptKey_);
    }
    if (encryptDir_) {
        TLOG_WARN("encryptDir={}", *encryptDir_);
        UIImageEncryption::setEncryptDir(*encryptDir_);
    }
    if (leaderboardID_) TLOG_WARN("leaderboardID={}", *leaderboardID_);
    // Has to come before the list is read, because the name is dereferenced there; without a
    // configured name the app's Info.plist is checked.
    if (!freeVersionPlistFileName_) freeVersionPlistFileName_ = "Info";

    const bool hasArray = requestConfigFileArray_ && !requestConfigFileArray_->empty();
    // The remote configuration needs all three parts: an interval of at least 1, a path and a
    // non-empty file array. Having none of them is accepted silently, a partial set is an error.
    // An interval of 30 with a path but an empty array makes complete false and anySet true, so it
    // is reported.
    const bool complete = minutesInterval_ >= 1 && requestConfigWholePath_ && hasArray;
    const bool anySet = minutesInterval_ > 0 || requestConfigWholePath_ || hasArray;
    if (!complete && anySet)
        TLOG_ERROR("Remote config fetch setting is not available,please check:self.minutesInterval,"
                   "self.requestConfigWholePath,self.requestConfigFileArray");

    std::optional<Value> plist;
    if (auto path = Bundle::mainBundle().pathForResource(*freeVersionPlistFileName_, "plist"))
        plist = PropertyList::readFile(*path);
    // A resource that was not found leaves plist empty, and a root of another kind is refused too,
    // so the reference taken below always points at a dictionary.
    if (!plist || !plist->isDictionary()) {
        TLOG_ERROR("Empty plist file({})!!!", *freeVersionPlistFileName_);
        return;
    }
    const ValueDictionary& dict = plist->dictionary();
    checkPlist(dict, "AppLovinSdkKey", std::string(appLovinSdkKey()), std::nullopt, true);
    checkPlist(dict, "FacebookAppID", std::nullopt, std::nullopt, true);
    checkPlist(dict, "FacebookDisplayName", std::nullopt, std::nullopt, true);
    // One call for each scheme, so that every missing one gets its own line in the log.
    for (const char* scheme : {"instagram", "fbapi", "fbapi20150629", "sinaweibohd", "mttbrowser"})
        checkPlist(dict, "LSApplicationQueriesSchemes", std::string(scheme), std::nullopt, true);
    // Without a wanted value, true says only that the key exists; the type still has to be tested
    // before the entries are walked.
    if (checkPlist(dict, "CFBundleURLTypes", std::nullopt, std::nullopt, true)) {
        const Value& types = (*plist)["CFBundleURLTypes"];
        if (types.isArray()) {
            for (const Value& type : types.array()) {
                if (!type["CFBundleURLSchemes"].isArray()) TLOG_ERROR("CFBundleURLSchemes is not array..");
            }
        }
    }
    checkPlist(dict, "UIBackgroundModes", std::string("remote-notification"), std::nullopt, true);
    if (checkPlist(dict, "NSAppTransportSecurity", std::nullopt, std::nullopt, true)) {
        const Value& security = (*plist)["NSAppTransportSecurity"];
        // The test for a dictionary must stay on the left, since the right side already opens the
        // value as one. Each level is entered only when the level above was found.
        if (security.isDictionary() &&
            checkPlist(security.dictionary(), "NSExceptionDomains", std::nullopt, std::nullopt, true)) {
            const Value& domains = security["NSExceptionDomains"];
            if (domains.isDictionary())
                checkPlist(domains.dictionary(), kSinaExceptionDomain, std::nullopt, std::nullopt, true);
        }
    }
}

// Answers whether an entry meets the demand. Without a value the key's presence is enough; a
// string must equal the value, and an array must contain it as a string element. All other cases
// log a hint and answer false. logFatal only chooses between error and warning level; nothing is
// stopped.
bool TavikAppDelegate::checkPlist(const ValueDictionary& plist, const std::string& key,
                                  const std::optional<std::string>& value,
                                  const std::optional<std::string>& errorMessage, bool logFatal) {
    enum class Hint { Set, Add };
    Hint hint = Hint::Set;
    auto it = plist.find(key);
    if (it != plist.end()) {
        const Value& found = it->second;
        TLOG_INFO("PList[{}] = {}", key, found.description());
        if (!value) return true;
        if (found.isString()) {
            if (found.string() == *value) return true;
        } else if (found.isArray()) {
            for (const Value& element : found.array())
                if (element.isString() && element.string() == *value) return true;
            // The array exists but lacks the value, so the hint says add instead of set. Wanting
            // remote-notification in UIBackgroundModes that holds only audio gives "add
            // [remote-notification] to [UIBackgroundModes]"; with the key missing it is "set
            // [UIBackgroundModes] to [remote-notification]".
            hint = Hint::Add;
        } else {
            // Numbers, dates, data and dictionaries are not compared with the wanted text; after
            // this line the case continues like a missing key, with the set hint and false.
            TLOG_ERROR("Not supported value type[{}] for key[{}]", typeName(found), key);
        }
    } else {
        TLOG_WARN("PList[{}] = nil", key);
    }

    std::string message;
    if (errorMessage)
        message = *errorMessage;
    else if (!value)
        message = fmt::format("See PListAddOn: set [{}]", key);
    else if (hint == Hint::Add)
        message = fmt::format("See PListAddOn: add [{}] to [{}]", *value, key);
    else
        message = fmt::format("See PListAddOn: set [{}] to [{}]", key, *value);
    // The Chinese text asks the reader to copy the content of PListAddOn and append it to the
    // plist.
    if (logFatal)
        TLOG_ERROR("请拷贝PListAddOn的内容，并以追加的方式，写入plist：{}", message);
    else
        TLOG_WARN("请拷贝PListAddOn的内容，并以追加的方式，写入plist：{}", message);
    return false;
}
