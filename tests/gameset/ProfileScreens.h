#pragma once
// The screen table: every screen and scene of the app, opened through the real launch on every device
// profile and language, and checked as a user sees it: buttons and labels inside the screen, no two buttons
// over each other, no text cut off by its frame, and in Chinese no picture or text with English words.
//
// A screen is one row. A new game adds its row from its own test file:
//
//   PROFILE_SCREEN(ZaruVereGame, [](ScreenRun& run) { run.playGame(kGameSetGameTypeZaruVere); });
//
// The opener gets the app launched on the profile and language of the case, showing the portal; it opens
// its screen (tapping, presenting, stepping the clock) and returns. The checks run on what is then on top.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gameset/GameSetGameType.h"
#include "platform/graphics/Geometry.h"

class HostTestDriver;
class SKNode;
class SKScene;
class UIViewController;

namespace profilescreens {

// The launched app of one case.
class ScreenRun {
public:
    explicit ScreenRun(HostTestDriver& driver) : driver_(driver) {}

    HostTestDriver& driver() { return driver_; }
    // The scene of the games' view; nullptr when none.
    std::shared_ptr<SKScene> shownScene() const;
    // Taps the node's centre, then lets a few frames run.
    void tapNode(const std::shared_ptr<SKNode>& node);
    // The game's play scene straight from the scene registry, as the menu opens it.
    void playGame(GameSetGameType type);
    // Pushes a screen over the game host, as the app's screens are shown.
    void push(const std::shared_ptr<UIViewController>& screen);
    void step(double seconds);

private:
    HostTestDriver& driver_;
};

using Opener = std::function<void(ScreenRun&)>;

struct Screen {
    std::string name;
    Opener open;
};

std::vector<Screen>& registry();

struct Registrar {
    Registrar(std::string name, Opener open) { registry().push_back({std::move(name), std::move(open)}); }
};

} // namespace profilescreens

#define PROFILE_SCREEN(id, ...) static const profilescreens::Registrar profileScreen_##id(#id, __VA_ARGS__)
