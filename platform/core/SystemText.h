#pragma once
// The texts the system's own screens show (share sheets, composers, Game Center pages, permission alerts),
// in the device's language as the system would show them: Simplified Chinese when the first preferred
// language ("AppleLanguages") is Chinese, else English. The app's texts are its own business, not this.
//
//     button->setTitle(SystemText::localized("Cancel"), UIControlStateNormal); // "取消" in Chinese

#include <string>
#include <string_view>

namespace SystemText {

// Whether the system speaks Chinese: the first preferred language starts with "zh".
bool isChinese();
// The text in the device's language; an English text the table lacks stays as it is (and is logged once
// in Chinese, so a missing row shows up).
std::string localized(std::string_view english);

} // namespace SystemText
