// Makes the bundle's short sound effects from JSON manifests, so no audio binaries are kept in the
// repository.
//
//   soundgen --out DIR [--record FILE] MANIFEST.json...
//
// Every manifest is an object {"comment": "...", "sounds": [SOUND, ...]}. A sound:
//
//   "file"      the bundle file name the game asks for ("jump.wav", "zure-hit.mp3"). Whatever the extension,
//               the bytes are a 16-bit mono PCM WAV at 11025 Hz: the audio decoder reads files by content.
//   "parts"     [PART, ...] played one after another. A part:
//     "wave"      "sine", "square", "triangle", "saw", "noise" or "silence"
//     "duration"  seconds, 0.001 ... 5
//     "frequency" Hz (20 ... 5000), or [from, to] for a sweep; not for noise and silence
//     "volume"    0 ... 1 (default 0.5)
//     "attack"    seconds the part takes to fade in (default 0.003)
//     "release"   seconds it takes to fade out at its end (default a quarter of its duration)
//     "comment"   ignored
//   "comment"   ignored.
//
// Mistakes (unknown keys or waves, values out of range, two sounds making one file) are errors naming the
// manifest and the sound; nothing is written then and the exit status is 1. The same manifests always give
// the same bytes (noise comes from a generator seeded by the file name). With --record, the names written are
// kept in FILE and names of the previous run no longer made are removed from DIR.

#include "ManifestTool.h"
#include "platform/core/FileSystem.h"
#include "platform/media/WavFileHeader.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using json = nlohmann::json;

// The rate and depth the bundle's sounds have always had: small files, plenty for short effects.
constexpr int kSampleRate = 11025;
constexpr double kMaxDuration = 5;

using ManifestTool::checkKeys;
using ManifestTool::fail;
using ManifestTool::readNumber;

struct Part {
    std::string wave;
    double duration = 0;
    double fromHz = 0;
    double toHz = 0;
    double volume = 0.5;
    double attack = 0.003;
    std::optional<double> release;
};

struct Sound {
    std::string where; // "sounds.json, sound 3 (jump.wav)" for messages
    std::string file;
    std::vector<Part> parts;
};

const std::set<std::string> kWaves = {"sine", "square", "triangle", "saw", "noise", "silence"};
const std::set<std::string> kPartKeys = {"wave",   "duration", "frequency", "volume",
                                         "attack", "release",  "comment"};
const std::set<std::string> kSoundKeys = {"file", "parts", "comment"};

// ---- reading ----

Part readPart(const json& o) {
    if (!o.is_object()) fail("a part must be an object");
    checkKeys(o, kPartKeys);
    Part part;
    if (!o.contains("wave") || !o["wave"].is_string()) fail("a part needs \"wave\"");
    part.wave = o["wave"].get<std::string>();
    if (!kWaves.count(part.wave)) fail(fmt::format("unknown wave \"{}\"", part.wave));
    if (!o.contains("duration")) fail("a part needs \"duration\"");
    part.duration = readNumber(o["duration"], "duration", 0.001, kMaxDuration);
    const bool pitched = part.wave != "noise" && part.wave != "silence";
    if (pitched != o.contains("frequency"))
        fail(pitched ? "a pitched part needs \"frequency\"" : "noise and silence take no \"frequency\"");
    if (pitched) {
        const json& f = o["frequency"];
        if (f.is_array()) {
            if (f.size() != 2) fail("\"frequency\" must be Hz or [from, to]");
            part.fromHz = readNumber(f[0], "frequency", 20, 5000);
            part.toHz = readNumber(f[1], "frequency", 20, 5000);
        } else {
            part.fromHz = part.toHz = readNumber(f, "frequency", 20, 5000);
        }
    }
    if (o.contains("volume")) part.volume = readNumber(o["volume"], "volume", 0, 1);
    if (o.contains("attack")) part.attack = readNumber(o["attack"], "attack", 0, kMaxDuration);
    if (o.contains("release")) part.release = readNumber(o["release"], "release", 0, kMaxDuration);
    return part;
}

