/*
 * Holds the data of one section in public members that can still be changed after construction.
 * The rows are shared pointers to the base item, so one section can mix plain, arrow, switch and
 * label rows.
 */
#pragma once
// One section of the table settings screen: header and footer texts and its rows in order.

#include "appshell/TKSettingItem.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class TKSettingGroup {
public:
    TKSettingGroup(std::string headerTitle, std::optional<std::string> footerTitle,
                   std::vector<std::shared_ptr<TKSettingItem>> items)
        : headerTitle(std::move(headerTitle)), footerTitle(std::move(footerTitle)),
          itemModelArray(std::move(items)) {}
    static std::shared_ptr<TKSettingGroup>
    settingModelGroupWithHeaderTitle(const std::string& headerTitle,
                                     const std::optional<std::string>& footerTitle,
                                     std::vector<std::shared_ptr<TKSettingItem>> items) {
        return std::make_shared<TKSettingGroup>(headerTitle, footerTitle, std::move(items));
    }

    std::string headerTitle;
    // No value means that no footer text was given, which stays distinct from an empty string.
    std::optional<std::string> footerTitle;
    std::vector<std::shared_ptr<TKSettingItem>> itemModelArray;
};
