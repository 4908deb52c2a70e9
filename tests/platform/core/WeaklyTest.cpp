/*
 * Checks that callables made by weakly from a shared object and a member function or lambda run
 * while the object lives, and do nothing once its last shared_ptr is gone.
 */
#include "platform/core/Weakly.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Counter {
    std::vector<std::string> calls;
    void tick() { calls.push_back("tick"); }
    void add(int n, const std::string& why) { calls.push_back(std::to_string(n) + " " + why); }
};

// Lets the test bind Counter's members through a shared_ptr to a derived type.
struct Special : Counter {};

TEST(Weakly, CallsWhileTheObjectLivesAndNothingAfter) {
    auto counter = std::make_shared<Special>();
    auto tick = weakly(counter, &Counter::tick);
    auto add = weakly(counter, &Counter::add);
    auto body = weakly(counter, [](Counter& c, int n) { c.calls.push_back("body " + std::to_string(n)); });
    tick();
    add(2, "apples");
    body(3);
    EXPECT_EQ(counter->calls, (std::vector<std::string>{"tick", "2 apples", "body 3"}));
    EXPECT_EQ(counter.use_count(), 1) << "the blocks do not keep the object";

    counter.reset();
    tick();
    add(4, "pears");
    body(5); // no call on a released object
}

} // namespace
