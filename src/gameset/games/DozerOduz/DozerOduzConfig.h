#pragma once
// The pixel runner's character table: four characters, one constant array built on first use (thread-safe)
// and never changed. A character is a dictionary:
//   "name": its name (not read by the scene);
//   "standby", "run", "jump": a pose, {"resource_name": the layout prefix of the figure's frame,
//            "images": the frame image names in order, optional "contact_area_resource_name": the layout
//            prefix of the collision rectangle, read in the frame's own top-left coordinates};
//   "scene": the background tile, {"resource_name", "image"};
//   "weapon", "sewer": the two obstacle kinds, {"resource_name", optional "image", "max_num": the largest
//            group, "probability": a pair of weights the scene does not read};
//   "others": the scenery, [{"resource_name", optional "image"}, ...], the character's cloud first.
// Wherever "image" is given it replaces the image of the layout record found under "resource_name".
#include "platform/core/Value.h"

class DozerOduzConfig {
public:
    static constexpr std::size_t kCharacterCount = 4;
    static const Value& data();
};
