/*
 * Drives AsyncSocket against a TCP server on the loopback address and checks the sequence of
 * delegate events. Recorder turns each callback into a text line on the delegate queue, guarded by
 * a mutex, while the test thread spins the main run loop until enough lines or disconnects have
 * come in. Tests then usually drain the delegate queue before they compare, so that a surplus
 * event already queued is caught too. The fixture gives each test its own queue, recorder and
 * server, and the server's behaviour is scripted per test through onConnection.
 */
#include "platform/core/AsyncSocket.h"

#include "platform/core/Dispatch.h"
#include "platform/core/RunLoop.h"
#include "support/LocalTCPServer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr double kPatience = 20; // real seconds a test waits for the socket before failing

Data bytes(const std::string& text) {
    return Data(text.begin(), text.end());
}
std::string text(const Data& data) {
    return std::string(data.begin(), data.end());
}

// Records every event as a line ("connect", "write 1", "read 2 abc", "disconnect 4"), checking the queue.
class Recorder : public AsyncSocketDelegate {
public:
    explicit Recorder(std::shared_ptr<DispatchQueue> queue) : queue_(std::move(queue)) {}

    void socketDidConnect(AsyncSocket&, const std::string& host, std::uint16_t port) override {
        record("connect " + host + ":" + std::to_string(port));
    }
    void socketDidWriteData(AsyncSocket& sock, std::int64_t tag) override {
        record("write " + std::to_string(tag));
        // Runs after record() has let go of the mutex, still on the delegate queue, so a test can
        // start a follow-up write from inside the callback.
        if (onWrite) onWrite(sock, tag);
    }
    void socketDidReadData(AsyncSocket&, const Data& data, std::int64_t tag) override {
        record("read " + std::to_string(tag) + " " + text(data));
    }
    void socketDidDisconnect(AsyncSocket&, const std::optional<AsyncSocketError>& error) override {
        {
            // A scope of its own, because record() below locks the same non-recursive mutex. The
            // count therefore rises shortly before the "disconnect" line exists, which is why
            // tests call drain() between waitForDisconnects() and reading events().
            std::lock_guard lock(mutex_);
            ++disconnects_;
            lastError_ = error;
        }
        record(error ? "disconnect " + std::to_string(error->code) : "disconnect");
    }

    std::vector<std::string> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }
    int disconnects() const {
        std::lock_guard lock(mutex_);
        return disconnects_;
    }
    // Empty both before a disconnect and after one that carried no error; only disconnects() tells
    // the two apart.
    std::optional<AsyncSocketError> lastError() const {
        std::lock_guard lock(mutex_);
        return lastError_;
    }
    bool allOnQueue() const {
        std::lock_guard lock(mutex_);
        return allOnQueue_;
    }
    // Waits for at least this many, so a surplus disconnect does not spoil the wait itself; the
    // comparison of the whole event list afterwards catches it.
    bool waitForDisconnects(int count) {
        return RunLoop::main().runUntil([&] { return disconnects() >= count; }, kPatience);
    }
    bool waitForEvents(std::size_t count) {
        return RunLoop::main().runUntil([&] { return events().size() >= count; }, kPatience);
    }
    // Runs what the queue already holds.
    void drain() {
        // The queue is serial, so when this empty block has run, a callback that was still
        // recording its line has finished as well.
        queue_->sync([] {});
    }

    // Read on the delegate queue without the mutex, so it has to be set before the socket
    // connects.
    std::function<void(AsyncSocket&, std::int64_t)> onWrite;

private:
    void record(const std::string& line) {
        std::lock_guard lock(mutex_);
        // One callback off the queue clears the flag for good.
        if (!queue_->isCurrent()) allOnQueue_ = false;
        events_.push_back(line);
    }

    std::shared_ptr<DispatchQueue> queue_;
    mutable std::mutex mutex_;
    std::vector<std::string> events_;
    int disconnects_ = 0;
    std::optional<AsyncSocketError> lastError_;
    bool allOnQueue_ = true;
};

class AsyncSocketTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.isRunning()); }

    std::string connectLine() const { return "connect 127.0.0.1:" + std::to_string(server.port()); }

    // Declared before recorder, whose initialiser uses it: members are initialised in the order of
    // declaration.
    std::shared_ptr<DispatchQueue> queue = DispatchQueue::create("com.tavik.test.socketQueue");
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>(queue);
    LocalTCPServer server;
};

// The reply arrives as "abc" and "defghXYZ", cut differently from the reads of 8 and 3 bytes. The
// first read has to join two pieces ("abc" + "defgh"), and the second has to take the "XYZ" left
// over from the later piece.
TEST_F(AsyncSocketTest, WritesAndReadsExactLengthsOfASplitReply) {
    server.onConnection([](LocalTCPServer::Connection& c) {
        if (c.readExactly(5) != bytes("hello")) return;
        c.write("abc");
        if (c.readExactly(1) != bytes("!")) return; // the rest only after the client's second write
        c.write("defghXYZ");
        // Keeps the server's end open, so that the close comes from the client and is reported
        // without an error.
        c.waitForPeerClose();
    });
    AsyncSocket sock(recorder, queue);
    recorder->onWrite = [](AsyncSocket& s, std::int64_t tag) {
        // Answers only write 1. Without the check, the completion of write 3 would send another
        // "!", and so on without end.
        if (tag == 1) s.writeData(bytes("!"), 5, 3);
    };
    // Reads and writes queue up before the connection is there.
    ASSERT_TRUE(sock.connectToHost("127.0.0.1", server.port(), 5));
    sock.writeData(bytes("hello"), 15, 1);
    sock.readDataToLength(8, 15, 2);
    sock.readDataToLength(3, 15, 4);
    // Five events: the connect, writes 1 and 3, reads 2 and 4.
    ASSERT_TRUE(recorder->waitForEvents(5));
    EXPECT_TRUE(sock.isConnected());
    EXPECT_EQ(sock.connectedHost(), "127.0.0.1");
    EXPECT_EQ(sock.connectedPort(), server.port());

    sock.disconnect();
    // The state changes at once, before the test has waited for the delegate to hear of it.
    EXPECT_TRUE(sock.isDisconnected());
    sock.disconnect(); // nothing left to close
    ASSERT_TRUE(recorder->waitForDisconnects(1));
    recorder->drain();

    auto events = recorder->events();
    // The five events above plus a single disconnect, although disconnect() was called twice.
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events.front(), connectLine());
    EXPECT_EQ(events.back(), "disconnect");
    // A write's completion and the reply to it may be reported in either order, so lines are
    // looked up instead of comparing the whole list.
    auto has = [&](const std::string& line) {
        return std::find(events.begin(), events.end(), line) != events.end();
    };
    EXPECT_TRUE(has("write 1"));
    EXPECT_TRUE(has("write 3"));
    // Reads complete in the order asked, each with exactly its length.
    auto first = std::find(events.begin(), events.end(), "read 2 abcdefgh");
    auto second = std::find(events.begin(), events.end(), "read 4 XYZ");
    EXPECT_TRUE(first != events.end() && second != events.end() && first < second);
    EXPECT_TRUE(recorder->allOnQueue());
    EXPECT_EQ(recorder->disconnects(), 1);
}

TEST_F(AsyncSocketTest, ReadTimeOutEndsTheConnectionOnce) {
    AsyncSocket sock(recorder, queue); // the server stays silent
    ASSERT_TRUE(sock.connectToHost("127.0.0.1", server.port()));
    // The 38 bytes never come, so the 0.2 second limit runs out long before kPatience does.
    sock.readDataToLength(38, 0.2, 0);
    ASSERT_TRUE(recorder->waitForDisconnects(1));
    recorder->drain();

    // The 4 is AsyncSocketReadTimeoutError, checked by name below. The timed-out read gets no
    // event of its own.
    EXPECT_EQ(recorder->events(), (std::vector<std::string>{connectLine(), "disconnect 4"}));
    auto error = recorder->lastError();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain, kAsyncSocketErrorDomain);
    EXPECT_EQ(error->code, AsyncSocketReadTimeoutError);
    EXPECT_EQ(error->localizedDescription(), "Read operation timed out");
    EXPECT_TRUE(sock.isDisconnected());
}

