/*
 * Reads whole regular files under a size limit, and replaces files by writing a temporary beside
 * the target and renaming it over. Reads pass through openRegular, which judges the opened
 * descriptor, and then readWhole. Atomic writes go through AtomicFile in the order open, write,
 * commit, and a failure or an early destruction ends in discard, which removes the temporary. The
 * names made by temporaryPathBeside carry the writer's pid, and the sweeps parse it back to tell
 * abandoned temporaries from those still being written.
 */
#include "platform/core/FileSystem.h"

#include "platform/core/Log.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Temporaries are "<target>.tmp-<pid>-<n>": the pid tells whether their writer may still be running.
constexpr const char* kTempMarker = ".tmp-";

// Takes the code as an argument, so the caller reads errno before another call can change it.
std::string errnoText(int code) {
    return std::error_code(code, std::generic_category()).message();
}

// Lets a reader store the reason and refuse in a single return statement. T appears in no
// parameter, so each call must name it.
template <typename T> std::optional<T> failed(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return std::nullopt;
}

// Closes the descriptor when the scope ends.
struct Descriptor {
    // A negative value means there is nothing to close; openRegular sets it to -1 to hand the
    // descriptor on.
    int fd;
    explicit Descriptor(int value) : fd(value) {}
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    // A copy would close the same number twice, and by then another thread could have been given
    // that number.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
};

// write may take fewer bytes than asked, so the loop goes on from where it stopped: of 10 bytes
// with 4 taken, the next call gets the remaining 6. On false, part of the data may already be in
// the file.
bool writeAll(int fd, const std::uint8_t* bytes, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, bytes, size);
        if (n < 0) {
            // A signal arrived before any byte was written, so the same call is simply repeated.
            if (errno == EINTR) continue;
            return false;
        }
        bytes += n;
        size -= std::size_t(n);
    }
    return true;
}

// A rename is durable only once the folder holding it is flushed too.
void syncFolderOf(const std::string& path) {
    // A bare name such as "a.txt" has no parent path; its folder is the current one.
    fs::path folder = fs::path(path).parent_path();
    Descriptor dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd >= 0) ::fsync(dir.fd);
}

// The writer's pid when `name` is an atomic write's temporary.
std::optional<pid_t> temporaryOwner(const std::string& name) {
    // The last marker counts, because the target's own name may contain the same text. A marker at
    // position 0 would leave no target name.
    auto marker = name.rfind(kTempMarker);
    if (marker == std::string::npos || marker == 0) return std::nullopt;
    const char* first = name.data() + marker + std::char_traits<char>::length(kTempMarker);
    const char* last = name.data() + name.size();
    long pid = 0;
    // from_chars stops at the first character that is no digit: in "a.plist.tmp-412-7" it reads
    // 412 and leaves `dash` on the "-" before 7.
    auto [dash, pidError] = std::from_chars(first, last, pid);
    // from_chars accepts a minus sign here, and kill treats zero and negative numbers as process
    // groups, so only a positive pid may get through.
    if (pidError != std::errc() || dash == first || dash == last || *dash != '-' || pid <= 0)
        return std::nullopt;
    unsigned long counter = 0;
    auto [end, counterError] = std::from_chars(dash + 1, last, counter);
    // The counter must run to the end of the name, so "a.tmp-412-7x" is not taken for a temporary.
    if (counterError != std::errc() || end == dash + 1 || end != last) return std::nullopt;
    return pid_t(pid);
}

// A descriptor open for reading on a regular file, with its status in `info`; -1 with the reason otherwise.
int openRegular(const std::string& path, struct stat& info, std::string* error) {
    // Non-blocking, so that opening a named pipe returns at once and fstat can refuse it.
    Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    std::string reason;
    if (file.fd < 0 || ::fstat(file.fd, &info) != 0)
        reason = errnoText(errno);
    else if (!S_ISREG(info.st_mode))
        reason = "not a regular file";
    if (!reason.empty()) {
        if (error) *error = std::move(reason);
        return -1;
    }
    // Ownership passes to the caller; without the -1, the destructor would close the descriptor
    // being returned.
    int fd = file.fd;
    file.fd = -1;
    return fd;
}

