/*
 * Checks how the 3D preview turns its settings into a web page: they become variables of a
 * template engine, the template in the bundle is filled from them, and the result is loaded into a
 * web view. That web view is made by the first drawing or the first change of picture, and later
 * changes load into it again. The tests read both the engine's variables and the finished HTML, so
 * a value lost on either step is seen.
 */
#include "editing/UIView/Image3DPreView.h"

#include "platform/core/Bundle.h"
#include "platform/core/TemplateEngine.h"
#include "platform/ui/UIWebView.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Gives a variable's text as the template would see it, with a marker that keeps a variable never
// set apart from one set to an empty text.
std::string textOf(const TemplateEngine& engine, const std::string& name) {
    auto value = engine.globalValue(name);
    return value ? TemplateEngine::textForValue(*value) : "(unset)";
}

} // namespace

TEST(Image3DPreViewTest, TheFirstDrawingFillsThePageFromTheSettings) {
    auto preview = Image3DPreView::create({{10, 20}, {320, 200}});
    preview->setBackgroundImageUrl(std::string("file:///photos/back.png"));
    preview->setImageUrl(std::string("file:///photos/skin.png"));
    preview->setAnimationYpos(12.5);
    EXPECT_EQ(preview->webView(), nullptr);
    // Rendering is what sets off the first drawing; until then there is no web view.
    preview->renderToImage(1);

    const auto& web = preview->webView();
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->superview(), preview);
    // The web view fills the preview in its own coordinates, so the preview's offset of 10, 20
    // must not appear here.
    EXPECT_EQ(web->frame(), (CGRect{{0, 0}, {320, 200}}));
    const auto& engine = *preview->engine();
    EXPECT_EQ(textOf(engine, "width"), "320");
    EXPECT_EQ(textOf(engine, "height"), "200");
    EXPECT_EQ(textOf(engine, "ypos"), "12.5");
    EXPECT_EQ(textOf(engine, "isRotation"), "false");
    // The closing slash matters: without it, relative links in the page would resolve against the
    // parent folder.
    EXPECT_EQ(web->baseURL(), "file://" + Bundle::mainBundle().bundlePath() + "/");
    EXPECT_NE(web->htmlString().find("width: 320px; height: 200px"), std::string::npos);
    EXPECT_NE(web->htmlString().find("src=\"file:///photos/skin.png\""), std::string::npos);
    EXPECT_NE(web->htmlString().find("url('file:///photos/back.png')"), std::string::npos);
    // No opening braces left means that every placeholder was replaced.
    EXPECT_EQ(web->htmlString().find("{{"), std::string::npos);
}

TEST(Image3DPreViewTest, ChangingThePictureReloadsAtOnceAndAMissingURLLeavesItsVariableUnset) {
    auto preview = Image3DPreView::create({{0, 0}, {320, 200}});
    preview->changePreViewImageUrl(std::string("file:///a.png"), true, false, true);
    // This reference is read again after the second change, so the preview has to keep the same
    // engine.
    const auto& engine = *preview->engine();
    EXPECT_EQ(textOf(engine, "isRotation"), "true");
    EXPECT_EQ(textOf(engine, "isPause"), "false");
    EXPECT_EQ(textOf(engine, "isRunning"), "true");
    EXPECT_EQ(textOf(engine, "skinUrl"), "file:///a.png");
    EXPECT_EQ(textOf(engine, "backgroundImage"), "(unset)");
    EXPECT_NE(preview->webView()->htmlString().find("rotation-true pause-false running-true"),
              std::string::npos);
    // An unset variable comes out as empty text, not as its placeholder.
    EXPECT_NE(preview->webView()->htmlString().find("url('')"), std::string::npos);

    // Passing no URL has to remove the earlier `skinUrl`, not leave the old picture in place.
    preview->changePreViewImageUrl(std::nullopt, false, true, false);
    EXPECT_EQ(preview->webView()->loadCount(), 2);
    EXPECT_EQ(textOf(engine, "skinUrl"), "(unset)");
    EXPECT_EQ(textOf(engine, "isPause"), "true");
}

TEST(Image3DPreViewTest, AfterReloadDataNothingShowsEvenWhenDrawnAgain) {
    auto preview = Image3DPreView::create({{0, 0}, {320, 200}});
    preview->changePreViewImageUrl(std::string("file:///a.png"), false, false, false);
    // Held here so the view can still be examined after it leaves the preview.
    auto web = preview->webView();
    preview->reloadDataForPreView();
    EXPECT_TRUE(preview->subviews().empty());
    preview->setNeedsDisplay();
    preview->renderToImage(1);
    EXPECT_TRUE(preview->subviews().empty());
    EXPECT_EQ(web->superview(), nullptr);
    EXPECT_EQ(preview->webView(), web);
    // Two loads in all: the change of picture made one, and the reload and redraw together add
    // just one more.
    EXPECT_EQ(web->loadCount(), 2);
}

TEST(Image3DPreViewTest, AMissingTemplateGivesAnEmptyPage) {
    const TempDir folder("preview-empty-bundle");
    Bundle::mainBundle().setBundlePath(folder.path());
    LogCapture log(true);
    auto preview = Image3DPreView::create({{0, 0}, {320, 200}});
    preview->drawContentView();
    EXPECT_EQ(preview->webView()->htmlString(), "");
    // The empty page is still loaded, once.
    EXPECT_EQ(preview->webView()->loadCount(), 1);
    EXPECT_TRUE(log.contains("index.html is missing", LogFlagError));
    // The main bundle is shared, so without this later tests in the same run would look in the
    // temporary folder.
    Bundle::mainBundle().resetForTesting();
}