Sound readSound(const json& o) {
    if (!o.is_object()) fail("a sound must be an object");
    checkKeys(o, kSoundKeys);
    Sound sound;
    if (!o.contains("file") || !o["file"].is_string()) fail("a sound needs \"file\"");
    sound.file = o["file"].get<std::string>();
    if (!FileSystem::isPlainFileName(sound.file))
        fail(fmt::format("\"{}\" is not a plain file name", sound.file));
    if (!o.contains("parts") || !o["parts"].is_array() || o["parts"].empty())
        fail("a sound needs a non-empty \"parts\" list");
    double total = 0;
    for (const json& p : o["parts"]) {
        sound.parts.push_back(readPart(p));
        total += sound.parts.back().duration;
    }
    if (total > kMaxDuration) fail(fmt::format("the parts last {} s, more than {} s", total, kMaxDuration));
    return sound;
}

// ---- synthesis ----

// A small xorshift generator: the same name gives the same noise on every machine.
class Noise {
public:
    explicit Noise(const std::string& seed) {
        for (unsigned char c : seed)
            state_ = (state_ ^ c) * 1099511628211ull; // FNV-1a
        if (state_ == 0) state_ = 1;
    }
    double next() { // -1 ... 1
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return double(state_ >> 11) / double(1ull << 52) - 1.0;
    }

private:
    std::uint64_t state_ = 14695981039346656037ull;
};

double waveAt(const std::string& wave, double phase, Noise& noise) {
    const double p = phase - std::floor(phase); // 0 ... 1 within the cycle
    if (wave == "sine") return std::sin(2 * std::numbers::pi * p);
    if (wave == "square") return p < 0.5 ? 1 : -1;
    if (wave == "triangle") return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
    if (wave == "saw") return 2 * p - 1;
    if (wave == "noise") return noise.next();
    return 0;
}

// Appends a part starting `start` seconds into the sound. Its length is counted from the running time, so
// rounding to whole samples never adds up over many parts.
void appendPart(const Part& part, double start, Noise& noise, std::vector<std::int16_t>& samples) {
    const auto count = static_cast<std::size_t>(std::lround((start + part.duration) * kSampleRate) -
                                                std::lround(start * kSampleRate));
    const double release = part.release.value_or(part.duration / 4);
    double phase = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = double(i) / kSampleRate;
        // The pitch glides linearly; the phase is summed so a sweep has no clicks.
        const double hz = part.fromHz + (part.toHz - part.fromHz) * (t / part.duration);
        phase += hz / kSampleRate;
        double gain = part.volume;
        if (part.attack > 0 && t < part.attack) gain *= t / part.attack;
        const double left = part.duration - t;
        if (release > 0 && left < release) gain *= left / release;
        const double v = std::clamp(waveAt(part.wave, phase, noise) * gain, -1.0, 1.0);
        samples.push_back(static_cast<std::int16_t>(std::lround(v * 32767)));
    }
}

// A mono 16-bit file with the plain 44-byte header.
Data wavBytes(const std::vector<std::int16_t>& samples) {
    const auto dataSize = static_cast<std::uint32_t>(samples.size() * 2);
    Data out = WavFileHeader::pcm(1, kSampleRate, 16, dataSize).bytes();
    out.reserve(out.size() + dataSize);
    for (std::int16_t s : samples) {
        out.push_back(static_cast<std::uint8_t>(s));
        out.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(s) >> 8));
    }
    return out;
}

bool writeSound(const Sound& sound, const std::string& /*file*/, int, const std::string& outDir) {
    Noise noise(sound.file);
    std::vector<std::int16_t> samples;
    double start = 0;
    for (const Part& part : sound.parts) {
        appendPart(part, start, noise, samples);
        start += part.duration;
    }
    const std::string path = FileSystem::joinPath(outDir, sound.file);
    if (!FileSystem::writeFileAtomically(path, wavBytes(samples))) {
        std::fprintf(stderr, "soundgen: %s: cannot write %s\n", sound.where.c_str(), path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    return ManifestTool::run(
        {"soundgen", "sounds", "sound"}, argc, argv, readSound,
        [](const Sound& sound) {
            return std::array{std::pair{sound.file, 0}};
        },
        writeSound);
}
