/*
 * Keeps the rows in a plain vector, in the order they were appended, and finds them by comparing
 * button addresses from the front. Nothing checks for duplicates on append: with two rows for one
 * button, lookup and removal both act on the older one.
 */
#include "foundation/ButtonFakeStateRegistry.h"

#include <algorithm>
#include <fmt/format.h>

std::string ButtonFakeStateRow::description() const {
    std::string text = fmt::format("(<UIButton: {}>", fmt::ptr(identity));
    for (const auto& name : names)
        text += ", " + name.value_or("<null>");
    return text + ")";
}

ButtonFakeStateRegistry& ButtonFakeStateRegistry::sharedInstance() {
    // Never destroyed: buttons torn down while the process exits still look their rows up.
    static auto* registry = new ButtonFakeStateRegistry;
    return *registry;
}

void ButtonFakeStateRegistry::append(ButtonFakeStateRow row) {
    rows_.push_back(std::move(row));
}

std::optional<ButtonFakeStateRow> ButtonFakeStateRegistry::find(const UIButton* button) const {
    const auto it = std::find_if(rows_.begin(), rows_.end(),
                                 [button](const ButtonFakeStateRow& row) { return row.identity == button; });
    if (it == rows_.end()) return std::nullopt;
    // Hands out a copy, so the caller's row stays valid when the vector later grows or shrinks.
    return *it;
}

std::optional<ButtonFakeStateRow> ButtonFakeStateRegistry::remove(const UIButton* button) {
    const auto it = std::find_if(rows_.begin(), rows_.end(),
                                 [button](const ButtonFakeStateRow& row) { return row.identity == button; });
    if (it == rows_.end()) return std::nullopt;
    // Moved out before the erase, which shifts later rows down over this slot.
    ButtonFakeStateRow row = std::move(*it);
    rows_.erase(it);
    return row;
}
