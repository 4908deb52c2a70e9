/*
 * Exercises an HTTP client against small servers on the local machine, from building URLs and
 * query strings to decoding answers, reporting errors and saving downloads. A fixture gives each
 * test a fresh server and the shared main run loop. Asynchronous requests go through track(),
 * whose callbacks fill an Outcome, and the test must turn the loop until its done flag is set,
 * since the callbacks arrive on the main thread. Synchronous requests block the calling thread and
 * need no loop. Routes have to be registered before the request that uses them.
 */
#include "platform/core/HTTPClient.h"

#include "platform/core/Dispatch.h"
#include "platform/core/FileSystem.h"
#include "platform/core/HTTPTransferEngine.h"
#include "platform/core/NetworkAccess.h"
#include "platform/core/RunLoop.h"
#include "support/LocalHTTPServer.h"
#include "support/LocalTCPServer.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace httpclienttest {

namespace {

constexpr double kPatience = 20; // real seconds a test waits for an answer before failing

// Holds what the callbacks of one request delivered. They write through a reference, so an Outcome
// has to outlive its request. Success fills value and failure fills error, while calls counts both
// kinds, so that a second callback for the same request would show.
struct Outcome {
    bool done = false;
    bool onMainThread = false;
    int calls = 0;
    std::shared_ptr<HTTPTask> task;
    std::optional<Value> value;
    std::optional<HTTPError> error;
};

// The loop is the one main loop of the process, so it is reset both before and after a test, and
// nothing queued by one test runs in the next. The server is a member, and gtest builds a new
// fixture for each test, so routes and recorded requests start out empty.
class HTTPClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        loop.resetForTesting();
        ASSERT_TRUE(server.isRunning());
    }
    void TearDown() override { loop.resetForTesting(); }

    // A null client is reported with EXPECT, because gtest's ASSERT macros return without a value
    // and so cannot be used in a function that returns one.
    std::shared_ptr<HTTPClient> client(const std::string& path = "") {
        auto c = HTTPClient::create(server.baseURL() + path);
        EXPECT_NE(c, nullptr);
        return c;
    }

    // Starts a request through `start` with callbacks that record into `out`.
    static std::shared_ptr<HTTPTask>
    track(Outcome& out,
          const std::function<std::shared_ptr<HTTPTask>(HTTPClient::Success, HTTPClient::Failure)>& start) {
        // What start returns is passed on unchanged, so a test can see the null task of a request
        // that could not be built. Taking the request as a function lets GET and dataTask share
        // the same recording callbacks.
        return start(
            [&out](const std::shared_ptr<HTTPTask>& task, const Value& value) {
                out.done = true;
                ++out.calls;
                out.onMainThread = DispatchQueue::isMainThread();
                out.task = task;
                out.value = value;
            },
            [&out](const std::shared_ptr<HTTPTask>& task, const HTTPError& error) {
                out.done = true;
                ++out.calls;
                out.onMainThread = DispatchQueue::isMainThread();
                out.task = task;
                out.error = error;
            });
    }

    // Turns the main loop until a callback has run; merely sleeping here would block the thread
    // the callbacks need. If kPatience runs out, the failure is recorded but the test goes on with
    // an Outcome that has neither value nor error, so callers assert on one of these before they
    // read it.
    Outcome get(HTTPClient& c, const std::string& path, const Value& parameters = Value()) {
        Outcome out;
        track(out, [&](auto success, auto failure) { return c.GET(path, parameters, success, failure); });
        EXPECT_TRUE(loop.runUntil([&] { return out.done; }, kPatience)) << path;
        return out;
    }

    RunLoop& loop = RunLoop::main();
    LocalHTTPServer server;
};

TEST_F(HTTPClientTest, GetDecodesJSONUnderTheBasePathOnTheMainThread) {
    server.route("/release/ad-config.txt", 200, "application/json", R"({"crc": 7, "list": [1, "two"]})");
    auto c = client("/release"); // no terminal "/": the client adds one
    EXPECT_EQ(c->baseURL(), server.baseURL() + "/release/");

    // The space and the "&" inside the value must be escaped, or the server would see a third
    // parameter: "a b&c" has to arrive as a%20b%26c, after id because the keys are sorted.
    Value parameters(ValueDictionary{{"id", "123"}, {"q", "a b&c"}});
    Outcome out = get(*c, "ad-config.txt", parameters);

    ASSERT_TRUE(out.value) << (out.error ? out.error->debugDescription() : "");
    EXPECT_TRUE(out.onMainThread);
    EXPECT_EQ((*out.value)["crc"].asInt(), 7);
    EXPECT_EQ((*out.value)["list"].at(1).asString(), "two");
    ASSERT_TRUE(out.task && out.task->response());
    EXPECT_EQ(out.task->response()->statusCode, 200);
    EXPECT_EQ(out.task->response()->mimeType, "application/json");
    EXPECT_EQ(out.task->state(), HTTPTask::State::Completed);

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/release/ad-config.txt");
    EXPECT_EQ(requests[0].query, "id=123&q=a%20b%26c");
    // A finished task is no longer listed by its client once its callback has run.
    EXPECT_TRUE(c->tasks().empty());
}

