/*
 * Runs TCP client connections on one shared I/O thread, while the calls that connect, read, write
 * or close return at once. Those calls check the state under `mutex` and post their work; the I/O
 * thread then handles the socket, timers, queues and buffers without a lock. Work belonging to a
 * connection carries its generation number, so leftovers of an ended one do nothing. Incoming
 * bytes gather in readAhead, from which completeReads answers queued reads in order, while
 * startWrite sends queued writes one by one. Outcomes pass through deliver to the delegate queue,
 * unless the socket object is gone by then.
 */
#include "platform/core/AsyncSocket.h"

#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/core/NetworkAccess.h"

#ifndef ASIO_STANDALONE
#define ASIO_STANDALONE
#endif
#include <asio.hpp>

#include <algorithm>
#include <array>
#include <deque>
#include <functional>
#include <mutex>
#include <pthread.h>
#include <thread>

namespace {

using asio::ip::tcp;

// How much the socket reads ahead of the reads asked for before it waits for them.
constexpr std::size_t kReadAheadLimit = 1024 * 1024;

// The one thread that runs every socket's I/O.
class IoService {
public:
    static IoService& shared() {
        static IoService service;
        return service;
    }

    asio::io_context& context() { return io_; }

    // The thread must be joined before the members go, since it is still inside io_.run(). stop()
    // makes run() return even with handlers pending, which dropping the guard alone would not.
    ~IoService() {
        guard_.reset();
        io_.stop();
        if (thread_.joinable()) thread_.join();
    }

private:
    // The work guard keeps run() from returning while no socket has anything to do; without it the
    // thread would end before the first connection.
    IoService() : guard_(asio::make_work_guard(io_)) {
        thread_ = std::thread([this] {
            pthread_setname_np(pthread_self(), "async-socket");
            // An exception from a handler leaves run(), and asio allows calling it again without a
            // restart. The loop therefore logs and resumes, so one failing handler does not end
            // the I/O of the other sockets. A normal return means the service was stopped.
            for (;;) {
                try {
                    io_.run();
                    return;
                } catch (const std::exception& e) {
                    TLOG_ERROR("[AsyncSocket] I/O handler threw: {}", e.what());
                }
            }
        });
    }

    asio::io_context io_;
    asio::executor_work_guard<asio::io_context::executor_type> guard_;
    std::thread thread_;
};

AsyncSocketError socketError(int code, std::string description) {
    return AsyncSocketError{kAsyncSocketErrorDomain, code, std::move(description)};
}

// Picks the error domain from the asio category: errno values, then the two resolver categories.
// What fits neither, such as asio's own misc errors, becomes AsyncSocketOtherError and keeps only
// the text, not the code.
AsyncSocketError systemError(const asio::error_code& ec) {
    if (ec.category() == asio::system_category())
        return AsyncSocketError{kPOSIXErrorDomain, ec.value(), ec.message()};
    if (ec.category() == asio::error::get_netdb_category() ||
        ec.category() == asio::error::get_addrinfo_category())
        return AsyncSocketError{kNetDBErrorDomain, ec.value(), ec.message()};
    return socketError(AsyncSocketOtherError, ec.message());
}

asio::steady_timer::duration timerDuration(double seconds) {
    return std::chrono::duration_cast<asio::steady_timer::duration>(std::chrono::duration<double>(seconds));
}

} // namespace

// The part of the socket that outlives it. Posted work and pending handlers hold a shared_ptr to
// it, so it stays alive until the last of them has run, even after the AsyncSocket is destroyed.
struct AsyncSocket::Core : std::enable_shared_from_this<Core> {
    enum class State { Disconnected, Connecting, Connected };

    struct ReadOp {
        std::uint64_t id;
        bool toLength;
        std::size_t length;
        double timeout;
        std::int64_t tag;
    };
    struct WriteOp {
        std::uint64_t id;
        std::shared_ptr<Data> data;
        double timeout;
        std::int64_t tag;
    };

    explicit Core(asio::io_context& io)
        : io(io), socket(io), resolver(io), connectTimer(io), readTimer(io), writeTimer(io) {}

    // Shared with the calling threads, under `mutex`.
    mutable std::mutex mutex;
    State state = State::Disconnected;
    // Grows with every connect and close, so that work of an ended connection recognises itself.
    std::uint64_t generation = 0;
    std::string connectedHost;
    std::uint16_t connectedPort = 0;
    std::weak_ptr<AsyncSocketDelegate> delegate;
    std::shared_ptr<DispatchQueue> delegateQueue;

