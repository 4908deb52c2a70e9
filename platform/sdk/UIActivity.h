#pragma once
// An application-defined entry of the system share sheet: its activity type and the title of its row.

#include <memory>
#include <string>

class UIActivity {
public:
    UIActivity(std::string activityType, std::string activityTitle)
        : activityType_(std::move(activityType)), activityTitle_(std::move(activityTitle)) {}
    virtual ~UIActivity() = default;
    const std::string& activityType() const { return activityType_; }
    const std::string& activityTitle() const { return activityTitle_; }

private:
    std::string activityType_;
    std::string activityTitle_;
};
