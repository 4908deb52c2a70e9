/*
 * Checks how TemplateEngine fills {{name}} markers from values set on the engine, from values
 * passed with a single call, and from a template file on disk. The checks of the first test run on
 * one engine, so the later ones depend on the values set, replaced and removed before them. The
 * second test writes a page into a temporary data directory, fills it, then asks for a path where
 * no file exists and expects no page and an error line.
 */
#include "platform/core/TemplateEngine.h"

#include "TempSandbox.h"
#include "platform/core/FileSystem.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

TEST(TemplateEngineTest, MarkersTakeTheirValuesAsEscapedTextInOnePass) {
    TemplateEngine engine;
    engine.setGlobalValue("width", 320.f);
    engine.setGlobalValue("ratio", 0.382f);
    engine.setGlobalValue("on", true);
    engine.setGlobalValue("off", false);
    engine.setGlobalValue("url", std::string("file:///b/a.png"));
    engine.setGlobalValue("nested", std::string("{{width}}"));
    engine.setGlobalValue("markup", std::string("<b>\"x\" & 'y'</b>"));
    struct Case {
        const char* text;
        const char* page;
    };
    const Case cases[] = {
        {"w={{width}}px", "w=320px"},
        {"{{ ratio }}|{{on}}|{{off}}", "0.382|true|false"},
        {"<img src=\"{{url}}\">", "<img src=\"file:///b/a.png\">"},
        // A value is never read as template syntax or markup.
        {"{{nested}}", "{{width}}"},
        {"{{markup}}", "&lt;b&gt;&quot;x&quot; &amp; &#39;y&#39;&lt;/b&gt;"},
        // Unknown names give empty text; malformed markers stay as written.
        {"[{{missing}}]", "[]"},
        {"{{ }} {{width} {{a b}} {{", "{{ }} {{width} {{a b}} {{"},
        {"{{{width}}}", "{320}"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(engine.processTemplate(c.text), c.page);
    }
    // Call values override the globals; a removed global leaves its marker empty.
    EXPECT_EQ(engine.processTemplate("{{width}}", {{"width", 10.5f}}), "10.5");
    // Setting a name a second time replaces its value, so the marker that gave 320 gives 200 from
    // here on.
    engine.setGlobalValue("width", 200.f);
    engine.removeGlobalValue("url");
    EXPECT_EQ(engine.processTemplate("{{width}}:{{url}}"), "200:");
    EXPECT_FALSE(engine.globalValue("url"));
}

TEST(TemplateEngineTest, ATemplateFileIsFilledOrRefusedWithALog) {
    TempSandbox folder;
    const std::string path = folder.path() + "/page.html";
    ASSERT_TRUE(FileSystem::writeFileAtomically(path, std::string("<p>{{name}}</p>")));
    TemplateEngine engine;
    engine.setGlobalValue("name", std::string("turn"));
    EXPECT_EQ(engine.processTemplateInFileAtPath(path), "<p>turn</p>");

    // Capture begins after the successful fill, so the error line found below belongs to the
    // missing file.
    LogCapture log(true);
    EXPECT_FALSE(engine.processTemplateInFileAtPath(folder.path() + "/missing.html"));
    EXPECT_TRUE(log.contains("Cannot read the template", LogFlagError));
}
