// The input bar's tables from outside files: the emoji file, the fancy-font file and the stored recents, each
// read from any property list into the keyboard's and the bar's tables.
#include "editing/TavikEmojiKeyboard/EmojiTables.h"
#include "platform/core/Log.h"
#include "platform/core/PropertyList.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::setConsoleEnabled(false);
    Log::setAsynchronous(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto value = PropertyList::fromData(Data(data, data + size));
    if (!value) return 0;
    const auto lists = EmojiTables::emojiListsFromValue(*value);
    const auto fonts = EmojiTables::fancyFontsFromValue(*value);
    const auto recents = EmojiTables::stringsFromValue(*value, "recents");
    (void)lists, (void)fonts, (void)recents;
    return 0;
}
