#pragma once
// Fetches configuration files of the game server into the configuration folder, as ".new" copies that
// are swapped in at once or on request, and checks that each is non-empty JSON. The shared puller exists
// only when a server directory was set before its first use.
#include <memory>
#include <optional>
#include <string>

#include "engine/AFBasePuller.h"

class AFConfigPuller : public AFBasePuller {
public:
    // Built once per process on first use; nullptr for good when no server directory was set by then.
    static std::shared_ptr<AFConfigPuller> instance();
    static void setServerDirectory(const std::string& directory);
    static void setServerArea(std::int64_t area);
    static void resetForTesting();
    // Makes `puller` the shared instance (tests point it at a local server).
    static void setInstanceForTesting(std::shared_ptr<AFConfigPuller> puller);

    static std::string itemPath(const std::string& name);
    static std::string itemNewPath(const std::string& name) { return itemPath(itemNewName(name)); }
    static std::string itemBakPath(const std::string& name) { return itemPath(itemBakName(name)); }

    [[nodiscard]] bool initWithBaseURL(const std::string& baseURL) override;

    void get(const std::string& name) { get(name, true); }
    void get(const std::string& name, bool autoReplace) { get(name, autoReplace, false); }
    void get(const std::string& name, bool autoReplace, bool encrypt) {
        get(name, autoReplace, encrypt, nullptr, nullptr);
    }
    // Downloads `name` (a plain file name) to its ".new" path; swapped in when `autoReplace` is on.
    void get(const std::string& name, bool autoReplace, bool encrypt, const std::shared_ptr<void>& target,
             AFInfo::Action action);

    bool validate(const Data& data, const std::string& name) override;
    // Valid: a non-empty JSON array or object.
    bool validateJson(const Data& data, const std::string& name);

    std::int64_t validationType() const { return validationType_; }
    void setValidationType(std::int64_t type) { validationType_ = type; }

    // The base URL of a shared puller for a server directory and area (also used by the image puller).
    static std::string serverBaseURL(const std::string& directory, std::int64_t area);

protected:
    std::string pathOfItem(const std::string& name) const override { return itemPath(name); }

private:
    std::int64_t validationType_ = 0;
};
