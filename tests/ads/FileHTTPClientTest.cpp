/*
 * Checks downloads that go from a test server into the sandbox's caches folder. `getFile` first
 * judges the name and the set-up and returns false at once if either is unfit; otherwise the
 * outcome reaches the delegate later, while the main run loop runs. SetUp must point the sandbox
 * at the temporary folder and give the client its remote directory before a test asks for a file.
 * The tests then compare the delegate's record with the file on disk, the server's requests and
 * the log.
 */
#include "ads/FileHTTPClient.h"

#include "platform/core/FileSystem.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "support/LocalHTTPServer.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace filehttpclienttest {

namespace {

constexpr double kPatience = 20;

// Both outcomes fill `name` and raise `answers`, but `path` is set by a success and `error` by a
// failure, so an empty `error` after an answer means the file arrived.
struct RecordingDelegate : FileHTTPClientProtocol {
    int answers = 0;
    std::string name;
    std::string path;
    std::optional<HTTPError> error;
    void fileHTTPClientDidGetFile(FileHTTPClient&, const std::string& fileName,
                                  const std::string& filePath) override {
        ++answers, name = fileName, path = filePath;
    }
    void fileHTTPClientDidFailWithError(FileHTTPClient&, const std::string& fileName,
                                        const HTTPError& e) override {
        ++answers, name = fileName, error = e;
    }
};

class FileHTTPClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Done first, so that the caches folder lies inside this test's own temporary directory.
        ASSERT_TRUE(Sandbox::setDataDirectory(root));
        loop.resetForTesting();
        loop.useManualClock();
        FileHTTPClient::resetForTesting();
        // The name holds a space on purpose: it has to survive the trip through a URL and come
        // back to the server as the same path.
        server.route("/material/clip 1.mov", 200, "video/quicktime", "MOOV-bytes");
        // The directory already ends in a slash, and the path the server records must still have a
        // single one before the file name.
        ASSERT_TRUE(FileHTTPClient::initWithFileDir(server.baseURL() + "/material/"));
    }
    void TearDown() override {
        FileHTTPClient::resetForTesting();
        loop.resetForTesting();
    }

    // Declared before `root`, which is initialised from it; members are built in this order and
    // destroyed in reverse.
    TempDir temp{"tavik-filehttp"};
    const std::string root = temp.path();
    RunLoop& loop = RunLoop::main();
    LocalHTTPServer server;
};

std::string contents(const std::string& path) {
    auto bytes = FileSystem::readFile(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<none>");
}

} // namespace

TEST_F(FileHTTPClientTest, TheNamedFileLandsInCachesAndIsReported) {
    LogCapture capture(true);
    auto delegate = std::make_shared<RecordingDelegate>();
    ASSERT_TRUE(FileHTTPClient::getFile("clip 1.mov", delegate));
    ASSERT_TRUE(loop.runUntil([&] { return delegate->answers > 0; }, kPatience));
    EXPECT_FALSE(delegate->error);
    EXPECT_EQ(delegate->name, "clip 1.mov");
    EXPECT_EQ(delegate->path, Sandbox::cachesDirectory() + "/clip 1.mov");
    EXPECT_EQ(contents(delegate->path), "MOOV-bytes");
    EXPECT_TRUE(capture.hasMessage("Try to get file clip 1.mov", LogFlagInfo));
    ASSERT_EQ(server.requests().size(), 1u);
    // The recorded path has a plain space again, not its escaped form.
    EXPECT_EQ(server.requests()[0].path, "/material/clip 1.mov");
}

TEST_F(FileHTTPClientTest, AFailedDownloadIsReportedAndKeepsTheEarlierCopy) {
    // This is the very path that a successful download of `gone.mov` would write to.
    const std::string earlier = Sandbox::cachesDirectory() + "/gone.mov";
    ASSERT_TRUE(FileSystem::writeFileAtomically(earlier, Data{'o', 'l', 'd'}));
    LogCapture capture(true);
    auto delegate = std::make_shared<RecordingDelegate>();
    // True here means just that the download was started. The server has no route for the name, so
    // the 404 comes later through the delegate.
    ASSERT_TRUE(FileHTTPClient::getFile("gone.mov", delegate));
    ASSERT_TRUE(loop.runUntil([&] { return delegate->answers > 0; }, kPatience));
    ASSERT_TRUE(delegate->error);
    EXPECT_EQ(delegate->error->statusCode, 404);
    EXPECT_EQ(contents(earlier), "old");
    EXPECT_TRUE(capture.contains("Get file[gone.mov] failed", LogFlagError));
    // No temporary file is left beside it.
    int files = 0;
    // Counts every entry in the folder; the result 1 is the old `gone.mov` itself.
    for (const auto& entry : std::filesystem::directory_iterator(Sandbox::cachesDirectory())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST_F(FileHTTPClientTest, NamesThatLeaveTheCachesFolderAreRefused) {
    // Separators of either kind are refused even where the path would stay inside the folder, as
    // in `a/b.mov`. So is `..` anywhere in the name, as in `x..y`, and the empty name.
    for (const char* name : {"", "..", "../escape.mov", "a/b.mov", "/etc/passwd", "a\\b.mov", "x..y"}) {
        SCOPED_TRACE(name);
        LogCapture capture(true);
        auto delegate = std::make_shared<RecordingDelegate>();
        EXPECT_FALSE(FileHTTPClient::getFile(name, delegate));
        EXPECT_TRUE(capture.contains("Refused file name", LogFlagError));
        // The path function applies the same rule and answers a refused name with an empty string.
        EXPECT_EQ(FileHTTPClient::destinationPathForFile(name), "");
    }
    // Runs whatever a refused call might have queued, so that the count of zero requests means
    // something.
    loop.runPending();
    EXPECT_EQ(server.requests().size(), 0u);
}

TEST_F(FileHTTPClientTest, WithoutADirectoryNothingIsFetched) {
    // Forgets the remote directory set in SetUp. The refusal is immediate, so no run of the loop
    // is needed.
    FileHTTPClient::resetForTesting();
    LogCapture capture(true);
    EXPECT_FALSE(FileHTTPClient::getFile("clip 1.mov", std::make_shared<RecordingDelegate>()));
    EXPECT_TRUE(capture.contains("call initWithFileDir first", LogFlagError));
}

} // namespace filehttpclienttest
