#pragma once
// Where a puller class keeps its shared instance: the server directory and area it is set up with, and the
// instance built from them on first use (none without a directory, or when the base URL is refused).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

template <class Puller> class AFPullerSlot {
public:
    template <class BaseURL> std::shared_ptr<Puller> instance(BaseURL&& baseURL) {
        if (!built_) {
            built_ = true;
            if (directory_) {
                auto puller = std::make_shared<Puller>();
                if (puller->initWithBaseURL(baseURL(*directory_, area_))) instance_ = puller;
            }
        }
        return instance_;
    }

    void setDirectory(const std::string& directory) { directory_ = directory; }
    void setArea(std::int64_t area) { area_ = area; }
    void setInstance(std::shared_ptr<Puller> puller) {
        built_ = true;
        instance_ = std::move(puller);
    }
    void reset() { *this = AFPullerSlot(); }

private:
    std::optional<std::string> directory_;
    std::int64_t area_ = 0;
    bool built_ = false;
    std::shared_ptr<Puller> instance_;
};
