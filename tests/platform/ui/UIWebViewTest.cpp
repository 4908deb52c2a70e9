/*
 * Checks how a web view keeps a loaded page and its base, and how page markup is reduced to
 * readable text. The first test loads two pages into one view and follows the stored state; the
 * second runs a table through the static text extraction, with no view needed.
 */
#include "platform/ui/UIWebView.h"

#include <gtest/gtest.h>

TEST(UIWebViewTest, KeepsThePageAndBaseAndReadsItsText) {
    auto web = UIWebView::create({{0, 0}, {200, 100}});
    const auto version = web->contentVersion();
    web->loadHTMLString("<html><body><p>Hello</p></body></html>", std::string("file:///bundle/"));
    EXPECT_EQ(web->htmlString(), "<html><body><p>Hello</p></body></html>");
    EXPECT_EQ(web->baseURL(), "file:///bundle/");
    EXPECT_EQ(web->loadCount(), 1);
    EXPECT_EQ(web->pageText(), "Hello");
    // Compared for change only, so the test does not depend on how versions are numbered.
    EXPECT_NE(web->contentVersion(), version);
    web->loadHTMLString("", std::nullopt);
    EXPECT_EQ(web->loadCount(), 2);
    // Loading with nullopt must clear the base of the page before.
    EXPECT_FALSE(web->baseURL());
    EXPECT_EQ(web->renderContent(1), nullptr);
}

TEST(UIWebViewTest, TheReadableTextLeavesOutMarkupScriptsAndStyles) {
    struct Case {
        const char* html;
        const char* text;
    };
    // Entities are decoded once: the doubly escaped less-than sign in the fourth row must come out
    // as an entity, not as the sign.
    const Case cases[] = {
        {"<head><title>T</title><style>p { color: red }</style></head><body>A<br>B</body>", "A B"},
        {"<p>one</p>\n\n  <P>two</P>", "one two"},
        {"<SCRIPT>var x = '<p>no</p>';</SCRIPT>yes", "yes"},
        {"a &lt;b&gt; &amp;lt; &quot;c&quot; &#39;d&#39;&nbsp;e", "a <b> &lt; \"c\" 'd' e"},
        {"<!-- <p>hidden</p> -->shown", "shown"},
        {"unclosed <p", "unclosed"},
        {"<script>never closed", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(UIWebView::textOfHTML(c.html), c.text);
    }
}
