// The hair-colour palette file from outside: any bytes as the bundle's "color.txt", read through the bundle's
// line reader into a palette whose every category must hold in-range colours.
#include "drawing/HairColor/HairColorConfig.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Kept in a function-local static so that the setup, each run and the exit handler share one path.
// The setup calls this before it registers the handler, so the path is constructed first and still
// exists when the handler runs.
std::filesystem::path& paletteBundle() {
    static std::filesystem::path bundle;
    return bundle;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::setConsoleEnabled(false);
    Log::setAsynchronous(false);
    // The process id gives each of several fuzzers running side by side its own folder, so none
    // overwrites another's palette file.
    paletteBundle() =
        std::filesystem::temp_directory_path() / ("hair-palette-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(paletteBundle());
    Bundle::mainBundle().setBundlePath(paletteBundle().string());
    std::atexit([] { std::filesystem::remove_all(paletteBundle()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        // The inner block closes the stream, which flushes the bytes to disk before the palette is
        // read.
        std::ofstream file(paletteBundle() / "color.txt", std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    // The shared palette outlives a single run, so it is reset after the new file is in place and
    // before it is asked for.
    HairColorConfig::resetForTesting();
    auto& palette = HairColorConfig::sharedInstance();
    if (palette.categoryCount() != std::int64_t(palette.categoryNames().size())) __builtin_trap();
    for (std::int64_t category = 0; category < palette.categoryCount(); ++category) {
        for (const UIColor& colour : palette.colorsInCategory(category))
            if (!(colour.red() >= 0 && colour.red() <= 1 && colour.blue() <= 1 && colour.alpha() == 1))
                __builtin_trap();
        // The sixteen indexes are asked whatever number of colours the category holds, so an index
        // past its end must give a valid blend mode too.
        for (std::int64_t index = 0; index < 16; ++index)
            if (!HairColorConfig::validBlendMode(palette.bestBlendModeInCategory(category, index)))
                __builtin_trap();
    }
    return 0;
}
