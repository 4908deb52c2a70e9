/*
 * Collects stateless static helpers that work from their arguments, the device profile and the
 * platform's services. Failures are reported through the return value, as nullopt, zero or false,
 * with a log line where the caller could not otherwise tell why. The version test relies on the
 * number parser at the top, and the store link is built in two stages: the name is simplified
 * first and escaped afterwards.
 */
#include "foundation/CommonUtility.h"

#include "foundation/NSString+Tavik.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Log.h"
#include "platform/core/NetworkAccess.h"
#include "platform/core/Random.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UIPinchGestureRecognizer.h"
#include "platform/ui/UIRotationGestureRecognizer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <vector>

namespace {

constexpr const char* kAppStoreShortLinkPrefix = "http://appstore.com/";
constexpr int kMaxHostAddresses = 8;

// The leading decimal number of a text, as a string's floatValue reads it (0 when there is none).
float leadingFloat(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
        ++i;
    // Only one decimal point is taken, so "10.3.1" is scanned as far as "10.3" and the patch
    // number plays no part.
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
            ++i;
    }
    const char* first = text.data() + start;
    // from_chars accepts a leading minus but not a plus, so the plus is stepped over. The first
    // test keeps an empty range from being dereferenced.
    if (first != text.data() + i && *first == '+') ++first;
    float value = 0;
    auto [ptr, ec] = std::from_chars(first, text.data() + i, value);
    (void)ptr;
    // Text without digits makes the conversion fail and ends up as 0, and so does a number outside
    // the range of float.
    return ec == std::errc() ? value : 0.0f;
}

// Percent-escapes what may not stand in a URL path, so that any name still gives a usable link.
std::string escapePath(const std::string& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        // The percent sign is not in the list, so an existing escape is escaped again. Text is
        // handled byte by byte: a character of several bytes becomes several escapes.
        if (std::isalnum(c) || std::strchr("-._~!$&'()*+,;=:@/", c) != nullptr) {
            out += char(c);
        } else {
            out += '%';
            // High four bits first, then the low four: '%' is 0x25 and becomes "%25".
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

} // namespace

bool CommonUtility::versionEqualOrAbove(double version) {
    return leadingFloat(DeviceProfile::current().systemVersion) >= version;
}

std::optional<std::string> CommonUtility::getIPFromHost(const std::optional<std::string>& host) {
    if (!host) {
        TLOG_ERROR("Nil host...");
        return std::nullopt;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM; // one entry per address, not one per socket type
    addrinfo* result = nullptr;
    // Placeholder names are refused before the system resolver could pass them on to the network.
    const bool mayResolve = NetworkAccess::mayResolve(*host);
    if (mayResolve) NetworkAccess::willLookUp(*host);
    // The order matters: a refused name short-circuits the condition, so getaddrinfo is never
    // called for it and the result pointer stays null.
    if (!mayResolve || getaddrinfo(host->c_str(), nullptr, &hints, &result) != 0 || result == nullptr) {
        if (result) freeaddrinfo(result);
        TLOG_ERROR("gethostbyname return nil hostent for {}", *host);
        return std::nullopt;
    }
    // Copy the addresses out before the lookup's memory is released.
    std::vector<in_addr> addresses;
    // The limit counts addresses copied, not entries visited, so skipped entries do not use up
    // places.
    for (addrinfo* ai = result; ai != nullptr && int(addresses.size()) < kMaxHostAddresses;
         ai = ai->ai_next) {
        if (ai->ai_family != AF_INET || ai->ai_addr == nullptr) continue;
        addresses.push_back(reinterpret_cast<const sockaddr_in*>(ai->ai_addr)->sin_addr);
    }
    freeaddrinfo(result);
    if (addresses.empty()) {
        TLOG_ERROR("Host[{}] has no address...", *host);
        return std::nullopt;
    }
    // The bound is exclusive, giving an index from 0 to size - 1. The empty case has to be handled
    // above, since there would be no element to pick.
    const in_addr chosen = addresses[arc4random_uniform(static_cast<std::uint32_t>(addresses.size()))];
    char buffer[INET_ADDRSTRLEN] = {};
    if (inet_ntop(AF_INET, &chosen, buffer, sizeof buffer) == nullptr) {
        TLOG_ERROR("inet_ntoa return nil buffer for {}", *host);
        return std::nullopt;
    }
    TLOG_INFO("DNSResolved: name={}, ip={}", *host, buffer);
    return std::string(buffer);
}

long CommonUtility::pageNum(long totalNum, long onePageNum) {
    // The one quotient that does not fit counts as bad input too, instead of trapping.
    if (totalNum == 0 || onePageNum == 0 || (totalNum == LONG_MIN && onePageNum == -1)) {
        TLOG_ERROR("totalNum={}, onePageNum={}", totalNum, onePageNum);
        return 0;
    }
    long pages = totalNum / onePageNum;
    // Rounds a partial page up: 21 items at 10 a page give 2, remainder 1, so 3 pages, while 20
    // give exactly 2. A negative total leaves a remainder of zero or less and is not rounded up.
    if (totalNum % onePageNum >= 1) ++pages;
    TLOG_INFO("totalNum={}, onePageNum={}, pageNum={}", totalNum, onePageNum, pages);
    return pages;
}

void CommonUtility::showDebugAlert(const std::string&, const std::string&) {}

void CommonUtility::logImage(const std::shared_ptr<UIImage>&, double, double) {}

std::string CommonUtility::convertToAppStoreURL(const std::string& appName) {
    std::string name = appName;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; });
    NSStringTavik::replaceString(name, " ", "");
    NSStringTavik::replaceString(name, ",", "");
    NSStringTavik::replaceString(name, "-", "");
    NSStringTavik::replaceString(name, "&", "and");
    // Escaping comes last so that it sees the simplified name. "Cut, Copy & Paste" has become
    // "cutcopyandpaste" by now and needs no escapes.
    std::string url = kAppStoreShortLinkPrefix + escapePath(name);
    TLOG_INFO("OriginalString=<{}> FinalString=<{}>", appName, url);
    return url;
}

