/*
 * Checks the simulator that stands in for the ad networks: it hands out load and show outcomes per
 * network and kind, and records the calls made to it. Outcomes come from a queue scripted by a
 * test or by a JSON file in the data folder, then from a default once the queue is empty. The
 * simulator is one shared instance that reads the file at its first use after a reset, so a test
 * writes the file, resets, and only then asks. Event times follow the run loop's clock, which the
 * tests advance by hand.
 */
#include "SDKTestSupport.h"

#include <cstdio>
#include <sys/stat.h>

#include "platform/core/FileSystem.h"
#include "platform/core/Sandbox.h"
#include "support/LogCapture.h"

namespace {

// The write must come before the reset, or the next use could miss the new text. The reset also
// drops whatever a test scripted earlier, so call this before script(). A failed assertion leaves
// only this helper, not the calling test.
void writeScript(const std::string& text) {
    ASSERT_TRUE(FileSystem::writeFileAtomically(AdNetworkSimulator::scriptFilePath(), text));
    // The file is read at the first use after a reset.
    AdNetworkSimulator::sharedInstance().resetForTesting();
}

} // namespace

class AdNetworkSimulatorTest : public SDKTest {
protected:
    // The file lies outside the simulator, so a reset does not clear it and a later test would
    // read it. Tests that wrote none are fine too, as the result of remove is ignored.
    void TearDown() override {
        std::remove(AdNetworkSimulator::scriptFilePath().c_str());
        SDKTest::TearDown();
    }
};

TEST_F(AdNetworkSimulatorTest, ScriptedOutcomesComeFirstThenTheDefault) {
    auto& sim = simulator();
    // With nothing scripted, a request is filled after half a second.
    EXPECT_EQ(sim.nextOutcome("AdMob", "interstitial").result, AdOutcome::Result::Fill);
    EXPECT_DOUBLE_EQ(sim.nextOutcome("AdMob", "interstitial").delay, 0.5);

    // The number given to fail is an error code, while the one given to fill is a delay in
    // seconds.
    sim.script("AdMob", "interstitial", {AdOutcome::fail(1), AdOutcome::fill(2)});
    sim.setDefaultOutcome("AdMob", "interstitial", AdOutcome::fail(3, "down", 1));
    EXPECT_EQ(sim.nextOutcome("AdMob", "interstitial").errorCode, 1);
    EXPECT_DOUBLE_EQ(sim.nextOutcome("AdMob", "interstitial").delay, 2);
    // Unlike queued outcomes, the default is not used up: asking twice gives the same failure.
    for (int i = 0; i < 2; ++i) {
        const AdOutcome after = sim.nextOutcome("AdMob", "interstitial");
        EXPECT_EQ(after.result, AdOutcome::Result::Fail);
        EXPECT_EQ(after.errorMessage, "down");
    }
    EXPECT_EQ(sim.nextOutcome("AdMob", "banner").result, AdOutcome::Result::Fill) << "kinds are apart";
    EXPECT_EQ(sim.nextOutcome("GDT", "interstitial").result, AdOutcome::Result::Fill) << "networks are apart";
    EXPECT_DOUBLE_EQ(sim.refreshInterval("AdMob", "banner"), 60);
    EXPECT_DOUBLE_EQ(sim.refreshInterval("AdMob", "nativeExpress"), 0);

    sim.resetForTesting();
    EXPECT_EQ(sim.nextOutcome("AdMob", "interstitial").result, AdOutcome::Result::Fill);
}

TEST_F(AdNetworkSimulatorTest, RecordsCallsWithTimeAndCountsThem) {
    // Starting at 2 shows that events carry the run loop's time rather than the time since the ad
    // was made.
    RunLoop::main().runFor(2);
    auto ad = GADInterstitial::create("ca-app-pub-1/2");
    ad->setDelegate(delegate);
    ad->loadRequest(GADRequest::request());
    RunLoop::main().runFor(1);
    ad->isReady();

    const auto events = simulator().events("AdMob", "interstitial");
    // Two calls at 2, the network's callback at 2.5 after the default delay of 0.5, and isReady at
    // 3.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].call, "initWithAdUnitID:");
    EXPECT_EQ(events[0].adUnitID, "ca-app-pub-1/2");
    EXPECT_DOUBLE_EQ(events[0].time, 2);
    EXPECT_FALSE(events[0].callback);
    EXPECT_EQ(events[2].call, "interstitialDidReceiveAd:");
    EXPECT_TRUE(events[2].callback);
    EXPECT_DOUBLE_EQ(events[2].time, 2.5);
    EXPECT_EQ(events[3].detail, "YES");
    // Passing false leaves out callbacks, so only the app's own three calls remain.
    EXPECT_EQ(simulator().calls("AdMob", "interstitial", false),
              (CallLog{"initWithAdUnitID:", "loadRequest:", "isReady"}));
    EXPECT_EQ(simulator().count("AdMob", "interstitial", "loadRequest:"), 1);
    EXPECT_EQ(simulator().count("AdMob", "banner", "loadRequest:"), 0);

    simulator().clearEvents();
    EXPECT_TRUE(simulator().events().empty());
}

