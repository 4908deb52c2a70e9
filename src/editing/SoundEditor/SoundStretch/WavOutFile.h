#pragma once
// Writes floats in -1 … 1 as a RIFF WAVE file of integer PCM at a given rate, width and channel count.
//
//   WavOutFile out(path, 44100, 16, 2);       // writes the initial header; throws when it cannot
//   out.write(samples, count);                // interleaved samples, converted and clamped
//   out.close();                              // completes the header; throws when it cannot
//
// A file named by its path appears only when it is closed (written beside it, then renamed), so a run that
// fails early leaves an earlier file of the same name as it was.

#include "editing/SoundEditor/SoundStretch/WavFileBase.h"
#include "platform/core/FileSystem.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class WavOutFile : public WavFileBase {
public:
    // "Error : Unable to open file "…" for writing." when the file cannot be created.
    WavOutFile(const std::string& fileName, int sampleRate, int bits, int channels);
    // On a stream already open (the run passes the standard output): "Error : Unable to access output file
    // stream." without one. The stream is closed on close only when `closeOnDestruction` is set.
    WavOutFile(std::FILE* stream, int sampleRate, int bits, int channels, bool closeOnDestruction);
    // Closes the file if close was not called, completing its header; a failure then is only logged.
    ~WavOutFile() override;

    // Appends `numElems` samples; "Error while writing to a wav file." on a short write.
    void write(const float* buffer, int numElems);
    // Completes the header and closes the file; the same error when the header cannot be written.
    void close();

    const WavHeader& header() const { return header_; }

private:
    void fillInHeader(int sampleRate, int bits, int channels);
    void finishHeader();
    void writeHeader();
    void writeBytes(const std::uint8_t* bytes, std::size_t size); // to the stream
    void flushPending();
    void release();

    static constexpr std::size_t kPendingBytes = 1 << 18;

    FileSystem::AtomicFile file_; // when opened by path
    // Samples not yet written to file_: a buffer of kPendingBytes made once (not zeroed as it fills).
    std::unique_ptr<std::uint8_t[]> pending_;
    std::size_t pendingSize_ = 0;
    std::FILE* stream_ = nullptr; // when opened on a stream
    bool closeOnDestruction_ = false;
    bool open_ = false;
    bool streamSeeks_ = true;
    bool headerWritten_ = false;
    WavHeader header_;
    std::uint64_t bytesWritten_ = 0;
};