    // Held while an event is delivered; the owner is cleared under it when the socket is destroyed.
    std::recursive_mutex deliveryMutex;
    // Null once the AsyncSocket is destroyed; read and cleared only under deliveryMutex.
    AsyncSocket* owner = nullptr;

    // The I/O thread's alone.
    asio::io_context& io;
    tcp::socket socket;
    tcp::resolver resolver;
    asio::steady_timer connectTimer;
    asio::steady_timer readTimer;
    asio::steady_timer writeTimer;
    std::deque<ReadOp> reads;
    std::deque<WriteOp> writes;
    // Bytes received but not yet claimed by a read, oldest first.
    Data readAhead;
    std::array<std::uint8_t, 64 * 1024> chunk{};
    bool readingSome = false;
    bool writing = false;
    bool peerClosed = false;
    // Taken only inside posted work, so it needs no lock. The ids let a timer handler tell whether
    // its operation is still at the front of the queue.
    std::uint64_t nextOpId = 1;

    // Tells whether work started for connection `g` still matters. The first connect makes the
    // generation 1, a disconnect 2 and the next connect 3, so a late handler carrying 1 is turned
    // away although the socket is connected again.
    bool isCurrent(std::uint64_t g) const {
        std::lock_guard lock(mutex);
        return generation == g && state != State::Disconnected;
    }
    bool isConnected() const {
        std::lock_guard lock(mutex);
        return state == State::Connected;
    }

    // Callers may capture a plain Core pointer in `work`, because the posted wrapper holds `self`
    // for as long as the work exists.
    void post(std::function<void()> work) {
        asio::post(io, [self = shared_from_this(), work = std::move(work)] { work(); });
    }

    // Queues an event for the delegate. The owner and the delegate are looked up when the block
    // runs, not when it is queued, so a socket destroyed or a delegate replaced in between is
    // respected. `mutex` is released before the event, which lets the delegate call the socket's
    // methods from inside it. deliveryMutex stays held and is recursive, so the delegate may even
    // destroy the socket there.
    void deliver(std::function<void(AsyncSocketDelegate&, AsyncSocket&)> event) {
        std::shared_ptr<DispatchQueue> queue;
        {
            std::lock_guard lock(mutex);
            queue = delegateQueue;
        }
        auto self = shared_from_this();
        auto block = [self, event = std::move(event)] {
            std::lock_guard delivering(self->deliveryMutex);
            if (!self->owner) return;
            std::shared_ptr<AsyncSocketDelegate> target;
            {
                std::lock_guard lock(self->mutex);
                target = self->delegate.lock();
            }
            if (target) event(*target, *self->owner);
        };
        if (queue)
            queue->async(std::move(block));
        else
            DispatchQueue::main().async(std::move(block));
    }

    // Ends connection `g` from the I/O thread, telling the delegate unless the socket is gone.
    void closeWithError(std::uint64_t g, std::optional<AsyncSocketError> error) {
        {
            std::lock_guard lock(mutex);
            // A disconnect() or an earlier failure may have ended `g` already. Checking and
            // changing the state under one lock keeps this from reporting the same connection
            // again.
            if (generation != g || state == State::Disconnected) return;
            state = State::Disconnected;
            ++generation;
            connectedHost.clear();
            connectedPort = 0;
        }
        tearDown();
        deliver([error](AsyncSocketDelegate& d, AsyncSocket& s) { d.socketDidDisconnect(s, error); });
    }

    // Returns the I/O side to its unconnected state so that the same Core can connect again.
    // Cancelled operations still call their handlers later; these find their generation outdated
    // and leave the cleared queues and flags alone. Must run on the I/O thread, after the
    // generation has moved on.
    void tearDown() {
        asio::error_code ignored;
        resolver.cancel();
        socket.close(ignored);
        connectTimer.cancel();
        readTimer.cancel();
        writeTimer.cancel();
        reads.clear();
        writes.clear();
        readAhead.clear();
        readingSome = false;
        writing = false;
        peerClosed = false;
    }