// Both bodies are valid JSON, so the content type alone decides. Parameters after the type do not
// count in the comparison: "text/plain; charset=utf-8" is accepted as soon as "text/plain" is in
// the set.
TEST_F(HTTPClientTest, JSONSerializerAcceptsOnlyItsContentTypesUntilWidened) {
    server.route("/plain", 200, "text/plain; charset=utf-8", R"({"ok": true})");
    server.route("/html", 200, "text/html", R"({"ok": true})");
    auto c = client();
    EXPECT_EQ(c->acceptableContentTypes(),
              (std::set<std::string>{"application/json", "text/json", "text/javascript"}));

    for (const char* path : {"/plain", "/html"}) {
        Outcome refused = get(*c, path);
        ASSERT_TRUE(refused.error) << path;
        EXPECT_EQ(refused.error->domain, kHTTPResponseSerializationErrorDomain);
        EXPECT_EQ(refused.error->code, URLErrorCode::CannotDecodeContentData);
        // The status is still 200: the exchange itself went well, and the error comes from the
        // step that decodes the answer.
        EXPECT_EQ(refused.error->statusCode, 200);
        EXPECT_NE(refused.error->description.find("unacceptable content-type: text/"), std::string::npos);
    }

    c->addAcceptableContentTypes({"text/plain", "text/html"});
    // The types are listed in sorted order whatever the order in which they were added, one to a
    // line with four spaces before it, so "text/html" comes ahead of "text/javascript" although it
    // was added later.
    EXPECT_EQ(
        c->acceptableContentTypesDescription(),
        "{(\n    \"application/json\",\n    \"text/html\",\n    \"text/javascript\",\n    \"text/json\",\n"
        "    \"text/plain\"\n)}");
    for (const char* path : {"/plain", "/html"}) {
        Outcome accepted = get(*c, path);
        ASSERT_TRUE(accepted.value) << path;
        EXPECT_TRUE((*accepted.value)["ok"].asBool());
    }
}

// The body of a refused answer is not decoded into a value, even when it is valid JSON as in the
// 404 case. The task still carries the response, so a caller can look at the status there as well
// as in the error.
TEST_F(HTTPClientTest, UnacceptableStatusFailsWithTheStatus) {
    server.route("/missing", 404, "application/json", R"({"error": "gone"})");
    server.route("/broken", 503, "text/html", "<html></html>"); // the status wins over the content type
    auto c = client();

    Outcome missing = get(*c, "/missing");
    ASSERT_TRUE(missing.error);
    EXPECT_TRUE(missing.onMainThread);
    EXPECT_EQ(missing.error->domain, kHTTPResponseSerializationErrorDomain);
    EXPECT_EQ(missing.error->code, URLErrorCode::BadServerResponse);
    EXPECT_EQ(missing.error->statusCode, 404);
    EXPECT_EQ(missing.error->localizedDescription(), "Request failed: not found (404)");
    ASSERT_TRUE(missing.task && missing.task->response());
    EXPECT_EQ(missing.task->response()->statusCode, 404);

    Outcome broken = get(*c, "/broken");
    ASSERT_TRUE(broken.error);
    // If the content type were checked first, this text/html answer would give
    // CannotDecodeContentData instead.
    EXPECT_EQ(broken.error->code, URLErrorCode::BadServerResponse);
    EXPECT_EQ(broken.error->localizedDescription(), "Request failed: service unavailable (503)");
}

// The top level must be an array or a dictionary, so 42 and "text" fail although they are JSON
// values by themselves. A body of one space is no failure: it succeeds with a null value, and
// callers have to expect null on the success path.
TEST_F(HTTPClientTest, BodiesThatAreNoJSONContainerFailWith3840AndEmptyBodiesGiveNull) {
    struct Case {
        const char* body;
        bool fails;
    } cases[] = {
        {"not json at all", true},
        {"{\"open\": ", true},
        {"42", true},
        {"\"text\"", true},
        {"", false},
        {" ", false},
        {"[]", false},
    };
    auto c = client();
    int n = 0;
    for (const auto& test : cases) {
        std::string path = "/case" + std::to_string(n++);
        server.route(path, 200, "application/json", test.body);
        Outcome out = get(*c, path);
        if (test.fails) {
            ASSERT_TRUE(out.error) << test.body;
            EXPECT_EQ(out.error->domain, kCocoaErrorDomain);
            EXPECT_EQ(out.error->code, kJSONReadingErrorCode);
        } else {
            ASSERT_TRUE(out.value) << test.body;
            // Of the bodies that succeed, "[]" alone gives a value that is not null, namely an
            // empty array.
            EXPECT_EQ(out.value->isNull(), std::string(test.body) != "[]") << test.body;
        }
    }
}

