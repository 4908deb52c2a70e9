#pragma once
// The advertising identifier of the device, simulated: a UUID text that stays the same for the device
// (derived from its vendor identifier, so it differs from it) unless a test sets another.

#include <optional>
#include <string>

class ASIdentifierManager {
public:
    static ASIdentifierManager& sharedManager();

    // Upper-case UUID text, as the platform writes one.
    std::string advertisingIdentifier() const;
    bool isAdvertisingTrackingEnabled() const { return true; }

    void setAdvertisingIdentifierForTesting(std::optional<std::string> identifier) {
        identifier_ = std::move(identifier);
    }

private:
    ASIdentifierManager() = default;
    std::optional<std::string> identifier_;
};
