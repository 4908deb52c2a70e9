#pragma once
// Movies damaged as files are in the wild, for the tests of what the readers make of them: a moving test
// pattern (every picture differs, so damage cannot hide in skipped blocks) with its index ahead of the
// pictures, then some of the picture data overwritten with seeded random bytes, or the file cut short in the
// middle of it. Written with the ffmpeg tool, as other fixtures are.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace damagedclips {

// Three seconds (90 pictures) of 160x120 test pattern at 30 per second with a tone, H.264 and AAC, the index
// at the front.
inline bool writePatternClip(const std::string& path) {
    std::string command =
        "ffmpeg -v error -y -f lavfi -i testsrc2=size=160x120:rate=30 -f lavfi -i sine "
        "-t 3 -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -movflags +faststart '" +
        path + "'";
    return std::system(command.c_str()) == 0;
}

inline std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline bool writeAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

// Where the top-level "mdat" box's data lies: [begin, end); both 0 when there is none.
inline std::pair<std::size_t, std::size_t> mdatRange(const std::string& file) {
    std::size_t at = 0;
    while (at + 8 <= file.size()) {
        std::size_t size = std::size_t(std::uint8_t(file[at])) << 24 |
                           std::size_t(std::uint8_t(file[at + 1])) << 16 |
                           std::size_t(std::uint8_t(file[at + 2])) << 8 | std::uint8_t(file[at + 3]);
        if (size < 8 || at + size > file.size()) break;
        if (file.compare(at + 4, 4, "mdat") == 0) return {at + 8, at + size};
        at += size;
    }
    return {0, 0};
}

// A copy of `from` with about `share` of its picture and sound data overwritten by runs of random bytes
// (16 to 256 long) from `seed`.
inline bool writeDamagedCopy(const std::string& from, const std::string& to, double share, unsigned seed) {
    std::string file = readAll(from);
    auto [begin, end] = mdatRange(file);
    if (end <= begin + 256) return false;
    std::mt19937 random(seed);
    const auto target = std::size_t(double(end - begin) * share);
    for (std::size_t done = 0; done < target;) {
        const std::size_t run = std::uniform_int_distribution<std::size_t>(16, 256)(random);
        const std::size_t at = std::uniform_int_distribution<std::size_t>(begin, end - run)(random);
        for (std::size_t i = 0; i < run; ++i)
            file[at + i] = char(random() & 0xff);
        done += run;
    }
    return writeAll(to, file);
}

// A copy of `from` that ends halfway through its picture and sound data, as a copy that was cut short does.
inline bool writeCutCopy(const std::string& from, const std::string& to) {
    std::string file = readAll(from);
    auto [begin, end] = mdatRange(file);
    if (end <= begin) return false;
    return writeAll(to, file.substr(0, begin + (end - begin) / 2));
}

} // namespace damagedclips
