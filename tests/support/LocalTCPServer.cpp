/*
 * Runs a scripted TCP peer on a loopback port, for tests that need control over the raw bytes. One
 * thread accepts connections and gives each its own thread, which runs a copy of the current
 * script on a Connection. The Connection's timed waits go through the Shared stop state, so
 * stopping the server ends them early. The destructor depends on order: signal the stop, join the
 * accepting thread, join the connection threads, then close the listening socket.
 */
#include "support/LocalTCPServer.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using SteadyClock = std::chrono::steady_clock;

// A pipe that becomes readable, for every waiter at once, when the server stops.
struct LocalTCPServer::Connection::Shared {
    // The byte written at stop is never read, so the pipe stays readable and wakes present and
    // later waiters alike.
    int stopRead = -1;
    int stopWrite = -1;
    std::atomic<bool> stopping{false};

    Shared() {
        int fds[2];
        if (::pipe(fds) == 0) {
            stopRead = fds[0];
            stopWrite = fds[1];
        }
    }
    ~Shared() {
        if (stopRead >= 0) ::close(stopRead);
        if (stopWrite >= 0) ::close(stopWrite);
    }
    void stop() {
        stopping = true;
        char byte = 1;
        [[maybe_unused]] auto written = ::write(stopWrite, &byte, 1);
    }
    // Polls `fd` for `events` until the deadline; 1 ready, 0 time out, -1 stopping or error.
    int wait(int fd, short events, SteadyClock::time_point deadline) const {
        for (;;) {
            if (stopping) return -1;
            // The remainder is cut to whole milliseconds, so a timeout of zero still gets a poll:
            // a few microseconds past the deadline count as 0, not as negative.
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
            if (left < 0) return 0;
            pollfd fds[2] = {{fd, events, 0}, {stopRead, POLLIN, 0}};
            // Capped at a second, which keeps the value within an int and has the stopping flag
            // looked at again regularly.
            int rc = ::poll(fds, 2, int(std::min<long long>(left, 1000)));
            if (rc < 0 && errno == EINTR) continue;
            // Stopping is checked before the socket, so it wins when both are ready.
            if (rc < 0 || (fds[1].revents & POLLIN)) return -1;
            // Hang-ups and errors count as ready too; the recv that follows then reports them.
            if (fds[0].revents) return 1;
        }
    }
};

namespace {

// A negative timeout is treated as zero.
SteadyClock::time_point deadlineAfter(double seconds) {
    return SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                    std::chrono::duration<double>(std::max(seconds, 0.0)));
}

} // namespace

LocalTCPServer::Connection::Connection(int fd, std::size_t number, std::shared_ptr<Shared> shared)
    : fd_(fd), number_(number), shared_(std::move(shared)) {}

LocalTCPServer::Connection::~Connection() {
    close();
}

bool LocalTCPServer::Connection::waitReadable(double timeoutSeconds) {
    return fd_ >= 0 && shared_->wait(fd_, POLLIN, deadlineAfter(timeoutSeconds)) == 1;
}

