// The app in a real window on a (virtual) display, as a desktop user meets it: the window resized by the
// window manager keeps the whole picture between bars and the mouse still lands on what it points at; the
// wheel scrolls the game menu; Esc is the back key. Run under Xvfb; skipped where no window can open.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>

#include "AppBackKey.h"
#include "AppDelegate.h"
#include "GameSetTestSupport.h"
#include "engine/TavikScrollNode.h"
#include "gameset/GameSetMenuScene.h"
#include "gameset/GameSetPortalScene.h"
#include "gameset/games/DaroriraRava/DaroriraRavaScene.h"
#include "platform/graphics/UIImage.h"
#include "platform/host/Host.h"
#include "platform/host/HostSession.h"
#include "platform/host/HostTestDriver.h"
#include "platform/host/HostWindow.h"

namespace {

class WindowTest : public gamesettest::AppRoadTest {
protected:
    // The program's own app, in a window at one pixel a point; false (the test skips) without a display.
    bool launchWindow(bool chinese = false) {
        appshelltest::setChinese(chinese);
        if (!HostWindow::displayAvailable()) return false;
        HostTestDriver::Options options;
        options.device = "iphone6plus";
        options.language = chinese ? "zh-Hans" : "en";
        options.window = true;
        if (!launch(options)) return false;
        driver->pumpWindowEvents();
        return true;
    }

    HostWindow& window() { return *driver->session().window(); }

    static CGPoint screenPoint(const std::shared_ptr<SKNode>& node) {
        return hostdriving::screenPoint(*node);
    }

    // A screen point where the window now shows it, in the window's coordinates.
    SDL_Point windowPoint(CGPoint point) {
        const HostLetterbox box = window().windowLetterbox();
        return {int(std::lround(box.rect.origin.x + point.x * box.scale)),
                int(std::lround(box.rect.origin.y + point.y * box.scale))};
    }

    static Uint32 windowID() { return SDL_GetWindowID(SDL_GL_GetCurrentWindow()); }

    void click(SDL_Point at) {
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event event{};
            event.type = type;
            event.button.windowID = windowID();
            event.button.button = SDL_BUTTON_LEFT;
            event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            event.button.x = at.x;
            event.button.y = at.y;
            ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
            driver->pumpWindowEvents();
            driver->step(1.0 / 30);
        }
    }

    void key(SDL_Keycode code) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.windowID = windowID();
        event.key.state = SDL_PRESSED;
        event.key.keysym.sym = code;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        driver->pumpWindowEvents();
    }

    void wheel(SDL_Point at, int notches) {
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.windowID = windowID();
        event.wheel.y = notches;
        event.wheel.preciseY = float(notches);
        event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        event.wheel.mouseX = at.x;
        event.wheel.mouseY = at.y;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        driver->pumpWindowEvents();
    }

    // Plays DaroriraRava from the portal until its time runs out and the over scene shows.
    std::shared_ptr<OverSceneV2> playToTheOverScene() {
        auto portal = std::dynamic_pointer_cast<GameSetPortalScene>(shownScene());
        if (!portal) return nullptr;
        click(windowPoint(screenPoint(portal->rateNode())));
        driver->step(0.5);
        if (!std::dynamic_pointer_cast<DaroriraRavaScene>(shownScene())) return nullptr;
        auto game = std::dynamic_pointer_cast<DaroriraRavaScene>(shownScene());
        click(windowPoint(screenPoint(game->rightNode())));
        driver->step(5);
        return std::dynamic_pointer_cast<OverSceneV2>(shownScene());
    }
};

// Mean difference of the channels of two same-sized pictures (0...255).
double meanDifference(const UIImage& a, const UIImage& b) {
    const auto& pa = a.pixels();
    const auto& pb = b.pixels();
    if (pa.size() != pb.size() || pa.empty()) return 255;
    double sum = 0;
    for (std::size_t i = 0; i < pa.size(); ++i)
        sum += std::abs(int(pa[i]) - int(pb[i]));
    return sum / double(pa.size());
}

bool isBlack(const UIImage& image, CGRect rect) {
    const auto& p = image.pixels();
    for (int y = int(rect.origin.y); y < int(CGRectGetMaxY(rect)); ++y) {
        for (int x = int(rect.origin.x); x < int(CGRectGetMaxX(rect)); ++x) {
            const std::size_t i = (std::size_t(y) * image.pixelWidth() + x) * 4;
            if (p[i] > 2 || p[i + 1] > 2 || p[i + 2] > 2) return false;
        }
    }
    return true;
}

} // namespace

