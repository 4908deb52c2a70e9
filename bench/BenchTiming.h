#pragma once
// Timing helpers the benchmarks share: wall-clock spans and processor time in milliseconds, the median of a
// run, and whether ImageMagick's `convert` is there to run beside ours.

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace benchtiming {

using Clock = std::chrono::steady_clock;

inline double milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// 0 for no values; the upper middle value of an even count.
inline double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// The value `fraction` of the way up the sorted values (0.9: the 90th percentile), by rank; 0 for none.
inline double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    const std::size_t rank =
        std::min(values.size() - 1, std::size_t(std::lround(fraction * double(values.size() - 1))));
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(rank), values.end());
    return values[rank];
}

// Processor time of every thread of the process (the rasteriser's too): what a frame costs whatever else
// the machine runs, where the time on the wall depends on it.
inline double processMilliseconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Processor time of the calling thread alone.
inline double threadMilliseconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// llvmpipe's rasteriser threads for a bench whose `--threads N` is not given: the environment's
// LP_NUM_THREADS when set, else 8 (the target machine's).
inline std::string defaultRasteriserThreads() {
    const char* set = std::getenv("LP_NUM_THREADS");
    return set && *set ? set : "8";
}

// Takes `--threads N` out of the arguments and sets llvmpipe's rasteriser threads (LP_NUM_THREADS) to N, or
// to defaultRasteriserThreads() without it; call it before a context is made. Returns the number set.
inline std::string takeRasteriserThreads(int& argc, char** argv) {
    std::string threads = defaultRasteriserThreads();
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc)
            threads = argv[++i];
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    setenv("LP_NUM_THREADS", threads.c_str(), 1);
    return threads;
}

// The app runs with glibc's huge-page tunable (scripts/run.sh sets it): a large block (a picture, a GL
// buffer) then faults in 2 MB at a time rather than 4 KB, at a hundredth of the cost on this kind of
// machine. glibc reads it only as a process starts, so a bench measuring what the app does starts itself
// again with it when it was not given; call it first in main.
inline void useAppAllocator(char** argv) {
    if (std::getenv("GLIBC_TUNABLES")) return;
    setenv("GLIBC_TUNABLES", "glibc.malloc.hugetlb=1", 1);
    execv("/proc/self/exe", argv);
    std::fprintf(stderr, "Could not start again with GLIBC_TUNABLES set: %s; measured without it\n",
                 std::strerror(errno));
}

// The resident high-water mark starts again from the current size.
inline void resetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A size field of /proc/self/status ("VmHWM:", "VmRSS:") in MB; 0 when it is not there.
inline double statusMB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::atof(line.c_str() + std::strlen(field)) / 1024;
    return 0;
}

// The most the process has held since it began or since resetPeakMemory.
inline double peakMemoryMB() {
    return statusMB("VmHWM:");
}

// What the process holds now.
inline double residentMemoryMB() {
    return statusMB("VmRSS:");
}

// `convert -version` runs and names ImageMagick (elsewhere `convert` may be another program).
inline bool imageMagickIsInstalled() {
    FILE* pipe = popen("convert -version 2>/dev/null", "r");
    if (!pipe) return false;
    std::array<char, 256> line{};
    std::string text;
    while (fgets(line.data(), int(line.size()), pipe))
        text += line.data();
    return pclose(pipe) == 0 && text.find("ImageMagick") != std::string::npos;
}

} // namespace benchtiming
