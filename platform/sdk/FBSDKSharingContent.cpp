/*
 * Checks a hashtag byte by byte; bytes from 0x80 up pass, so UTF-8 letters are accepted, while
 * "#", "tag" and "#a b" fail.
 */
#include "platform/sdk/FBSDKSharingContent.h"

#include <cctype>

bool FBSDKHashtag::isValid() const {
    if (stringRepresentation.size() < 2 || stringRepresentation[0] != '#') return false;
    for (std::size_t i = 1; i < stringRepresentation.size(); ++i) {
        // Unsigned because isalnum is undefined for negative values other than EOF.
        const unsigned char c = static_cast<unsigned char>(stringRepresentation[i]);
        if (!std::isalnum(c) && c != '_' && c < 0x80) return false;
    }
    return true;
}
