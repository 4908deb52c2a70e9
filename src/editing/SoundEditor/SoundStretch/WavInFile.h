#pragma once
// Reads the samples of a RIFF WAVE file (integer PCM of 8, 16, 24 or 32 bits) as floats in -1 … 1,
// interleaved, a block at a time.
//
//   WavInFile in(path);                       // throws with the message text when the file does not read
//   std::vector<float> block(6720);
//   while (!in.eof()) { int n = in.read(block.data(), 6720); ... }
//
// The file comes from outside: every length is bounded by the file, and the reads never pass the data
// length the header announces.

#include "editing/SoundEditor/SoundStretch/WavFileBase.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

class WavInFile : public WavFileBase {
public:
    // Opens and reads the headers; "Error : Unable to open file "…" for reading." or "Input file is corrupt
    // or not a WAV file".
    explicit WavInFile(const std::string& fileName);
    // On a stream already open (the run passes the standard input). The stream is closed on destruction
    // only when `closeOnDestruction` is set: a standard stream stays open for the rest of the program.
    WavInFile(std::FILE* stream, bool closeOnDestruction);
    ~WavInFile() override;

    // At most `maxElems` samples into `buffer`; the number delivered, 0 at the end. Throws on a sample
    // width outside 1 … 4 bytes.
    int read(float* buffer, int maxElems);
    // Every announced sample byte is read, or the file ended first.
    bool eof() const;
    // Back to the first sample, reading the headers again.
    void rewind();

    int numChannels() const { return header_.channels; }
    int numBits() const { return header_.bitsPerSample; }
    int sampleRate() const { return header_.sampleRate; }
    std::uint32_t dataSizeInBytes() const { return header_.dataLength; }
    const WavHeader& header() const { return header_; }
    // Where the samples begin in the file (just after the data block's length).
    long dataOffset() const { return dataOffset_; }

private:
    void readHeaders();
    void readBlocks();
    void readExactly(void* bytes, std::size_t size);
    void skipBytes(std::uint32_t size);
    std::uint32_t readLength();

    std::FILE* stream_ = nullptr;
    std::unique_ptr<char[]> streamBuffer_; // outlives stream_, which the destructor closes
    bool closeOnDestruction_ = true;
    std::uint32_t dataRead_ = 0;
    long dataOffset_ = 0;
    WavHeader header_;
};
