#include "editing/SoundEditor/SoundStretch/WavOutFile.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

namespace {

constexpr const char* kWavWriteErrorText = "Error while writing to a wav file.";

// Scales, clamps and truncates toward zero in single precision; NaN writes silence.
template <typename Int> Int wavScaledSample(float value, float scale, float low, float high) {
    if (std::isnan(value)) return 0;
    float scaled = std::clamp(value * scale, low, high);
    return static_cast<Int>(scaled);
}

// One loop per width, so the width is decided once a block rather than once a sample.
void putWavSamples(std::uint8_t* at, const float* values, int count, int width) {
    switch (width) {
    case 1:
        for (int i = 0; i < count; ++i) {
            float v = values[i];
            at[i] =
                std::isnan(v) ? 128 : wavScaledSample<std::uint8_t>(v * 128.0f + 128.0f, 1.0f, 0.0f, 255.0f);
        }
        return;
    case 2:
        // The run's usual width, written without branches so that the loop runs in vector code: NaN is
        // silence, the rest clamped and truncated as wavScaledSample does.
        for (int i = 0; i < count; ++i, at += 2) {
            float scaled = values[i] * 32768.0f;
            scaled = scaled == scaled ? scaled : 0.0f;
            scaled = std::min(std::max(scaled, -32768.0f), 32767.0f);
            auto sample = static_cast<std::uint16_t>(static_cast<std::int16_t>(static_cast<int>(scaled)));
            at[0] = static_cast<std::uint8_t>(sample);
            at[1] = static_cast<std::uint8_t>(sample >> 8);
        }
        return;
    case 3:
        for (int i = 0; i < count; ++i, at += 3) {
            auto sample = static_cast<std::uint32_t>(
                wavScaledSample<std::int32_t>(values[i], 8388608.0f, -8388608.0f, 8388607.0f));
            for (int b = 0; b < 3; ++b)
                at[b] = static_cast<std::uint8_t>(sample >> (8 * b));
        }
        return;
    default:
        for (int i = 0; i < count; ++i, at += 4) {
            // ±2147483648 clamped in double: 2147483647 is not a float, and full scale must stay in range.
            float v = values[i];
            double scaled =
                std::isnan(v) ? 0.0 : std::clamp(double(v * 2147483648.0f), -2147483648.0, 2147483647.0);
            auto sample = static_cast<std::uint32_t>(static_cast<std::int32_t>(scaled));
            for (int b = 0; b < 4; ++b)
                at[b] = static_cast<std::uint8_t>(sample >> (8 * b));
        }
        return;
    }
}

} // namespace

WavOutFile::WavOutFile(const std::string& fileName, int sampleRate, int bits, int channels) {
    if (!file_.open(fileName))
        throw std::runtime_error("Error : Unable to open file \"" + fileName + "\" for writing.");
    open_ = true;
    fillInHeader(sampleRate, bits, channels);
    writeHeader();
}

WavOutFile::WavOutFile(std::FILE* stream, int sampleRate, int bits, int channels, bool closeOnDestruction)
    : stream_(stream), closeOnDestruction_(closeOnDestruction) {
    if (!stream_) throw std::runtime_error("Error : Unable to access output file stream.");
    open_ = true;
    fillInHeader(sampleRate, bits, channels);
    // A pipe cannot seek: its header is written once, at the start, and not completed on close.
    streamSeeks_ = std::fseek(stream_, 0, SEEK_SET) == 0;
    try {
        writeHeader();
    } catch (...) {
        release();
        throw;
    }
}

WavOutFile::~WavOutFile() {
    if (!open_) return;
    try {
        close();
    } catch (const std::exception& error) {
        TLOG_ERROR("The WAV file's header could not be completed: {}", error.what());
    }
}

void WavOutFile::fillInHeader(int sampleRate, int bits, int channels) {
    header_.formatLength = 16;
    header_.formatTag = 1;
    header_.channels = static_cast<std::int16_t>(channels);
    header_.sampleRate = sampleRate;
    header_.bytesPerSample = static_cast<std::int16_t>(bits * channels / 8);
    header_.bitsPerSample = static_cast<std::int16_t>(bits);
    header_.bytesPerSecond =
        static_cast<std::int32_t>(static_cast<std::int64_t>(sampleRate) * header_.bytesPerSample);
    header_.factLength = 4;
}

