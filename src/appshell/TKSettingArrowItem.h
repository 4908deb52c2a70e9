#pragma once
// A row with the disclosure indicator; a tap may also push a new screen of the destination kind.

#include "appshell/TKSettingItem.h"

class UIViewController;

class TKSettingArrowItem : public TKSettingItem {
public:
    using ControllerFactory = std::function<std::shared_ptr<UIViewController>()>;

    TKSettingArrowItem(std::string icon, std::string title, ControllerFactory destVcClass = {})
        : TKSettingItem(std::move(icon), std::move(title)), destVcClass(std::move(destVcClass)) {}
    static std::shared_ptr<TKSettingArrowItem> itemWithIcon(const std::string& icon, const std::string& title,
                                                            ControllerFactory destVcClass = {}) {
        return std::make_shared<TKSettingArrowItem>(icon, title, std::move(destVcClass));
    }

    // Makes the screen pushed after the option ran; empty: none.
    ControllerFactory destVcClass;
};
