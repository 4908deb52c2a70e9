/*
 * Drives the process-wide CGI client against an HTTP server run by the test itself. SetUp
 * registers the routes and then installs the client with the server's base URL, because requests
 * name just the last part of the path. A test sends a request with a delegate, runs the main run
 * loop until that delegate has an answer, and then compares what the delegate, the server and the
 * log recorded. The client and the loop are shared by the tests, so both are reset before and
 * after each one.
 */
#include "ads/CgiHTTPClient.h"

#include "platform/core/RunLoop.h"
#include "support/LocalHTTPServer.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <optional>

namespace cgihttpclienttest {

namespace {

constexpr double kPatience = 20; // real seconds to wait for an answer before failing

// Counts successes and failures in the same counter, so a wait on `answers` ends whichever way the
// request goes. The test then looks at `response` or `error` to learn which it was.
struct RecordingDelegate : CgiHTTPClientProcotol {
    int answers = 0;
    std::optional<Value> response;
    std::optional<HTTPError> error;
    // Kept to compare addresses with the shared client; the tests never dereference it.
    CgiHTTPClient* client = nullptr;
    bool cgiHTTPClientDidGotResponse(CgiHTTPClient& c, const Value& r) override {
        ++answers, response = r, client = &c;
        return true;
    }
    bool cgiHTTPClientDidFailWithError(CgiHTTPClient& c, const HTTPError& e) override {
        ++answers, error = e, client = &c;
        return true;
    }
};

// Implements neither operation.
struct SilentDelegate : CgiHTTPClientProcotol {};

// Gives each test fresh routes, an empty request record and a client already pointed at the
// server. A test that needs no client has to reset it again itself.
class CgiHTTPClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        loop.resetForTesting();
        // The loop's own clock stands still unless a test moves it, while `kPatience` still limits
        // the waits in real time.
        loop.useManualClock();
        CgiHTTPClient::resetForTesting();
        ASSERT_TRUE(server.isRunning());
        // JSON served as text/html: the client has to accept this type and parse the body all the
        // same.
        server.route("/cgi/echo", 200, "text/html", R"({"ret":0,"list":[1,2]})");
        // The body is valid JSON of an ordinary type, so the status 500 alone makes this request
        // fail.
        server.route("/cgi/broken", 500, "application/json", R"({"ret":1})");
        // Status and type pass here and the parser fails, which is why this route ends in another
        // error domain than the others.
        server.route("/cgi/notjson", 200, "text/plain", "<html>");
        // The reverse of the previous route: `{}` would parse, but the content type is refused.
        server.route("/cgi/movie", 200, "video/quicktime", "{}");
        ASSERT_TRUE(CgiHTTPClient::initWithRequestPrefix(server.baseURL() + "/cgi"));
    }
    void TearDown() override {
        CgiHTTPClient::resetForTesting();
        loop.resetForTesting();
    }

    RunLoop& loop = RunLoop::main();
    LocalHTTPServer server;
};

} // namespace

TEST_F(CgiHTTPClientTest, GetCarriesParametersInTheQueryAndHandsTheAnswerOver) {
    LogCapture capture(true);
    // SetUp installed a client before the capture began, so the client is installed again to get
    // its list of content types into the captured log.
    ASSERT_TRUE(CgiHTTPClient::initWithRequestPrefix(server.baseURL() + "/cgi"));
    EXPECT_TRUE(capture.contains("acceptableContentTypes={(", LogFlagInfo));
    EXPECT_TRUE(capture.contains("\"text/html\"", LogFlagInfo));
    auto delegate = std::make_shared<RecordingDelegate>();
    // The parameters are given as uid, then n, but the query must read `n=2&uid=7`: keys come out
    // sorted, and the number 2 and the string "7" are both written as bare text.
    CgiHTTPClient::sendRequest("echo", Value(ValueDictionary{{"uid", Value("7")}, {"n", Value(2)}}),
                               CgiHTTPClient::kGET, delegate);
    ASSERT_TRUE(loop.runUntil([&] { return delegate->answers > 0; }, kPatience));
    ASSERT_TRUE(delegate->response);
    EXPECT_EQ((*delegate->response)["ret"].asInt(), 0);
    EXPECT_EQ(delegate->client, CgiHTTPClient::sharedClient().get());

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].query, "n=2&uid=7");
    EXPECT_TRUE(requests[0].body.empty());

    auto messages = capture.messages();
    // Index of the first message that starts with the prefix, or -1. `rfind(prefix, 0)` can match
    // only at position 0, so a message that merely contains the text doesn't count.
    auto at = [&](const std::string& prefix) {
        for (std::size_t i = 0; i < messages.size(); ++i)
            if (messages[i].rfind(prefix, 0) == 0) return int(i);
        return -1;
    };
    const int sent = at("Try to send CGI request: echo");
    const int got = at("Got CGI response success: ");
    ASSERT_GE(sent, 0);
    // With `sent` at least 0, this puts `got` at 1 or more, so `messages[got - 1]` below exists.
    ASSERT_GT(got, sent);
    // The answer line sits between two attention lines.
    EXPECT_TRUE(messages[got - 1].find("@@@@@@@@@@") != std::string::npos);
    EXPECT_TRUE(messages[got + 1].find("@@@@@@@@@@") != std::string::npos);
    EXPECT_FALSE(capture.contains("Please implement CgiHTTPClientProcotol"));
}

