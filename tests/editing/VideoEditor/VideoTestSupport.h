#pragma once
// What the video tests read back from a written movie: ffprobe's view of it and the colour of a picture.

#include "platform/media/MovieFrameDecoder.h"
#include "support/MovieClips.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <string>

namespace videotest {

// The colour at a point of the picture shown at a time, as fractions of the picture's size.
inline movieclips::RGB colourAt(const std::string& path, double seconds, double fx = 0.5, double fy = 0.5) {
    auto decoder = MovieFrameDecoder::open(path, -1);
    if (!decoder) return {-1, -1, -1};
    const auto* picture = decoder->pictureAtTime(seconds);
    if (!picture) return {-1, -1, -1};
    auto x = std::size_t(std::min(picture->width - 1, int(fx * picture->width)));
    auto y = std::size_t(std::min(picture->height - 1, int(fy * picture->height)));
    const std::uint8_t* p = picture->pixels.data() + y * std::size_t(picture->stride) + x * 4;
    return {p[2], p[1], p[0]};
}

inline void expectColour(movieclips::RGB actual, movieclips::RGB expected, const std::string& where) {
    SCOPED_TRACE(where);
    EXPECT_NEAR(actual.r, expected.r, 40);
    EXPECT_NEAR(actual.g, expected.g, 40);
    EXPECT_NEAR(actual.b, expected.b, 40);
}

// ffprobe's view of a file: its streams and format as JSON.
inline nlohmann::json probe(const std::string& path) {
    std::string command = "ffprobe -v error -print_format json -show_streams -show_format '" + path + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return {};
    std::string out;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    ::pclose(pipe);
    return nlohmann::json::parse(out, nullptr, false);
}

} // namespace videotest
