#pragma once
// An AdMob ad request: the test devices and keywords it carries. Every load takes one.

#include <memory>
#include <string>
#include <vector>

// The test-device id that stands for a simulator.
inline constexpr const char* kGADSimulatorID = "Simulator";

class GADRequest {
public:
    static std::shared_ptr<GADRequest> request() { return std::make_shared<GADRequest>(); }

    const std::vector<std::string>& testDevices() const { return testDevices_; }
    void setTestDevices(std::vector<std::string> devices) { testDevices_ = std::move(devices); }
    const std::vector<std::string>& keywords() const { return keywords_; }
    void setKeywords(std::vector<std::string> keywords) { keywords_ = std::move(keywords); }

    // What a recorded load notes of its request: "testDevices=a,b", or "" for a plain request.
    std::string recordDetail() const;

private:
    std::vector<std::string> testDevices_;
    std::vector<std::string> keywords_;
};