TEST_F(CgiHTTPClientTest, PutCarriesParametersAsAJsonBody) {
    auto delegate = std::make_shared<RecordingDelegate>();
    CgiHTTPClient::sendRequest("echo", Value(ValueDictionary{{"uid", Value("7")}}), CgiHTTPClient::kPUT,
                               delegate);
    ASSERT_TRUE(loop.runUntil([&] { return delegate->answers > 0; }, kPatience));
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "PUT");
    EXPECT_TRUE(requests[0].query.empty());
    EXPECT_EQ(requests[0].body, R"({"uid":"7"})");
    // Compares the start of the header, so a charset after the media type is allowed.
    EXPECT_EQ(requests[0].headers["content-type"].rfind("application/json", 0), 0u);
}

TEST_F(CgiHTTPClientTest, FailuresReachTheDelegateWithTheError) {
    struct Case {
        const char* path;
        const char* domain;
    };
    // One failure per cause: bad status, unparsable body, refused type, and a path with no route.
    // Just the unparsable body reports the Cocoa domain.
    const Case cases[] = {{"broken", kHTTPResponseSerializationErrorDomain},
                          {"notjson", kCocoaErrorDomain},
                          {"movie", kHTTPResponseSerializationErrorDomain},
                          {"missing", kHTTPResponseSerializationErrorDomain}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // A new capture and delegate per case, so an error line or answer left from the previous
        // path can't satisfy the checks.
        LogCapture capture(true);
        auto delegate = std::make_shared<RecordingDelegate>();
        CgiHTTPClient::sendRequest(c.path, Value(), CgiHTTPClient::kGET, delegate);
        ASSERT_TRUE(loop.runUntil([&] { return delegate->answers > 0; }, kPatience));
        ASSERT_TRUE(delegate->error);
        EXPECT_EQ(delegate->error->domain, c.domain);
        EXPECT_FALSE(delegate->response);
        // The expected line is built from the delegate's own error, so log and delegate must
        // describe the same failure.
        EXPECT_TRUE(capture.hasMessage("Got CGI response fail: " + delegate->error->localizedDescription(),
                                       LogFlagError));
    }
}

TEST_F(CgiHTTPClientTest, OtherMethodsSendNothingAndSayNothingMore) {
    LogCapture capture(true);
    auto delegate = std::make_shared<RecordingDelegate>();
    // Method number 2 is treated as neither GET nor PUT: the attempt is logged, then the call ends
    // without a request or an answer.
    CgiHTTPClient::sendRequest("echo", Value(), 2, delegate);
    // Compares the whole list, so one extra line of any level would fail the test.
    EXPECT_EQ(capture.messages(), std::vector<std::string>{"Try to send CGI request: echo"});
    // A later request is the first one the server sees.
    auto later = std::make_shared<RecordingDelegate>();
    CgiHTTPClient::sendRequest("echo?later=1", Value(), CgiHTTPClient::kGET, later);
    ASSERT_TRUE(loop.runUntil([&] { return later->answers > 0; }, kPatience));
    // Lets work still queued on the loop run first, so a late answer to the first delegate would
    // be seen by the checks below.
    loop.runPending();
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(delegate->answers, 0);
}

TEST_F(CgiHTTPClientTest, ADelegateWithoutTheOperationsIsToldOncePerRequest) {
    // One path that succeeds and one that fails, since either outcome calls a different operation
    // of the delegate.
    for (const char* path : {"echo", "broken"}) {
        SCOPED_TRACE(path);
        LogCapture capture(true);
        auto delegate = std::make_shared<SilentDelegate>();
        CgiHTTPClient::sendRequest(path, Value(), CgiHTTPClient::kGET, delegate);
        // This delegate records nothing, so the log line is the sign that the answer has arrived.
        ASSERT_TRUE(loop.runUntil([&] { return capture.contains("Please implement CgiHTTPClientProcotol"); },
                                  kPatience));
        // Gives a second copy of the message the chance to appear before the lines are counted.
        loop.runPending();
        auto messages = capture.messages();
        EXPECT_EQ(capture.count("Please implement CgiHTTPClientProcotol"), 1);
        EXPECT_EQ(messages.back(), "Please implement CgiHTTPClientProcotol");
    }
}

TEST_F(CgiHTTPClientTest, WithoutAClientNothingIsSent) {
    // Drops the client that SetUp installed; sending must then do nothing, not even call the
    // delegate.
    CgiHTTPClient::resetForTesting();
    LogCapture capture(true);
    auto delegate = std::make_shared<RecordingDelegate>();
    CgiHTTPClient::sendRequest("echo", Value(), CgiHTTPClient::kGET, delegate);
    loop.runPending();
    EXPECT_EQ(delegate->answers, 0);
    EXPECT_EQ(server.requests().size(), 0u);
    // A prefix with the ftp scheme is refused, and the refusal leaves no shared client behind.
    EXPECT_FALSE(CgiHTTPClient::initWithRequestPrefix("ftp://example.invalid/"));
    EXPECT_EQ(CgiHTTPClient::sharedClient(), nullptr);
}

} // namespace cgihttpclienttest