// The whole file in `Bytes` (Data or text): sized from the opened file, so a file swapped or grown after a
// check of its path cannot make the read larger than `maxBytes`.
template <typename Bytes>
std::optional<Bytes> readWhole(const std::string& path, std::size_t maxBytes, std::string* error) {
    struct stat info {};
    Descriptor file(openRegular(path, info, error));
    if (file.fd < 0) return std::nullopt;
    const auto size = static_cast<std::uint64_t>(info.st_size);
    // A file of exactly `maxBytes` passes. The test comes before the buffer is allocated.
    if (size > maxBytes)
        return failed<Bytes>(error, "too large to read whole (" + std::to_string(size) + " bytes, at most " +
                                        std::to_string(maxBytes) + ")");
    Bytes bytes(static_cast<std::size_t>(size), 0);
    std::size_t done = 0;
    // The size from fstat bounds the loop, so bytes appended to the file meanwhile are not read.
    while (done < bytes.size()) {
        ssize_t n = ::read(file.fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return failed<Bytes>(error, errnoText(errno));
        }
        if (n == 0) break; // the file shrank since fstat
        done += std::size_t(n);
    }
    // Cuts off the zeros that were never overwritten: 100 bytes at fstat but only 60 read gives a
    // result of 60.
    bytes.resize(done);
    return bytes;
}

// Signal 0 delivers nothing and only tests whether the pid exists. EPERM means it exists but
// belongs to another user. A pid since reused by another process also counts as running, so its
// file is kept.
bool processIsRunning(pid_t pid) {
    return pid == ::getpid() || ::kill(pid, 0) == 0 || errno == EPERM;
}

// Removes a regular file (never a link) named as a temporary of a process that is no longer running.
bool removeIfAbandoned(const fs::directory_entry& entry) {
    std::error_code statError;
    // is_regular_file follows links, so the second test is what spares a link to a regular file.
    if (!entry.is_regular_file(statError) || entry.is_symlink(statError)) return false;
    auto owner = temporaryOwner(entry.path().filename().string());
    if (!owner || processIsRunning(*owner)) return false;
    std::error_code removeError;
    return fs::remove(entry.path(), removeError);
}

} // namespace

namespace FileSystem {

int openRegularFile(const std::string& path, std::string* error) {
    struct stat info {};
    return openRegular(path, info, error);
}

std::optional<Data> readFile(const std::string& path, std::size_t maxBytes, std::string* error) {
    return readWhole<Data>(path, maxBytes, error);
}

// The default limit is 16 * 1,048,576 = 16,777,216 bytes.
std::optional<Data> readFile(const std::string& path, std::string* error) {
    return readWhole<Data>(path, kDefaultReadLimit, error);
}

std::optional<std::string> readTextFile(const std::string& path, std::size_t maxBytes, std::string* error) {
    return readWhole<std::string>(path, maxBytes, error);
}

std::optional<std::string> readTextFile(const std::string& path, std::string* error) {
    return readWhole<std::string>(path, kDefaultReadLimit, error);
}

// The chain stops at the first failure, and the destructor of `file` then removes the temporary,
// leaving the target as it was.
bool writeFileAtomically(const std::string& path, const Data& bytes) {
    AtomicFile file;
    return file.open(path) && file.write(bytes.data(), bytes.size()) && file.commit();
}

bool writeFileAtomically(const std::string& path, const std::string& text) {
    AtomicFile file;
    return file.open(path) && file.write(text.data(), text.size()) && file.commit();
}

// True for a folder too. Links are followed, so a link whose target is gone counts as absent.
bool fileExists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

bool isDirectory(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool createDirectories(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    // The check decides, because create_directories returns false for a folder that already
    // exists. A regular file at `path` gives false.
    return fs::is_directory(path, ec);
}

// Drops or adds a slash at the joint: "a/" with "/b" and "a" with "b" both give "a/b". A name with
// a leading slash still lands under the folder, whereas fs::path's own operator would let it
// replace the folder.
std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (name.empty()) return folder;
    if (folder.back() == '/') return folder + (name.front() == '/' ? name.substr(1) : name);
    return folder + (name.front() == '/' ? name : "/" + name);
}

// A NUL is refused because system calls end a path there: "a", NUL, "b" would name the file "a".
bool isPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

bool setAsideDamagedFile(const std::string& path, const std::string& reason) {
    std::string damaged = path + ".damaged";
    std::error_code ec;
    fs::rename(path, damaged, ec);
    if (ec) {
        TLOG_ERROR("File[{}] cannot be read ({}) nor set aside: {}", path, reason, ec.message());
        // Nothing was moved, so a caller must not take the path as free for a fresh file.
        return false;
    }
    TLOG_ERROR("File[{}] cannot be read ({}); kept as {}", path, reason, damaged);
    return true;
}

std::size_t removeStaleTemporaries(const std::string& folder) {
    std::size_t removed = 0;
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    // `ec` serves both the opening and each step, so a folder that cannot be opened gives 0 and a
    // failed step ends the sweep with the count so far.
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (removeIfAbandoned(*it)) ++removed;
    }
    if (removed > 0) TLOG_INFO("Removed {} unfinished temporary file(s) under {}", removed, folder);
    return removed;
}

