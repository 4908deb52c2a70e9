#pragma once
// The decoded pictures of a reversal, given in presentation order and taken back last first, in bounded
// memory. The newest pictures (the first to be written) stay in memory up to a budget; beyond it the oldest
// are written, one picture a chunk, to a spill file in the data folder's tmp and read back when their turn
// comes. The spill file is a temporary of this process (FileSystem::temporaryPathBeside): removed when the
// store goes, and one that a killed run left is removed by the next reversal or the next launch.
//
// The spill's size is known before the first picture is decoded (the pictures beyond the budget times their
// bytes: 3.7 GB for ten seconds of 4K at 30 a second), so reserve() checks the free space of the data
// folder's tmp first and refuses, in one line, a movie whose spill would not leave kSpillMargin free there.
// Spilling less (pictures encoded, or only key pictures kept) would cost a second decode or encode of every
// picture; a phone's movie of a minute fits a desktop's disk.
//
//     ReversalFrames frames;
//     if (!frames.reserve(count, width, height)) ... refused ...
//     while (auto sample = output->copyNextSampleBuffer()) frames.push(sample->imageBuffer());
//     while (auto picture = frames.popLast()) ... write it ...

#include "platform/graphics/CVPixelBuffer.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ReversalFrames {
public:
    // Pictures held in memory before the oldest go to the spill file: at 640x480 about 100 of them, a
    // handful at 1920x1080, where a whole movie's pictures would take gigabytes.
    static constexpr std::size_t kMemoryBudget = 48u << 20;

    // Left free beside a spill: the reversed movie is written to the same disk, and the rest of the system
    // keeps room to work.
    static constexpr std::uint64_t kSpillMargin = 512u << 20;

    // 0: kMemoryBudget (or the one set for testing).
    explicit ReversalFrames(std::size_t memoryBudget = 0);
    ~ReversalFrames();
    ReversalFrames(const ReversalFrames&) = delete;
    ReversalFrames& operator=(const ReversalFrames&) = delete;

    // Whether `count` bi-planar 4:2:0 pictures of width × height pixels can be held: what goes past the
    // memory budget, with kSpillMargin, fits in the free space of the data folder's tmp. False, with one line
    // saying how much is needed and how much is free, when not.
    [[nodiscard]] bool reserve(std::size_t count, int width, int height) const;
    // Keeps the picture (the store holds it from now on: the caller lets go of its own reference). False,
    // logged, when the spill file cannot be made or written; the store then takes nothing more.
    bool push(std::shared_ptr<CVPixelBuffer> picture);
    // The newest picture left; nullptr when none is, or when a spilled one cannot be read back (logged).
    std::shared_ptr<CVPixelBuffer> popLast();
    std::size_t size() const { return spilled_.size() + held_.size(); }
    bool empty() const { return size() == 0; }
    // Bytes of the pictures held in memory now.
    std::size_t heldBytes() const { return heldBytes_; }
    // The spill file, empty before the first picture went there.
    const std::string& spillPath() const { return spillPath_; }

    // What every spill file's name starts with, in the data folder's tmp.
    static std::string spillBasePath();
    // The budget stores made from now on use when given none (kMemoryBudget again with 0): tests reach the
    // spill with small movies.
    static void setMemoryBudgetForTesting(std::size_t bytes);
    // The free space reserve() sees, instead of the disk's; nullopt for the disk's again.
    static void setFreeSpaceForTesting(std::optional<std::uint64_t> bytes);

private:
    struct Spilled {
        std::size_t offset = 0;
        int width = 0;
        int height = 0;
        OSType format = 0;
    };
    bool spillOldest();
    bool openSpill();
    std::shared_ptr<CVPixelBuffer> readBack(const Spilled& spilled);

    std::size_t budget_;
    std::deque<std::shared_ptr<CVPixelBuffer>> held_; // the newest, oldest first
    std::size_t heldBytes_ = 0;
    std::vector<Spilled> spilled_; // the oldest, in order, in the file
    std::size_t spillEnd_ = 0;
    std::string spillPath_;
    int spillFd_ = -1;
    bool failed_ = false;
};