void CommonUtility::jumpToAppStoreWithName(const std::string& appName) {
    UIApplication::sharedApplication().openURL(convertToAppStoreURL(appName));
}

std::optional<std::string> CommonUtility::gestureStateString(int state) {
    switch (state) {
    case 0:
        return "UIGestureRecognizerStatePossible";
    case 1:
        return "UIGestureRecognizerStateBegan";
    case 2:
        return "UIGestureRecognizerStateChanged";
    case 3:
        return "UIGestureRecognizerStateEnded";
    case 4:
        return "UIGestureRecognizerStateCancelled";
    case 5:
        return "UIGestureRecognizerStateFailed";
    default:
        return std::nullopt;
    }
}

bool CommonUtility::gestureBegan(const UIGestureRecognizer* gesture) {
    return gesture != nullptr && gesture->state() == UIGestureRecognizerState::Began;
}

bool CommonUtility::gestureRecognizer(const UIGestureRecognizer* gesture,
                                      const UIGestureRecognizer* shouldRecognizeSimultaneouslyWith) {
    // dynamic_cast of a null pointer yields null, so a missing recognizer on either side simply
    // gives false. Derived recognizer classes match too.
    auto isPinch = [](const UIGestureRecognizer* g) {
        return dynamic_cast<const UIPinchGestureRecognizer*>(g);
    };
    auto isRotation = [](const UIGestureRecognizer* g) {
        return dynamic_cast<const UIRotationGestureRecognizer*>(g);
    };
    const UIGestureRecognizer* other = shouldRecognizeSimultaneouslyWith;
    return (isPinch(gesture) && isRotation(other)) || (isRotation(gesture) && isPinch(other));
}

bool CommonUtility::gestureEnded(const UIGestureRecognizer* gesture) {
    if (gesture == nullptr) return false;
    auto state = gesture->state();
    // Failure and cancellation count as well, so a caller waiting for the gesture to be over is
    // not left waiting when it is interrupted.
    return state == UIGestureRecognizerState::Ended || state == UIGestureRecognizerState::Failed ||
           state == UIGestureRecognizerState::Cancelled;
}
