#pragma once

#include <string>

namespace NSURLEncryptedFileURLProtocol {

// "encrypted-file://" followed by the path, percent-encoded with the URL path's allowed characters.
std::string encryptedFileURLWithPath(const std::string& path);

} // namespace NSURLEncryptedFileURLProtocol
