#include "drawing/GLUtility.h"

#include "foundation/UIImage+Encryption.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/PasswordCryptor.h"

namespace {

// Well-formed UTF-8: no stray continuation bytes, no overlong forms, no surrogates, nothing past U+10FFFF.
bool isValidUTF8(const std::string& text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t length;
        char32_t code;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            length = 2, code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3, code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4, code = c & 0x07;
        } else {
            return false;
        }
        if (i + length > n) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        if ((length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
            (length == 4 && (code < 0x10000 || code > 0x10FFFF)))
            return false;
        i += length;
    }
    return true;
}

} // namespace

std::optional<std::string> GLUtility::readFile(const std::string& name) {
    const std::string resource = "en-glsl-" + name;
    auto path = Bundle::mainBundle().pathForResource(resource, "");
    if (!path) {
        const std::string stars(49, '*');
        TLOG_ERROR("{}", stars);
        TLOG_ERROR("Add a run script with command: `~/bin/encrypt.sh`");
        TLOG_ERROR("{}", stars);
        TLOG_ERROR("GLSL file[{}] not exists", resource);
        return std::nullopt;
    }
    std::string error;
    auto container = PasswordCryptor::readContainerFile(*path, &error);
    std::optional<Data> plain;
    if (container) plain = PasswordCryptor::decrypt(*container, UIImageEncryption::encryptKey(), &error);
    if (!plain) {
        TLOG_ERROR("Decrypt GLSL file[{}] failed: {}", resource, error);
        return std::nullopt;
    }
    std::string text(plain->begin(), plain->end());
    if (!isValidUTF8(text)) return std::nullopt;
    return text;
}
