/*
 * Checks IPv4 lookup through the system, the process-wide override that can answer in its place,
 * and the test for address literals. Names that need a real DNS server are only asked while an
 * override answers them, so the lookups do not depend on the network.
 */
#include "platform/core/DNSResolver.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class DNSResolverTest : public ::testing::Test {
protected:
    void TearDown() override { DNSResolver::resetForTesting(); }
};

TEST_F(DNSResolverTest, SystemLookupAnswersLiteralsAndLocalNames) {
    EXPECT_EQ(DNSResolver::resolveIPv4("127.0.0.1"), std::vector<std::string>{"127.0.0.1"});
    auto local = DNSResolver::resolveIPv4("localhost");
    // "localhost" may have several addresses, so the expected one is searched for.
    EXPECT_NE(std::find(local.begin(), local.end(), "127.0.0.1"), local.end());
    EXPECT_TRUE(DNSResolver::resolveIPv4("").empty());
    EXPECT_TRUE(DNSResolver::resolveIPv4("::1").empty()); // IPv4 only
    EXPECT_EQ(DNSResolver::firstIPv4("127.0.0.1"), "127.0.0.1");
    EXPECT_EQ(DNSResolver::firstIPv4(""), std::nullopt);
}

// The override has three answers: a list is the result, an empty list means the name does not
// resolve, and nullopt hands the question to the system.
TEST_F(DNSResolverTest, OverrideAnswersOrHandsOnToTheSystem) {
    std::vector<std::string> asked;
    // Captures a local by reference, so it must be removed before the test returns.
    DNSResolver::setOverride([&](const std::string& host) -> std::optional<std::vector<std::string>> {
        asked.push_back(host);
        if (host == "service.example") return std::vector<std::string>{"10.0.0.7", "10.0.0.8"};
        if (host == "down.example") return std::vector<std::string>{};
        return std::nullopt;
    });
    EXPECT_EQ(DNSResolver::resolveIPv4("service.example"),
              (std::vector<std::string>{"10.0.0.7", "10.0.0.8"}));
    EXPECT_EQ(DNSResolver::firstIPv4("service.example"), "10.0.0.7");
    EXPECT_EQ(DNSResolver::firstIPv4("down.example"), std::nullopt);
    EXPECT_EQ(DNSResolver::resolveIPv4("127.0.0.1"), std::vector<std::string>{"127.0.0.1"}); // passed on
    // "service.example" was asked twice, once per call, so answers are not cached; the literal
    // went through the override as well.
    EXPECT_EQ(asked.size(), 4u);

    DNSResolver::setOverride(nullptr);
    EXPECT_TRUE(DNSResolver::resolveIPv4("").empty());
    EXPECT_EQ(asked.size(), 4u);
}

TEST_F(DNSResolverTest, OnlyIPAddressLiteralsPass) {
    struct Case {
        const char* text;
        bool literal;
    } cases[] = {
        {"127.0.0.1", true},
        {"52.8.115.20", true},
        {"255.255.255.255", true},
        {"::1", true},
        {"2001:db8::8a2e:370:7334", true},
        {"::ffff:10.0.0.1", true},
        {"", false},
        {"256.1.1.1", false},
        {"1.2.3", false},
        {"1.2.3.4.5", false},
        {" 1.2.3.4", false},
        {"1.2.3.4 ", false},
        {"localhost", false},
        {"[::1]", false},
        {"example.com", false},
        {"01.2.3.4x", false},
        {"fe80::1%eth0", false},
        {"1.2.3.4/24", false},
    };
    for (const auto& test : cases)
        EXPECT_EQ(DNSResolver::isIPAddressLiteral(test.text), test.literal) << test.text;
    EXPECT_FALSE(DNSResolver::isIPAddressLiteral(std::string("1.2.3.4\0evil", 12)));
}

} // namespace
