// A page template and a value through the template engine, and any page through the web view's reader: any
// bytes must give an answer without crashing or reading out of bounds, and a value never becomes markup or
// a further marker in the page.
#include "platform/core/Log.h"
#include "platform/core/TemplateEngine.h"
#include "platform/ui/UIWebView.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::setConsoleEnabled(false);
    Log::setAsynchronous(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)UIWebView::textOfHTML(text);

    // The first byte splits the input into a template and the value of its "v".
    if (size < 2) return 0;
    const std::size_t cut = 1 + data[0] % (size - 1);
    const std::string page = text.substr(1, cut - 1);
    const std::string value = text.substr(cut);
    TemplateEngine engine;
    engine.setGlobalValue("v", value);
    (void)engine.processTemplate(page);
    // Inserted alone, the value comes out escaped: no markup, no marker of its own.
    const std::string filled = engine.processTemplate("{{v}}");
    if (filled.find_first_of("<>\"'") != std::string::npos) __builtin_trap();
    if (value.find("{{") == std::string::npos && filled.find("{{") != std::string::npos) __builtin_trap();
    return 0;
}
