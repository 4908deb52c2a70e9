/*
 * Drives the ad network client against a TCP server on the loopback address, with the server's
 * side of each connection scripted by the test. The delegate turns callbacks into short lines, so
 * a test can compare their whole order. Connecting triggers the send, a write with tag 0 leads to
 * reading the head and then the body, and the delegate disconnects once it has the reply. The
 * client is one shared instance whose read time-outs follow the main run loop's manual clock, so
 * both are reset around each test and a test must run that loop to see events.
 */
#include "ads/TavikNetClient.h"
#include "ads/PackageCoder.h"
#include "ads/PackageHeader.h"

#include "platform/core/Dispatch.h"
#include "platform/core/RunLoop.h"
#include "support/LocalTCPServer.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <vector>

namespace {

// Records every event as a line, and checks that each arrives on the main thread.
class RecordingDelegate : public TavikNetClientProtocol {
public:
    void clientDidConnectToHost(TavikNetClient&, const std::string& host, std::uint16_t) override {
        record("connect " + host);
        // The send starts inside the connect callback, so a test has to fill `sendOnConnect`
        // before it connects; left empty, the client connects and sends nothing.
        if (sendOnConnect) TavikNetClient::sharedInstance().sendData(*sendOnConnect, sendTag);
    }
    void clientDidDisconnectToHost(TavikNetClient&, const std::string&, std::uint16_t,
                                   const std::optional<AsyncSocketError>& error) override {
        // Gives "close" or, for instance, "close error 111". Both begin with "close", which
        // closed() relies on.
        record(error ? "close error " + std::to_string(error->code) : "close");
        closeError = error;
    }
    void clientDidRecvData(TavikNetClient& client, const Data& data, const std::string&, std::uint16_t,
                           std::int64_t tag) override {
        record("recv " + std::to_string(data.size()) + " tag " + std::to_string(tag));
        received = data;
        // The client hangs up first after a whole reply, which is why a good exchange ends in
        // "close" without an error.
        client.disconnect();
    }
    void clientDidSendDataToHost(TavikNetClient&, const std::string&, std::uint16_t,
                                 std::int64_t tag) override {
        record("sent tag " + std::to_string(tag));
    }

    // Looks at the last event only. A test that connects again with the same delegate must clear
    // `events` first, or the old close would end the next wait at once.
    bool closed() const { return !events.empty() && events.back().rfind("close", 0) == 0; }

    std::vector<std::string> events;
    std::optional<Data> sendOnConnect;
    std::int64_t sendTag = 0;
    Data received;
    std::optional<AsyncSocketError> closeError;
    // Stays set after the first callback off the main thread. Recording does not fail the test by
    // itself, so a test has to check this flag.
    bool offMain = false;

private:
    void record(std::string line) {
        if (!DispatchQueue::isMainThread()) offMain = true;
        events.push_back(std::move(line));
    }
};

// A packet whose head announces `total` bytes, `size` bytes long in all (the total by default).
Data packetAnnouncing(std::uint32_t total, std::optional<std::size_t> size = std::nullopt) {
    // The size is free of the announced total, which is how cut-off packets are made: (100, 20)
    // gives 20 bytes that start with 00 00 00 64. The rest is filler.
    Data p(size.value_or(total), 0x20);
    // Most significant byte first, so 1048575, or 0x000FFFFF, becomes 00 0F FF FF.
    std::uint8_t be[4] = {std::uint8_t(total >> 24), std::uint8_t(total >> 16), std::uint8_t(total >> 8),
                          std::uint8_t(total)};
    // The size check matters for a total of 0 with the default size, where the packet has no bytes
    // to write to.
    for (std::size_t i = 0; i < 4 && i < p.size(); ++i)
        p[i] = be[i];
    return p;
}

// A well-formed reply carrying the JSON body.
Data netClientReplyPacket(const std::string& body) {
    PackageHeader header;
    // The total counts head and body together: a body of "{}" gives a body length of 2 and a total
    // of kLength + 2.
    header.totalLength = std::uint32_t(PackageHeader::kLength + body.size());
    header.bodyLength = std::uint32_t(body.size());
    // The buffer holds just the head at first, so that writeTo has room for it; the body is
    // appended afterwards.
    Data p(PackageHeader::kLength);
    header.writeTo(p.data());
    p.insert(p.end(), body.begin(), body.end());
    return p;
}

// Reads one request packet off the connection; empty when it did not come whole.
std::optional<Data> readRequest(LocalTCPServer::Connection& c) {
    // The head has to be read first, since only its body length tells how many more bytes belong
    // to the request.
    auto header = c.readExactly(PackageHeader::kLength);
    if (!header) return std::nullopt;
    std::size_t length = PackageHeader::readFrom(header->data()).bodyLength;
    auto body = c.readExactly(length);
    if (!body) return std::nullopt;
    // Head and body are joined again, so the result can be compared byte for byte with what the
    // client sent.
    header->insert(header->end(), body->begin(), body->end());
    return header;
}

Data request() {
    ADRequestList r;
    r.clientVension = 1;
    r.appID = "1234";
    auto p = PackageCoder::encodePackage(r, 0);
    // A failed encoding comes back as empty data, so `sendOnConnect` is set either way.
    return p ? *p : Data{};
}

} // namespace

class TavikNetClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoop::main().resetForTesting();
        // Lets a test pass a fifteen-second time-out by moving the clock, without waiting that
        // long.
        RunLoop::main().useManualClock();
        TavikNetClient::sharedInstance().resetForTesting();
        delegate = std::make_shared<RecordingDelegate>();
        TavikNetClient::sharedInstance().setDelegate(delegate);
    }
    void TearDown() override {
        TavikNetClient::sharedInstance().resetForTesting();
        RunLoop::main().resetForTesting();
    }

    TavikNetClient& client() { return TavikNetClient::sharedInstance(); }

    // Events arrive through the main run loop, so waiting must run it; blocking the main thread
    // would hold them back. False means that the condition was not met within the limit.
    bool waitFor(const std::function<bool()>& done) { return RunLoop::main().runUntil(done, 60); }
    bool waitClosed() {
        return waitFor([&] { return delegate->closed(); });
    }

    // Connects to the server and sends the request once connected.
    void exchange(LocalTCPServer& server) {
        delegate->sendOnConnect = request();
        ASSERT_TRUE(client().connectToHost("127.0.0.1", server.port()));
    }

    std::shared_ptr<RecordingDelegate> delegate;
};

TEST_F(TavikNetClientTest, ExchangeDeliversWholeReplyThenClosesWithoutError) {
    const Data reply = netClientReplyPacket(R"({"appShowType":0,"appList":[{"appID":"1"}]})");
    // Declared before the server, like `reply`, so that both outlive it; the script uses them by
    // reference.
    std::promise<Data> got;
    LocalTCPServer server;
    server.onConnection([&](LocalTCPServer::Connection& c) {
        auto r = readRequest(c);
        got.set_value(r.value_or(Data{}));
        c.write(reply);
        // The server holds its end open, so the close that the delegate sees is the client's own.
        c.waitForPeerClose();
    });
    LogCapture log(true);
    exchange(server);
    // The main run loop has not run since the connect, so the state is still Connecting however
    // fast the server accepts.
    EXPECT_EQ(client().state(), TavikNetClient::State::Connecting);
    ASSERT_TRUE(waitClosed());

    EXPECT_EQ(delegate->events,
              (std::vector<std::string>{"connect 127.0.0.1", "sent tag 0",
                                        "recv " + std::to_string(reply.size()) + " tag 0", "close"}));
    EXPECT_EQ(delegate->received, reply);
    EXPECT_FALSE(delegate->offMain);
    EXPECT_EQ(got.get_future().get(), *delegate->sendOnConnect);
    // The length read from the head is still there after the connection has closed.
    EXPECT_EQ(client().packageLength(), reply.size());
    EXPECT_EQ(client().state(), TavikNetClient::State::Idle);
    EXPECT_EQ(client().socketQueue()->label(), "com.tavik.tavikNetClient.socketQueue");

    const std::string where = "[NetClient] [127.0.0.1:" + std::to_string(server.port()) + "] ";
    EXPECT_TRUE(log.hasMessage(where + "Connecting......", LogFlagInfo));
    EXPECT_TRUE(log.hasMessage(where + "Connected", LogFlagInfo));
    EXPECT_TRUE(log.hasMessage(
        where + "Sending data: length=" + std::to_string(delegate->sendOnConnect->size()) + ", tag=0......",
        LogFlagInfo));
    EXPECT_TRUE(log.hasMessage("[NetClient] Read package head success, package_length=" +
                                   std::to_string(reply.size()),
                               LogFlagInfo));
    EXPECT_TRUE(log.hasMessage(where + "Closing......", LogFlagInfo));
    EXPECT_TRUE(log.hasMessage(where + "Closed", LogFlagInfo));
}