TEST_F(HTTPClientTest, TransportFailuresMapToURLErrorCodes) {
    server.route("/slow", 200, "application/json", "{}", 10);
    auto c = client();
    // The time-out of 0.3 s lies far below the 10 given to the route. The check on the elapsed
    // time, under 5 s, then shows that the time-out ended the request and not a late answer.
    c->setTimeoutInterval(0.3);
    auto started = std::chrono::steady_clock::now();
    Outcome slow = get(*c, "/slow");
    ASSERT_TRUE(slow.error);
    EXPECT_EQ(slow.error->domain, kURLErrorDomain);
    EXPECT_EQ(slow.error->code, URLErrorCode::TimedOut);
    EXPECT_TRUE(slow.error->isTimedOut());
    EXPECT_EQ(slow.error->localizedDescription(), "The request timed out.");
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 5);

    // Nothing listens on this port, so the connection is refused at once, which must be told apart
    // from a time-out and from a connection lost later.
    auto closed = HTTPClient::create("http://127.0.0.1:" + std::to_string(LocalTCPServer::unusedPort()));
    Outcome refused = get(*closed, "ad-config.txt");
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->code, URLErrorCode::CannotConnectToHost);
    EXPECT_EQ(refused.error->localizedDescription(), "Could not connect to the server.");
    EXPECT_TRUE(refused.onMainThread);

    // A server that takes the request and hangs up without answering.
    LocalTCPServer hangUp;
    // Reading four bytes first makes sure that the connection stood and the request was on its
    // way, so the failure is a lost connection and not a refused one.
    hangUp.onConnection([](LocalTCPServer::Connection& connection) { connection.readExactly(4); });
    auto lost = HTTPClient::create("http://127.0.0.1:" + std::to_string(hangUp.port()));
    Outcome dropped = get(*lost, "x");
    ASSERT_TRUE(dropped.error);
    EXPECT_EQ(dropped.error->code, URLErrorCode::NetworkConnectionLost);
}

// A URL that cannot be used gives no task to hold on to, yet the failure callback still runs,
// later and from the main loop. Callers therefore handle such errors in the same place as network
// errors and need not expect a callback inside the call itself.
TEST_F(HTTPClientTest, RequestsThatCannotBeBuiltFailOnTheMainQueueWithoutATask) {
    auto c = client();
    struct Case {
        const char* url;
        int code;
    } cases[] = {
        {"file:///etc/passwd", URLErrorCode::UnsupportedURL},
        {"gopher://example.com/", URLErrorCode::UnsupportedURL},
        {"http://exa mple.com/", URLErrorCode::BadURL},
    };
    // The URLs are absolute, so the client's base does not replace their scheme or host. An
    // unknown scheme and a malformed host get different codes: the space in "exa mple.com" gives
    // BadURL.
    for (const auto& test : cases) {
        Outcome out;
        auto task = track(
            out, [&](auto success, auto failure) { return c->GET(test.url, Value(), success, failure); });
        EXPECT_EQ(task, nullptr);
        EXPECT_FALSE(out.done); // never before the caller's turn ends
        ASSERT_TRUE(loop.runUntil([&] { return out.done; }, kPatience));
        ASSERT_TRUE(out.error) << test.url;
        EXPECT_EQ(out.error->code, test.code) << test.url;
    }
    EXPECT_TRUE(server.requests().empty());

    EXPECT_EQ(HTTPClient::create("ftp://example.com/"), nullptr);
    EXPECT_EQ(HTTPClient::create("no scheme"), nullptr);
    auto unbound = HTTPClient::create("");
    ASSERT_NE(unbound, nullptr);
    EXPECT_EQ(unbound->absoluteURL("relative"), std::nullopt);
}

// Resolution follows the usual rules for relative URLs, with the base taken as a folder because
// the client ends it with "/". Without that slash, "ad-config.txt" would replace "release" instead
// of going below it. A path that starts with "/" drops the whole base path, ".." climbs from
// release/ to ad/, and a full URL ignores the base.
TEST_F(HTTPClientTest, PathsResolveAgainstTheBaseURL) {
    auto c = HTTPClient::create("http://127.0.0.1:8080/tavik_config/ad/release");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->absoluteURL("ad-config.txt"), "http://127.0.0.1:8080/tavik_config/ad/release/ad-config.txt");
    EXPECT_EQ(c->absoluteURL("/lookup"), "http://127.0.0.1:8080/lookup");
    EXPECT_EQ(c->absoluteURL("../x.json"), "http://127.0.0.1:8080/tavik_config/ad/x.json");
    EXPECT_EQ(c->absoluteURL("https://other.example/a?b=1"), "https://other.example/a?b=1");
    EXPECT_EQ(c->absoluteURL(""), "http://127.0.0.1:8080/tavik_config/ad/release/");
}

