#pragma once
// One requested file of a puller and the state of its download, save and swap.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Value.h"

class AFInfo : public std::enable_shared_from_this<AFInfo> {
public:
    enum Status : std::uint32_t {
        kStatusNone = 0,
        kStatusSaved = 1,
        kStatusDownloadFailed = 2,
        kStatusEncryptFailed = 3,
        kStatusWriteFailed = 4,
        kStatusInvalid = 5,
        kStatusMoveFailed = 6,
        kStatusReplaced = 7,
    };
    // The completion action; it receives the item.
    using Action = std::function<void(const std::shared_ptr<AFInfo>& item)>;

    static std::shared_ptr<AFInfo> initWithName(const std::string& name, bool autoReplaced);

    AFInfo(std::string name, bool autoReplaced) : autoReplaced_(autoReplaced), name_(std::move(name)) {}

    // Saved and not waiting for a swap, or swapped in.
    bool prepared() const;
    bool failed() const;

    // The target is held weakly: an action whose target is gone is not called.
    void addTarget(const std::shared_ptr<void>& target, Action action);
    void runAction();

    bool autoReplaced() const { return autoReplaced_; }
    void setAutoReplaced(bool autoReplaced) { autoReplaced_ = autoReplaced; }
    std::uint32_t status() const { return status_; }
    void setStatus(std::uint32_t status) { status_ = status; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    Value& userData() { return userData_; }
    void setUserData(Value data) { userData_ = std::move(data); }

private:
    bool autoReplaced_;
    std::uint32_t status_ = kStatusNone;
    std::string name_;
    std::weak_ptr<void> target_;
    bool hasTarget_ = false;
    Action action_;
    Value userData_;
};
