#pragma once
// A page-template engine: fills "{{name}}" markers in a template text with named values and answers the
// page text. Values come from the engine's global variables, overridden per call; a marker without a value
// becomes empty text. Values are inserted as text in one pass, HTML-escaped (& < > " '), so a value never
// becomes markup or further template syntax. Booleans are written "true" / "false", numbers in their
// shortest single-precision form ("320", "0.5").
//
//     TemplateEngine engine;
//     engine.setGlobalValue("width", 320.f);
//     std::string page = engine.processTemplate("<div style=\"width: {{width}}px\"></div>");

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <variant>

class TemplateEngine {
public:
    using Variable = std::variant<bool, float, std::string>;
    using Variables = std::map<std::string, Variable>;

    // Replaces any earlier value of the name.
    void setGlobalValue(const std::string& name, Variable value);
    void removeGlobalValue(const std::string& name);
    std::optional<Variable> globalValue(const std::string& name) const;
    const Variables& globalValues() const { return globals_; }

    // The text with every well-formed marker replaced ("{{", optional spaces, a name of letters, digits, "_",
    // "." or "-", optional spaces, "}}"); anything else stays as written.
    std::string processTemplate(const std::string& text, const Variables& variables = {}) const;
    // The largest template file read: a page or message template is a few kilobytes.
    static constexpr std::size_t kMaxFileSize = std::size_t(4) << 20;
    // The same for a template file; nullopt, logged, when it cannot be read or is above kMaxFileSize.
    std::optional<std::string> processTemplateInFileAtPath(const std::string& path,
                                                           const Variables& variables = {}) const;

    // A value as the engine writes it, before escaping.
    static std::string textForValue(const Variable& value);

private:
    Variables globals_;
};