// Sorting the keys makes the same parameters give the same string. Array items repeat their key
// with "[]", nested dictionaries put the inner key in brackets, true becomes 1, and a null value
// leaves the bare key without "=". In a value "/" and "?" stay as they are, while "=", "&", "#",
// "+" and "%" are escaped; other characters are escaped as UTF-8 bytes, so "ë" becomes %C3%AB.
TEST_F(HTTPClientTest, QueryStringsAreSortedNestedAndEscaped) {
    struct Case {
        Value parameters;
        std::string query;
    } cases[] = {
        {Value(), ""},
        {Value(ValueDictionary{}), ""},
        {Value(ValueDictionary{{"b", 2}, {"a", "x y"}}), "a=x%20y&b=2"},
        {Value(ValueDictionary{{"flag", true}, {"ratio", 0.5}}), "flag=1&ratio=0.5"},
        {Value(ValueDictionary{{"ids", ValueArray{"1", "2"}}}), "ids%5B%5D=1&ids%5B%5D=2"},
        {Value(ValueDictionary{{"user", ValueDictionary{{"name", "Zoë"}}}}), "user%5Bname%5D=Zo%C3%AB"},
        {Value(ValueDictionary{{"empty", Value()}}), "empty"},
        {Value(ValueDictionary{{"path", "a/b?c=d&e#f+g%"}}), "path=a/b?c%3Dd%26e%23f%2Bg%25"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(HTTPClient::queryStringFromParameters(test.parameters), test.query) << test.query;

    // Parameters join a query that the path already has.
    server.route("/lookup", 200, "application/json", "{}");
    auto c = client();
    get(*c, "/lookup?entity=iPadSoftware", Value(ValueDictionary{{"id", "42"}}));
    ASSERT_EQ(server.requests().size(), 1u);
    // The parameters are joined on with "&"; a second "?" would become part of the value of
    // entity.
    EXPECT_EQ(server.requests()[0].query, "entity=iPadSoftware&id=42");
}

TEST_F(HTTPClientTest, BodyMethodsSendParametersAsJSON) {
    server.routeHandler("/cgi", [](const LocalHTTPServer::Request& request) {
        LocalHTTPServer::Response response;
        response.contentType = "application/json";
        // The request body is put into the answer without quotes, so it is parsed there as JSON.
        // The echo can equal the parameters just when the client wrote valid JSON and read the
        // same values back.
        response.body = R"({"method": ")" + request.method + R"(", "type": ")" +
                        request.headers.at("content-type") + R"(", "echo": )" + request.body + "}";
        return response;
    });
    auto c = client();
    Value parameters(ValueDictionary{{"name", "ball"}, {"count", 3}});
    for (const char* method : {"PUT", "POST"}) {
        Outcome out;
        track(out, [&](auto success, auto failure) {
            return c->dataTask(method, "/cgi", parameters, success, failure);
        });
        ASSERT_TRUE(loop.runUntil([&] { return out.done; }, kPatience));
        ASSERT_TRUE(out.value) << method;
        EXPECT_EQ((*out.value)["method"].asString(), method);
        EXPECT_EQ((*out.value)["type"].asString(), "application/json");
        EXPECT_EQ((*out.value)["echo"], parameters);
    }
    // With these methods the parameters travel in the body alone and must not show up in the URL
    // as well.
    for (const auto& request : server.requests())
        EXPECT_TRUE(request.query.empty());
}

TEST_F(HTTPClientTest, RedirectsAreFollowedUpToALimit) {
    server.redirect("/old", "/new");
    server.route("/new", 200, "application/json", R"({"moved": true})");
    server.redirect("/loop", "/loop");
    auto c = client();

    Outcome moved = get(*c, "/old");
    ASSERT_TRUE(moved.value);
    EXPECT_TRUE((*moved.value)["moved"].asBool());
    // The response names the URL that finally answered, not the one asked for.
    EXPECT_EQ(moved.task->response()->url, server.baseURL() + "/new");

    // This local hides the fixture's loop inside the test; get() is a member function and still
    // turns the real one.
    Outcome loop = get(*c, "/loop");
    ASSERT_TRUE(loop.error);
    EXPECT_EQ(loop.error->code, URLErrorCode::HTTPTooManyRedirects);
    EXPECT_EQ(server.requestCount("/loop"), 6u); // the first request and five redirects
}