std::size_t removeStaleTemporariesOf(const std::string& path) {
    const fs::path target(path);
    const std::string prefix = target.filename().string() + kTempMarker;
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::size_t removed = 0;
    std::error_code ec;
    fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        // The prefix limits the sweep to this target; removeIfAbandoned still checks the rest of
        // the name and the pid.
        if (it->path().filename().string().compare(0, prefix.size(), prefix) == 0 && removeIfAbandoned(*it))
            ++removed;
    }
    if (removed > 0) TLOG_INFO("Removed {} unfinished temporary file(s) of {}", removed, path);
    return removed;
}

std::vector<std::string> removeLeftoverFiles(const std::string& folder,
                                             bool (*isLeftover)(const std::string& fileName)) {
    std::vector<std::string> removed;
    std::error_code ec;
    fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder),
                              fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code statError;
        // No pid is consulted here, so `isLeftover` alone must rule out files still in use. It
        // runs first, which spares other names the status checks.
        if (!isLeftover(it->path().filename().string()) || it->is_symlink(statError) ||
            !it->is_regular_file(statError))
            continue;
        std::error_code removeError;
        if (fs::remove(it->path(), removeError)) removed.push_back(it->path().string());
    }
    return removed;
}

std::string temporaryPathBeside(const std::string& path) {
    // Shared by all threads and atomic, so two threads writing the same target get different
    // names, such as "a.tmp-412-0" and "a.tmp-412-1".
    static std::atomic<unsigned long> counter{0};
    return path + kTempMarker + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

// Flushes the folder but not the temporary's own bytes, which are the caller's to flush. Both
// paths must be on one file system, or rename fails.
bool moveIntoPlace(const std::string& temporary, const std::string& path, std::string* error) {
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        // Read before unlink, which may change errno.
        if (error) *error = errnoText(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    syncFolderOf(path);
    return true;
}

AtomicFile::~AtomicFile() {
    discard();
}

bool AtomicFile::open(const std::string& path, std::string* error) {
    // Reopening gives up an earlier file that was not committed.
    discard();
    path_ = path;
    temp_ = temporaryPathBeside(path);
    failed_ = false;
    // O_NOFOLLOW makes the open fail if a link stands at the temporary's name. The process's umask
    // reduces the mode 0666.
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        if (error) *error = errnoText(errno);
        // Cleared so that a later discard does not unlink a name this object failed to open.
        temp_.clear();
        return false;
    }
    return true;
}

bool AtomicFile::write(const void* bytes, std::size_t size) {
    if (fd_ < 0 || failed_) return false;
    // The failure sticks: the file may now hold part of a piece, so later writes and commit are
    // refused until open starts afresh.
    if (!writeAll(fd_, static_cast<const std::uint8_t*>(bytes), size)) failed_ = true;
    return !failed_;
}

bool AtomicFile::writeAt(std::size_t offset, const void* bytes, std::size_t size) {
    if (fd_ < 0 || failed_) return false;
    auto* data = static_cast<const std::uint8_t*>(bytes);
    while (size > 0) {
        // pwrite leaves the file position alone, so the next write still continues after the last
        // one.
        ssize_t written = ::pwrite(fd_, data, size, static_cast<off_t>(offset));
        if (written < 0 && errno == EINTR) continue;
        // Zero counts as failure too; otherwise the loop could repeat without progress.
        if (written <= 0) {
            failed_ = true;
            return false;
        }
        data += written;
        offset += static_cast<std::size_t>(written);
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool AtomicFile::commit(bool durable) {
    if (fd_ < 0 || failed_ || (durable && ::fsync(fd_) != 0)) {
        discard();
        return false;
    }
    // Closed before the rename because close can still report a write error, and the target must
    // not be replaced then.
    int rc = ::close(fd_);
    // Set even when close failed, so that discard does not close the number a second time.
    fd_ = -1;
    if (rc != 0 || ::rename(temp_.c_str(), path_.c_str()) != 0) {
        discard();
        return false;
    }
    // The temporary's name no longer exists; forgetting it leaves the destructor nothing to
    // unlink.
    temp_.clear();
    if (durable) syncFolderOf(path_);
    return true;
}

// May be called repeatedly, since each call leaves no descriptor and no name for the next one.
void AtomicFile::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

} // namespace FileSystem
