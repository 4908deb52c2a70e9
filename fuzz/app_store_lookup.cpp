// App Store lookup replies as the promoted-app client reads them: any JSON, any shape.
#include "ads/ADHTTPClient.h"
#include "platform/core/Log.h"
#include "platform/core/PropertyList.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::setConsoleEnabled(false);
    Log::setAsynchronous(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto answer = PropertyList::fromJSON(std::string(reinterpret_cast<const char*>(data), size));
    // Bytes that give no value end the run here, without a trap.
    if (!answer) return 0;
    for (bool pad : {false, true}) {
        auto info = ADHTTPClient::appInfoFromAnswer(*answer, true, pad);
        // A missing info or name is accepted. A name is searched for the space character alone:
        // "My App" would trap, "MyApp" passes.
        if (info && info->appName && info->appName->find(' ') != std::string::npos) __builtin_trap();
    }
    return 0;
}