TEST_F(AdNetworkSimulatorTest, TheRecordKeepsOnlyTheLatestEvents) {
    for (std::size_t i = 0; i < AdNetworkSimulator::kEventLimit + 10; ++i)
        simulator().record("AdMob", "banner", "call" + std::to_string(i), "id");
    // An upper bound, not an exact size, so the record is free to drop old events in batches. The
    // newest, numbered limit + 9 as counting starts at 0, must survive.
    EXPECT_LE(simulator().events().size(), AdNetworkSimulator::kEventLimit);
    EXPECT_EQ(simulator().events().back().call, "call" + std::to_string(AdNetworkSimulator::kEventLimit + 9));
}

TEST_F(AdNetworkSimulatorTest, ErrorsCarryTheNetworksDomainAndUsualText) {
    const AdError noFill = AdNetworkSimulator::errorFor("AdMob", AdOutcome::fail(1));
    EXPECT_EQ(noFill.domain, "com.google.admob");
    EXPECT_EQ(noFill.localizedDescription(), "Request Error: No ad to show.");
    EXPECT_EQ(noFill.description(), "Error Domain=com.google.admob Code=1 \"Request Error: No ad to show.\"");
    // A message given with the outcome replaces the usual text for its code.
    EXPECT_EQ(AdNetworkSimulator::errorFor("AdMob", AdOutcome::fail(2, "offline")).message, "offline");
    const AdError startApp = AdNetworkSimulator::errorFor("StartApp", AdOutcome::fail(7));
    EXPECT_EQ(startApp.domain, "StartAppErrorDomain");
    EXPECT_EQ(startApp.code, 7);
    EXPECT_FALSE(startApp.message.empty());
}

TEST_F(AdNetworkSimulatorTest, ReadsTheScriptFileOfTheDataFolder) {
    // The fields directly under a kind become its default outcome, while "outcomes" is the queue
    // served before it.
    writeScript(R"({
      "AdMob": {
        "interstitial": { "result": "fail", "code": 3, "message": "server down", "delay": 2,
                          "outcomes": [ { "result": "fill" }, { "code": 5 } ] },
        "rewardedVideo": { "watched": false, "click": true, "autoClose": 4, "rewardType": "gems",
                           "rewardAmount": 25, "ready": false },
        "banner": { "refreshInterval": 0 }
      },
      "StartApp": { "splash": { "result": "failShow", "code": 9 } }
    })");
    auto& sim = simulator();
    const AdOutcome first = sim.nextOutcome("AdMob", "interstitial");
    EXPECT_EQ(first.result, AdOutcome::Result::Fill);
    EXPECT_DOUBLE_EQ(first.delay, 2) << "scripted outcomes take the kind's fields they leave out";
    // The second entry gives only a code, so it keeps its own 5 and takes "fail" and "server down"
    // from the kind.
    const AdOutcome second = sim.nextOutcome("AdMob", "interstitial");
    EXPECT_EQ(second.result, AdOutcome::Result::Fail);
    EXPECT_EQ(second.errorCode, 5);
    EXPECT_EQ(second.errorMessage, "server down");
    // The queue is empty now, so the kind's own code 3 applies.
    const AdOutcome later = sim.nextOutcome("AdMob", "interstitial");
    EXPECT_EQ(later.errorCode, 3);

    const AdBehaviour rewarded = sim.behaviour("AdMob", "rewardedVideo");
    EXPECT_FALSE(rewarded.outcome.watched);
    EXPECT_TRUE(rewarded.outcome.clickThrough);
    EXPECT_DOUBLE_EQ(rewarded.outcome.autoCloseAfter, 4);
    EXPECT_EQ(rewarded.outcome.rewardType, "gems");
    EXPECT_DOUBLE_EQ(rewarded.outcome.rewardAmount, 25);
    // An optional, so a scripted false can be told from a file that says nothing about readiness.
    EXPECT_EQ(rewarded.ready, std::optional<bool>(false));
    EXPECT_DOUBLE_EQ(sim.refreshInterval("AdMob", "banner"), 0);
    EXPECT_EQ(sim.nextOutcome("StartApp", "splash").result, AdOutcome::Result::FailShow);

    // Tests script over what the file said.
    sim.script("AdMob", "interstitial", {AdOutcome::fill(0.1)});
    EXPECT_DOUBLE_EQ(sim.nextOutcome("AdMob", "interstitial").delay, 0.1);
}

