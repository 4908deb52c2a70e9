/*
 * Runs one request and reply over a socket as a state machine driven by socket events and a timer.
 * The caller connects, waits for the connected callback and sends with tag 0; the client then
 * reads the head, learns the length from it, reads the rest and delivers the packet. state_
 * decides whether an arriving event still counts, so late events after a close are ignored.
 * Delivery leaves the connection open, and state_ must return to Idle through the close event
 * before another connect is accepted.
 */
#include "ads/TavikNetClient.h"

#include "ads/PackageHeader.h"
#include "platform/core/AsyncSocket.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"

// Captures each socket event on the socket queue and replays it on the main queue. Events of a socket
// that has since been replaced (resetForTesting) are dropped.
class TavikNetClient::Events : public AsyncSocketDelegate {
public:
    explicit Events(TavikNetClient& client) : client_(client) {}

    // Arguments are captured by value here and in the other events, because the work runs later,
    // after the socket's references may have ended.
    void socketDidConnect(AsyncSocket&, const std::string& host, std::uint16_t port) override {
        toMain([host, port](TavikNetClient& c) { c.socketDidConnect(host, port); });
    }
    void socketDidWriteData(AsyncSocket&, std::int64_t tag) override {
        toMain([tag](TavikNetClient& c) { c.socketDidWriteData(tag); });
    }
    void socketDidReadData(AsyncSocket&, const Data& data, std::int64_t tag) override {
        toMain([data, tag](TavikNetClient& c) { c.socketDidReadData(data, tag); });
    }
    void socketDidDisconnect(AsyncSocket&, const std::optional<AsyncSocketError>& error) override {
        toMain([error](TavikNetClient& c) { c.socketDidDisconnect(error); });
    }

private:
    template <class F> void toMain(F work) {
        std::weak_ptr<Events> self = std::static_pointer_cast<Events>(client_.events_);
        // The client never goes away; the check is against a replaced socket.
        dispatchAsyncToMain([this, self, work = std::move(work)] {
            // Drops the event when its Events object is gone, or when the weak pointer was taken
            // after a replacement and so locks a different object. The comparison must come before
            // client_ is used, since that reads through this.
            auto alive = self.lock();
            if (!alive || alive.get() != this) return;
            work(client_);
        });
    }

    TavikNetClient& client_;
};

TavikNetClient& TavikNetClient::sharedInstance() {
    // Lives for the rest of the process, so events in flight at exit never meet a dead client.
    static TavikNetClient* client = [] {
        auto* c = new TavikNetClient();
        c->initWithNoArgument();
        return c;
    }();
    return *client;
}

TavikNetClient::TavikNetClient() = default;
TavikNetClient::~TavikNetClient() = default;

void TavikNetClient::initWithNoArgument() {
    // The queue is created once and kept across resetForTesting; only the events object and the
    // socket are made anew.
    if (!socketQueue_) socketQueue_ = DispatchQueue::create(kSocketQueueLabel);
    events_ = std::make_shared<Events>(*this);
    asyncSocket_ = std::make_unique<AsyncSocket>(events_, socketQueue_);
    netData_.clear();
    packageLength_ = 0;
}

bool TavikNetClient::connectToHost(const std::string& host, std::uint16_t port, AsyncSocketError* error) {
    AsyncSocketError refusal;
    bool started = false;
    if (state_ != State::Idle) {
        // The socket may already read as closed while its close is still on the way to us.
        refusal = AsyncSocketError{kAsyncSocketErrorDomain, AsyncSocketBadConfigError,
                                   "Attempting to connect while connected or accepting connections. "
                                   "Disconnect first."};
    } else {
        started = asyncSocket_->connectToHost(host, port, -1, &refusal);
    }
    if (!started) {
        if (error) *error = refusal;
        TLOG_ERROR("[NetClient] [{}:{}] Connecting fail: {}", host, port, refusal.localizedDescription());
        return false;
    }
    // Set only after the socket has accepted, so a refusal leaves the previous host, port and
    // state untouched. The connect event cannot overtake these lines: it waits in the main queue
    // until this call returns.
    host_ = host;
    port_ = port;
    pendingError_.reset();
    state_ = State::Connecting;
    TLOG_INFO("[NetClient] [{}:{}] Connecting......", host_, port_);
    return true;
}

void TavikNetClient::disconnect() {
    TLOG_INFO("[NetClient] [{}:{}] Closing......", host_, port_);
    stopWatch();
    if (state_ == State::Idle || state_ == State::Closing) return;
    // Set before the socket is told to close, so read or write events already queued find Closing
    // and are ignored. Idle follows only in socketDidDisconnect.
    state_ = State::Closing;
    asyncSocket_->disconnect();
}

void TavikNetClient::sendData(const Data& data, std::int64_t tag) {
    TLOG_INFO("[NetClient] [{}:{}] Sending data: length={}, tag={}......", host_, port_, data.size(), tag);
    if (state_ == State::Idle || state_ == State::Closing) return; // the socket drops it too
    state_ = State::Writing;
    asyncSocket_->writeData(data, -1, tag);
    // Each write or read gets its own number, which lets an outdated timer recognise that its
    // operation is over.
    startWatch(++operation_, AsyncSocketWriteTimeoutError);
}

