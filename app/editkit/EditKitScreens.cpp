/*
 * Holds the table of screens that the list shows and that a name on the command line is looked up
 * in. Both ways in share the same rows, so a row added here appears in the list and can be opened
 * by name with no other change to either. Building the table creates no screen: a row keeps only a
 * function, and the screen is made when a caller runs it with its arguments.
 */
#include "EditKitScreens.h"

#include "BlendsKitScreen.h"
#include "BrushPanelKitScreen.h"
#include "CGPaintKitScreen.h"
#include "CompositorKitScreen.h"
#include "CropKitScreen.h"
#include "DecorateKitScreen.h"
#include "EffectsKitScreen.h"
#include "EraseKitScreen.h"
#include "EraseRecoverKitScreen.h"
#include "FiltersKitScreen.h"
#include "FlowKitScreen.h"
#include "HairKitScreen.h"
#include "IconsKitScreen.h"
#include "ImageToolsKitScreen.h"
#include "InputBarKitScreen.h"
#include "LassoKitScreen.h"
#include "PaintKitScreen.h"
#include "ShareKitScreen.h"
#include "SplashKitScreen.h"
#include "StickerEraseKitScreen.h"
#include "StickerKitScreen.h"
#include "TextKitScreen.h"
#include "VideoKitScreen.h"
#include "VoiceKitScreen.h"
#include "ZoomKitScreen.h"

#include "platform/ui/UIViewController.h"

// One row per screen: the drawing components first, then the editing ones.
const std::vector<EditKitScreen>& editKitScreens() {
    // Built on the first call and kept until the program ends, so references and pointers to its
    // rows stay good. The order here is the order of the list, whose row numbers index this vector
    // directly. Names should stay unique, as the lookup stops at the first match.
    static const std::vector<EditKitScreen> screens = {
        {"flow", "Paged flow view", FlowKitScreen::make},
        {"paint", "Colour painting canvas",
         [](const std::vector<std::string>& args) { return makePaintKitScreen(args); }},
        {"splash", "Colour splash", SplashKitScreen::make},
        {"effects", "Effects", EffectsKitScreen::make},
        {"cgpaint", "Paint (Core Graphics)", CGPaintKitScreen::make},
        {"eraserecover", "Erase and recover", EraseRecoverKitScreen::make},
        {"hair", "Hair colour", HairKitScreen::make},
        {"filters", "Filters", FiltersKitScreen::make},
        {"blends", "Blends", BlendsKitScreen::make},
        {"imagetools", "Image tools", ImageToolsKitScreen::make},
        {"compositor", "Compositor", CompositorKitScreen::make},
        {"brush-panel", "Erase brush panel", BrushPanelKitScreen::make},
        {"share", "Erase share screen", ShareKitScreen::make},
        {"crop", "Photo crop screen", CropKitScreen::make},
        {"lasso", "Lasso cut-out and erase editor", LassoKitScreen::make},
        {"erase", "Erase editor (camera and share)", EraseKitScreen::make},
        {"sticker", "Sticker view", StickerKitScreen::make},
        {"sticker-erase", "Sticker container and sticker-erase screen", StickerEraseKitScreen::make},
        {"text", "Text screen: fonts, colour, plate backgrounds", TextKitScreen::make},
        {"input-bar", "Emoji keyboard and input bar", InputBarKitScreen::make},
        {"voice", "Voice changer (sound editor)", VoiceKitScreen::make},
        {"video", "Video editor: cut, slow, join, music, sound", VideoKitScreen::make},
        {"decorate", "Decorate photos in cells", DecorateKitScreen::make},
        {"zoom", "Zoomable image view", ZoomKitScreen::make},
        {"icons", "Icon grid with a multi-line page control", IconsKitScreen::make},
    };
    return screens;
}

// Compares names exactly, case included: "crop" finds its row, while "Crop" or an empty name gives
// null. Callers have to test for null before using make.
const EditKitScreen* editKitScreenNamed(const std::string& name) {
    for (const auto& screen : editKitScreens()) {
        // The address is of the row in the static vector, not of a copy, so the caller may keep it
        // and must not free it.
        if (screen.name == name) return &screen;
    }
    return nullptr;
}
