#pragma once
// Fetches images of the game server straight into the image folder. The shared puller exists only when a
// server directory was set before its first use.
#include <memory>
#include <string>

#include "engine/AFBasePuller.h"

class AFImagePuller : public AFBasePuller {
public:
    static std::shared_ptr<AFImagePuller> instance();
    static void setServerDirectory(const std::string& directory);
    static void setServerArea(std::int64_t area);
    static void resetForTesting();
    // Makes `puller` the shared instance (tests point it at a local server).
    static void setInstanceForTesting(std::shared_ptr<AFImagePuller> puller);

    static std::string itemPath(const std::string& name);
    static std::string itemNewPath(const std::string& name) { return itemPath(itemNewName(name)); }
    static std::string itemBakPath(const std::string& name) { return itemPath(itemBakName(name)); }

    [[nodiscard]] bool initWithBaseURL(const std::string& baseURL) override;

    std::shared_ptr<AFInfo> get(const std::string& name) { return get(name, false); }
    std::shared_ptr<AFInfo> get(const std::string& name, bool encrypt) {
        return get(name, encrypt, nullptr, nullptr);
    }
    // Requests `name` ("#" sent as "_"); the file is stored under the part after the last "/".
    std::shared_ptr<AFInfo> get(const std::string& name, bool encrypt, const std::shared_ptr<void>& target,
                                AFInfo::Action action);

protected:
    std::string pathOfItem(const std::string& name) const override { return itemPath(name); }
};
