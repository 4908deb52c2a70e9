#pragma once
// The common download-save-swap base of the pullers: an HTTP client bound to a base URL whose requests
// name files relative to it, with one item per requested file. Downloads are validated and, when asked,
// encrypted with the resource password before they are written (atomically) beside the live copy; a swap
// moves the live copy to ".bak" and the ".new" copy to live.
#include <memory>
#include <string>
#include <vector>

#include "engine/AFInfo.h"
#include "platform/core/HTTPClient.h"

class AFBasePuller : public HTTPClient {
public:
    using Items = std::vector<std::shared_ptr<AFInfo>>;

    // Overridden by each puller class; the base ones only log.
    static void setServerDirectory(const std::string& directory);
    static void setServerArea(std::int64_t area);
    static std::string itemPath(const std::string& name);

    static std::string itemNewName(const std::string& name) { return name + ".new"; }
    static std::string itemBakName(const std::string& name) { return name + ".bak"; }

    [[nodiscard]] bool initWithBaseURL(const std::string& baseURL) override;

    // Validates, encrypts when asked and writes the data to `path` atomically; the status of the item named
    // `name` tells the outcome (saved, invalid, encrypt or write failed). A refused download leaves the
    // file already at the path in place.
    bool save(const Data& data, const std::string& path, bool encrypt, const std::string& name);
    virtual bool validate(const Data& data, const std::string& name);
    // Swaps the ".new" copy in, keeping the live one as ".bak". False when there is no ".new" copy or a move
    // failed (then the item's status is "move failed").
    bool replace(const std::string& name);

    bool loaded(const std::string& name) const;
    bool replaced(const std::string& name) const;
    // True when there is no item of that name.
    bool prepared(const std::string& name) const;
    bool prepared() const;
    bool failed(const std::string& name) const;
    bool failed() const;
    void clear() { items_.clear(); }
    void remove(const std::string& name);
    std::uint32_t status(const std::string& name) const;
    void setStatus(std::uint32_t status, const std::string& name);
    // The first item of that name.
    std::shared_ptr<AFInfo> item(const std::string& name) const;
    const Items& items() const { return items_; }
    void setItems(Items items) { items_ = std::move(items); }

protected:
    // The receiving class's own paths.
    virtual std::string pathOfItem(const std::string& name) const = 0;
    std::string newPathOfItem(const std::string& name) const { return pathOfItem(itemNewName(name)); }
    std::string bakPathOfItem(const std::string& name) const { return pathOfItem(itemBakName(name)); }
    void append(const std::shared_ptr<AFInfo>& item) { items_.push_back(item); }

private:
    Items items_;
};
