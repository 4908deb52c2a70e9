/*
 * Stores pictures pushed in order and hands them back in reverse, keeping the newest in memory and
 * the older ones in a file. push() adds to the back of the memory queue and spills from its front
 * once over the budget; popLast() empties the queue first and then walks the file's records
 * backwards. reserve() is a check made beforehand and changes nothing in the store.
 */
#include "editing/VideoEditor/ReversalFrames.h"

#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"

#include <algorithm>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

std::atomic<std::size_t> budgetForTesting{0};

std::mutex freeSpaceMutex;
std::optional<std::uint64_t> freeSpaceForTesting;

// The bytes free to this process in `folder`; nullopt, logged, when they cannot be told.
std::optional<std::uint64_t> freeSpaceIn(const std::string& folder) {
    {
        std::lock_guard lock(freeSpaceMutex);
        if (freeSpaceForTesting) return freeSpaceForTesting;
    }
    struct statvfs fs {};
    if (::statvfs(folder.c_str(), &fs) != 0) {
        TLOG_ERROR("VideoEditor: cannot tell the free space of \"{}\": {}", folder, std::strerror(errno));
        return std::nullopt;
    }
    // f_bavail leaves out the blocks kept for privileged users and is counted in units of
    // f_frsize. Both are widened before the product, so it cannot overflow a narrower type.
    return std::uint64_t(fs.f_bavail) * std::uint64_t(fs.f_frsize);
}

std::string gigabytes(std::uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f GB", double(bytes) / 1e9);
    return text;
}

// The whole of `size` bytes at `offset` through pread or pwrite, past short transfers and interruptions.
template <typename Bytes, typename Transfer>
bool transferAll(Transfer transfer, int fd, Bytes* bytes, std::size_t size, std::size_t offset) {
    while (size > 0) {
        ssize_t done = transfer(fd, bytes, size, off_t(offset));
        if (done < 0 && errno == EINTR) continue;
        // A result of 0 counts as failure too: pread gives it at the end of the file, while bytes
        // are still wanted, and looping on would never finish.
        if (done <= 0) return false;
        bytes += done;
        size -= std::size_t(done);
        offset += std::size_t(done);
    }
    return true;
}

bool writeAll(int fd, const std::uint8_t* bytes, std::size_t size, std::size_t offset) {
    return transferAll(::pwrite, fd, bytes, size, offset);
}

bool readAll(int fd, std::uint8_t* bytes, std::size_t size, std::size_t offset) {
    return transferAll(::pread, fd, bytes, size, offset);
}

// None for plane 1 of a BGRA picture.
std::size_t planeBytes(const CVPixelBuffer& picture, int plane) {
    return std::size_t(picture.bytesPerRowOfPlane(plane)) * std::size_t(picture.heightOfPlane(plane));
}

} // namespace

ReversalFrames::ReversalFrames(std::size_t memoryBudget)
    : budget_(memoryBudget       ? memoryBudget
              : budgetForTesting ? budgetForTesting.load()
                                 : kMemoryBudget) {}

ReversalFrames::~ReversalFrames() {
    if (spillFd_ >= 0) ::close(spillFd_);
    if (!spillPath_.empty()) std::remove(spillPath_.c_str());
}

std::string ReversalFrames::spillBasePath() {
    return FileSystem::joinPath(Sandbox::tmpDirectory(), "ReversedFrames");
}

void ReversalFrames::setMemoryBudgetForTesting(std::size_t bytes) {
    budgetForTesting = bytes;
}

void ReversalFrames::setFreeSpaceForTesting(std::optional<std::uint64_t> bytes) {
    std::lock_guard lock(freeSpaceMutex);
    freeSpaceForTesting = bytes;
}

bool ReversalFrames::reserve(std::size_t count, int width, int height) const {
    // As CVPixelBuffer lays a '420f' picture out: the luma, then Cb Cr pairs at half size each way.
    const auto w = std::uint64_t(std::max(width, 0)), h = std::uint64_t(std::max(height, 0));
    // For 1920x1080 this is 2,073,600 + 2 × 960 × 540 = 3,110,400 bytes. Odd sizes round the
    // chroma up: 3x3 gives 9 + 2 × 2 × 2 = 17.
    const std::uint64_t picture = w * h + 2 * ((w + 1) / 2) * ((h + 1) / 2);
    // The newest are held in memory up to the budget, and always the one being written.
    const std::uint64_t held = std::max<std::uint64_t>(budget_ / std::max<std::uint64_t>(picture, 1), 1);
    if (count <= held) return true;
    // With the default budget, 50,331,648 / 3,110,400 holds 16 pictures of 1920x1080. A count of
    // 300 then spills 284 of them, 883,353,600 bytes, and with the margin asks for 1.42 GB.
    const std::uint64_t spill = (count - held) * picture;
    const std::string folder = Sandbox::tmpDirectory();
    FileSystem::createDirectories(folder);
    const auto free = freeSpaceIn(folder);
    if (!free) return false;
    if (spill + kSpillMargin <= *free) return true;
    TLOG_ERROR(
        "VideoEditor: the movie is too long to reverse here: its {} pictures of {}x{} need {} in \"{}\", "
        "where {} is free",
        count, width, height, gigabytes(spill + kSpillMargin), folder, gigabytes(*free));
    return false;
}

