#pragma once
// One row of the table settings screen: an optional bundle icon, a title and what a tap runs.

#include <functional>
#include <memory>
#include <string>

class TKSettingItem {
public:
    virtual ~TKSettingItem() = default;
    TKSettingItem() = default;
    TKSettingItem(std::string icon, std::string title) : icon(std::move(icon)), title(std::move(title)) {}
    static std::shared_ptr<TKSettingItem> itemWithIcon(const std::string& icon, const std::string& title) {
        return std::make_shared<TKSettingItem>(icon, title);
    }

    // Bundle image name; empty means no icon.
    std::string icon;
    std::string title;
    std::function<void()> option;
};
