/*
 * Reads a WAV stream forward: the constructors open or take over a C stream, readHeaders and
 * readBlocks walk the blocks up to the first sample byte, and read then converts raw samples to
 * floats block by block. dataRead_ counts the sample bytes consumed against header_.dataLength,
 * which bounds read and decides eof. A failure in the headers or in seeking back leaves stream_
 * null, after which read delivers nothing and eof is true. rewind starts the same header pass
 * again.
 */
#include "editing/SoundEditor/SoundStretch/WavInFile.h"

#include "platform/core/FileSystem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <unistd.h>

namespace {

constexpr const char* kWavCorruptText = "Input file is corrupt or not a WAV file";

// A short read anywhere in the headers ends there.
struct WavHeaderShort {};

// Goes from the last byte down, so the highest one is shifted furthest: bytes 0x44 0xAC give
// 0xAC44, or 44100.
std::uint32_t wavLittleEndian(const std::uint8_t* at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | at[i];
    return value;
}

bool isWavLabelCharacter(std::uint8_t c) {
    return c >= ' ' && c <= 'z';
}

// One loop per width, so the width is decided once a block rather than once a sample.
void wavSamplesToFloats(const std::uint8_t* bytes, int samples, int width, float* out) {
    // read has already limited width to 1 … 4, so the default case is 4 bytes.
    switch (width) {
    case 1:
        // Samples of 8 bits are unsigned around 128: 0 becomes -1, 128 becomes 0 and 255 becomes
        // 0.9921875.
        for (int i = 0; i < samples; ++i)
            out[i] = static_cast<float>(bytes[i]) * (1.0f / 128) - 1.0f;
        return;
    case 2:
        for (int i = 0; i < samples; ++i, bytes += 2) {
            // The int16_t cast brings back the sign: bytes 0x00 0x80 form 0x8000, which is -32768
            // and becomes -1.
            auto value = static_cast<std::int16_t>(bytes[0] | (bytes[1] << 8));
            out[i] = static_cast<float>(value) * (1.0f / 32768);
        }
        return;
    case 3:
        for (int i = 0; i < samples; ++i, bytes += 3) {
            // Shifted up and back down so the sign of the top byte spreads.
            auto value = static_cast<std::int32_t>(wavLittleEndian(bytes, 3) << 8) >> 8;
            out[i] = static_cast<float>(value) * (1.0f / 8388608);
        }
        return;
    default:
        for (int i = 0; i < samples; ++i, bytes += 4) {
            // A float holds 24 significant bits, so the lowest bits are rounded away and
            // 2147483647 becomes exactly 1.
            auto value = static_cast<std::int32_t>(wavLittleEndian(bytes, 4));
            out[i] = static_cast<float>(value) * (1.0f / 2147483648.0f);
        }
        return;
    }
}

} // namespace

WavInFile::WavInFile(const std::string& fileName) {
    int fd = FileSystem::openRegularFile(fileName);
    if (fd >= 0) stream_ = ::fdopen(fd, "rb");
    if (!stream_) {
        // fdopen takes over the descriptor only when it succeeds; otherwise it must be closed
        // here.
        if (fd >= 0) ::close(fd);
        throw std::runtime_error("Error : Unable to open file \"" + fileName + "\" for reading.");
    }
    // A read call per quarter megabyte rather than two per block of the run (the C library ignores a size
    // given without a buffer).
    constexpr std::size_t kStreamBufferBytes = 1 << 18;
    // setvbuf has to come before the first read, and the buffer must stay alive until fclose.
    streamBuffer_ = std::make_unique<char[]>(kStreamBufferBytes);
    std::setvbuf(stream_, streamBuffer_.get(), _IOFBF, kStreamBufferBytes);
    readHeaders();
}

WavInFile::WavInFile(std::FILE* stream, bool closeOnDestruction)
    : stream_(stream), closeOnDestruction_(closeOnDestruction) {
    if (!stream_) throw std::runtime_error("Error : Unable to access input stream for reading");
    readHeaders();
}

WavInFile::~WavInFile() {
    // stream_ is null after a failed rewind, which has already dealt with the stream, so nothing
    // is closed twice.
    if (stream_ && closeOnDestruction_) std::fclose(stream_);
}

