/*
 * Checks reading and writing of WAV files against byte images built in memory. The reader tests
 * write such an image to a temporary folder, open it and compare the floats that come out, or the
 * text of the error raised on the way. The writer tests go the other way and compare the bytes on
 * disk, then close the circle by reading a written file back. Samples are floats with full scale
 * at 1.0, so the expected numbers are fractions of 128, 32768, 8388608 or 2147483648, depending on
 * the width.
 */
#include "editing/SoundEditor/SoundStretch/WavInFile.h"
#include "editing/SoundEditor/SoundStretch/WavOutFile.h"
#include "editing/SoundEditor/WavBytes.h"

#include "platform/core/FileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <vector>

using namespace WavBytes;
using SoundFixtures::TempFolder;

namespace {

const std::string kCorrupt = "Input file is corrupt or not a WAV file";

// The message of the error `action` raises, or "" when it raises none.
template <typename Action> std::string errorOf(Action action) {
    try {
        action();
    } catch (const std::runtime_error& error) {
        // Another exception type is not caught here and travels on to the test itself.
        return error.what();
    }
    return "";
}

// Every sample the file delivers, read in blocks of `block`.
std::vector<float> readAll(WavInFile& in, int block = 4) {
    std::vector<float> all;
    auto buffer = std::vector<float>(std::size_t(block));
    while (!in.eof()) {
        int n = in.read(buffer.data(), block);
        // A read of nothing ends the loop even when eof() has not turned true, so a reader stuck
        // at the end cannot hang the test.
        if (n == 0) break;
        // The first n floats are taken, because after a short last read the rest of the buffer
        // still holds the previous block.
        all.insert(all.end(), buffer.begin(), buffer.begin() + n);
    }
    return all;
}

// Divided by 32768 these are 0.5, -0.5 and 0.25, which floats hold exactly. They take six bytes.
const Data kThreeSamples = int16Bytes({16384, -16384, 8192});

} // namespace

