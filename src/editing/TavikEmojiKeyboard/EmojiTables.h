#pragma once
// Reading the input bar's tables from property-list values, for the emoji keyboard (the emoji file and the
// stored recents) and the bar (the fancy-font file). Outside input: an entry of the wrong type is skipped
// with a logged error; a value of the wrong shape gives an empty table.

#include "platform/core/Value.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace EmojiTables {

// Category name to its emoji, from the emoji file's dictionary of string arrays.
using EmojiLists = std::map<std::string, std::vector<std::string>>;
EmojiLists emojiListsFromValue(const Value& value);

// The strings an array holds; anything else reads as an empty list.
std::vector<std::string> stringsFromValue(const Value& value, const std::string& what);

// One fancy font: its letter map, or none when the entry has no "Map" dictionary (typing stays plain).
struct FancyFont {
    std::optional<std::map<std::string, std::string>> map;
};
std::vector<FancyFont> fancyFontsFromValue(const Value& value);

// The bundle resource name.type read as a property list; nullopt (logged) when missing or malformed.
std::optional<Value> readBundlePropertyList(const std::string& name, const std::string& type);

} // namespace EmojiTables
