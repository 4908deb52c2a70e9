// The remote ad configuration: the answer's bytes through the same decode as a fetch, down to the saved
// settings. Fallback addresses must come out as IP literals and intervals as finite numbers.
#include "ads/ADConfigClient.h"
#include "ads/ADConfigInfo.h"
#include "platform/core/DNSResolver.h"
#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {
// Built once at start-up and shared by all runs; each run gives it a settings object of its own.
std::shared_ptr<ADConfigClient> client;
std::string sandbox;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::setConsoleEnabled(false);
    Log::setAsynchronous(false);
    std::string pattern = (std::filesystem::temp_directory_path() / "tavik-fuzz-adconfig-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so the path is kept only once the call has succeeded;
    // on failure the data directory isn't set here and no clean-up is registered.
    if (::mkdtemp(pattern.data())) {
        sandbox = pattern;
        Sandbox::setDataDirectory(sandbox);
        // atexit takes a plain function pointer, so the lambda can capture nothing and reads the
        // folder's path from the namespace-scope string.
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(sandbox, ec);
        });
    }
    ADConfigClient::setIsGame(true);
    ADConfigClient::hooks().developerVendorIDString = [] { return std::string("111"); };
    ADConfigClient::hooks().appStoreIDString = [] { return std::string("222"); };
    client = std::make_shared<ADConfigClient>();
    // A client that cannot start would fuzz nothing.
    if (!client->initWithBaseURL("http://127.0.0.1/release")) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A new object for each input, so the checks below don't read values an earlier input left in
    // the old one.
    client->setAdConfigInfo(std::make_shared<ADConfigInfo>());
    auto parsed = ADConfigClient::parseConfigData(Data(data, data + size));
    // A failed parse goes on too, its error in the dictionary's place, and the checks below follow
    // either outcome.
    if (auto* dict = std::get_if<ValueDictionary>(&parsed))
        client->processConfigData(Value(*dict), std::nullopt);
    else
        client->processConfigData(std::nullopt, std::get<HTTPError>(parsed));

    const ADConfigInfo& info = *client->adConfigInfo();
    for (const auto* list : {&info.serviceIPs(), &info.materialIPs()})
        for (const auto& address : *list)
            if (!DNSResolver::isIPAddressLiteral(address)) __builtin_trap();
    // NaN and both infinities trap; zero and negative intervals pass.
    for (double interval : {info.usesUntilPrompt(), info.interstitialTimeInterval(),
                            info.nativeADTimeInterval(), info.firstShowInterval(), info.autoShowInterval()})
        if (!std::isfinite(interval)) __builtin_trap();
    return 0;
}