TEST_F(HTTPClientTest, OtherSerializersDecodeTextAndBytes) {
    server.route("/note.txt", 200, "text/plain", "hello");
    // The length is given because the bytes contain a zero: built from the literal alone, the
    // string would end after "PNG" with 4 bytes instead of 6.
    server.route("/icon.png", 200, "image/png", std::string("\x89PNG\0\1", 6));
    auto c = client();

    c->setResponseSerializer(HTTPClient::ResponseSerializer::Text);
    EXPECT_EQ(c->acceptableContentTypes(), std::nullopt);
    Outcome text = get(*c, "/note.txt");
    ASSERT_TRUE(text.value);
    EXPECT_EQ(text.value->asString(), "hello");

    // The image serializer checks the content type and hands over the bytes as they came; these
    // six are no complete picture and still succeed. The text serializer has no list of types,
    // hence the nullopt above.
    c->setResponseSerializer(HTTPClient::ResponseSerializer::Image);
    Outcome image = get(*c, "/icon.png");
    ASSERT_TRUE(image.value);
    EXPECT_EQ(image.value->data(), (Data{0x89, 'P', 'N', 'G', 0, 1}));
    Outcome notImage = get(*c, "/note.txt");
    ASSERT_TRUE(notImage.error);
    EXPECT_EQ(notImage.error->code, URLErrorCode::CannotDecodeContentData);
}

// Two requests to the same route run side by side, so that cancelling one task can be shown to
// leave the other alone. A cancelled request still reports, through its failure callback, and that
// callback comes from the main loop like the others.
TEST_F(HTTPClientTest, CancelledTasksFailWithCancelled) {
    server.route("/slow", 200, "application/json", "{}", 10);
    auto c = client();
    Outcome first, second;
    auto task =
        track(first, [&](auto success, auto failure) { return c->GET("/slow", Value(), success, failure); });
    track(second, [&](auto success, auto failure) { return c->GET("/slow", Value(), success, failure); });
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(c->tasks().size(), 2u);

    task->cancel();
    ASSERT_TRUE(loop.runUntil([&] { return first.done; }, kPatience));
    ASSERT_TRUE(first.error);
    EXPECT_TRUE(first.error->isCancelled());
    EXPECT_EQ(first.error->code, URLErrorCode::Cancelled);
    EXPECT_FALSE(second.done);

    c->cancelAllTasks();
    ASSERT_TRUE(loop.runUntil([&] { return second.done; }, kPatience));
    ASSERT_TRUE(second.error);
    EXPECT_TRUE(second.error->isCancelled());
    // One callback for each request: cancelAllTasks() must not report the first task a second
    // time.
    EXPECT_EQ(first.calls + second.calls, 2);
    EXPECT_TRUE(c->tasks().empty());
}

TEST_F(HTTPClientTest, DestroyedClientCallsNothing) {
    server.route("/slow", 200, "application/json", "{}", 10);
    server.route("/fast", 200, "application/json", "{}");
    auto doomed = client();
    Outcome abandoned;
    auto task = track(abandoned, [&](auto success, auto failure) {
        return doomed->GET("/slow", Value(), success, failure);
    });
    // Waits until the server has the request, so that the client is destroyed in the middle of a
    // transfer and not before it began.
    ASSERT_TRUE(loop.runUntil([&] { return server.requestCount("/slow") == 1; }, kPatience));
    doomed.reset();
    // The test's own pointer keeps the task alive after its client is gone. The task must still
    // reach Completed, which shows that the transfer was ended and not left running.
    ASSERT_TRUE(loop.runUntil([&] { return task->state() == HTTPTask::State::Completed; }, kPatience));

    // The engine ends transfers one after another, so the later answer is handed over after the first.
    auto other = client();
    Outcome later = get(*other, "/fast");
    EXPECT_TRUE(later.value);
    EXPECT_FALSE(abandoned.done);
}

// The synchronous call returns the answer as it came, without the checks of a serializer: a 404 is
// a response with a body and no error, and JSON sent as text/plain is fine. The error is set when
// no answer could be had, as with a time-out or a URL that has no host.
TEST_F(HTTPClientTest, SynchronousRequestsBlockAndReturnEveryAnswer) {
    server.route("/release/ad-config.txt", 200, "text/plain", R"({"crc": 1})");
    server.route("/missing", 404, "text/html", "nope");
    server.route("/slow", 200, "application/json", "{}", 10);

    auto ok =
        HTTPClient::sendSynchronousRequest(HTTPRequest(server.baseURL() + "/release/ad-config.txt", 10));
    EXPECT_FALSE(ok.error);
    ASSERT_TRUE(ok.response);
    EXPECT_EQ(ok.response->statusCode, 200);
    EXPECT_EQ(std::string(ok.data.begin(), ok.data.end()), R"({"crc": 1})");

    auto missing = HTTPClient::sendSynchronousRequest(HTTPRequest(server.baseURL() + "/missing", 10));
    EXPECT_FALSE(missing.error);
    ASSERT_TRUE(missing.response);
    EXPECT_EQ(missing.response->statusCode, 404);
    EXPECT_EQ(std::string(missing.data.begin(), missing.data.end()), "nope");

    // Also from a background thread, as the store lookups do.
    HTTPClient::SyncResult slow;
    // The 0.3 passed beside the request is the time-out that applies here. The result is written
    // by the worker, so it may be read only after join().
    std::thread worker(
        [&] { slow = HTTPClient::sendSynchronousRequest(HTTPRequest(server.baseURL() + "/slow"), 0.3); });
    worker.join();
    ASSERT_TRUE(slow.error);
    EXPECT_EQ(slow.error->code, URLErrorCode::TimedOut);

    auto bad = HTTPClient::sendSynchronousRequest(HTTPRequest("relative/path", 10));
    ASSERT_TRUE(bad.error);
    EXPECT_EQ(bad.error->code, URLErrorCode::BadURL);
}

