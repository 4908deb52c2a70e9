#pragma once
// The host's command line: the device and language to run as, the sandbox folder, the random seed, how long
// to run, a script of touches, where to write frames and the screenshot, setting overrides, the render scale,
// and whether to run without a window.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct HostOptions {
    std::string device = "iphone6plus";
    std::string language = "en";
    std::optional<std::string> dataDirectory;
    std::optional<std::uint64_t> seed;
    // Headless runs stop after this long (5 s when not given); windowed ones when closed, or after it.
    std::optional<double> seconds;
    std::optional<std::string> scriptPath;
    std::optional<std::string> screenshotPath;
    std::optional<std::string> framesDirectory;
    std::vector<std::string> settings; // "NAME=VALUE", in order
    // Pixels per point; below the device's scale where fill rate is short.
    std::optional<double> scale;
    bool headless = false;
    bool help = false;
    // Logs the process's resident memory every this many seconds of the run's clock (benchmarks read it).
    std::optional<double> memoryLogSeconds;
    // Not on the command line: tests run the host on the run loop's manual clock, and make each frame of a
    // run this many seconds of real time late (slept before it), as a loaded machine would.
    bool manualClock = false;
    double frameDelayForTesting = 0;
    // The longest a scripted headless run's clock waits for one piece of work on another thread, in real
    // seconds: past it the clock goes on without that work (one line names it), so every run ends.
    double heldClockLimit = kHeldClockLimit;

    static constexpr double kDefaultHeadlessSeconds = 5;
    // A picture decoded or a local answer takes well under a second even on a loaded machine; a transfer
    // or a worker still going after this is stuck or trickling, and the clock would otherwise wait for ever.
    static constexpr double kHeldClockLimit = 5;

    // The arguments after the program name. nullopt, with `error` set, for an unknown option, a missing or
    // malformed value, an unknown device or language.
    static std::optional<HostOptions> parse(const std::vector<std::string>& arguments, std::string* error);
    static std::string usage(const std::string& program);
    // The languages the app is localised for.
    static const std::vector<std::string>& languages();
};