TEST_F(AdNetworkSimulatorTest, AMalformedScriptFileIsLoggedAndLeavesTheDefaults) {
    LogCapture logs(true);
    // The text breaks off before its braces close, so it does not parse at all; the next one is
    // valid JSON but has an array at the top.
    writeScript(R"({ "AdMob": { "interstitial": { "result": "fail" )");
    EXPECT_EQ(simulator().nextOutcome("AdMob", "interstitial").result, AdOutcome::Result::Fill);
    EXPECT_TRUE(logs.contains("[AdSimulator] Script file[", LogFlagError));

    writeScript(R"([1, 2])");
    EXPECT_EQ(simulator().nextOutcome("AdMob", "interstitial").result, AdOutcome::Result::Fill);
    EXPECT_TRUE(logs.contains("is no dictionary", LogFlagError));

    // Called directly, the loader reports failure through its result as well as the log.
    EXPECT_FALSE(simulator().loadScriptFile(Sandbox::dataDirectory() + "/missing.json"));
    EXPECT_TRUE(logs.contains("missing.json] unreadable", LogFlagError));

    // A named pipe in place of the file would block its reader for ever: refused with one line.
    std::remove(AdNetworkSimulator::scriptFilePath().c_str());
    // mkfifo fails if the path exists, hence the remove before it.
    ASSERT_EQ(::mkfifo(AdNetworkSimulator::scriptFilePath().c_str(), 0600), 0);
    simulator().resetForTesting();
    // Drops the lines from the earlier steps, so the count of one covers the pipe alone.
    logs.clear();
    EXPECT_EQ(simulator().nextOutcome("AdMob", "interstitial").result, AdOutcome::Result::Fill);
    EXPECT_EQ(logs.count({}, LogFlagError), 1);
    EXPECT_TRUE(logs.contains("not a regular file", LogFlagError));
}

TEST_F(AdNetworkSimulatorTest, AMalformedEntryIsSkippedAndTheOthersApply) {
    // Must outlive the cases below, since the last one keeps only a pointer to its characters.
    const std::string longValue = R"({ "delay": ")" + std::string(350'000, 'x') + "\" }";
    struct Case {
        const char* entry;
        // The start of the text expected after "AdMob.banner skipped: ".
        const char* complaint;
    };
    const Case cases[] = {
        {R"({ "result": "maybe" })", "\"result\" must be"},
        {R"({ "delay": -1 })", "\"delay\" must be a number of seconds"},
        {R"({ "delay": "soon" })", "\"delay\" must be a number of seconds"},
        {R"({ "code": 1.5 })", "\"code\" must be an integer"},
        {R"({ "watched": 1 })", "\"watched\" must be true or false"},
        {R"({ "ready": "yes" })", "\"ready\" must be true or false"},
        {R"({ "outcomes": { "result": "fail" } })", "\"outcomes\" must be an array"},
        {R"({ "outcomes": [ { "result": "fail" }, 3 ] })", "an outcome must be a dictionary"},
        {R"(7)", "an outcome must be a dictionary"},
        // A long value is quoted as a short excerpt: it once made one line of 349,715 characters.
        {longValue.c_str(), "\"delay\" must be a number of seconds, not xxx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.entry).substr(0, 80));
        LogCapture logs(true);
        // Each script sets a good interstitial entry beside the bad banner entry and a network
        // that is a number instead of a dictionary, so one load shows both complaints and the
        // entry that still applies.
        writeScript(std::string(R"({ "AdMob": { "interstitial": { "result": "fail", "code": 1 },
                                                "banner": )") +
                    c.entry + "}, \"GDT\": 5 }");
        EXPECT_EQ(simulator().nextOutcome("AdMob", "interstitial").result, AdOutcome::Result::Fail);
        // A bad entry is dropped whole: where "outcomes" holds a valid failure followed by 3, not
        // even the failure is queued, and banner stays at its defaults.
        const AdBehaviour banner = simulator().behaviour("AdMob", "banner");
        EXPECT_EQ(banner.outcome.result, AdOutcome::Result::Fill);
        EXPECT_TRUE(banner.scripted.empty());
        EXPECT_FALSE(banner.ready.has_value());
        EXPECT_TRUE(logs.contains("AdMob.banner skipped: " + std::string(c.complaint), LogFlagError));
        EXPECT_TRUE(logs.contains("network[GDT] must map kinds to behaviours", LogFlagError));
        // Holds for every captured line, so the 350,000-character value may not be quoted in full
        // anywhere.
        for (const auto& line : logs.messages())
            EXPECT_LT(line.size(), 400u);
    }
}