TEST(WavInFile, HeadersReadOrFailByTheirBlocks) {
    struct Case {
        const char* name;
        Data file;
        // Opening and reading have separate errors because a bad block structure is refused by the
        // constructor, while a sample width of 0 comes to light at the first read.
        std::string openError; // "" when the headers read
        std::string readError; // "" when the samples read
        std::vector<float> samples;
    };
    Format mono{1, 1, 8000, 16};
    // A plain PCM fmt block has 16 bytes, so 18 leaves two the reader must step over to find the
    // data block. The case with 14 loses the last two bytes, which are the bit depth.
    Data longerFormat = fmtBlock(mono, 18);
    const std::vector<float> expected{0.5f, -0.5f, 0.25f};
    // The third argument of block() is the announced length, which may differ from the payload.
    // Announcing 4 of the 6 bytes yields two 16-bit samples, and announcing 1000 yields the three
    // that exist. The same excess in a block that has to be skipped is an error.
    const Case cases[] = {
        {"plain", riff({fmtBlock(mono), block("data", kThreeSamples)}), "", "", expected},
        {"LIST before fmt and a fact block",
         riff({block("LIST", Data(10, 'x')), fmtBlock(mono), block("fact", {3, 0, 0, 0}),
               block("data", kThreeSamples)}),
         "", "", expected},
        {"fmt of 18 skips 2", riff({longerFormat, block("data", kThreeSamples)}), "", "", expected},
        {"fmt of 14 leaves 0 bits",
         riff({fmtBlock(mono, 14), block("data", kThreeSamples)}),
         "",
         "\nOnly 8/16/24/32 bit sample WAV files supported. Can't open WAV file with 0 bit sample format. ",
         {}},
        {"short data block delivers what it announces",
         riff({fmtBlock(mono), block("data", kThreeSamples, 4)}),
         "",
         "",
         {0.5f, -0.5f}},
        {"data length past the end reads to the end",
         riff({fmtBlock(mono), block("data", kThreeSamples, 1000)}), "", "", expected},
        {"label with {",
         riff({block("{ST", Data(4, 0)), fmtBlock(mono), block("data", kThreeSamples)}),
         kCorrupt,
         "",
         {}},
        {"block longer than the file",
         riff({fmtBlock(mono), block("LIST", Data(4, 0), 4000)}),
         kCorrupt,
         "",
         {}},
        {"no fmt block", riff({block("data", kThreeSamples)}), kCorrupt, "", {}},
        {"fmt without data", riff({fmtBlock(mono)}), kCorrupt, "", {}},
        {"not RIFF", Data{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, kCorrupt, "", {}},
        {"empty", Data{}, kCorrupt, "", {}},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = folder.write("in.wav", c.file);
        // The constructor may throw, and emplace then leaves the optional empty, which is how the
        // loop knows there is nothing to read.
        std::optional<WavInFile> in;
        EXPECT_EQ(errorOf([&] { in.emplace(path); }), c.openError);
        if (!in) continue;
        std::vector<float> samples;
        // The assignment happens after readAll returns, so samples stays empty when the read
        // throws, as the 14-byte case expects.
        EXPECT_EQ(errorOf([&] { samples = readAll(*in); }), c.readError);
        EXPECT_EQ(samples, c.samples);
    }
}

TEST(WavInFile, OpeningErrorsNameWhatFailed) {
    EXPECT_EQ(errorOf([] { WavInFile in("/nonexistent/a.wav"); }),
              "Error : Unable to open file \"/nonexistent/a.wav\" for reading.");
    EXPECT_EQ(errorOf([] { WavInFile in(nullptr, false); }),
              "Error : Unable to access input stream for reading");
    TempFolder folder;
    // The temporary folder exists but its subfolder does not, so the file cannot be created there.
    EXPECT_EQ(errorOf([&] { WavOutFile out(folder.path() + "/missing/out.wav", 8000, 16, 1); }),
              "Error : Unable to open file \"" + folder.path() + "/missing/out.wav\" for writing.");
    EXPECT_EQ(errorOf([] { WavOutFile out(nullptr, 8000, 16, 1, false); }),
              "Error : Unable to access output file stream.");
}

TEST(WavInFile, ConvertsEachWidthToFloats) {
    struct Case {
        int bits;
        Data sampleBytes;
        std::vector<float> samples;
    };
    // Bytes are little-endian. 8-bit samples are unsigned round 128, so 0 gives -1 and 255 gives
    // 127/128. The wider ones are signed: 00 00 40 is 4194304, and divided by 8388608 that is 0.5.
    const Case cases[] = {
        {8, {128, 0, 255}, {0.0f, -1.0f, 127.0f / 128}},
        {16, {0x00, 0x80, 0xff, 0x7f, 0xff, 0xff}, {-1.0f, 32767.0f / 32768, -1.0f / 32768}},
        {24, {0x00, 0x00, 0x40, 0x00, 0x00, 0x80, 0xff, 0xff, 0xff}, {0.5f, -1.0f, -1.0f / 8388608}},
        {32, {0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x40}, {-1.0f, 0.5f}},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        WavInFile in(
            folder.write("w.wav", riff({fmtBlock({1, 1, 8000, c.bits}), block("data", c.sampleBytes)})));
        EXPECT_EQ(readAll(in), c.samples);
    }
}

TEST(WavOutFile, ConvertsAndClampsEachWidth) {
    struct Case {
        int bits;
        std::vector<float> samples;
        Data sampleBytes;
    };
    // Positive full scale has no integer of its own: 1.0 in 16 bits would be 32768 and is held at
    // 32767, bytes ff 7f. Values beyond the range, such as 2.0 and -3.0, stop at the ends. In 8
    // bits -0.999 comes to 0.128 and is stored as 0.
    const Case cases[] = {
        {8, {1.0f, -1.0f, 0.0f, 2.0f, -0.999f}, {255, 0, 128, 255, 0}},
        {16, {1.0f, -1.0f, 0.5f, -3.0f}, {0xff, 0x7f, 0x00, 0x80, 0x00, 0x40, 0x00, 0x80}},
        {24, {0.5f, 1.0f, -1.0f}, {0x00, 0x00, 0x40, 0xff, 0xff, 0x7f, 0x00, 0x00, 0x80}},
        {32, {1.0f, -1.0f}, {0xff, 0xff, 0xff, 0x7f, 0x00, 0x00, 0x00, 0x80}},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        std::string path = folder.path() + "/out.wav";
        {
            WavOutFile out(path, 8000, c.bits, 1);
            out.write(c.samples.data(), int(c.samples.size()));
            out.close();
        }
        auto bytes = FileSystem::readFile(path).value();
        // This must stop the test on a short file, since the next line steps kSize bytes into the
        // buffer.
        ASSERT_EQ(bytes.size(), WavHeader::kSize + c.sampleBytes.size());
        EXPECT_EQ(Data(bytes.begin() + WavHeader::kSize, bytes.end()), c.sampleBytes);
    }
}

TEST(WavOutFile, ThreeStereoFramesMakeASixtyEightByteFile) {
    TempFolder folder;
    std::string path = folder.path() + "/out.wav";
    const float frames[6] = {0.1f, -0.1f, 0.2f, -0.2f, 0.3f, -0.3f};
    {
        WavOutFile out(path, 44100, 16, 2);
        // Nothing appears at the path until the file is complete.
        EXPECT_FALSE(FileSystem::fileExists(path));
        // The count is in samples, not frames: six floats are three stereo frames.
        out.write(frames, 6);
    } // closed by its destructor
    auto bytes = FileSystem::readFile(path).value();
    // 56 bytes of header and 6 samples of 2 bytes. The RIFF length leaves out its own first 8
    // bytes, giving 60.
    ASSERT_EQ(bytes.size(), 68u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(readLE(bytes, 4), 60u);
    EXPECT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 40), "fact");
    EXPECT_EQ(readLE(bytes, 44), 3u);
    EXPECT_EQ(std::string(bytes.begin() + 48, bytes.begin() + 52), "data");
    EXPECT_EQ(readLE(bytes, 52), 12u);
    // Bytes per second are 44100 * 2 channels * 2 bytes, and a frame takes 4 bytes.
    EXPECT_EQ(readLE(bytes, 28), 176400u);
    EXPECT_EQ(readLE(bytes, 32, 2), 4u);

    // What it wrote reads back, and rewinding reads it again.
    WavInFile in(path);
    EXPECT_EQ(in.numChannels(), 2);
    EXPECT_EQ(in.sampleRate(), 44100);
    auto first = readAll(in);
    ASSERT_EQ(first.size(), 6u);
    // Storing 0.3 as a whole 16-bit number moves it by less than 1/32768, about 0.00003.
    EXPECT_NEAR(first[4], 0.3f, 1e-4);
    in.rewind();
    EXPECT_EQ(readAll(in), first);
}

