/*
 * Derives the layout code's language from the first entry of the user's "AppleLanguages"
 * preference, matched against a table whose row number drives both the language tests and the file
 * name suffix.
 */
#include "foundation/UIInfo.h"

#include "platform/core/UserDefaults.h"

std::optional<std::string> UIInfo::preferredLanguage() {
    Value languages = UserDefaults::standardUserDefaults().objectForKey("AppleLanguages");
    if (!languages.isArray()) return std::nullopt;
    const Value& first = languages.at(0);
    if (first.isString()) return first.string();
    return std::nullopt;
}

int UIInfo::preferredLanguageIndex() {
    auto language = preferredLanguage();
    if (!language) return 0;
    // Matches by beginning, so region parts do not matter, and the earliest matching row wins.
    for (std::size_t row = 0; row < UIInfoLanguageTable.size(); ++row)
        if (language->starts_with(UIInfoLanguageTable[row].language)) return int(row);
    return 0;
}

bool UIInfo::isChinese() {
    // Relies on the table's row order.
    return preferredLanguageIndex() == 1;
}

bool UIInfo::isArabic() {
    return preferredLanguageIndex() == 2;
}

void UIInfo::setIsChinese(bool) {}

std::string UIInfo::languageSuffix() {
    return UIInfoLanguageTable[preferredLanguageIndex()].suffix;
}
