#include "EditKitScreens.h"

#include "BlendsKitScreen.h"
#include "FiltersKitScreen.h"
#include "FlowKitScreen.h"
#include "StickerKitScreen.h"

#include "platform/ui/UIViewController.h"

// One row per screen, in the order the kit's components were built.
const std::vector<EditKitScreen>& editKitScreens() {
    static const std::vector<EditKitScreen> screens = {
        {"flow", "Paged flow view", FlowKitScreen::make},
        {"filters", "Filters", FiltersKitScreen::make},
        {"blends", "Blends", BlendsKitScreen::make},
        {"sticker", "Sticker view", StickerKitScreen::make},
    };
    return screens;
}

const EditKitScreen* editKitScreenNamed(const std::string& name) {
    for (const auto& screen : editKitScreens()) {
        if (screen.name == name) return &screen;
    }
    return nullptr;
}
