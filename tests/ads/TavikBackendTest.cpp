/*
 * Checks how the back end picks the address of its service host and of the material host, and what
 * its fixed endpoints and switches report. The fixture puts in a resolver that answers from a map
 * and records the names asked for, so a test steers DNS through `answers` and proves caching by
 * counting lookups. Fallback addresses go in through the shared ADConfigInfo, host names and the
 * port come from Settings, and the captured log tells which source gave an answer. These
 * singletons live as long as the process, so they are reset before and after each test.
 */
#include "ads/TavikBackend.h"

#include "ads/ADConfigInfo.h"
#include "platform/core/Bundle.h"
#include "platform/core/Random.h"
#include "platform/core/Sandbox.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

class TavikBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failure here ends SetUp, and GoogleTest then skips the test body, so no test runs
        // against a data directory other than the temporary one.
        ASSERT_TRUE(Sandbox::setDataDirectory(root));
        Bundle::mainBundle().setBundlePath(TAVIK_BUNDLE_DIR);
        Settings::shared().resetForTesting();
        UserDefaults::standardUserDefaults().resetForTesting();
        ADConfigInfo::resetForTesting();
        TavikBackend::resetForTesting();
        Random::seed(7);
        // Only the names in `answers` resolve; every lookup is recorded.
        TavikBackend::setHostResolverForTesting(
            [this](const std::string& host) -> std::optional<std::string> {
                // Covers both the record and the iterator into `answers`, because the concurrent
                // test resolves from eight threads. Test bodies change `answers` without this
                // lock, so they must do it while no lookup is running.
                std::lock_guard lock(mutex);
                asked.push_back(host);
                auto it = answers.find(host);
                if (it == answers.end()) return std::nullopt;
                return it->second;
            });
    }
    void TearDown() override {
        // The resolver captures `this`, so it must be gone before the fixture is destroyed.
        TavikBackend::resetForTesting();
        ADConfigInfo::resetForTesting();
        UserDefaults::standardUserDefaults().resetForTesting();
        Settings::shared().resetForTesting();
    }

    static ADConfigInfo& info() { return ADConfigInfo::sharedInstance(); }
    static std::string setting(const char* name) { return Settings::shared().string(name); }

    // Counts failed lookups too, since the resolver records a name before it looks for an answer.
    int lookups(const std::string& host) {
        std::lock_guard lock(mutex);
        return int(std::count(asked.begin(), asked.end(), host));
    }

    TempDir temp{"tavik-backend"};
    // Built from `temp`, so it must stay declared after it: members are initialised in the order
    // of declaration.
    const std::string root = temp.path();
    std::mutex mutex;
    std::map<std::string, std::string> answers;
    std::vector<std::string> asked;
};

} // namespace

TEST_F(TavikBackendTest, ResolvedServiceAddressIsKeptForTheProcess) {
    answers[setting("ServiceHost")] = "127.0.0.9";
    LogCapture capture(true);
    EXPECT_EQ(TavikBackend::getServiceIP(), "127.0.0.9");
    EXPECT_TRUE(capture.hasMessage("Get service ip from dns(" + setting("ServiceHost") + "): 127.0.0.9",
                                   LogFlagWarning));
    capture.clear();
    answers[setting("ServiceHost")] = "127.0.0.10";
    EXPECT_EQ(TavikBackend::getServiceIP(), "127.0.0.9");
    EXPECT_EQ(TavikBackend::getServiceIP(), "127.0.0.9");
    EXPECT_EQ(capture.count(), 0);
    EXPECT_EQ(lookups(setting("ServiceHost")), 1);
}