void TavikNetClient::recvPackageHead() {
    netData_.clear();
    packageLength_ = 0;
    state_ = State::ReadingHead;
    asyncSocket_->readDataToLength(PackageHeader::kHeadLength, -1, kRequestTag);
    startWatch(++operation_, AsyncSocketReadTimeoutError);
}

// Call only after the length has been accepted. The subtraction is unsigned: a total of 100 asks
// for 62 more bytes, but one of 30 would wrap to a huge count.
void TavikNetClient::recvPackageBody() {
    state_ = State::ReadingBody;
    asyncSocket_->readDataToLength(std::size_t(packageLength_ - PackageHeader::kHeadLength), -1, kRequestTag);
    startWatch(++operation_, AsyncSocketReadTimeoutError);
}

void TavikNetClient::socketDidConnect(const std::string& /*host*/, std::uint16_t /*port*/) {
    // A connect event that arrives after disconnect finds Closing and is not reported.
    if (state_ != State::Connecting) return;
    state_ = State::Connected;
    TLOG_INFO("[NetClient] [{}:{}] Connected", host_, port_);
    if (auto d = delegate()) d->clientDidConnectToHost(*this, host_, port_);
}

void TavikNetClient::socketDidWriteData(std::int64_t tag) {
    if (state_ != State::Writing) return;
    stopWatch();
    // Set before the delegate runs, so that the check after the callback can tell whether it sent
    // again or closed.
    state_ = State::Connected;
    if (auto d = delegate()) d->clientDidSendDataToHost(*this, host_, port_, tag);
    // The delegate may have closed the connection meanwhile.
    if (tag == kRequestTag && state_ == State::Connected) recvPackageHead();
}

void TavikNetClient::socketDidReadData(const Data& data, std::int64_t tag) {
    if (state_ != State::ReadingHead && state_ != State::ReadingBody) return;
    stopWatch();
    netData_.insert(netData_.end(), data.begin(), data.end());

    // The buffer's size tells the two steps apart. For a packet of 100 bytes the first event
    // leaves 38, so the length is read and 62 more are requested; the second brings the buffer to
    // 100 and falls through to delivery, head included.
    if (netData_.size() == PackageHeader::kHeadLength) {
        packageLength_ = PackageHeader::totalLengthOfHead(netData_.data(), netData_.size());
        if (PackageHeader::isAcceptedTotalLength(packageLength_)) {
            TLOG_INFO("[NetClient] Read package head success, package_length={}", packageLength_);
            recvPackageBody();
        } else {
            TLOG_ERROR("[NetClient] Read package head fail, package_length={}", packageLength_);
            // No error is recorded for a refused length, so the delegate learns of it only through
            // the close, without having received data.
            disconnect();
        }
        return;
    }

    if (netData_.size() != packageLength_) {
        TLOG_ERROR("[NetClient] Recv data fail, data_length={}", netData_.size());
        disconnect();
        return;
    }
    state_ = State::Delivered;
    if (auto d = delegate()) d->clientDidRecvData(*this, netData_, host_, port_, tag);
}

void TavikNetClient::socketDidDisconnect(const std::optional<AsyncSocketError>& socketError) {
    stopWatch();
    // The socket's own error takes precedence; the recorded time-out fills in when it reports
    // none. It is cleared next so that it cannot colour a later close.
    std::optional<AsyncSocketError> error = socketError ? socketError : pendingError_;
    pendingError_.reset();
    state_ = State::Idle;
    if (error)
        TLOG_ERROR("[NetClient] [{}:{}] Closed with error: {}", host_, port_, error->localizedDescription());
    else
        TLOG_INFO("[NetClient] [{}:{}] Closed", host_, port_);
    // state_ is already Idle here, so the delegate may connect again from inside this callback.
    if (auto d = delegate()) d->clientDidDisconnectToHost(*this, host_, port_, error);
}

// At most one timer runs, and each step starts a fresh one: write, head and body may take just
// under 15 seconds each, so nearly 45 together.
void TavikNetClient::startWatch(std::uint64_t operation, int timeoutCode) {
    stopWatch();
    watch_ = RunLoop::main().after(kTimeout, [this, operation, timeoutCode] {
        watch_.reset();
        // If the timer was set for operation 2 and operation 3 is now running, the numbers differ
        // and nothing is closed.
        if (operation != operation_ || state_ == State::Idle || state_ == State::Closing) return;
        // Must be recorded before the disconnect, as socketDidDisconnect takes the reason from
        // here.
        pendingError_ =
            AsyncSocketError{kAsyncSocketErrorDomain, timeoutCode,
                             timeoutCode == AsyncSocketWriteTimeoutError ? "Write operation timed out"
                                                                         : "Read operation timed out"};
        state_ = State::Closing;
        asyncSocket_->disconnect();
    });
}

void TavikNetClient::stopWatch() {
    if (watch_) RunLoop::main().cancel(*watch_);
    watch_.reset();
}

void TavikNetClient::resetForTesting() {
    // Comes first because operation_ restarts at 0 below: a timer left over could otherwise match
    // a new operation with the same number.
    stopWatch();
    asyncSocket_.reset(); // waits for an event being delivered; later ones are dropped
    events_.reset();
    delegate_.reset();
    host_.clear();
    port_ = 0;
    state_ = State::Idle;
    operation_ = 0;
    pendingError_.reset();
    initWithNoArgument();
}