// Once every transfer is cancelled, as at the process's exit, later ones end cancelled too, until a test's
// reset lets them run again.
TEST_F(HTTPClientTest, AfterEveryTransferIsCancelledAResetLetsNewOnesRun) {
    server.route("/release/ad-config.txt", 200, "text/plain", R"({"crc": 1})");
    const HTTPRequest request(server.baseURL() + "/release/ad-config.txt", 10);
    HTTPTransferEngine::ensureStarted(); // a process that never started it has nothing to cancel
    HTTPTransferEngine::cancelAll();
    auto cancelled = HTTPClient::sendSynchronousRequest(request);
    ASSERT_TRUE(cancelled.error);
    EXPECT_EQ(cancelled.error->code, URLErrorCode::Cancelled);

    // Cancelling holds for the whole process and not just for the transfers then running, so
    // without this reset the tests that follow in the same process would get Cancelled too.
    HTTPTransferEngine::resetForTesting();
    auto answered = HTTPClient::sendSynchronousRequest(request);
    EXPECT_FALSE(answered.error);
    ASSERT_TRUE(answered.response);
    EXPECT_EQ(answered.response->statusCode, 200);
}

// The failing download goes first, while the destination still holds "old", to show that an error
// answer leaves the existing file alone. On failure the callback gets an empty path, on success
// the destination.
TEST_F(HTTPClientTest, DownloadsReplaceTheDestinationOnlyWhenComplete) {
    const TempDir temp("tavik-download");
    const std::string& folder = temp.path();
    std::string destination = FileSystem::joinPath(folder, "0.mov");
    ASSERT_TRUE(FileSystem::writeFileAtomically(destination, std::string("old")));

    server.route("/files/0.mov", 200, "video/quicktime", std::string(100000, 'm'));
    server.route("/files/gone.mov", 404, "text/html", "missing");
    auto c = client("/files");

    struct Download {
        bool done = false;
        bool onMainThread = false;
        std::string path;
        std::optional<HTTPError> error;
    };
    auto download = [&](const std::string& name) {
        Download d;
        // The limit of 0 does not cut the answer short: the 100000 bytes below arrive whole.
        c->downloadFile(name, destination, 0, [&d](const auto&, const std::string& path, const auto& error) {
            d.done = true;
            d.onMainThread = DispatchQueue::isMainThread();
            d.path = path;
            d.error = error;
        });
        EXPECT_TRUE(loop.runUntil([&] { return d.done; }, kPatience));
        return d;
    };

    Download failed = download("gone.mov");
    ASSERT_TRUE(failed.error);
    EXPECT_EQ(failed.error->statusCode, 404);
    EXPECT_TRUE(failed.path.empty());
    EXPECT_EQ(FileSystem::readTextFile(destination), "old");

    Download done = download("0.mov");
    EXPECT_FALSE(done.error);
    EXPECT_TRUE(done.onMainThread);
    EXPECT_EQ(done.path, destination);
    EXPECT_EQ(FileSystem::readTextFile(destination), std::string(100000, 'm'));

    // No temporary file is left behind.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++files;
    EXPECT_EQ(files, 1u);
}