TEST_F(TavikBackendTest, UnresolvedServiceHostFallsBackToOneConfiguredAddress) {
    const std::vector<std::string> configured{"127.0.0.2", "127.0.0.3", "127.0.0.4"};
    info().setServiceIPs(configured);
    LogCapture capture(true);
    auto first = TavikBackend::getServiceIP();
    ASSERT_TRUE(first);
    EXPECT_NE(std::find(configured.begin(), configured.end(), *first), configured.end());
    EXPECT_TRUE(capture.hasMessage("Get service ip from dns fail", LogFlagError));
    EXPECT_TRUE(capture.hasMessage("Get service ip from config: " + *first, LogFlagWarning));
    // The drawn address is kept just as a resolved one is, so the host name that failed is not
    // asked for again.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(TavikBackend::getServiceIP(), first);
    EXPECT_EQ(lookups(setting("ServiceHost")), 1);

    // Every configured address gets its turn across processes.
    std::set<std::string> drawn;
    // Only the back end is reset in each round, so the configured list stays while the kept
    // address goes. With even draws from three addresses, 60 rounds miss a given one with a chance
    // of (2/3)^60, about 3 in 10^11.
    for (int i = 0; i < 60; ++i) {
        TavikBackend::resetForTesting();
        TavikBackend::setHostResolverForTesting([](const std::string&) { return std::nullopt; });
        LogCapture quiet(true);
        drawn.insert(*TavikBackend::getServiceIP());
    }
    EXPECT_EQ(drawn, std::set<std::string>(configured.begin(), configured.end()));
}

TEST_F(TavikBackendTest, ServiceLookupFailureIsTriedAgainAndConfiguredHostNamesAreRefused) {
    // Host names in the list (an older archive could hold them) would send traffic anywhere.
    info().setServiceIPs({"evil.example.com", "127.0.0.1:80", ""});
    LogCapture capture(true);
    // A host name, an address with a port and an empty string are all refused as IP literals,
    // which leaves nothing to draw from.
    EXPECT_EQ(TavikBackend::getServiceIP(), std::nullopt);
    EXPECT_TRUE(capture.hasMessage("Get service ip from dns fail", LogFlagError));
    EXPECT_TRUE(capture.hasMessage("Get service ip from config fail", LogFlagError));

    answers[setting("ServiceHost")] = "127.0.0.9";
    EXPECT_EQ(TavikBackend::getServiceIP(), "127.0.0.9");
    // One failed lookup and one that succeeded: a call that ends with no address keeps nothing, so
    // the next call starts over at DNS.
    EXPECT_EQ(lookups(setting("ServiceHost")), 2);
}

TEST_F(TavikBackendTest, MaterialAddressByHostThenStorageThenConfiguredLiterals) {
    const std::string cdn = setting("MaterialCDNHost");
    const std::string s3 = setting("MaterialStorageHost");

    // The default skips the content-delivery host altogether.
    answers[cdn] = "127.0.0.7";
    answers[s3] = "127.0.0.8";
    EXPECT_EQ(TavikBackend::getMaterialHTTPPrefix(), "http://" + s3 + "/");
    EXPECT_EQ(lookups(cdn), 0);
    EXPECT_EQ(TavikBackend::getMaterialAddress(), s3);
    EXPECT_EQ(lookups(s3), 1) << "a resolved host name is kept";

    // Without the storage backup the content-delivery host comes first, by name.
    info().setMaterialBackupWithS3(false);
    // The storage host is already known from the calls above, yet the flag decides first, so the
    // content-delivery name wins.
    EXPECT_EQ(TavikBackend::getMaterialHTTPPrefix(), "http://" + cdn + "/");
    info().setMaterialBackupWithS3(true);
    EXPECT_EQ(TavikBackend::getMaterialAddress(), s3) << "the known content-delivery host is not used then";
}

TEST_F(TavikBackendTest, ConfiguredMaterialAddressesAreDrawnOnEveryCall) {
    info().setMaterialBackupWithS3(false);
    LogCapture capture(true);
    EXPECT_EQ(TavikBackend::getMaterialHTTPPrefix(), std::nullopt);
    for (const char* line : {"Get material ip from cdn fail", "Get material ip from s3 fail",
                             "Get material ip from config fail"})
        EXPECT_TRUE(capture.hasMessage(line, LogFlagError)) << line;

    // Two literals pass and the host name is dropped. The IPv6 address needs brackets in a URL, as
    // its colons would otherwise read as the start of a port.
    info().setMaterialIPs({"127.0.0.5", "::1", "material.evil.example"});
    std::set<std::string> prefixes;
    for (int i = 0; i < 40; ++i)
        prefixes.insert(*TavikBackend::getMaterialHTTPPrefix());
    EXPECT_EQ(prefixes, (std::set<std::string>{"http://127.0.0.5/", "http://[::1]/"}));
    // The failed call at the top plus the 40 draws make 41. Unlike the service address, a drawn
    // material address is not kept.
    EXPECT_EQ(lookups(setting("MaterialStorageHost")), 41) << "not kept: both names are tried each time";
    EXPECT_TRUE(capture.contains("Get material ip from config: ", LogFlagWarning));

    ASSERT_TRUE(Settings::shared().override("MaterialServerPort", "8081"));
    info().setMaterialIPs({"127.0.0.5"});
    EXPECT_EQ(TavikBackend::getMaterialHTTPPrefix(), "http://127.0.0.5:8081/");
}

