#include "drawing/GLUtility.h"

#include "foundation/UIImage+Encryption.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/PasswordCryptor.h"
#include "platform/core/UTF8.h"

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
    if (!UTF8::isValid(text)) return std::nullopt;
    return text;
}