    void startConnect(std::uint64_t g, std::string host, std::uint16_t port, double timeout) {
        if (!isCurrent(g)) return;
        auto self = shared_from_this();
        // The timer starts before the name lookup, so one time-out covers both resolving and
        // connecting. With 0 or less no timer is set.
        if (timeout > 0) {
            connectTimer.expires_after(timerDuration(timeout));
            connectTimer.async_wait([self, g](const asio::error_code& ec) {
                // A cancel cannot recall a handler whose timer has already expired, so a
                // connection that came up at that moment has to be recognised here.
                if (ec || !self->isCurrent(g) || self->isConnected()) return;
                self->closeWithError(
                    g, socketError(AsyncSocketConnectTimeoutError, "Attempt to connect to host timed out"));
            });
        }
        // A host that may not be resolved is reported as host_not_found, which systemError places
        // in the NetDB domain, just like a name that does not exist.
        if (!NetworkAccess::mayResolve(host)) {
            asio::post(io, [self, g] { self->closeWithError(g, systemError(asio::error::host_not_found)); });
            return;
        }
        NetworkAccess::willLookUp(host);
        resolver.async_resolve(
            host, std::to_string(port),
            [self, g, host](const asio::error_code& ec, tcp::resolver::results_type results) {
                if (!self->isCurrent(g)) return;
                if (ec) {
                    self->closeWithError(g, systemError(ec));
                    return;
                }
                // async_connect calls this before trying each resolved address, and returning true
                // lets the attempt go ahead. Addresses are tried in turn until one accepts.
                auto announce = [host](const asio::error_code&, const tcp::endpoint& to) {
                    NetworkAccess::willConnect(host, to.address().to_string(), to.port());
                    return true;
                };
                asio::async_connect(self->socket, results, announce,
                                    [self, g](const asio::error_code& ec, const tcp::endpoint& to) {
                                        self->didConnect(g, ec, to);
                                    });
            });
    }

    void didConnect(std::uint64_t g, const asio::error_code& ec, const tcp::endpoint& to) {
        if (!isCurrent(g)) return;
        if (ec) {
            closeWithError(g, systemError(ec));
            return;
        }
        connectTimer.cancel();
        std::string host = to.address().to_string();
        std::uint16_t port = to.port();
        {
            std::lock_guard lock(mutex);
            state = State::Connected;
            connectedHost = host;
            connectedPort = port;
        }
        deliver([host, port](AsyncSocketDelegate& d, AsyncSocket& s) { d.socketDidConnect(s, host, port); });
        // Reads queued while connecting have no timer yet, as enqueueRead leaves them alone until
        // the socket is connected. Their time-out thus starts now and not when they were
        // requested.
        if (!reads.empty()) armReadTimer(g);
        // Reading starts even when no read is queued, so that a close by the peer is noticed on an
        // idle connection.
        readSome(g);
        completeReads(g);
        startWrite(g);
    }

    // Reads.

    void enqueueRead(std::uint64_t g, ReadOp op) {
        if (!isCurrent(g)) return;
        reads.push_back(op);
        // Behind another read this one just waits: completeReads arms its timer and serves it when
        // it reaches the front. Before the connection is up, didConnect does the same.
        if (!isConnected() || reads.size() > 1) return;
        armReadTimer(g);
        completeReads(g);
    }

    // Starts the time-out of the front read; the queue must not be empty. Setting a new expiry
    // cancels the earlier wait. A handler already on its way is caught by the id, which no longer
    // matches once its read has been answered.
    void armReadTimer(std::uint64_t g) {
        const ReadOp& op = reads.front();
        if (op.timeout <= 0) {
            readTimer.cancel();
            return;
        }
        readTimer.expires_after(timerDuration(op.timeout));
        readTimer.async_wait([self = shared_from_this(), g, id = op.id](const asio::error_code& ec) {
            if (ec || !self->isCurrent(g) || self->reads.empty() || self->reads.front().id != id) return;
            self->closeWithError(g, socketError(AsyncSocketReadTimeoutError, "Read operation timed out"));
        });
    }

    // Hands out what the reads ask for from the bytes read ahead, then keeps reading.
    void completeReads(std::uint64_t g) {
        while (!reads.empty()) {
            const ReadOp& op = reads.front();
            // A read without a length needs one byte and then takes all there is. With 10 bytes
            // ahead, a read of length 4 gets the first 4, and a following open read gets the other
            // 6.
            std::size_t need = op.toLength ? op.length : 1;
            if (readAhead.size() < need) break;
            std::size_t take = op.toLength ? op.length : readAhead.size();
            auto data = std::make_shared<Data>(readAhead.begin(), readAhead.begin() + std::ptrdiff_t(take));
            readAhead.erase(readAhead.begin(), readAhead.begin() + std::ptrdiff_t(take));
            // Copied first because `op` refers to the queue element that pop_front destroys.
            std::int64_t tag = op.tag;
            reads.pop_front();
            readTimer.cancel();
            deliver(
                [data, tag](AsyncSocketDelegate& d, AsyncSocket& s) { d.socketDidReadData(s, *data, tag); });
            if (!reads.empty()) armReadTimer(g);
        }
        // After the peer's close, what is left cannot grow: an unanswerable read or nothing left ends it.
        if (peerClosed && (readAhead.empty() || !reads.empty())) {
            closeWithError(g, socketError(AsyncSocketClosedError, "Socket closed by remote peer"));
            return;
        }
        readSome(g);
    }