// Read 1 wants exactly 4 bytes, read 2 takes whatever is there. "ab" leaves read 1 two bytes
// short, "abcd" satisfies it and leaves nothing for read 2, and "abcdef" leaves "ef" for read 2.
// The close is reported after the data, also when no read is waiting any more.
TEST_F(AsyncSocketTest, PeerClosingEndsTheConnectionOnceAfterWhatCanStillBeRead) {
    struct Case {
        std::string reply;
        std::vector<std::string> events; // after the connect line
    } cases[] = {
        {"ab", {"disconnect 7"}},                  // the read cannot be answered any more
        {"abcd", {"read 1 abcd", "disconnect 7"}}, // answered, then the close is seen
        {"abcdef", {"read 1 abcd", "read 2 ef", "disconnect 7"}},
    };
    for (const auto& test : cases) {
        LocalTCPServer closer;
        std::string reply = test.reply;
        closer.onConnection([reply](LocalTCPServer::Connection& c) {
            c.write(reply);
            c.close();
        });
        // A recorder per case keeps the event lists apart, while the delegate queue is shared.
        auto events = std::make_shared<Recorder>(queue);
        AsyncSocket sock(events, queue);
        ASSERT_TRUE(sock.connectToHost("127.0.0.1", closer.port(), 5));
        sock.readDataToLength(4, 5, 1);
        sock.readDataWithTimeout(5, 2);
        ASSERT_TRUE(events->waitForDisconnects(1)) << test.reply;
        events->drain();

        std::vector<std::string> expected{"connect 127.0.0.1:" + std::to_string(closer.port())};
        expected.insert(expected.end(), test.events.begin(), test.events.end());
        EXPECT_EQ(events->events(), expected) << test.reply;
        ASSERT_TRUE(events->lastError());
        EXPECT_EQ(events->lastError()->domain, kAsyncSocketErrorDomain);
        EXPECT_EQ(events->lastError()->description, "Socket closed by remote peer");
    }
}

TEST_F(AsyncSocketTest, RefusedConnectEndsWithOneDisconnect) {
    AsyncSocket sock(recorder, queue);
    // The call itself succeeds; the refusal is known only later and reaches the delegate as an
    // error.
    ASSERT_TRUE(sock.connectToHost("127.0.0.1", LocalTCPServer::unusedPort(), 5));
    sock.readDataToLength(4, 5, 0);
    ASSERT_TRUE(recorder->waitForDisconnects(1));
    recorder->drain();

    // The code is the system's errno, whose number differs between platforms, hence the constant.
    // There is no connect line, and the queued read ends without an event.
    EXPECT_EQ(recorder->events(), std::vector<std::string>{"disconnect " + std::to_string(ECONNREFUSED)});
    auto error = recorder->lastError();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain, kPOSIXErrorDomain);
    EXPECT_EQ(error->description, "Connection refused");
    EXPECT_TRUE(sock.isDisconnected());
}

