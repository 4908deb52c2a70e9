/*
 * Turns a sound file or a block of bytes into a clip that SDL_mixer can play. Both ways in store
 * the bytes and end in load, which checks the header and, when a device is open, converts the
 * samples to the device's format. The original bytes stay with the clip, so prepare can convert
 * them again after the device has changed. The device format's generation number, kept beside the
 * chunk, tells whether the samples still fit.
 */
#include "platform/media/AudioClip.h"

#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/media/AudioDecoder.h"
#include "platform/media/AudioEngine.h"
#include "platform/media/SoundFileInfo.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cctype>
#include <climits>
#include <filesystem>

namespace {

constexpr const char* kDataName = "(data)";

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

AudioClip::~AudioClip() {
    releaseChunk();
}

std::shared_ptr<AudioClip> AudioClip::clipWithContentsOfFile(const std::string& pathOrURL,
                                                             std::string* error) {
    auto clip = std::make_shared<AudioClip>();
    if (!clip->initWithContentsOfFile(pathOrURL, error)) return nullptr;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::clipWithData(Data bytes, std::string* error) {
    auto clip = std::make_shared<AudioClip>();
    if (!clip->initWithData(std::move(bytes), error)) return nullptr;
    return clip;
}

std::optional<std::string> AudioClip::pathFromURL(const std::string& url) {
    if (url.empty()) return std::nullopt;
    static const std::string kScheme = "file://";
    // Text without the file scheme is a plain path and comes back unchanged, percent signs
    // included; any other scheme is refused.
    if (url.compare(0, kScheme.size(), kScheme) != 0) {
        if (url.find("://") != std::string::npos) return std::nullopt;
        return url;
    }
    std::string rest = url.substr(kScheme.size());
    if (rest.compare(0, 9, "localhost") == 0) rest.erase(0, 9);
    // Only an empty host or localhost leaves a leading slash here, so a URL naming another host is
    // refused.
    if (rest.empty() || rest[0] != '/') return std::nullopt;
    std::string path;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        // "/a%20b.wav" becomes "/a b.wav": 2 and 0 make 32, a space. A percent sign without two
        // hex digits after it is kept as it stands.
        if (rest[i] == '%' && i + 2 < rest.size()) {
            int hi = hexValue(rest[i + 1]);
            int lo = hexValue(rest[i + 2]);
            if (hi >= 0 && lo >= 0) {
                char c = char(hi * 16 + lo);
                // A zero byte would end the path early in any call that takes a C string.
                if (c == '\0') return std::nullopt;
                path += c;
                i += 2;
                continue;
            }
        }
        path += rest[i];
    }
    return path;
}

bool AudioClip::initWithContentsOfFile(const std::string& pathOrURL, std::string* error) {
    auto path = pathFromURL(pathOrURL);
    if (!path) {
        std::string reason = "not a file URL";
        TLOG_ERROR("[Audio] Can't open sound[{}]: {}", pathOrURL, reason);
        if (error) *error = reason;
        return false;
    }
    path_ = *path;
    name_ = std::filesystem::path(path_).filename().string();
    std::string reason;
    auto bytes = FileSystem::readFile(path_, kMaxFileSize, &reason);
    if (!bytes) {
        // A missing file gets this plain reason in place of the reader's own.
        if (!FileSystem::fileExists(path_)) reason = "no such file";
        TLOG_ERROR("[Audio] Can't open sound[{}]: {}", path_, reason);
        if (error) *error = reason;
        return false;
    }
    bytes_ = std::move(*bytes);
    return load(error);
}

bool AudioClip::initWithData(Data bytes, std::string* error) {
    name_ = kDataName;
    path_.clear();
    bytes_ = std::move(bytes);
    return load(error);
}

bool AudioClip::load(std::string* error) {
    // The header is checked first in every case: a sound refused here never reaches a converter, whose
    // set-up an absurd rate or channel count would make take gigabytes. libsndfile, loaded anyway, reads the
    // game set's WAV and MP3 sounds; FFmpeg is loaded only for what it does not read (M4A above all).
    std::string reason;
    bool known = false;
    auto info = SoundFileInfo::read(bytes_, &reason, &known);
    // FFmpeg is asked only when the first reader did not recognise the format; a recognised but
    // refused sound keeps that reader's reason.
    if (!info && !known) info = AudioDecoder::probe(bytes_, &reason);
    if (info) {
        duration_ = info->duration;
        channels_ = info->channels;
    }
    auto& engine = AudioEngine::sharedInstance();
    if (info && engine.backend() == AudioEngine::Backend::Device) {
        // What the device plays is what counts: its length comes from the decoded samples.
        if (loadChunk(reason)) {
            auto format = engine.deviceFormat();
            // Bytes to seconds: 176400 bytes at 4 bytes a frame and 44100 Hz are 44100 frames, so
            // 1 s.
            duration_ = double(chunk_->alen) / double(format->bytesPerFrame) / double(format->sampleRate);
            return true;
        }
        // A good header does not count if the samples cannot be made; reason now holds what
        // loadChunk reported.
        info.reset();
    }
    if (!info) {
        TLOG_ERROR("[Audio] Can't open sound[{}]: {}", path_.empty() ? name_ : path_, reason);
        if (error) *error = reason;
        duration_ = 0;
        channels_ = 0;
        return false;
    }
    return true;
}

bool AudioClip::prepare() {
    auto format = AudioEngine::sharedInstance().deviceFormat();
    if (!format) return true;
    // A chunk made for an earlier device has another generation and is converted anew.
    if (chunk_ && chunkGeneration_ == format->generation) return true;
    std::string reason;
    if (!loadChunk(reason)) {
        TLOG_ERROR("[Audio] Can't decode sound[{}]: {}", path_.empty() ? name_ : path_, reason);
        return false;
    }
    return true;
}

bool AudioClip::loadChunk(std::string& error) {
    releaseChunk();
    auto format = AudioEngine::sharedInstance().deviceFormat();
    if (!format) {
        error = "no audio device";
        return false;
    }
    if (bytes_.empty()) {
        error = "empty data";
        return false;
    }
    // SDL takes the length as an int, so larger data goes straight to FFmpeg.
    if (bytes_.size() <= std::size_t(INT_MAX)) {
        // SDL_mixer reads WAV, AIFF, OGG, FLAC and MP3 itself and converts them to the device's format.
        if (SDL_RWops* rw = SDL_RWFromConstMem(bytes_.data(), int(bytes_.size()))) {
            // The 1 hands rw to SDL_mixer, which closes it whether or not loading succeeds.
            chunk_ = Mix_LoadWAV_RW(rw, 1);
        }
    }
    if (!chunk_) {
        auto pcm = AudioDecoder::decode(bytes_, format->sampleRate, format->channels, &error);
        if (!pcm) return false;
        pcm_ = std::move(pcm->samples);
        std::size_t size = pcm_.size() * sizeof(std::int16_t);
        if (size > std::size_t(UINT32_MAX)) {
            pcm_.clear();
            error = "too long";
            return false;
        }
        if (size == 0) pcm_.resize(std::size_t(format->channels)); // a real buffer behind an empty sound
        // SDL_mixer does not copy these samples: the chunk points into pcm_, which must neither be
        // resized nor freed while the chunk exists. That is why the padding above comes first.
        chunk_ = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(pcm_.data()), Uint32(size));
        if (!chunk_) {
            pcm_.clear();
            error = Mix_GetError();
            return false;
        }
    }
    chunkGeneration_ = format->generation;
    return true;
}

void AudioClip::releaseChunk() {
    // Freeing the chunk first stops any channel still reading the samples.
    if (chunk_) Mix_FreeChunk(chunk_);
    chunk_ = nullptr;
    pcm_.clear();
    pcm_.shrink_to_fit();
    chunkGeneration_ = 0;
}
