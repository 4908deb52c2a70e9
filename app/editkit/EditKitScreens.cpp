#include "EditKitScreens.h"

#include "FlowKitScreen.h"
#include "PaintKitScreen.h"

#include "platform/ui/UIViewController.h"

// One row per screen, in the order the kit's components were built.
const std::vector<EditKitScreen>& editKitScreens() {
    static const std::vector<EditKitScreen> screens = {
        {"flow", "Paged flow view", FlowKitScreen::make},
        {"paint", "Colour painting canvas", [](const std::vector<std::string>& args) { return makePaintKitScreen(args); }},
    };
    return screens;
}

const EditKitScreen* editKitScreenNamed(const std::string& name) {
    for (const auto& screen : editKitScreens()) {
        if (screen.name == name) return &screen;
    }
    return nullptr;
}