TEST_F(TavikNetClientTest, HeadLengthBoundsDecideWhetherTheBodyIsRead) {
    struct Case {
        std::uint32_t total;
        bool accepted;
    };
    // Accepted totals run from 39, a head with one byte of body, to 1048575; 38 and 1048576 are
    // the nearest refused values. 0xFFFFFFFF would be -1 in a signed 32-bit integer, and the log
    // line must show it as 4294967295.
    for (const Case& c : {Case{0, false}, Case{38, false}, Case{39, true}, Case{44, true},
                          Case{1048575, true}, Case{1048576, false}, Case{0xFFFFFFFF, false}}) {
        SCOPED_TRACE(c.total);
        // The delegate serves all rounds, and the "close" left by the last one would satisfy
        // waitClosed() before this exchange has begun.
        delegate->events.clear();
        // A refused head is followed by nothing: the client must not wait for a body.
        const Data packet = c.accepted ? packetAnnouncing(c.total) : packetAnnouncing(c.total, 38);
        LocalTCPServer server;
        server.onConnection([&](LocalTCPServer::Connection& conn) {
            readRequest(conn);
            conn.write(packet);
            conn.waitForPeerClose();
        });
        LogCapture log(true);
        exchange(server);
        ASSERT_TRUE(waitClosed());
        if (c.accepted) {
            // The third event, after "connect" and "sent"; at() throws if it did not come.
            EXPECT_EQ(delegate->events.at(2), "recv " + std::to_string(c.total) + " tag 0");
            EXPECT_EQ(delegate->received, packet);
        } else {
            // A refused head ends in a plain "close" with no error, so only the log tells the
            // reason.
            EXPECT_EQ(delegate->events,
                      (std::vector<std::string>{"connect 127.0.0.1", "sent tag 0", "close"}));
            EXPECT_TRUE(log.hasMessage("[NetClient] Read package head fail, package_length=" +
                                           std::to_string(c.total),
                                       LogFlagError));
        }
    }
}

TEST_F(TavikNetClientTest, BrokenRepliesCloseWithTheirErrorAndDeliverNothing) {
    struct Case {
        const char* name;
        std::function<void(LocalTCPServer::Connection&)> script;
        int code; // 0: a close without error
    };
    const std::vector<Case> cases = {
        {"closed before any reply",
         [](LocalTCPServer::Connection& c) {
             readRequest(c);
             c.close();
         },
         AsyncSocketClosedError},
        {"short head",
         [](LocalTCPServer::Connection& c) {
             readRequest(c);
             // Only 20 bytes of the 38-byte head arrive, so the announced length of 100 is not
             // acted on.
             c.write(packetAnnouncing(100, 20));
             c.close();
         },
         AsyncSocketClosedError},
        {"short body",
         [](LocalTCPServer::Connection& c) {
             readRequest(c);
             // The head is whole this time, but only 22 of the 62 body bytes follow it.
             c.write(packetAnnouncing(100, 60));
             c.close();
         },
         AsyncSocketClosedError},
        {"closed before reading the request", [](LocalTCPServer::Connection& c) { c.close(); },
         -1}, // the write may fail or the read see the end: either way an error
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delegate->events.clear();
        // Cleared so that an error from the round before cannot pass for this round's.
        delegate->closeError.reset();
        LocalTCPServer server;
        server.onConnection(c.script);
        LogCapture log(true);
        exchange(server);
        ASSERT_TRUE(waitClosed());
        ASSERT_TRUE(delegate->closeError.has_value());
        // The case with code -1 skips this comparison and only needs some error, as its outcome
        // depends on timing.
        if (c.code > 0) {
            EXPECT_EQ(delegate->closeError->code, c.code);
        }
        for (const auto& e : delegate->events)
            EXPECT_EQ(e.rfind("recv", 0), std::string::npos) << e;
        EXPECT_EQ(log.count("Closed with error: ", LogFlagError), 1);
        EXPECT_EQ(client().state(), TavikNetClient::State::Idle);
    }
}

TEST_F(TavikNetClientTest, RefusedConnectionEndsWithAnErrorAndBusySocketRefusesAtOnce) {
    LogCapture log(true);
    const std::uint16_t port = LocalTCPServer::unusedPort();
    // Connecting to a port where nobody listens still starts well; the refusal comes later, as an
    // event.
    ASSERT_TRUE(client().connectToHost("127.0.0.1", port));

    // A second connect while the first is under way is refused at once, with no event of its own.
    AsyncSocketError busy;
    EXPECT_FALSE(client().connectToHost("127.0.0.1", port, &busy));
    EXPECT_EQ(busy.code, AsyncSocketBadConfigError);
    EXPECT_TRUE(log.hasMessage("[NetClient] [127.0.0.1:" + std::to_string(port) +
                                   "] Connecting fail: " + busy.localizedDescription(),
                               LogFlagError));

    ASSERT_TRUE(waitClosed());
    // 111 is ECONNREFUSED on Linux, passed on unchanged in the POSIX domain. A list of one line
    // also proves that the busy refusal above added none.
    EXPECT_EQ(delegate->events, std::vector<std::string>{"close error 111"});
    EXPECT_EQ(delegate->closeError->domain, kPOSIXErrorDomain);

    AsyncSocketError bad;
    EXPECT_FALSE(client().connectToHost("", 36002, &bad));
    EXPECT_EQ(bad.code, AsyncSocketBadParamError);
    // Gives a callback that was queued by mistake the chance to arrive before the events are
    // counted.
    RunLoop::main().runPending();
    EXPECT_EQ(delegate->events.size(), 1u);
}

