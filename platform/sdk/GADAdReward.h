#pragma once
// What a rewarded video grants: a currency name and an amount.

#include <string>

struct GADAdReward {
    std::string type;
    double amount = 0;
};
