// The encrypted-resource container decoder on arbitrary bytes: it must answer nullopt or the plain
// bytes, never crash, read out of bounds or hang.

#include "platform/core/Log.h"
#include "platform/core/PasswordCryptor.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::setConsoleEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Data container(data, data + size);
    std::string error;
    auto plain = PasswordCryptor::decrypt(container, "Vorlent8", &error);
    if (!plain && error.empty()) __builtin_trap(); // every refusal says why
    return 0;
}
