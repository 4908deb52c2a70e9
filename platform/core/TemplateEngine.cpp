/*
 * Copies a template from left to right into a new text, putting an escaped value in place of each
 * marker it recognises. For every pair of opening braces the marker parser gives a name and the
 * position to go on from; the name is looked up in the call's variables, then in the globals. The
 * scan moves only through the template, so inserted values are not searched for markers. Rendering
 * leaves the globals unchanged.
 */
#include "platform/core/TemplateEngine.h"

#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"

#include <charconv>

namespace {

bool isTemplateNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.' || c == '-';
}

// Reads the value and writes to `out`, so the "&" of an entity just written is not escaped again:
// "a<b & c" becomes "a&lt;b &amp; c". Both kinds of quote are replaced because an attribute may be
// quoted with either.
void appendTemplateEscaped(std::string& out, const std::string& text) {
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
}

// The name inside "{{ name }}" starting at `open` (at the braces), and the position after the closing
// braces; nullopt when the marker is not well formed.
std::optional<std::pair<std::string, std::size_t>> templateMarker(const std::string& text, std::size_t open) {
    // For "{{ name }}" at 0, the name runs from 3 to 7, the closing braces stand at 8, and the
    // position returned is 10.
    std::size_t i = open + 2;
    while (i < text.size() && text[i] == ' ')
        ++i;
    const std::size_t start = i;
    while (i < text.size() && isTemplateNameCharacter(text[i]))
        ++i;
    if (i == start) return std::nullopt;
    const std::size_t end = i;
    while (i < text.size() && text[i] == ' ')
        ++i;
    // `i` is at most text.size(), so compare does not throw; at the end of the text it compares an
    // empty rest and the marker is refused. Only spaces are skipped, so a tab inside the braces
    // also refuses it.
    if (text.compare(i, 2, "}}") != 0) return std::nullopt;
    return std::make_pair(text.substr(start, end - start), i + 2);
}

} // namespace

void TemplateEngine::setGlobalValue(const std::string& name, Variable value) {
    globals_[name] = std::move(value);
}

void TemplateEngine::removeGlobalValue(const std::string& name) {
    globals_.erase(name);
}

std::optional<TemplateEngine::Variable> TemplateEngine::globalValue(const std::string& name) const {
    auto found = globals_.find(name);
    if (found == globals_.end()) return std::nullopt;
    return found->second;
}

std::string TemplateEngine::textForValue(const Variable& value) {
    if (const bool* flag = std::get_if<bool>(&value)) return *flag ? "true" : "false";
    if (const float* number = std::get_if<float>(&value)) {
        char buffer[32];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, *number);
        // to_chars writes no terminating zero, so the end of the text comes from result.ptr. The
        // buffer has ample room for the shortest form of a float.
        return std::string(buffer, result.ptr);
    }
    return std::get<std::string>(value);
}

std::string TemplateEngine::processTemplate(const std::string& text, const Variables& variables) const {
    std::string out;
    out.reserve(text.size());
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t open = text.find("{{", position);
        if (open == std::string::npos) break;
        out.append(text, position, open - position);
        auto marker = templateMarker(text, open);
        // With name = "x", "{{{name}}}" fails at 0, since a brace is no name character. One brace
        // is copied, the marker at 1 succeeds and scanning goes on at 9, giving "{x}".
        if (!marker) {
            // A marker may start at the next brace ("{{{name}}}").
            out += '{';
            position = open + 1;
            continue;
        }
        const Variable* value = nullptr;
        if (auto local = variables.find(marker->first); local != variables.end())
            value = &local->second;
        else if (auto global = globals_.find(marker->first); global != globals_.end())
            value = &global->second;
        if (value) appendTemplateEscaped(out, textForValue(*value));
        position = marker->second;
    }
    if (position < text.size()) out.append(text, position, std::string::npos);
    return out;
}

std::optional<std::string> TemplateEngine::processTemplateInFileAtPath(const std::string& path,
                                                                       const Variables& variables) const {
    std::string error;
    auto text = FileSystem::readTextFile(path, kMaxFileSize, &error);
    if (!text) {
        TLOG_ERROR("[TemplateEngine] Cannot read the template {}: {}", path, error);
        return std::nullopt;
    }
    return processTemplate(*text, variables);
}