// Longer than what the writer holds back and what the reader reads ahead: every sample arrives, in order,
// whatever the sizes of the writes and the reads.
TEST(WavOutFile, ALongFileReadsBackWholeAcrossUnevenBlocks) {
    TempFolder folder;
    std::string path = folder.path() + "/long.wav";
    std::vector<float> samples(300001);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(int(i % 65536) - 32768) / 32768.0f; // every 16-bit value, exactly
    {
        WavOutFile out(path, 8000, 16, 1);
        // The steps run 1, 4, 13, 40 and so on. The remainder plus one keeps them between 1 and
        // 70001, so the loop moves forward, and min trims the last write to what is left.
        for (std::size_t at = 0, step = 1; at < samples.size(); at += step, step = step * 3 % 70001 + 1)
            out.write(samples.data() + at, int(std::min(step, samples.size() - at)));
        out.close();
        EXPECT_EQ(out.header().dataLength, samples.size() * 2);
    }
    WavInFile in(path);
    // 6719 does not divide 300001: 44 full blocks would leave 4365 samples for a short last read.
    EXPECT_EQ(readAll(in, 6719), samples);
}

TEST(WavOutFile, OnAStreamTheHeaderIsCompletedWhenItSeeks) {
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    const float samples[2] = {0.5f, -0.5f};
    {
        // With false the stream outlives the writer, which the rewind and the reader below depend
        // on.
        WavOutFile out(stream, 8000, 16, 1, false);
        out.write(samples, 2);
        out.close();
    }
    std::rewind(stream);
    WavInFile in(stream, true);
    EXPECT_EQ(in.dataSizeInBytes(), 4u);
    EXPECT_EQ(readAll(in), (std::vector<float>{0.5f, -0.5f}));
}

TEST(WavInFile, ConversionBufferKeepsItsLargestSizeWithRoomToSpare) {
    TempFolder folder;
    WavInFile in(folder.write("w.wav", riff({fmtBlock({1, 1, 8000, 16}), block("data", Data(20000, 0))})));
    std::vector<float> buffer(6720);
    EXPECT_EQ(in.read(buffer.data(), 6720), 6720);
    // 6720 samples need 13440 bytes, and the formula makes that 13448, a multiple of 8. The ten
    // samples read next would need far less, yet the size stays.
    EXPECT_EQ(in.convBufferSize(), (13440 + 15) & ~7);
    EXPECT_EQ(in.read(buffer.data(), 10), 10);
    EXPECT_EQ(in.convBufferSize(), (13440 + 15) & ~7);
}
