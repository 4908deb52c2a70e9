/*
 * Extends the base row with a text and an optional colour, which the cell copies into its own
 * right-hand label.
 */
#pragma once
// A row with a text on its right.

#include "appshell/TKSettingItem.h"
#include "platform/graphics/UIColor.h"

#include <optional>

class TKSettingLabelItem : public TKSettingItem {
public:
    TKSettingLabelItem(std::string title, std::string icon, std::string text)
        : TKSettingItem(std::move(icon), std::move(title)), text(std::move(text)) {}
    static std::shared_ptr<TKSettingLabelItem> itemWithIcon(const std::string& icon, const std::string& title,
                                                            const std::string& text) {
        // The constructor takes the title before the icon, the reverse of this factory; both are
        // strings, so a mix-up would still compile.
        return std::make_shared<TKSettingLabelItem>(title, icon, text);
    }

    std::string text;
    // Empty: the default light grey (228, 234, 232).
    std::optional<UIColor> textColor;
};
