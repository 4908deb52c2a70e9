#include "EditKitScreens.h"

#include "BrushPanelKitScreen.h"
#include "CropKitScreen.h"
#include "FlowKitScreen.h"
#include "ShareKitScreen.h"

#include "platform/ui/UIViewController.h"

// One row per screen, in the order the kit's components were built.
const std::vector<EditKitScreen>& editKitScreens() {
    static const std::vector<EditKitScreen> screens = {
        {"flow", "Paged flow view", FlowKitScreen::make},
        {"brush-panel", "Erase brush panel", BrushPanelKitScreen::make},
        {"share", "Erase share screen", ShareKitScreen::make},
        {"crop", "Photo crop screen", CropKitScreen::make},
    };
    return screens;
}

const EditKitScreen* editKitScreenNamed(const std::string& name) {
    for (const auto& screen : editKitScreens()) {
        if (screen.name == name) return &screen;
    }
    return nullptr;
}