void WavInFile::readHeaders() {
    // The object is not made when its headers fail, so the destructor would not close the stream.
    try {
        // Cleared because rewind comes here again, and values of an earlier pass must not survive.
        header_ = WavHeader();
        std::uint8_t riff[12];
        bool riffRead = std::fread(riff, 1, sizeof riff, stream_) == sizeof riff;
        // The four length bytes between the two labels are not checked; the bounds come from the
        // blocks themselves.
        if (!riffRead || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
            throw std::runtime_error(kWavCorruptText);
        readBlocks();
        dataRead_ = 0;
        // readBlocks stops right after the data length, so this is the first sample's position. On
        // a pipe ftell gives -1.
        dataOffset_ = std::ftell(stream_);
    } catch (...) {
        if (closeOnDestruction_) std::fclose(stream_);
        stream_ = nullptr;
        throw;
    }
}

// Returns only at a "data" block that follows a "fmt " block. Every other way out of the loop, a
// short read included, ends in the one corrupt-file error.
void WavInFile::readBlocks() {
    bool formatRead = false;
    try {
        for (;;) {
            std::uint8_t label[4];
            readExactly(label, 4);
            if (!std::all_of(label, label + 4, isWavLabelCharacter)) break;
            std::uint32_t length = readLength();
            if (std::memcmp(label, "fmt ", 4) == 0) {
                header_.formatLength = length;
                // Zeroed so that fields missing from a short block read as 0. A longer one is read
                // to 16 bytes and the rest skipped: a length of 40 skips 24.
                std::uint8_t format[16] = {};
                std::uint32_t used = std::min<std::uint32_t>(length, 16);
                readExactly(format, used);
                header_.formatTag = static_cast<std::int16_t>(wavLittleEndian(format + 0, 2));
                header_.channels = static_cast<std::int16_t>(wavLittleEndian(format + 2, 2));
                header_.sampleRate = static_cast<std::int32_t>(wavLittleEndian(format + 4, 4));
                header_.bytesPerSecond = static_cast<std::int32_t>(wavLittleEndian(format + 8, 4));
                header_.bytesPerSample = static_cast<std::int16_t>(wavLittleEndian(format + 12, 2));
                header_.bitsPerSample = static_cast<std::int16_t>(wavLittleEndian(format + 14, 2));
                skipBytes(length - used);
                formatRead = true;
            } else if (std::memcmp(label, "fact", 4) == 0) {
                header_.factLength = length;
                std::uint8_t frames[4] = {};
                std::uint32_t used = std::min<std::uint32_t>(length, 4);
                readExactly(frames, used);
                header_.sampleFrames = wavLittleEndian(frames, 4);
                skipBytes(length - used);
            } else if (std::memcmp(label, "data", 4) == 0) {
                header_.dataLength = length;
                // Without a format the samples could not be interpreted, so data coming first
                // counts as corrupt.
                if (formatRead) return;
                break;
            } else {
                skipBytes(length);
            }
        }
    } catch (const WavHeaderShort&) {
    }
    throw std::runtime_error(kWavCorruptText);
}

void WavInFile::readExactly(void* bytes, std::size_t size) {
    if (size > 0 && std::fread(bytes, 1, size, stream_) != size) throw WavHeaderShort();
}

void WavInFile::skipBytes(std::uint32_t size) {
    // Read, not sought: a stream may not seek, and a block longer than what is left must fail.
    std::uint8_t scratch[512];
    // Goes in pieces of at most 512 bytes: 1300 is read as 512, 512 and 276.
    while (size > 0) {
        std::uint32_t part = std::min<std::uint32_t>(size, sizeof scratch);
        readExactly(scratch, part);
        size -= part;
    }
}

std::uint32_t WavInFile::readLength() {
    std::uint8_t length[4];
    readExactly(length, 4);
    return wavLittleEndian(length, 4);
}

int WavInFile::read(float* buffer, int maxElems) {
    if (!buffer || maxElems <= 0 || !stream_) return 0;
    int width = header_.bitsPerSample / 8;
    if (width < 1 || width > 4) {
        throw std::runtime_error(
            "\nOnly 8/16/24/32 bit sample WAV files supported. Can't open WAV file with " +
            std::to_string(header_.bitsPerSample) + " bit sample format. ");
    }
    // The buffer's size is an int: one read takes at most this many bytes.
    constexpr std::uint64_t kWavMaxReadBytes = 1u << 30;
    // dataRead_ never passes dataLength, because each read asks for at most what is left, so the
    // unsigned subtraction cannot wrap.
    std::uint64_t left = std::min<std::uint64_t>(header_.dataLength - dataRead_, kWavMaxReadBytes);
    // Multiplied in 64 bits, as maxElems times 4 can exceed an int. With 6720 elements of 2 bytes
    // and 1000 bytes left, wanted is 1000 and 500 samples come back.
    auto wanted = static_cast<std::uint32_t>(std::min<std::uint64_t>(
        static_cast<std::uint64_t>(maxElems) * static_cast<std::uint64_t>(width), left));
    std::uint8_t* bytes = getConvBuffer(static_cast<int>(wanted));
    // With nothing left the buffer may still be null, so fread is not called.
    std::size_t got = wanted > 0 ? std::fread(bytes, 1, wanted, stream_) : 0;
    dataRead_ += static_cast<std::uint32_t>(got);
    // An incomplete last sample is dropped: 5 bytes at width 2 give 2 samples.
    int samples = static_cast<int>(got / static_cast<std::size_t>(width));
    wavSamplesToFloats(bytes, samples, width, buffer);
    return samples;
}

bool WavInFile::eof() const {
    // feof turns true only after a read has hit the end, so for a file cut short a loop may get
    // one last block of 0 samples.
    return !stream_ || dataRead_ >= header_.dataLength || std::feof(stream_);
}

void WavInFile::rewind() {
    bool closeOnDestruction = closeOnDestruction_;
    // A pipe cannot seek, so rewinding one throws and leaves this reader without a stream.
    if (std::fseek(stream_, 0, SEEK_SET) != 0) {
        if (closeOnDestruction) std::fclose(stream_);
        stream_ = nullptr;
        throw std::runtime_error(kWavCorruptText);
    }
    // fseek clears the end-of-file mark but not the error mark; this clears both before the
    // headers are read again.
    std::clearerr(stream_);
    readHeaders();
}