    // Starts the next receive unless one is running; `chunk` is a single buffer, so two at once
    // would overwrite each other. At the limit it stops, which lets TCP slow the sender down, and
    // completeReads resumes it after bytes have been handed out. The limit is tested before
    // receiving, so readAhead can pass it by just under one chunk.
    void readSome(std::uint64_t g) {
        if (readingSome || peerClosed || !isConnected()) return;
        std::size_t limit = kReadAheadLimit;
        // A read of 3 MiB raises the limit to 3 MiB; with the usual 1 MiB its bytes could never
        // all arrive and it would wait forever.
        if (!reads.empty() && reads.front().toLength) limit = std::max(limit, reads.front().length);
        if (readAhead.size() >= limit) return;
        readingSome = true;
        socket.async_read_some(asio::buffer(chunk),
                               [self = shared_from_this(), g](const asio::error_code& ec, std::size_t count) {
                                   if (!self->isCurrent(g)) return;
                                   self->readingSome = false;
                                   // Stored before the error is looked at, so that completeReads
                                   // sees the final content of readAhead when the peer has closed.
                                   self->readAhead.insert(self->readAhead.end(), self->chunk.begin(),
                                                          self->chunk.begin() + std::ptrdiff_t(count));
                                   if (ec == asio::error::eof) {
                                       self->peerClosed = true;
                                   } else if (ec) {
                                       self->closeWithError(g, systemError(ec));
                                       return;
                                   }
                                   self->completeReads(g);
                               });
    }

    // Writes.

    void enqueueWrite(std::uint64_t g, WriteOp op) {
        if (!isCurrent(g)) return;
        writes.push_back(std::move(op));
        startWrite(g);
    }

    // Sends the front write if none is under way. async_write makes several partial sends for
    // large data, and a second one started meanwhile could mix its bytes in. The write stays at
    // the front until it is finished, since the time-out and the completion both look there.
    void startWrite(std::uint64_t g) {
        if (writing || writes.empty() || !isConnected()) return;
        writing = true;
        const WriteOp& op = writes.front();
        auto self = shared_from_this();
        if (op.timeout > 0) {
            writeTimer.expires_after(timerDuration(op.timeout));
            writeTimer.async_wait([self, g, id = op.id](const asio::error_code& ec) {
                if (ec || !self->isCurrent(g) || self->writes.empty() || self->writes.front().id != id)
                    return;
                self->closeWithError(g,
                                     socketError(AsyncSocketWriteTimeoutError, "Write operation timed out"));
            });
        }
        // The handler holds `data` because tearDown may clear the queue while asio still refers to
        // the bytes.
        asio::async_write(socket, asio::buffer(*op.data),
                          [self, g, data = op.data](const asio::error_code& ec, std::size_t) {
                              if (!self->isCurrent(g)) return;
                              self->writing = false;
                              if (ec) {
                                  self->closeWithError(g, systemError(ec));
                                  return;
                              }
                              self->writeTimer.cancel();
                              std::int64_t tag = self->writes.front().tag;
                              self->writes.pop_front();
                              self->deliver([tag](AsyncSocketDelegate& d, AsyncSocket& s) {
                                  d.socketDidWriteData(s, tag);
                              });
                              self->startWrite(g);
                          });
    }
};

AsyncSocket::AsyncSocket(std::weak_ptr<AsyncSocketDelegate> delegate,
                         std::shared_ptr<DispatchQueue> delegateQueue)
    : core_(std::make_shared<Core>(IoService::shared().context())) {
    core_->delegate = std::move(delegate);
    core_->delegateQueue = std::move(delegateQueue);
    core_->owner = this;
}

// Clearing the owner under deliveryMutex waits for an event running on another thread and silences
// those still queued. That lock is released before `mutex` is taken. The teardown is posted
// because the socket and timers belong to the I/O thread, and no disconnect event follows.
AsyncSocket::~AsyncSocket() {
    {
        std::lock_guard delivering(core_->deliveryMutex);
        core_->owner = nullptr;
    }
    std::lock_guard lock(core_->mutex);
    if (core_->state == Core::State::Disconnected) return;
    core_->state = Core::State::Disconnected;
    ++core_->generation;
    core_->post([core = core_.get()] { core->tearDown(); });
}

