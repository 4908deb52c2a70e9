#pragma once
// Movies damaged as files are in the wild, for the tests of what the readers make of them: a moving test
// pattern (every picture differs, so damage cannot hide in skipped blocks) with its index ahead of the
// pictures, then some of the picture data overwritten with seeded random bytes (spread over the file, or in
// one chosen picture), or the file cut short in the middle of it. Written with the ffmpeg tool, and the
// pictures found with ffprobe, as other fixtures are.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace damagedclips {

// Three seconds (90 pictures) of 160x120 test pattern at 30 per second with a tone, H.264 and AAC, the index
// at the front. A key picture opens each second (pictures 0, 30 and 60), as phones write, and the pictures
// between are each decoded from the one before.
constexpr int kPatternKeyInterval = 30;

inline bool writePatternClip(const std::string& path) {
    std::string command =
        "ffmpeg -v error -y -f lavfi -i testsrc2=size=160x120:rate=30 -f lavfi -i sine "
        "-t 3 -c:v libx264 -preset ultrafast -g 30 -keyint_min 30 -sc_threshold 0 -pix_fmt yuv420p "
        "-c:a aac -movflags +faststart '" +
        path + "'";
    return std::system(command.c_str()) == 0;
}

// Where each picture of the first picture stream lies in the file, in decoding order: offset and size.
inline std::vector<std::pair<std::size_t, std::size_t>> picturePackets(const std::string& path) {
    std::vector<std::pair<std::size_t, std::size_t>> packets;
    std::string command =
        "ffprobe -v error -select_streams v:0 -show_entries packet=pos,size -of csv=p=0 '" + path + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return packets;
    unsigned long size = 0, pos = 0;
    while (std::fscanf(pipe, "%lu,%lu", &size, &pos) == 2)
        packets.emplace_back(pos, size);
    ::pclose(pipe);
    return packets;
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

// A copy of `from` with the middle third of picture `index` (in decoding order) zeroed, as a hole a disk or a
// transfer leaves: the decoder cannot read past it, conceals the rest of that picture and reports it damaged.
inline bool writeDamagedPictureCopy(const std::string& from, const std::string& to, std::size_t index) {
    const auto packets = picturePackets(from);
    std::string file = readAll(from);
    if (index >= packets.size()) return false;
    const auto [at, size] = packets[index];
    if (size < 48 || at + size > file.size()) return false;
    file.replace(at + size / 3, size / 3, size / 3, '\0');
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
