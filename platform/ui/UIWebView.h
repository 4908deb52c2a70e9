#pragma once
// A web view that loads an HTML text with a base URL and keeps both for inspection. It is no browser: in
// the window it draws the page's readable text plainly (tags, scripts and styles left out, the common
// entities decoded, white space collapsed), top left, in the system font.

#include "platform/ui/UIView.h"

#include <optional>
#include <string>

class UIWebView : public UIView {
public:
    static constexpr double kWebViewFontSize = 14;

    static std::shared_ptr<UIWebView> create(CGRect frame = CGRectZero);

    // Replaces the page; the base URL resolves the page's relative references.
    void loadHTMLString(const std::string& html, const std::optional<std::string>& baseURL);
    const std::string& htmlString() const { return html_; }
    const std::optional<std::string>& baseURL() const { return baseURL_; }
    // How many pages were loaded so far.
    int loadCount() const { return loadCount_; }
    // The text a reader of the page sees, as drawn.
    const std::string& pageText() const { return pageText_; }

    // The readable text of an HTML page.
    static std::string textOfHTML(const std::string& html);

    void drawRect(CGRect rect) override;

private:
    std::string html_;
    std::optional<std::string> baseURL_;
    std::string pageText_;
    int loadCount_ = 0;
};