TEST_F(WindowTest, AResizedWindowShowsTheWholePictureAndClicksStillLandOnThePlayButton) {
    if (!launchWindow()) GTEST_SKIP() << "No window can open here (run under xvfb-run)";
    EXPECT_EQ(window().pixelWidth(), 414);
    auto portal = std::dynamic_pointer_cast<GameSetPortalScene>(shownScene());
    ASSERT_TRUE(portal);

    window().resize(700, 1100);
    driver->pumpWindowEvents();
    ASSERT_EQ(window().pixelWidth(), 700);
    ASSERT_EQ(window().pixelHeight(), 1100);
    const HostLetterbox box = window().pixelLetterbox();
    // 1100 / 736 points: the height fills, the width is 619 pixels between bars of 40 and 41.
    EXPECT_TRUE(CGRectEqualToRect(box.rect, CGRectMake(40, 0, 619, 1100)));

    auto picture = driver->windowPicture();
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->pixelWidth(), 700);
    EXPECT_TRUE(isBlack(*picture, CGRectMake(0, 0, 40, 1100)));
    EXPECT_TRUE(isBlack(*picture, CGRectMake(659, 0, 41, 1100)));
    auto shown = picture->croppedToRect(box.rect);
    auto whole = driver->session().screenshot(box.scale);
    ASSERT_TRUE(shown && whole);
    ASSERT_EQ(whole->pixelWidth(), shown->pixelWidth());
    ASSERT_EQ(whole->pixelHeight(), shown->pixelHeight());
    EXPECT_LT(meanDifference(*shown, *whole), 2.0) << "the window shows the whole screen, scaled to fit";
    if (const char* dir = std::getenv("TAVIK_SCREENSHOT_DIR")) {
        FileSystem::writeFileAtomically(std::string(dir) + "/window-700x1100.png",
                                        UIImagePNGRepresentation(picture));
        FileSystem::writeFileAtomically(std::string(dir) + "/window-700x1100-expected.png",
                                        UIImagePNGRepresentation(whole));
    }

    // A press on a bar touches nothing; one on the play button, where the window shows it, plays.
    click({10, 1000});
    EXPECT_EQ(shownScene(), portal);
    click(windowPoint(screenPoint(portal->rateNode())));
    driver->step(0.5);
    EXPECT_TRUE(std::dynamic_pointer_cast<DaroriraRavaScene>(shownScene()));
}

TEST_F(WindowTest, EscOnTheOverSceneIsTheBackKeyThatLeadsHome) {
    if (!launchWindow()) GTEST_SKIP() << "No window can open here (run under xvfb-run)";
    auto over = playToTheOverScene();
    ASSERT_TRUE(over);
    key(SDLK_ESCAPE);
    driver->step(0.5);
    // Home, outside a Chinese interface, is the first game, fresh, as the over scene's home button gives.
    auto home = std::dynamic_pointer_cast<DaroriraRavaScene>(shownScene());
    ASSERT_TRUE(home);
    EXPECT_FALSE(home->gameStarted());
}

TEST_F(WindowTest, TheWheelScrollsTheGameMenu) {
    if (!launchWindow(true)) GTEST_SKIP() << "No window can open here (run under xvfb-run)";
    // In the Chinese interface the portal's button opens the menu of every game.
    auto portal = std::dynamic_pointer_cast<GameSetPortalScene>(shownScene());
    ASSERT_TRUE(portal);
    click(windowPoint(screenPoint(portal->rateNode())));
    driver->step(0.5);
    auto menu = std::dynamic_pointer_cast<GameSetMenuScene>(shownScene());
    ASSERT_TRUE(menu);
    auto scroll = menu->scrollNode();
    ASSERT_TRUE(scroll);
    const CGPoint start = scroll->scrollLayerPosition();
    const SDL_Point over = windowPoint(screenPoint(scroll));

    // Toward the user: the list moves up, showing what lies below.
    wheel(over, -3);
    driver->step(1);
    const CGPoint down = scroll->scrollLayerPosition();
    EXPECT_GT(down.y, start.y) << "the scroll layer rises, as under a finger dragged up";
    wheel(over, 3);
    driver->step(1);
    EXPECT_LT(scroll->scrollLayerPosition().y, down.y);

    // Esc on the menu goes back to the portal, as the menu's own back does.
    key(SDLK_ESCAPE);
    driver->step(0.5);
    EXPECT_TRUE(std::dynamic_pointer_cast<GameSetPortalScene>(shownScene()));
}

TEST_F(WindowTest, TheTitleIsTheAppsDisplayName) {
    if (!launchWindow()) GTEST_SKIP() << "No window can open here (run under xvfb-run)";
    EXPECT_EQ(Host::windowTitle(AppDelegate::hostApp()), "Tavik Games");
}
