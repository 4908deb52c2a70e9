/*
 * Reduces an HTML page to plain text and draws that text instead of a rendered page. Loading
 * stores the source and works out the text once; drawing just reads the stored result, so source
 * and text change together. The conversion makes three passes: tags go first, then entities are
 * decoded, then white space is collapsed.
 */
#include "platform/ui/UIWebView.h"

#include "platform/graphics/NSStringDrawing.h"
#include "platform/graphics/UIGraphics.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace {

std::string lowercaseWebText(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The element names whose content is not read: page set-up, scripts and styles.
bool isHiddenWebElement(const std::string& name) {
    return name == "head" || name == "script" || name == "style" || name == "template";
}

// "&amp;" last, so that an escaped entity ("&amp;lt;") is decoded once.
constexpr std::array<std::pair<const char*, const char*>, 6> kWebEntities{{
    {"&lt;", "<"},
    {"&gt;", ">"},
    {"&quot;", "\""},
    {"&#39;", "'"},
    {"&nbsp;", " "},
    {"&amp;", "&"},
}};

} // namespace

std::shared_ptr<UIWebView> UIWebView::create(CGRect frame) {
    auto view = std::make_shared<UIWebView>();
    view->initWithFrame(frame);
    return view;
}

void UIWebView::loadHTMLString(const std::string& html, const std::optional<std::string>& baseURL) {
    html_ = html;
    baseURL_ = baseURL;
    pageText_ = textOfHTML(html);
    ++loadCount_;
    setNeedsDisplay();
}

std::string UIWebView::textOfHTML(const std::string& html) {
    // Lowering works byte by byte, so this copy is as long as the page and an offset found in it
    // also fits html.
    const std::string lower = lowercaseWebText(html);
    std::string raw;
    std::size_t i = 0;
    while (i < html.size()) {
        if (html[i] != '<') {
            raw += html[i++];
            continue;
        }
        if (html.compare(i, 4, "<!--") == 0) {
            const std::size_t end = html.find("-->", i + 4);
            // An unclosed comment swallows the rest of the page.
            i = end == std::string::npos ? html.size() : end + 3;
            continue;
        }
        const std::size_t close = html.find('>', i);
        if (close == std::string::npos) break;
        // For a closing tag such as "</p>" the name stays empty, because '/' is not alphanumeric,
        // so it cannot match a hidden element.
        std::size_t nameEnd = i + 1;
        while (nameEnd < close && std::isalnum(static_cast<unsigned char>(html[nameEnd])))
            ++nameEnd;
        const std::string name = lowercaseWebText(html.substr(i + 1, nameEnd - i - 1));
        i = close + 1;
        if (isHiddenWebElement(name)) {
            const std::size_t end = lower.find("</" + name, i);
            if (end == std::string::npos) break;
            // Stops on the closing tag itself, which the next turn consumes like any other tag.
            i = end;
            continue;
        }
        // Block elements end a run of text.
        raw += ' ';
    }
    // Decoding waits until the tags are gone, so "&lt;b&gt;" is shown as "<b>" and not dropped as
    // a tag.
    for (const auto& [entity, text] : kWebEntities) {
        const std::size_t length = std::char_traits<char>::length(entity);
        for (std::size_t at = raw.find(entity); at != std::string::npos;
             at = raw.find(entity, at + std::char_traits<char>::length(text)))
            raw.replace(at, length, text);
    }
    std::string out;
    for (char c : raw) {
        const bool space = std::isspace(static_cast<unsigned char>(c));
        // Leading and repeated white space is skipped, so at most one space is left to trim at the
        // end: " a \n b " gives "a b".
        if (space && (out.empty() || out.back() == ' ')) continue;
        out += space ? ' ' : c;
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

void UIWebView::drawRect(CGRect rect) {
    if (pageText_.empty()) return UIView::drawRect(rect);
    NSStringDrawInRect(UIGraphicsGetCurrentContext(), pageText_, CGRectInset(bounds(), 8, 8),
                       UIFont::systemFontOfSize(kWebViewFontSize), UIColor::blackColor());
}