void AsyncSocket::setDelegate(std::weak_ptr<AsyncSocketDelegate> delegate) {
    std::lock_guard lock(core_->mutex);
    core_->delegate = std::move(delegate);
}

void AsyncSocket::setDelegateQueue(std::shared_ptr<DispatchQueue> delegateQueue) {
    std::lock_guard lock(core_->mutex);
    core_->delegateQueue = std::move(delegateQueue);
}

bool AsyncSocket::connectToHost(const std::string& host, std::uint16_t port, double timeout,
                                AsyncSocketError* error) {
    auto refuse = [&](int code, const std::string& description) {
        if (error) *error = socketError(code, description);
        return false;
    };
    if (host.empty())
        return refuse(AsyncSocketBadParamError,
                      "Invalid host parameter (nil or \"\"). Should be a domain name or IP address string.");
    if (port == 0) return refuse(AsyncSocketBadParamError, "Invalid port parameter (0).");
    std::uint64_t g = 0;
    {
        std::lock_guard lock(core_->mutex);
        if (core_->delegate.expired())
            return refuse(AsyncSocketBadConfigError,
                          "Attempting to connect without a delegate. Set a delegate first.");
        // Testing the state and moving to Connecting under one lock means that of two simultaneous
        // calls only one starts a connection.
        if (core_->state != Core::State::Disconnected)
            return refuse(
                AsyncSocketBadConfigError,
                "Attempting to connect while connected or accepting connections. Disconnect first.");
        core_->state = Core::State::Connecting;
        g = ++core_->generation;
    }
    core_->post([core = core_.get(), g, host, port, timeout] { core->startConnect(g, host, port, timeout); });
    return true;
}

void AsyncSocket::disconnect() {
    {
        std::lock_guard lock(core_->mutex);
        if (core_->state == Core::State::Disconnected) return;
        // Decided here, so the socket reads as disconnected (and may connect again) from now on.
        core_->state = Core::State::Disconnected;
        ++core_->generation;
        core_->connectedHost.clear();
        core_->connectedPort = 0;
    }
    // This work is posted before that of any later connectToHost, so the old connection is cleared
    // away before the new one starts.
    core_->post([core = core_.get()] {
        core->tearDown();
        core->deliver([](AsyncSocketDelegate& d, AsyncSocket& s) { d.socketDidDisconnect(s, std::nullopt); });
    });
}

void AsyncSocket::writeData(const Data& data, double timeout, std::int64_t tag) {
    if (data.empty()) return;
    std::uint64_t g = 0;
    {
        std::lock_guard lock(core_->mutex);
        if (core_->state == Core::State::Disconnected) return;
        // The generation stays the same from Connecting to Connected, so data queued before the
        // connection is up still belongs to it.
        g = core_->generation;
    }
    // The copy lets the caller change or free its data as soon as the call returns.
    auto bytes = std::make_shared<Data>(data);
    core_->post([core = core_.get(), g, bytes, timeout, tag] {
        core->enqueueWrite(g, Core::WriteOp{core->nextOpId++, bytes, timeout, tag});
    });
}

void AsyncSocket::readDataToLength(std::size_t length, double timeout, std::int64_t tag) {
    if (length == 0) return;
    std::uint64_t g = 0;
    {
        std::lock_guard lock(core_->mutex);
        if (core_->state == Core::State::Disconnected) return;
        g = core_->generation;
    }
    core_->post([core = core_.get(), g, length, timeout, tag] {
        core->enqueueRead(g, Core::ReadOp{core->nextOpId++, true, length, timeout, tag});
    });
}

void AsyncSocket::readDataWithTimeout(double timeout, std::int64_t tag) {
    std::uint64_t g = 0;
    {
        std::lock_guard lock(core_->mutex);
        if (core_->state == Core::State::Disconnected) return;
        g = core_->generation;
    }
    core_->post([core = core_.get(), g, timeout, tag] {
        // With toLength false the length is not used; completeReads takes whatever has arrived.
        core->enqueueRead(g, Core::ReadOp{core->nextOpId++, false, 0, timeout, tag});
    });
}

bool AsyncSocket::isConnected() const {
    return core_->isConnected();
}

bool AsyncSocket::isDisconnected() const {
    std::lock_guard lock(core_->mutex);
    return core_->state == Core::State::Disconnected;
}

std::string AsyncSocket::connectedHost() const {
    std::lock_guard lock(core_->mutex);
    return core_->connectedHost;
}

std::uint16_t AsyncSocket::connectedPort() const {
    std::lock_guard lock(core_->mutex);
    return core_->connectedPort;
}