// A download's temporary carries its writer's pid, as the atomic writes' do, so the launch's sweep removes
// the one a killed download left and keeps a running one's. A download also removes, beside its destination,
// what killed downloads left: its own destination's in that form, and any in the older form
// ("<destination>.download-" and six letters or digits). Links, names that only look alike and other
// destinations' temporaries of a running process stay.
TEST_F(HTTPClientTest, ADownloadRemovesWhatKilledDownloadsLeftBesideIt) {
    const TempDir temp("tavik-download-leftovers");
    const TempDir elsewhere("tavik-download-elsewhere");
    const std::string& folder = temp.path();
    const std::string destination = FileSystem::joinPath(folder, "0.mov");
    const std::string gone = "2147483646"; // above any pid the kernel hands out
    const std::string running = std::to_string(::getpid());
    struct Case {
        std::string name;
        bool stays;
    };
    // The names that stay differ from a leftover in one point: five or seven characters instead of
    // six, an underscore among them, no destination name in front, or something after the six
    // characters. In the newer form the pid decides, so the file carrying this process's own pid
    // is kept.
    const Case cases[] = {
        {"0.mov.download-Ab12Cd", false},
        {"1.mov.download-x9Y8z7", false},
        {"0.mov.tmp-" + gone + "-0", false},
        {"1.mov.tmp-" + gone + "-0", true}, // another destination's: the launch's sweep takes it
        {"1.mov.tmp-" + running + "-0", true},
        {"0.mov.download-Ab12C", true},
        {"0.mov.download-Ab12Cde", true},
        {"0.mov.download-Ab_2Cd", true},
        {".download-Ab12Cd", true},
        {"0.mov.download-Ab12Cd.bak", true},
    };
    for (const auto& c : cases)
        ASSERT_TRUE(
            FileSystem::writeFileAtomically(FileSystem::joinPath(folder, c.name), std::string("half")));
    const std::string target = FileSystem::joinPath(elsewhere.path(), "kept.mov");
    ASSERT_TRUE(FileSystem::writeFileAtomically(target, std::string("not a download")));
    // The name has the older form with six letters and digits, so being a link is the one thing
    // that saves it. The target lies in another folder, where its contents show that the link was
    // not followed.
    const std::string link = FileSystem::joinPath(folder, "2.mov.download-Lnk123");
    std::filesystem::create_symlink(target, link);

    // The server answers once the test has seen the download under way: a quick transfer would otherwise be
    // over, its temporary renamed, before the folder is read.
    std::promise<void> answer;
    // The future is shared because the handler may be copied, which a plain std::future does not
    // allow.
    server.routeHandler("/files/0.mov", [answered = answer.get_future().share()](const auto&) {
        answered.wait();
        LocalHTTPServer::Response response;
        response.contentType = "video/quicktime";
        response.body = std::string(1000, 'm');
        return response;
    });
    auto c = client("/files");
    bool done = false;
    std::optional<HTTPError> error;
    c->downloadFile("0.mov", destination, 0, [&](const auto&, const auto&, const auto& e) {
        error = e;
        done = true;
    });
    // Under way: its temporary is in the form the sweep judges, and the sweep keeps it.
    std::vector<std::string> underWay;
    // The folder is read straight after the call, with no turn of the loop between, so
    // downloadFile() has to have created its temporary by the time it returns.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("0.mov.tmp-" + running + "-", 0) == 0) underWay.push_back(name);
    }
    // Zero shows two things: the file with the dead pid was removed when the download began, or it
    // would be counted here, and the temporary of the running download is passed over.
    EXPECT_EQ(FileSystem::removeStaleTemporariesOf(destination), 0u);
    // Looked up before the answer is released, because the temporary is renamed once the transfer
    // ends.
    const bool kept =
        underWay.size() == 1 && FileSystem::fileExists(FileSystem::joinPath(folder, underWay.front()));
    answer.set_value();
    ASSERT_EQ(underWay.size(), 1u);
    EXPECT_TRUE(kept);

    ASSERT_TRUE(loop.runUntil([&] { return done; }, kPatience));
    EXPECT_FALSE(error);
    EXPECT_EQ(FileSystem::readTextFile(destination), std::string(1000, 'm'));
    EXPECT_FALSE(FileSystem::fileExists(FileSystem::joinPath(folder, underWay.front())));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileSystem::fileExists(FileSystem::joinPath(folder, c.name)), c.stays);
    }
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(FileSystem::readTextFile(target), "not a download");
}

TEST_F(HTTPClientTest, SynchronousRequestsEndAtTheirTimeOutWhateverTheServerTrickles) {
    // One byte a second never leaves the transfer idle, so only the total time-out ends it.
    LocalHTTPServer::Response trickle;
    trickle.contentType = "text/plain";
    trickle.streamLength = 45;
    trickle.streamChunkBytes = 1;
    trickle.streamPauseSeconds = 1;
    // The handler holds its own copy of the response and does not depend on the local one.
    server.routeHandler("/trickle", [trickle](const auto&) { return trickle; });

    const auto start = std::chrono::steady_clock::now();
    auto result = HTTPClient::sendSynchronousRequest(HTTPRequest(server.baseURL() + "/trickle", 2));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->code, URLErrorCode::TimedOut);
    EXPECT_LT(seconds, 2 + 8.0); // far below the 45 s the whole answer takes, with room for a loaded machine
}

