/*
 * Keeps a ready-made switch in the item itself, so the control and its state belong to the row,
 * and a cell merely shows it as accessory view while it holds the item.
 */
#pragma once
// A row whose accessory is its own switch.

#include "appshell/TKSettingItem.h"

class UISwitch;

class TKSettingSwitchItem : public TKSettingItem {
public:
    TKSettingSwitchItem(std::string icon, std::string title, std::shared_ptr<UISwitch> rightSwitch)
        : TKSettingItem(std::move(icon), std::move(title)), rightSwitch(std::move(rightSwitch)) {}
    static std::shared_ptr<TKSettingSwitchItem>
    itemWithIcon(const std::string& icon, const std::string& title, std::shared_ptr<UISwitch> rightSwitch) {
        return std::make_shared<TKSettingSwitchItem>(icon, title, std::move(rightSwitch));
    }

    std::shared_ptr<UISwitch> rightSwitch;
};