TEST_F(AsyncSocketTest, BadCallsAreRefusedAtOnceWithoutEvents) {
    AsyncSocket sock(recorder, queue);
    AsyncSocketError error;
    EXPECT_FALSE(sock.connectToHost("", 36002, -1, &error));
    EXPECT_EQ(error.code, AsyncSocketBadParamError);
    EXPECT_EQ(error.domain, kAsyncSocketErrorDomain);
    EXPECT_FALSE(sock.connectToHost("127.0.0.1", 0, -1, &error));
    EXPECT_EQ(error.code, AsyncSocketBadParamError);

    // Without a delegate nobody could receive events, so this counts as bad configuration and not
    // as a bad parameter, although host and port are fine.
    AsyncSocket orphan({}, queue);
    EXPECT_FALSE(orphan.connectToHost("127.0.0.1", server.port(), -1, &error));
    EXPECT_EQ(error.code, AsyncSocketBadConfigError);

    // Reads and writes on a disconnected socket are dropped.
    sock.readDataToLength(4, 1, 0);
    // Had this write been kept for the later connection, it could turn up as "write 0" in the
    // final list.
    sock.writeData(bytes("x"), 1, 0);
    ASSERT_TRUE(sock.connectToHost("127.0.0.1", server.port()));
    // The refused call must leave the first attempt alone: the list at the end still holds its
    // connect line and a disconnect without an error.
    EXPECT_FALSE(sock.connectToHost("127.0.0.1", server.port(), -1, &error)); // still connecting or connected
    EXPECT_EQ(error.code, AsyncSocketBadConfigError);
    EXPECT_EQ(error.localizedDescription(),
              "Attempting to connect while connected or accepting connections. Disconnect first.");
    ASSERT_TRUE(recorder->waitForEvents(1));
    sock.disconnect();
    ASSERT_TRUE(recorder->waitForDisconnects(1));
    recorder->drain();
    EXPECT_EQ(recorder->events(), (std::vector<std::string>{connectLine(), "disconnect"}));
}

TEST_F(AsyncSocketTest, DisconnectedSocketConnectsAgain) {
    server.onConnection([](LocalTCPServer::Connection& c) {
        c.write("hi" + std::to_string(c.number()));
        c.waitForPeerClose();
    });
    AsyncSocket sock(recorder, queue);
    for (int round = 1; round <= 2; ++round) {
        ASSERT_TRUE(sock.connectToHost("127.0.0.1", server.port(), 5));
        sock.readDataWithTimeout(5, round);
        // Each finished round leaves three lines, and the current one adds connect and read: 3 * 1
        // - 1 = 2 in round 1, 3 * 2 - 1 = 5 in round 2.
        ASSERT_TRUE(recorder->waitForEvents(std::size_t(3 * round - 1)));
        sock.disconnect();
        ASSERT_TRUE(recorder->waitForDisconnects(round));
    }
    recorder->drain();
    EXPECT_EQ(recorder->events(), (std::vector<std::string>{connectLine(), "read 1 hi1", "disconnect",
                                                            connectLine(), "read 2 hi2", "disconnect"}));
    EXPECT_EQ(server.connectionCount(), 2u);
}

TEST_F(AsyncSocketTest, NoEventsAfterTheSocketIsDestroyed) {
    server.onConnection([](LocalTCPServer::Connection& c) {
        c.write("data");
        c.waitForPeerClose();
    });
    // Hold the delegate queue so that events pile up behind the block.
    std::mutex mutex;
    std::condition_variable changed;
    bool release = false;
    // The block refers to locals of this test, so it has to finish before they go; the drain()
    // below waits for that.
    queue->async([&] {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return release; });
    });

    auto sock = std::make_unique<AsyncSocket>(recorder, queue);
    ASSERT_TRUE(sock->connectToHost("127.0.0.1", server.port(), 5));
    sock->readDataToLength(4, 5, 1);
    // Becomes true while the delegate queue is blocked, so the connection state does not depend on
    // callbacks having run.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return sock->isConnected(); }, kPatience));
    // Has to return without waiting for the delegate queue, which stays blocked until release is
    // set further down.
    sock.reset();
    {
        std::lock_guard lock(mutex);
        // Set under the mutex, so the waiting block cannot check the flag and then miss the
        // wake-up.
        release = true;
    }
    changed.notify_all();
    recorder->drain();
    EXPECT_TRUE(recorder->events().empty());

    // The destroyed socket closed its connection.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return server.finishedConnectionCount() == 1; }, kPatience));
}

} // namespace
