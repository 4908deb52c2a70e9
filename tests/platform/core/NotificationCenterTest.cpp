/*
 * Exercises a notification centre that calls observers by name and sender, synchronously and in
 * the order they registered. Registering returns a token that keeps the observation alive;
 * dropping the token or removing it through the centre ends the observation. The tests mostly
 * share the process-wide default centre, and several record calls in the fixture's list, so both
 * order and absence can be checked. They also cover observers that alter the list while a post is
 * under way, and tokens left over after a reset or after their centre is gone.
 */
#include "platform/core/NotificationCenter.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

class NotificationCenterTest : public ::testing::Test {
protected:
    // The default centre outlives each test, so it is emptied on both sides: leftovers from
    // elsewhere cannot be heard here, and callbacks pointing into this fixture do not remain after
    // it.
    void SetUp() override { center.resetForTesting(); }
    void TearDown() override { center.resetForTesting(); }

    NotificationCenter& center = NotificationCenter::defaultCenter();
    std::vector<std::string> heard;
};

TEST_F(NotificationCenterTest, DeliversByNameAndSenderInRegistrationOrder) {
    int senderA = 0, senderB = 0;
    struct Case {
        const char* observer;
        const char* name;
        const void* object;
    };
    // The rows mix the kinds of filter, so the expected lists below can match only if delivery
    // follows registration order. Senders are compared by address; a null object accepts any
    // sender.
    const Case cases[] = {
        {"any-name-any-sender", "", nullptr}, {"ping-any-sender", "ping", nullptr},
        {"ping-from-a", "ping", &senderA},    {"pong-any-sender", "pong", nullptr},
        {"ping-from-b", "ping", &senderB},
    };
    // The vector keeps every token to the end of the test; a token dropped inside the loop would
    // end its observation at once.
    std::vector<ObserverToken> tokens;
    for (const auto& c : cases) {
        std::string label = c.observer;
        tokens.push_back(center.addObserver(c.name, c.object, [this, label](const Notification& n) {
            heard.push_back(label + ":" + n.name);
        }));
    }

    // Sent by A, the ping reaches the first three rows. The pong row fails on the name and the
    // last row on the sender.
    center.postNotification("ping", &senderA);
    EXPECT_EQ(heard, (std::vector<std::string>{"any-name-any-sender:ping", "ping-any-sender:ping",
                                               "ping-from-a:ping"}));
    heard.clear();
    // With no sender given, an observer bound to a particular sender hears nothing.
    center.postNotification("ping");
    EXPECT_EQ(heard, (std::vector<std::string>{"any-name-any-sender:ping", "ping-any-sender:ping"}));
    heard.clear();
    center.postNotification("pong", &senderB);
    EXPECT_EQ(heard, (std::vector<std::string>{"any-name-any-sender:pong", "pong-any-sender:pong"}));
}

TEST_F(NotificationCenterTest, DeliversSynchronouslyOnThePostingThreadWithUserInfo) {
    std::thread::id deliveredOn;
    Value info;
    const void* sender = nullptr;
    int me = 0;
    auto token = center.addObserver("done", nullptr, [&](const Notification& n) {
        deliveredOn = std::this_thread::get_id();
        info = n.userInfo;
        sender = n.object;
    });
    // Delivery happens inside postNotification, so joining the poster guarantees that the callback
    // has finished and its plain writes are visible here without a lock.
    std::thread poster([&] { center.postNotification("done", &me, ValueDictionary{{"score", 42}}); });
    poster.join();
    EXPECT_NE(deliveredOn, std::this_thread::get_id());
    EXPECT_EQ(info["score"].asInt(), 42);
    EXPECT_EQ(sender, &me);
}

TEST_F(NotificationCenterTest, ObservationEndsWithTheTokenOrRemoval) {
    int calls = 0;
    // The steps of 1 and 100 tell who was called: one post gives 1 for this observer alone and 101
    // for both.
    auto kept = center.addObserver("n", nullptr, [&](const Notification&) { ++calls; });
    auto dropped = center.addObserver("n", nullptr, [&](const Notification&) { calls += 100; });
    EXPECT_EQ(center.observerCount(), 2u);
    dropped.reset();
    center.postNotification("n");
    EXPECT_EQ(calls, 1);
    // Removal works while the caller still holds the token, and removing the same token again
    // changes nothing.
    center.removeObserver(kept);
    center.removeObserver(kept); // twice is harmless
    center.postNotification("n");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(center.observerCount(), 0u);
}

TEST_F(NotificationCenterTest, ObserversChangingTheListDuringDelivery) {
    // Declared ahead of the observers because the callbacks capture these tokens by reference and
    // use them only once a post runs.
    ObserverToken second, third, added;
    auto first = center.addObserver("n", nullptr, [&](const Notification&) {
        heard.push_back("first");
        center.removeObserver(second);
        // On the second post a token is already held, so the observer is registered just once.
        if (!added)
            added = center.addObserver("n", nullptr, [&](const Notification&) { heard.push_back("added"); });
    });
    second = center.addObserver("n", nullptr, [&](const Notification&) { heard.push_back("second"); });
    third = center.addObserver("n", nullptr, [&](const Notification&) {
        heard.push_back("third");
        third.reset(); // an observer may end its own observation
    });

    // During the first post, "second" is removed before its turn and is skipped, while "added"
    // joins too late for that round. "third" ends itself after being heard, so the next post
    // reaches "first" and "added".
    center.postNotification("n");
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "third"}));
    heard.clear();
    center.postNotification("n");
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "added"}));
}

TEST_F(NotificationCenterTest, ResetAndBadCallsAreHarmless) {
    LogCapture log(true);
    int calls = 0;
    auto token = center.addObserver("n", nullptr, [&](const Notification&) { ++calls; });
    EXPECT_EQ(center.addObserver("n", nullptr, nullptr), nullptr);
    center.postNotification("");
    EXPECT_TRUE(log.contains("needs a name", LogFlagError));
    EXPECT_EQ(calls, 0);

    // A reset ends observations whose tokens are still held, so the later token.reset() finds
    // nothing left to end and must cope with that.
    center.resetForTesting();
    center.postNotification("n");
    EXPECT_EQ(calls, 0);
    token.reset();

    // A token may outlive its centre.
    auto local = std::make_unique<NotificationCenter>();
    // This token is released after its centre has been destroyed, so releasing it must not depend
    // on the centre still existing.
    auto orphan = local->addObserver("n", nullptr, [&](const Notification&) { ++calls; });
    local.reset();
    orphan.reset();
    EXPECT_EQ(calls, 0);
}

} // namespace
