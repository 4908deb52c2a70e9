// Layout records resolved from a bundle of 2,000 image names: the prefix form lists the bundle folder for
// each candidate, so its cost grows with the bundle. Also the path and dictionary forms, which only parse.
#include "foundation/UIDeviceHardware.h"
#include "foundation/UIInfo.h"
#include "platform/core/Bundle.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fmt/core.h>
#include <string>
#include <vector>

namespace {

constexpr int kElements = 1000; // two files each: phone and universal artwork

// Padding to four digits keeps one prefix from being the start of another: unpadded, "elem1" would
// also begin "elem10". That holds for up to 10,000 elements.
std::string elementPrefix(int i) {
    return fmt::format("elem{:04d}", i);
}

// The temporary bundle, made once per process and removed at exit.
struct LayoutBundle {
    std::string root;
    std::vector<std::string> prefixes;
    std::vector<std::string> phoneNames;

    LayoutBundle() {
        Log::setConsoleEnabled(false);
        // mkdtemp overwrites the six X's in place, so `pattern` holds the real folder's name
        // afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "bench-layout-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        root = pattern;
        // Kept under `root`, so that the destructor's one removal takes the data directory and the
        // bundle together.
        Sandbox::setDataDirectory(root + "/home");
        const std::string bundle = root + "/bundle";
        FileSystem::createDirectories(bundle);
        for (int i = 0; i < kElements; ++i) {
            const std::string prefix = elementPrefix(i);
            // Spreads the positions by index: i = 300 gives x = 300 and y = 2100 % 2000 = 100,
            // hence "elem0300-i6plus_300_100_300_150_20_30.png".
            const int x = i % 1000, y = (i * 7) % 2000;
            phoneNames.push_back(fmt::format("{}-i6plus_{}_{}_300_150_20_30.png", prefix, x, y));
            FileSystem::writeFileAtomically(bundle + "/" + phoneNames.back(), std::string());
            FileSystem::writeFileAtomically(
                bundle + "/" + prefix + "-uni_0.1_0.2_0.3_0.1#0.2_0.2_0.2_0.2.png", std::string());
            prefixes.push_back(prefix);
        }
        Bundle::mainBundle().setBundlePath(bundle);
        DeviceProfile::setCurrent(*DeviceProfile::named("iphone6plus"));
        UIDeviceHardware::resetForTesting();
    }
    ~LayoutBundle() {
        // The error_code overload reports a failed removal without throwing; an exception leaving
        // a destructor would end the process.
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    // Built on the first call. Each benchmark calls this before its timing loop, so writing the
    // files is not timed.
    static LayoutBundle& shared() {
        static LayoutBundle bundle;
        return bundle;
    }
};

void BM_PrefixForm1000Records(benchmark::State& state) {
    auto& bundle = LayoutBundle::shared();
    for (auto _ : state) {
        for (const auto& prefix : bundle.prefixes)
            benchmark::DoNotOptimize(UIInfo::infoWithImageNamePrefix(prefix));
    }
    // One iteration resolves kElements prefixes, so the reported rate is records per second, not
    // passes over the bundle.
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_PrefixForm1000Records)->Unit(benchmark::kMillisecond);

void BM_PathForm1000Records(benchmark::State& state) {
    auto& bundle = LayoutBundle::shared();
    for (auto _ : state) {
        // These are bare file names, without the bundle folder in front.
        for (const auto& name : bundle.phoneNames)
            benchmark::DoNotOptimize(UIInfo::infoWithImagePath(name));
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_PathForm1000Records)->Unit(benchmark::kMillisecond);

void BM_DictionaryForm1000Records(benchmark::State& state) {
    auto& bundle = LayoutBundle::shared();
    ValueDictionary entries;
    for (int i = 0; i < kElements; ++i) {
        // In the format string a doubled brace prints one brace, so i = 300 gives "{{300, 100},
        // {300, 150}}", the same position and size as in that element's phone file name.
        entries[bundle.prefixes[std::size_t(i)]] = ValueDictionary{
            {"rect", fmt::format("{{{{{}, {}}}, {{300, 150}}}}", i % 1000, (i * 7) % 2000)},
            {"interval", "{20, 30}"},
            {"color", "{{255, 128}, {0, 1}}"},
        };
    }
    // Wrapped once ahead of the loop, so that only the lookups and parsing are timed; `entries` is
    // moved from and must not be read after this.
    const Value layout(std::move(entries));
    for (auto _ : state) {
        for (const auto& prefix : bundle.prefixes)
            benchmark::DoNotOptimize(UIInfo::infoWithData(layout, prefix));
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_DictionaryForm1000Records)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
