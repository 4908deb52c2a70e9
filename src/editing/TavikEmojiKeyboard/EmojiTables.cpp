/*
 * Turns property-list values into the plain containers the input bar uses. The two table readers
 * and the string-list reader check the type at each level before using a value, so malformed input
 * shrinks the result instead of failing the load. The bundle reader supplies the raw value and
 * keeps "could not be read" apart from "read but empty" through its optional.
 */
#include "editing/TavikEmojiKeyboard/EmojiTables.h"

#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/PropertyList.h"

namespace EmojiTables {

std::vector<std::string> stringsFromValue(const Value& value, const std::string& what) {
    std::vector<std::string> strings;
    // Null returns without a log line, so an absent value counts as an empty list and not as an
    // error.
    if (value.isNull()) return strings;
    if (!value.isArray()) {
        TLOG_ERROR("{} is not an array: {}", what, value.description());
        return strings;
    }
    strings.reserve(value.size());
    for (const Value& entry : value.array()) {
        if (entry.isString())
            strings.push_back(entry.string());
        else
            TLOG_ERROR("{}: skipped an entry that is not a string: {}", what, entry.description());
    }
    return strings;
}

EmojiLists emojiListsFromValue(const Value& value) {
    EmojiLists lists;
    if (!value.isDictionary()) {
        TLOG_ERROR("The emoji file is not a dictionary of categories");
        return lists;
    }
    for (const auto& [name, entry] : value.dictionary()) {
        // Checked here because stringsFromValue would answer a non-array with an empty list, and
        // the category would then be stored with no emoji.
        if (!entry.isArray()) {
            TLOG_ERROR("Emoji category \"{}\" is not an array: skipped", name);
            continue;
        }
        lists[name] = stringsFromValue(entry, "Emoji category \"" + name + "\"");
    }
    return lists;
}

std::vector<FancyFont> fancyFontsFromValue(const Value& value) {
    std::vector<FancyFont> fonts;
    if (!value.isArray()) {
        TLOG_ERROR("The fancy-font file is not an array of fonts");
        return fonts;
    }
    for (std::size_t i = 0; i < value.size(); ++i) {
        const Value& entry = value.at(i);
        if (!entry.isDictionary()) {
            TLOG_ERROR("Fancy font {} is not a dictionary: skipped", i);
            continue;
        }
        FancyFont font;
        if (const Value& map = entry["Map"]; map.isDictionary()) {
            // Created before the entries are read, so an empty "Map" dictionary gives an empty map
            // and not nullopt.
            font.map.emplace();
            for (const auto& [key, replacement] : map.dictionary()) {
                if (replacement.isString())
                    font.map->emplace(key, replacement.string());
                else
                    TLOG_ERROR("Fancy font {}: the value of \"{}\" is not a string: skipped", i, key);
            }
        } else if (!map.isNull()) {
            TLOG_ERROR("Fancy font {}: \"Map\" is not a dictionary", i);
        }
        // Reached without a usable "Map" too, so the font keeps its place. Only non-dictionary
        // entries are dropped: if entry 1 of 0 to 2 is one, entry 2 becomes font 1.
        fonts.push_back(std::move(font));
    }
    return fonts;
}

std::optional<Value> readBundlePropertyList(const std::string& name, const std::string& type) {
    const auto path = Bundle::mainBundle().pathForResource(name, type);
    if (!path) {
        TLOG_ERROR("File[{}.{}] not exists", name, type);
        return std::nullopt;
    }
    return PropertyList::readFile(*path); // which logs a file it cannot read, once
}

} // namespace EmojiTables