TEST_F(HTTPClientTest, AnswersPastTheirSizeLimitStopWhileTheyStream) {
    LocalHTTPServer::Response big;
    big.contentType = "application/octet-stream";
    big.streamLength = 64 * 1024 * 1024;
    server.routeHandler("/big", [big](const auto&) { return big; });
    server.route("/small", 200, "application/octet-stream", std::string(1000, 's'));
    constexpr std::size_t kLimit = 1024 * 1024;

    const TempDir temp("tavik-limit");
    const std::string& folder = temp.path();
    const std::string destination = FileSystem::joinPath(folder, "kit.zip");

    auto c = client();
    // The answers come as application/octet-stream, which the JSON serializer refuses; with it the
    // small answer would fail for its type and the limit would not be tested.
    c->setResponseSerializer(HTTPClient::ResponseSerializer::Data);
    c->setMaximumResponseBytes(kLimit);
    // The three ways to fetch take their limit from different places: the client's setting, the
    // request's maxBodyBytes and an argument of downloadFile(). Each fetch returns the error, or
    // nothing when the answer arrived.
    struct Case {
        const char* name;
        std::function<std::optional<HTTPError>(const std::string& path)> fetch;
    };
    const Case cases[] = {
        {"data task", [&](const std::string& path) { return get(*c, path).error; }},
        {"synchronous request",
         [&](const std::string& path) {
             HTTPRequest request(server.baseURL() + path, 10);
             request.maxBodyBytes = kLimit;
             return HTTPClient::sendSynchronousRequest(request).error;
         }},
        {"download to a file",
         [&](const std::string& path) {
             std::optional<HTTPError> error;
             bool done = false;
             c->downloadFile(path, destination, kLimit, [&](const auto&, const auto&, const auto& e) {
                 error = e;
                 done = true;
             });
             EXPECT_TRUE(loop.runUntil([&] { return done; }, kPatience));
             return error;
         }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // A new capture for each case, so the count of one message belongs to that case alone. The
        // 1048576 in the message is kLimit, 1024 * 1024, against a stream of 64 times that size.
        LogCapture log(true);
        auto refused = test.fetch("/big");
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->code, URLErrorCode::DataLengthExceedsMaximum);
        EXPECT_EQ(log.count("is larger than 1048576 bytes; the transfer stopped", LogFlagError), 1);
        EXPECT_FALSE(test.fetch("/small")) << "an answer under the limit still arrives";
    }
    // The refused download left nothing behind; the small one is in place.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++files;
    EXPECT_EQ(files, 1u);
    EXPECT_EQ(FileSystem::readTextFile(destination), std::string(1000, 's'));
}

// Names under "invalid" are reserved and can lead to no real host, so they must fail before the
// system is asked. The observer notes each lookup and connection with its host, and the test then
// compares what was noted with the one connection it expects.
TEST_F(HTTPClientTest, PlaceholderHostsFailAtOnceWithoutALookupOrAConnection) {
    std::mutex mutex;
    std::vector<std::string> attempts;
    NetworkAccess::setObserverForTesting([&](NetworkAccess::Attempt attempt, const std::string& host,
                                             const std::string& address, std::uint16_t) {
        // The lock is there because transfers may report from a thread other than the test's.
        std::lock_guard lock(mutex);
        attempts.push_back((attempt == NetworkAccess::Attempt::Lookup ? "lookup " : "connect ") + host +
                           (address.empty() ? "" : " " + address));
    });
    server.redirect("/away", "http://moved.tavik.invalid/config");
    const std::string urls[] = {
        "http://adconfig.tavik.invalid/release/ad-config.txt",
        "https://appstore-lookup.TAVIK.INVALID./us/lookup?id=1", "http://invalid/",
        server.baseURL() + "/away", // the redirect's host is refused before any lookup too
    };
    for (const auto& url : urls) {
        SCOPED_TRACE(url);
        auto result = HTTPClient::sendSynchronousRequest(HTTPRequest(url, 10));
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->code, URLErrorCode::CannotFindHost);
    }
    // The observer refers to locals of this test, so it has to be taken away before they go out of
    // scope.
    NetworkAccess::setObserverForTesting(nullptr);
    // Only the local server was looked up and reached, once, for the redirect.
    const std::vector<std::string> local{"connect 127.0.0.1 127.0.0.1"};
    std::vector<std::string> connections;
    // Lookups of the local address are let through in whatever number, while the connections are
    // gathered apart, since exactly one is expected.
    for (const auto& attempt : attempts) {
        EXPECT_TRUE(attempt == "lookup 127.0.0.1" || attempt == local.front()) << attempt;
        if (attempt.rfind("connect", 0) == 0) connections.push_back(attempt);
    }
    EXPECT_EQ(connections, local);

    struct Name {
        const char* host;
        bool mayResolve;
    };
    // The last label of the name decides, without regard to case or a final dot. "notinvalid"
    // merely ends in the same letters and "invalid.example" has the label in front, so both may be
    // resolved.
    const Name names[] = {
        {"example.invalid", false}, {"a.b.INVALID.", false},   {"invalid", false},  {"", false},
        {"notinvalid", true},       {"invalid.example", true}, {"127.0.0.1", true}, {"localhost", true}};
    for (const auto& name : names)
        EXPECT_EQ(NetworkAccess::mayResolve(name.host), name.mayResolve) << name.host;
}

} // namespace

} // namespace httpclienttest
