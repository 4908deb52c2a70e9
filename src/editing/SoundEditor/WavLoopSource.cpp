/*
 * Turns the bytes of a WAV file into a description of where its whole sample frames lie and how
 * they are encoded. fromFile loads the file under a size cap and passes the bytes to fromBytes,
 * which reads the headers, rejects unusable formats, corrects the offset for the looper's own
 * layout and trims the length.
 */
#include "editing/SoundEditor/WavLoopSource.h"

#include "editing/SoundEditor/SoundEditor.h"
#include "editing/SoundEditor/SoundStretch/WavInFile.h"
#include "platform/core/FileSystem.h"

#include <cstdio>
#include <stdexcept>

std::optional<WavLoopSource> WavLoopSource::fromBytes(Data bytes) {
    if (bytes.size() <= SoundEditor::kLoopHeaderSize) return std::nullopt;
    WavLoopSource source;
    std::uint32_t dataLength = 0;
    // The stream reads straight from the buffer of bytes, so bytes must stay in place until the
    // reader is done.
    std::FILE* stream = ::fmemopen(bytes.data(), bytes.size(), "rb");
    if (!stream) return std::nullopt;
    try {
        WavInFile reader(stream, true);
        const auto& header = reader.header();
        source.formatTag = header.formatTag;
        source.channels = header.channels;
        source.sampleRate = header.sampleRate;
        source.bitsPerSample = header.bitsPerSample;
        source.sampleOffset = static_cast<std::size_t>(reader.dataOffset());
        dataLength = header.dataLength;
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
    int width = source.bitsPerSample / 8;
    // These checks also keep frameBytes() above zero, which the remainder below divides by.
    if (source.channels < 1 || source.sampleRate < 1 || width < 1 || width > 4 ||
        source.bitsPerSample % 8 != 0)
        return std::nullopt;
    // The looper's own files: the data length is followed by two zero bytes, then exactly that many samples.
    if (source.sampleOffset == 44 && bytes.size() == SoundEditor::kLoopHeaderSize + dataLength &&
        bytes[44] == 0 && bytes[45] == 0) {
        // Without this shift the two zero bytes would count as sound and the last two sample bytes
        // would be lost.
        source.sampleOffset = SoundEditor::kLoopHeaderSize;
    }
    std::size_t available = bytes.size() - source.sampleOffset;
    std::size_t length = std::min<std::size_t>(dataLength, available);
    // A header may promise more than the file holds, and a frame may be cut: 1003 bytes of 16-bit
    // stereo, at 4 bytes a frame, become 1000.
    source.sampleLength = length - length % static_cast<std::size_t>(source.frameBytes());
    source.bytes = std::move(bytes);
    return source;
}

std::optional<WavLoopSource> WavLoopSource::fromFile(const std::string& path) {
    auto bytes = FileSystem::readFile(path, kMaxFileSize);
    if (!bytes) return std::nullopt;
    return fromBytes(std::move(*bytes));
}
