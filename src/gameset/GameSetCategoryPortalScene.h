#pragma once
// A portal of category icons instead of a play button: the chosen category limits the menu to one slice of
// the game list.
#include <cstdint>
#include <string>

#include "gameset/GameSetPortalScene.h"

class GameSetCategoryPortalScene : public GameSetPortalScene {
public:
    // The prefix of the icons and of the grid record ("rate" at start).
    static void setCategoryPattern(const std::string& pattern);
    static const std::string& categoryPattern();
    // Category count (4) and icons per row (2).
    static void setCategoryNum(std::int64_t categoryNum, std::int64_t oneLineCategoryNum);
    static std::int64_t categoryNum();
    static std::int64_t oneLineCategoryNum();
    static void resetForTesting();

    // Without a play button.
    [[nodiscard]] bool initWithSize(CGSize size) override;

    void decodeUI() override;
    void drawContent() override;
    // An icon: the menu's category from the icon's name (all categories in a Chinese interface), then home.
    void onRate(const Node& node) override;

    const Info& categoryInfo() const { return categoryInfo_; }

private:
    Info categoryInfo_;
};