// One deadline covers the whole read, however many pieces arrive. On time out, stop, error or
// early close the result is nullopt, and the bytes received so far are lost.
std::optional<Data> LocalTCPServer::Connection::readExactly(std::size_t count, double timeoutSeconds) {
    auto deadline = deadlineAfter(timeoutSeconds);
    Data bytes;
    while (bytes.size() < count) {
        if (fd_ < 0 || shared_->wait(fd_, POLLIN, deadline) != 1) return std::nullopt;
        std::uint8_t buffer[4096];
        // Asks for no more than is still missing, so later bytes stay in the socket for the next
        // read. For a count of 5000, the first call takes up to 4096 and, if it gets them all, the
        // next up to 904.
        ssize_t n = ::recv(fd_, buffer, std::min(sizeof buffer, count - bytes.size()), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
}

bool LocalTCPServer::Connection::write(const Data& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        if (fd_ < 0) return false;
        // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE
        // and by default end the test process. A send may take only part of the bytes, hence the
        // loop.
        ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += std::size_t(n);
    }
    return true;
}

bool LocalTCPServer::Connection::write(const std::string& bytes) {
    return write(Data(bytes.begin(), bytes.end()));
}

void LocalTCPServer::Connection::close() {
    if (fd_ < 0) return;
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    // Marks the connection closed: a second close(), such as the destructor's after a script's
    // own, does nothing, and reads and writes fail without touching a descriptor number that may
    // be in use again.
    fd_ = -1;
}

bool LocalTCPServer::Connection::waitForPeerClose(double timeoutSeconds) {
    auto deadline = deadlineAfter(timeoutSeconds);
    while (fd_ >= 0 && shared_->wait(fd_, POLLIN, deadline) == 1) {
        std::uint8_t buffer[4096];
        ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return true; // what arrives meanwhile is dropped
    }
    return false;
}

// Returns when the time is up or the server stops. The connection stays open, and what the peer
// sends stays unread.
void LocalTCPServer::Connection::staySilent(double seconds) {
    auto deadline = deadlineAfter(seconds);
    // Waits on the stop pipe alone: a negative descriptor is ignored by poll.
    while (shared_->wait(-1, POLLIN, deadline) == 1) {
    }
}

// The mutex guards the script, the thread list and both counters. The listening descriptor and
// port are set before the accepting thread starts, and so are read without it.
struct LocalTCPServer::Impl {
    int listenFd = -1;
    std::uint16_t port = 0;
    std::shared_ptr<Connection::Shared> shared = std::make_shared<Connection::Shared>();
    std::thread acceptThread;

    mutable std::mutex mutex;
    Script script;
    std::vector<std::thread> connectionThreads;
    std::size_t accepted = 0;
    std::size_t finished = 0;

    void acceptLoop() {
        for (;;) {
            if (shared->wait(listenFd, POLLIN, SteadyClock::now() + std::chrono::hours(1)) < 0) return;
            int fd = ::accept(listenFd, nullptr, nullptr);
            if (fd < 0) continue;
            int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            std::lock_guard lock(mutex);
            std::size_t number = ++accepted;
            // Each connection runs its own copy, so a script set later applies to later
            // connections only.
            Script run = script;
            connectionThreads.emplace_back([this, fd, number, run] {
                {
                    // The inner scope destroys the connection, closing its socket, before it is
                    // counted as finished.
                    Connection connection(fd, number, shared);
                    if (run)
                        run(connection);
                    else
                        connection.waitForPeerClose(3600);
                }
                std::lock_guard done(mutex);
                ++finished;
            });
        }
    }
};

LocalTCPServer::LocalTCPServer() : impl_(std::make_unique<Impl>()) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free one; getsockname then tells which.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return;
    }
    impl_->listenFd = fd;
    // The address holds the port in network byte order: 8080 is stored as bytes 1F 90, which a
    // little-endian machine would read as 36895 without ntohs.
    impl_->port = ntohs(address.sin_port);
    impl_->acceptThread = std::thread([impl = impl_.get()] { impl->acceptLoop(); });
}

LocalTCPServer::~LocalTCPServer() {
    impl_->shared->stop();
    // Joined first, so that no connection thread can be added after the list is taken below.
    if (impl_->acceptThread.joinable()) impl_->acceptThread.join();
    std::vector<std::thread> threads;
    {
        // The list is moved out and the lock released before joining, because every connection
        // thread takes this mutex at its end to count itself finished; joining under the lock
        // would deadlock.
        std::lock_guard lock(impl_->mutex);
        threads.swap(impl_->connectionThreads);
    }
    for (auto& thread : threads)
        thread.join();
    // Closed last, when no thread polls it any more.
    if (impl_->listenFd >= 0) ::close(impl_->listenFd);
}

void LocalTCPServer::onConnection(Script script) {
    std::lock_guard lock(impl_->mutex);
    impl_->script = std::move(script);
}

bool LocalTCPServer::isRunning() const {
    return impl_->listenFd >= 0;
}

std::uint16_t LocalTCPServer::port() const {
    return impl_->port;
}

std::size_t LocalTCPServer::connectionCount() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->accepted;
}

std::size_t LocalTCPServer::finishedConnectionCount() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->finished;
}

// Binds a socket to learn a free port and closes it again without listening, so nothing of this
// server answers there. Returns 0 on failure.
std::uint16_t LocalTCPServer::unusedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    std::uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}