bool ReversalFrames::push(std::shared_ptr<CVPixelBuffer> picture) {
    if (failed_ || !picture) return false;
    heldBytes_ += picture->dataSize();
    held_.push_back(std::move(picture));
    // The newest stays even over the budget: it is the next one written.
    while (heldBytes_ > budget_ && held_.size() > 1)
        if (!spillOldest()) {
            // The failure is lasting: later pushes are refused at the top. The pictures already
            // taken, this one included, stay in the store and can still be popped.
            failed_ = true;
            return false;
        }
    return true;
}

// Whatever is in held_ is newer than everything in spilled_, so emptying held_ first keeps the
// order. With room for two, pushing 1 to 5 spills 1, 2, 3 and holds 4, 5; the pops give 5, 4, 3,
// 2, 1.
std::shared_ptr<CVPixelBuffer> ReversalFrames::popLast() {
    if (!held_.empty()) {
        auto picture = std::move(held_.back());
        held_.pop_back();
        heldBytes_ -= picture->dataSize();
        return picture;
    }
    if (spilled_.empty()) return nullptr;
    auto picture = readBack(spilled_.back());
    // The record goes even when reading failed, so a further call moves on to the next older
    // picture. The file does not shrink.
    spilled_.pop_back();
    return picture;
}

bool ReversalFrames::openSpill() {
    // What a killed reversal left goes first; the launch sweeps the whole sandbox too.
    const std::string base = spillBasePath();
    FileSystem::createDirectories(Sandbox::tmpDirectory());
    FileSystem::removeStaleTemporariesOf(base);
    spillPath_ = FileSystem::temporaryPathBeside(base);
    // O_EXCL makes the open fail if the name already exists, so the store never writes into a file
    // it did not create. Mode 0600 keeps the pictures to this user.
    spillFd_ = ::open(spillPath_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (spillFd_ < 0) {
        TLOG_ERROR("VideoEditor: cannot make the reversal's spill file \"{}\": {}", spillPath_,
                   std::strerror(errno));
        // With the path cleared, the destructor does not remove a file that this store never
        // opened.
        spillPath_.clear();
        return false;
    }
    return true;
}

bool ReversalFrames::spillOldest() {
    if (spillFd_ < 0 && !openSpill()) return false;
    const CVPixelBuffer& picture = *held_.front();
    Spilled spilled{spillEnd_, picture.width(), picture.height(), picture.pixelFormatType()};
    for (int plane = 0; plane < 2; ++plane) {
        std::size_t size = planeBytes(picture, plane);
        // Planes are written with their row padding, at explicit offsets. readBack() works the
        // sizes out again from a new buffer of the same width, height and format, so both buffers
        // must have the same row layout.
        if (!writeAll(spillFd_, picture.baseAddressOfPlane(plane), size, spillEnd_)) {
            TLOG_ERROR("VideoEditor: cannot write the reversal's spill file \"{}\": {}", spillPath_,
                       std::strerror(errno));
            return false;
        }
        spillEnd_ += size;
    }
    // The record is added only once both planes are written, so spilled_ never names a partial
    // picture. picture refers to the front of held_, so its size must be subtracted before
    // pop_front() lets it go.
    spilled_.push_back(spilled);
    heldBytes_ -= picture.dataSize();
    held_.pop_front();
    return true;
}

std::shared_ptr<CVPixelBuffer> ReversalFrames::readBack(const Spilled& spilled) {
    auto picture = CVPixelBuffer::create(spilled.width, spilled.height, spilled.format);
    std::size_t offset = spilled.offset;
    for (int plane = 0; picture && plane < 2; ++plane) {
        std::size_t size = planeBytes(*picture, plane);
        if (!readAll(spillFd_, picture->baseAddressOfPlane(plane), size, offset)) {
            TLOG_ERROR("VideoEditor: cannot read back the reversal's spill file \"{}\"", spillPath_);
            return nullptr;
        }
        offset += size;
    }
    return picture;
}