TEST_F(TavikNetClientTest, SilentServerTimesOutAfterFifteenSecondsOnTheRunLoopClock) {
    LocalTCPServer server;
    server.onConnection([](LocalTCPServer::Connection& c) {
        readRequest(c);
        // Keeps the connection open without a reply, so the read time-out is what ends it.
        c.waitForPeerClose(30);
    });
    LogCapture log(true);
    exchange(server);
    // The clock may move only once the head read has begun, because the fifteen seconds are
    // counted from there.
    ASSERT_TRUE(waitFor([&] { return client().state() == TavikNetClient::State::ReadingHead; }));

    RunLoop::main().runFor(14.9);
    // The condition stays false on purpose: the loop just runs for a moment, so that a close
    // coming too early from the socket's queue would be seen.
    RunLoop::main().runUntil([] { return false; }, 0.05);
    EXPECT_FALSE(delegate->closed());

    // Brings the clock from 14.9 to the full 15 seconds.
    RunLoop::main().runFor(0.1);
    ASSERT_TRUE(waitClosed());
    EXPECT_EQ(delegate->closeError->code, AsyncSocketReadTimeoutError);
    EXPECT_TRUE(log.contains("Closed with error: Read operation timed out", LogFlagError));
}

TEST_F(TavikNetClientTest, SlowBodyIsWaitedForWithinItsOwnTimeOut) {
    const Data reply = netClientReplyPacket(R"({"appShowType":1,"appList":[]})");
    std::promise<void> release;
    // A shared future can be copied into the script below; capturing a plain one would make the
    // lambda move-only.
    auto released = release.get_future().share();
    LocalTCPServer server;
    server.onConnection([&, released](LocalTCPServer::Connection& c) {
        readRequest(c);
        // Sends the 38-byte head alone and holds the body back until the test releases it, which
        // parks the client in ReadingBody.
        c.write(Data(reply.begin(), reply.begin() + 38));
        released.wait();
        c.write(Data(reply.begin() + 38, reply.end()));
        c.waitForPeerClose();
    });
    LogCapture log(true);
    exchange(server);
    ASSERT_TRUE(waitFor([&] { return client().state() == TavikNetClient::State::ReadingBody; }));

    // Each read has its own 15 seconds: 14 seconds into the body read nothing has timed out.
    RunLoop::main().runFor(14);
    // Released only after the clock has moved, so the body arrives 14 seconds into its read and
    // must still be accepted.
    release.set_value();
    ASSERT_TRUE(waitClosed());
    EXPECT_EQ(delegate->received, reply);
    EXPECT_EQ(delegate->events.back(), "close");
}

TEST_F(TavikNetClientTest, WriteWithOtherTagStartsNoRead) {
    std::promise<Data> got;
    LocalTCPServer server;
    server.onConnection([&](LocalTCPServer::Connection& c) {
        got.set_value(readRequest(c).value_or(Data{}));
        c.write(netClientReplyPacket("{}")); // never read by the client
        c.waitForPeerClose();
    });
    // The other tests send with tag 0, the one that starts the head read; any other value would do
    // here.
    delegate->sendTag = 5;
    LogCapture log(true);
    exchange(server);
    ASSERT_TRUE(waitFor([&] { return delegate->events.size() == 2; }));
    EXPECT_EQ(delegate->events.back(), "sent tag 5");
    // Still Connected and not ReadingHead, although a reply is on its way.
    EXPECT_EQ(client().state(), TavikNetClient::State::Connected);
    // Makes sure that the server has finished reading the request before the quiet period is
    // checked.
    got.get_future().wait();
    RunLoop::main().runFor(20); // no read, so no time-out either
    // The clock is now past the fifteen-second limit, so a read started by mistake would add a
    // close as a third event.
    RunLoop::main().runUntil([] { return false; }, 0.05);
    EXPECT_EQ(delegate->events.size(), 2u);

    client().disconnect();
    ASSERT_TRUE(waitClosed());
    EXPECT_EQ(delegate->events.back(), "close");
}
