/*
 * Builds the constant table of runner characters from which DozerOduzScene draws one entry at
 * random. Small helpers turn resource names, image names and numbers into nested Value
 * dictionaries, and they leave an optional key out when its argument is null, because the scene
 * asks whether the key is present. dozerOduzCharacter joins the pieces under the keys the scene
 * reads, and buildDozerOduzData puts the characters in order. The builder runs once; later calls
 * of data() return the same object, so pointers into it stay valid.
 */
#include "gameset/games/DozerOduz/DozerOduzConfig.h"

#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

namespace {

// An entry {"resource_name": prefix} with "image" when one is given.
Value dozerOduzPart(const char* prefix, const char* image = nullptr) {
    ValueDictionary entry{{"resource_name", Value(prefix)}};
    // Without this key getInfoFromResources keeps the image named by the layout record itself.
    if (image) entry["image"] = Value(image);
    return Value(std::move(entry));
}

Value dozerOduzNames(std::vector<std::string> names) {
    ValueArray list;
    // The vector is this function's own copy, so its strings can be moved out one by one.
    for (auto& name : names)
        list.emplace_back(std::move(name));
    return Value(std::move(list));
}

// The eight running frames: the pattern's "{}" takes the digits 0 to 7.
Value dozerOduzRunFrames(const char* pattern) {
    std::vector<std::string> names;
    // The pattern is a run-time argument, hence fmt::runtime. For "pixel-rush-ninja-run{}.png" the
    // step i = 3 gives "pixel-rush-ninja-run3.png".
    for (int i = 0; i < 8; ++i)
        names.push_back(fmt::format(fmt::runtime(pattern), i));
    return dozerOduzNames(std::move(names));
}

Value dozerOduzPose(const char* prefix, Value images, const char* contactArea = nullptr) {
    ValueDictionary pose{{"resource_name", Value(prefix)}, {"images", std::move(images)}};
    // When the key is absent decodePose takes the whole frame as the collision rectangle.
    if (contactArea) pose["contact_area_resource_name"] = Value(contactArea);
    return Value(std::move(pose));
}

// With max_num 3 the scene draws groups of one to three, and a landing that passed more than three
// of the kind scores nothing.
Value dozerOduzObstacle(const char* prefix, const char* image, double first, double second) {
    ValueDictionary obstacle{{"resource_name", Value(prefix)},
                             {"max_num", Value(3)},
                             {"probability", Value(ValueArray{Value(first), Value(second)})}};
    if (image) obstacle["image"] = Value(image);
    return Value(std::move(obstacle));
}

Value dozerOduzWeapon(const char* prefix, const char* image = nullptr) {
    return dozerOduzObstacle(prefix, image, 0.4, 0.6);
}

Value dozerOduzSewer(const char* prefix) {
    return dozerOduzObstacle(prefix, nullptr, 0.5, 0.5);
}

// The ground comes from the one "play-scene" record for every character, so only its image is
// passed in.
Value dozerOduzCharacter(const char* name, Value standby, Value run, Value jump, const char* sceneImage,
                         Value weapon, Value sewer, ValueArray others) {
    return Value(ValueDictionary{{"name", Value(name)},
                                 {"standby", std::move(standby)},
                                 {"run", std::move(run)},
                                 {"jump", std::move(jump)},
                                 {"scene", dozerOduzPart("play-scene", sceneImage)},
                                 {"weapon", std::move(weapon)},
                                 {"sewer", std::move(sewer)},
                                 {"others", Value(std::move(others))}});
}

// The number of entries must equal DozerOduzConfig::kCharacterCount, since the scene draws an
// index below that count and looks it up here. The cloud has to stay first in each "others" list
// because drawOrnament gives entry 0 a varying height.
Value buildDozerOduzData() {
    ValueArray characters;
    // Shares its layout records with "ninja" below and swaps the images, so a change to one of
    // those records affects both figures.
    characters.push_back(dozerOduzCharacter(
        "ninja_gray",
        dozerOduzPose("play-ninja-standby", dozerOduzNames({"pixel-rush-ninja-standby-gray.png"})),
        dozerOduzPose("play-ninja-run", dozerOduzRunFrames("pixel-rush-ninja-run{}-gray.png")),
        dozerOduzPose("play-ninja-jump", dozerOduzNames({"pixel-rush-ninja-jump-gray.png"})),
        "pixel-rush-ninja-scene-gray.png", dozerOduzWeapon("play-ninja-dart", "pixel-rush-dart-gray.png"),
        dozerOduzSewer("play-ninja-sewer"),
        {dozerOduzPart("play-ninja-cloud"), dozerOduzPart("play-ninja-box", "pixel-rush-box-gray.png"),
         dozerOduzPart("play-ninja-house", "pixel-rush-house-gray.png"),
         dozerOduzPart("play-ninja-flag", "pixel-rush-flag-gray.png"),
         dozerOduzPart("play-ninja-torii", "pixel-rush-torii-gray.png")}));
    characters.push_back(dozerOduzCharacter(
        "ninja", dozerOduzPose("play-ninja-standby", dozerOduzNames({"pixel-rush-ninja-standby.png"})),
        dozerOduzPose("play-ninja-run", dozerOduzRunFrames("pixel-rush-ninja-run{}.png")),
        dozerOduzPose("play-ninja-jump", dozerOduzNames({"pixel-rush-ninja-jump.png"})),
        "pixel-rush-ninja-scene.png", dozerOduzWeapon("play-ninja-dart"), dozerOduzSewer("play-ninja-sewer"),
        {dozerOduzPart("play-ninja-cloud"), dozerOduzPart("play-ninja-box"),
         dozerOduzPart("play-ninja-house"), dozerOduzPart("play-ninja-flag"),
         dozerOduzPart("play-ninja-torii")}));
    // The one character whose run and jump poses name contact areas; the others collide with their
    // whole frame, less the share the scene takes off.
    characters.push_back(dozerOduzCharacter(
        "batman",
        dozerOduzPose("play-batman-standby",
                      dozerOduzNames({"pixel-rush-batman-standby0.png", "pixel-rush-batman-standby1.png"})),
        dozerOduzPose("play-batman-run", dozerOduzRunFrames("pixel-rush-batman-run{}.png"),
                      "play-batman-run-contact-area"),
        dozerOduzPose("play-batman-jump",
                      dozerOduzNames({"pixel-rush-batman-jump0.png", "pixel-rush-batman-jump1.png",
                                      "pixel-rush-batman-jump2.png"}),
                      "play-batman-jump-contact-area"),
        "pixel-rush-batman-scene.png", dozerOduzWeapon("play-batman-bullet"),
        dozerOduzSewer("play-batman-sewer"),
        {dozerOduzPart("play-batman-cloud"), dozerOduzPart("play-batman-building0"),
         dozerOduzPart("play-batman-building1"), dozerOduzPart("play-batman-building2"),
         dozerOduzPart("play-batman-building3"), dozerOduzPart("play-batman-dustbin"),
         dozerOduzPart("play-batman-sidewalk"), dozerOduzPart("play-batman-led")}));
    characters.push_back(dozerOduzCharacter(
        "mummy", dozerOduzPose("play-mummy-standby", dozerOduzNames({"pixel-rush-mummy-standby.png"})),
        dozerOduzPose("play-mummy-run", dozerOduzRunFrames("pixel-rush-mummy-run{}.png")),
        dozerOduzPose("play-mummy-jump", dozerOduzNames({"pixel-rush-mummy-jump.png"})),
        // The mummy runs over the ninja's ground.
        "pixel-rush-ninja-scene.png", dozerOduzWeapon("play-mummy-fireball"),
        dozerOduzSewer("play-mummy-sewer"),
        {dozerOduzPart("play-mummy-cloud"), dozerOduzPart("play-mummy-cactus0"),
         dozerOduzPart("play-mummy-cactus1"), dozerOduzPart("play-mummy-mound"),
         dozerOduzPart("play-mummy-pyramid")}));
    return Value(std::move(characters));
}

} // namespace

const Value& DozerOduzConfig::data() {
    // The scene keeps a plain pointer to one entry, so this object has to outlive it and must not
    // be rebuilt.
    static const Value data = buildDozerOduzData();
    return data;
}
