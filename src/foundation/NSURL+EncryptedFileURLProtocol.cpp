/*
 * Builds a URL for the encrypted-file scheme by percent-encoding a path byte by byte.
 */
#include "foundation/NSURL+EncryptedFileURLProtocol.h"

#include "foundation/EncryptedFileURLProtocol.h"

#include <cstring>

namespace NSURLEncryptedFileURLProtocol {

std::string encryptedFileURLWithPath(const std::string& path) {
    // The platform's URL-path set: letters, digits and these.
    static constexpr const char* kAllowed = "!$&'()*+,-./:;=@_~";
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (unsigned char c : path) {
        bool alphanumeric = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        // The zero test is needed because strchr also finds the terminator. '%' is not allowed, so
        // an already encoded "%20" becomes "%2520".
        if (alphanumeric || (c != 0 && std::strchr(kAllowed, c))) {
            encoded.push_back(char(c));
        } else {
            encoded.push_back('%');
            // High half first: byte 0xC3 gives "%C3".
            encoded.push_back(kHex[c >> 4]);
            encoded.push_back(kHex[c & 0x0f]);
        }
    }
    return std::string(EncryptedFileURLProtocol::kScheme) + "://" + encoded;
}

} // namespace NSURLEncryptedFileURLProtocol
