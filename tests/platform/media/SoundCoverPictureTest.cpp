// A sound file's attached picture (its cover art) is never decoded: nothing shows it, and a large one costs
// hundreds of megabytes decoded. The picture in these files is a PNG whose image data is damaged, so that
// any decoder handed it says so in the log; the sound around it must open, decode and mix without a word.

#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"
#include "platform/media/AVAsset.h"
#include "platform/media/AVAssetReader.h"
#include "platform/media/AudioDecoder.h"
#include "platform/media/MovieFile.h"
#include "support/LogCapture.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string coverTestPath(const std::string& name) {
    return FileSystem::joinPath(Sandbox::tmpDirectory(), name);
}

// A small PNG whose compressed rows are scrambled: its header reads, its pixels do not.
std::string damagedPNG() {
    std::string path = coverTestPath("cover.png");
    std::filesystem::remove(path);
    std::string command = "ffmpeg -v error -y -f lavfi -i testsrc2=size=64x48 -frames:v 1 '" + path + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    auto bytes = FileSystem::readFile(path);
    if (!bytes) return path;
    std::string png(bytes->begin(), bytes->end());
    std::size_t rows = png.find("IDAT");
    EXPECT_NE(rows, std::string::npos);
    if (rows == std::string::npos) return path;
    // Past the zlib header, the deflate blocks.
    for (std::size_t at = rows + 6; at < rows + 40 && at < png.size(); ++at)
        png[at] = char(png[at] ^ 0x5a);
    EXPECT_TRUE(FileSystem::writeFileAtomically(path, png));
    return path;
}

// Half a second of a tone with the picture attached as its cover, copied as it is.
std::string soundWithCover(const std::string& name, const std::string& codec, const std::string& picture) {
    std::string path = coverTestPath(name);
    std::filesystem::remove(path);
    std::string command = "ffmpeg -v error -y -f lavfi -i sine=duration=0.5 -i '" + picture +
                          "' -map 0 -map 1 -c:a " + codec + " -c:v copy -disposition:v attached_pic '" +
                          path + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return path;
}

TEST(SoundCoverPicture, IsDiscardedWhenOpenedDecodedAndMixed) {
    const std::string picture = damagedPNG();
    struct Case {
        const char* name;
        std::string codec;
    };
    for (const Case& c : {Case{"cover.mp3", "libmp3lame"}, Case{"cover.m4a", "aac"}}) {
        SCOPED_TRACE(c.name);
        std::string path = soundWithCover(c.name, c.codec, picture);
        LogCapture log(true);

        // Opened as the assets open it: the picture's stream is there, discarded, and nothing decoded it
        // (a decoder fills in the picture's size).
        auto file = MovieFile::open(path);
        ASSERT_TRUE(file);
        ASSERT_EQ(file->streams().size(), 1u);
        int pictures = 0;
        for (unsigned i = 0; i < file->context()->nb_streams; ++i) {
            const AVStream* stream = file->context()->streams[i];
            if (!(stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) continue;
            ++pictures;
            EXPECT_EQ(stream->discard, AVDISCARD_ALL);
            EXPECT_EQ(stream->codecpar->width, 0);
        }
        EXPECT_EQ(pictures, 1);

        // Mixed as the WAV conversion reads it.
        auto asset = AVURLAsset::URLAssetWithURL(path);
        auto reader = AVAssetReader::assetReaderWithAsset(asset);
        auto output = AVAssetReaderAudioMixOutput::audioMixOutputWithAudioTracks(asset->tracks());
        ASSERT_TRUE(reader && reader->canAddOutput(output));
        reader->addOutput(output);
        ASSERT_TRUE(reader->startReading());
        std::size_t samples = 0;
        while (auto buffer = output->copyNextSampleBuffer())
            samples += buffer->soundSamples().size();
        EXPECT_EQ(reader->status(), AVAssetReaderStatus::Completed);
        EXPECT_GT(samples, 2 * 44100 * 4 / 10u);

        // Probed and decoded from memory, as sounds are played.
        auto bytes = FileSystem::readFile(path);
        ASSERT_TRUE(bytes);
        std::string error;
        EXPECT_TRUE(AudioDecoder::probe(*bytes, &error)) << error;
        auto pcm = AudioDecoder::decode(*bytes, 44100, 2, &error);
        ASSERT_TRUE(pcm) << error;
        EXPECT_NEAR(pcm->duration(), 0.5, 0.1);

        Log::flush();
        EXPECT_FALSE(log.contains("png")) << "the cover picture was handed to a decoder";
        EXPECT_EQ(log.count("", LogFlagError) + log.count("", LogFlagWarning), 0);
    }
}

} // namespace
