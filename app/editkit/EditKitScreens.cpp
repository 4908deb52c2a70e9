#include "EditKitScreens.h"

#include "CGPaintKitScreen.h"
#include "EraseRecoverKitScreen.h"
#include "FlowKitScreen.h"

#include "platform/ui/UIViewController.h"

// One row per screen, in the order the kit's components were built.
const std::vector<EditKitScreen>& editKitScreens() {
    static const std::vector<EditKitScreen> screens = {
        {"flow", "Paged flow view", FlowKitScreen::make},
        {"cgpaint", "Paint (Core Graphics)", CGPaintKitScreen::make},
        {"eraserecover", "Erase and recover", EraseRecoverKitScreen::make},
    };
    return screens;
}

const EditKitScreen* editKitScreenNamed(const std::string& name) {
    for (const auto& screen : editKitScreens()) {
        if (screen.name == name) return &screen;
    }
    return nullptr;
}
