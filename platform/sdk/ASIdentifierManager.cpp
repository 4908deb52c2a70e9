/*
 * Returns the identifier a test has set, or else hashes the vendor id behind the prefix
 * "advertising:" on each call. The derived text isn't stored, so clearing the test value brings it
 * back.
 */
#include "platform/sdk/ASIdentifierManager.h"

#include <cctype>

#include "platform/core/Crypto.h"
#include "platform/core/DeviceProfile.h"

ASIdentifierManager& ASIdentifierManager::sharedManager() {
    static ASIdentifierManager manager;
    return manager;
}

std::string ASIdentifierManager::advertisingIdentifier() const {
    if (identifier_) return *identifier_;
    // 32 hex digits from the vendor id, laid out 8-4-4-4-12.
    std::string hex = Crypto::md5Hex("advertising:" + DeviceProfile::current().identifierForVendor);
    for (auto& c : hex)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) +
           "-" + hex.substr(20, 12);
}