TEST_F(TavikBackendTest, ConcurrentCallersAgreeOnTheServiceAddress) {
    info().setServiceIPs({"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"});
    // Sized up front and not resized afterwards, so each thread can write through a reference to
    // its own element without a lock.
    std::vector<std::optional<std::string>> results(8);
    {
        // The inner scope keeps the capture alive until the threads are joined.
        LogCapture quiet(true);
        std::vector<std::thread> threads;
        for (auto& result : results)
            threads.emplace_back([&result] { result = TavikBackend::getServiceIP(); });
        for (auto& t : threads)
            t.join();
    }
    // If each thread drew for itself, eight even draws from four addresses would agree only once
    // in 4^7 = 16384 runs, so agreement points to a single shared draw.
    for (const auto& result : results) {
        ASSERT_TRUE(result);
        EXPECT_EQ(*result, *TavikBackend::getServiceIP());
    }
}

TEST_F(TavikBackendTest, FixedEndpointsAndSwitches) {
    EXPECT_EQ(TavikBackend::getADConfigQuery(), "ad-config.txt");
    EXPECT_EQ(TavikBackend::getADConfigReleaseBaseURL(), setting("ADConfigBaseURL"));
    // Searching backwards from position 0 can match only at the start, so 0 means that the prefix
    // is there.
    EXPECT_EQ(TavikBackend::getADConfigReleaseBaseURL().rfind("http://", 0), 0u)
        << "the server speaks plain HTTP";
    EXPECT_EQ(TavikBackend::getADConfigLegacyBaseURL(), setting("ADConfigLegacyBaseURL"));
    EXPECT_EQ(TavikBackend::getPromotionServerPort(), 36002);
    EXPECT_EQ(TavikBackend::getPromotionServerHost(), setting("PromotionServerHost"));
    ASSERT_TRUE(Settings::shared().override("ADConfigBaseURL", "http://127.0.0.1:4567/release"));
    EXPECT_EQ(TavikBackend::getADConfigReleaseBaseURL(), "http://127.0.0.1:4567/release");

    LogCapture capture(true);
    // The debug getter returns the release address, here the overridden one, and reports the call
    // as an error in three lines whose order is checked.
    EXPECT_EQ(TavikBackend::getADConfigDebugBaseURL(), "http://127.0.0.1:4567/release");
    EXPECT_EQ(
        capture.messages(LogFlagError),
        (std::vector<std::string>{"************************", "Can't call this method in release mode...",
                                  "************************"}));

    // Both setters get the opposite of what the getters then return: these two answers are fixed,
    // whereas the log switch below does follow its setter.
    TavikBackend::setOldMachineForAD(false);
    TavikBackend::setOldMachineForConfig(true);
    EXPECT_TRUE(TavikBackend::oldMachineForAD());
    EXPECT_FALSE(TavikBackend::oldMachineForConfig());
    EXPECT_FALSE(TavikBackend::logConfig());
    TavikBackend::setLogConfig(true);
    EXPECT_TRUE(TavikBackend::logConfig());
}

TEST_F(TavikBackendTest, SystemResolverAnswersForLocalhost) {
    // Passing null brings back the system resolver, so this test does a real lookup and `answers`
    // plays no part.
    TavikBackend::setHostResolverForTesting(nullptr);
    ASSERT_TRUE(Settings::shared().override("ServiceHost", "localhost"));
    LogCapture capture(true);
    EXPECT_EQ(TavikBackend::getServiceIP(), "127.0.0.1");
}