void WavOutFile::finishHeader() {
    // The record's lengths are 32-bit: a longer file keeps its samples and a header that says as much as it
    // can.
    auto written = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(bytesWritten_, std::numeric_limits<std::uint32_t>::max() - 48));
    header_.dataLength = written;
    header_.packageLength = written + 48;
    header_.sampleFrames =
        header_.bytesPerSample > 0 ? written / static_cast<std::uint32_t>(header_.bytesPerSample) : 0;
}

void WavOutFile::writeHeader() {
    auto record = header_.bytes();
    bool first = !headerWritten_;
    headerWritten_ = true;
    if (stream_) {
        if (!streamSeeks_ && !first) return;
        bool seeks = streamSeeks_ && std::fseek(stream_, 0, SEEK_SET) == 0;
        if (std::fwrite(record.data(), 1, record.size(), stream_) != record.size())
            throw std::runtime_error(kWavWriteErrorText);
        if (seeks) std::fseek(stream_, 0, SEEK_END);
        return;
    }
    bool ok =
        first ? file_.write(record.data(), record.size()) : file_.writeAt(0, record.data(), record.size());
    if (!ok) throw std::runtime_error(kWavWriteErrorText);
}

void WavOutFile::writeBytes(const std::uint8_t* bytes, std::size_t size) {
    if (std::fwrite(bytes, 1, size, stream_) != size) throw std::runtime_error(kWavWriteErrorText);
}

void WavOutFile::flushPending() {
    bool ok = pendingSize_ == 0 || file_.write(pending_.get(), pendingSize_);
    pendingSize_ = 0;
    if (!ok) throw std::runtime_error(kWavWriteErrorText);
}

void WavOutFile::write(const float* buffer, int numElems) {
    if (numElems <= 0 || !buffer || !open_) return;
    int width = header_.bitsPerSample / 8;
    if (width < 1 || width > 4) throw std::runtime_error(kWavWriteErrorText);
    const std::size_t size = static_cast<std::size_t>(numElems) * static_cast<std::size_t>(width);
    if (stream_) {
        std::uint8_t* bytes = getConvBuffer(numElems * width);
        putWavSamples(bytes, buffer, numElems, width);
        writeBytes(bytes, size);
    } else {
        // Converted straight into the pending bytes, which go to the file a large piece at a time: a write
        // call per block of the run cost more than the conversion.
        if (pendingSize_ + size > kPendingBytes) flushPending();
        if (size > kPendingBytes) {
            std::uint8_t* bytes = getConvBuffer(numElems * width);
            putWavSamples(bytes, buffer, numElems, width);
            if (!file_.write(bytes, size)) throw std::runtime_error(kWavWriteErrorText);
        } else {
            if (!pending_) pending_ = std::make_unique_for_overwrite<std::uint8_t[]>(kPendingBytes);
            putWavSamples(pending_.get() + pendingSize_, buffer, numElems, width);
            pendingSize_ += size;
            if (pendingSize_ == kPendingBytes) flushPending();
        }
    }
    bytesWritten_ += static_cast<std::uint64_t>(size);
}

void WavOutFile::close() {
    if (!open_) return;
    finishHeader();
    bool ok = true;
    try {
        if (!stream_) flushPending();
        writeHeader();
    } catch (...) {
        ok = false;
    }
    if (stream_) {
        ok = std::fflush(stream_) == 0 && ok;
    } else {
        // Not durable: a sound the app made is made again when lost, and waiting for the disk is slow.
        ok = ok && file_.commit(false);
    }
    release();
    if (!ok) throw std::runtime_error(kWavWriteErrorText);
}

void WavOutFile::release() {
    if (stream_ && closeOnDestruction_) std::fclose(stream_);
    stream_ = nullptr;
    file_.discard();
    open_ = false;
}
