/*
 * Lays out a grid of category icons from one layout record and turns a tap into the menu's
 * category. An icon's index travels in its node's name: drawContent writes it and onRate parses it
 * back. Pattern, count and row length are shared by the whole process and should be set before a
 * portal is initialised, since the record is looked up by the pattern of that moment.
 */
#include "gameset/GameSetCategoryPortalScene.h"

#include <charconv>

#include <fmt/format.h>

#include "engine/TavikSpriteNode.h"
#include "foundation/UIInfo.h"
#include "gameset/BaseMenuScene.h"
#include "platform/core/Log.h"

namespace {

struct CategorySettings {
    std::string pattern = "rate";
    std::int64_t count = 4;
    std::int64_t perRow = 2;
};

CategorySettings& settings() {
    static CategorySettings s;
    return s;
}

} // namespace

void GameSetCategoryPortalScene::setCategoryPattern(const std::string& pattern) {
    settings().pattern = pattern;
}

const std::string& GameSetCategoryPortalScene::categoryPattern() {
    return settings().pattern;
}

void GameSetCategoryPortalScene::setCategoryNum(std::int64_t categoryNum, std::int64_t oneLineCategoryNum) {
    settings().count = categoryNum;
    settings().perRow = oneLineCategoryNum;
}

std::int64_t GameSetCategoryPortalScene::categoryNum() {
    return settings().count;
}

std::int64_t GameSetCategoryPortalScene::oneLineCategoryNum() {
    return settings().perRow;
}

void GameSetCategoryPortalScene::resetForTesting() {
    settings() = CategorySettings();
}

bool GameSetCategoryPortalScene::initWithSize(CGSize size) {
    return GameSetPortalScene::initWithSize(size, false);
}

void GameSetCategoryPortalScene::decodeUI() {
    GameSetPortalScene::decodeUI();
    // The starting pattern "rate" asks for the record "rate-rate0", the first icon's, from which
    // the whole grid is measured.
    categoryInfo_ = mainLayoutInfo(fmt::format("rate-{}0", settings().pattern));
}

void GameSetCategoryPortalScene::drawContent() {
    if (!categoryInfo_) return;
    // The loop changes the copy's image and frame, while categoryInfo_ stays the unchanged
    // template for getIconFrame.
    auto icon = categoryInfo_->copy();
    // A row length of 0 or less counts as 1, so the grid gets a usable divisor.
    const long perRow = long(std::max<std::int64_t>(settings().perRow, 1));
    for (std::int64_t i = 0; i < settings().count; ++i) {
        icon->setImageName(UIInfo::realImageName(fmt::format("{}{}.png", settings().pattern, i)));
        icon->setImageRect(categoryInfo_->getIconFrame(long(i), perRow, false));
        auto node = std::make_shared<TavikSpriteNode>();
        // An icon that fails to initialise leaves its cell empty; the others keep their index and
        // place.
        if (!node->initWithInfo(icon, shared_from_this())) continue;
        node->setName(fmt::format("{}", i));
        addTarget(node, TavikSceneSelector(&GameSetCategoryPortalScene::onRate, "onRate:"));
    }
}

void GameSetCategoryPortalScene::onRate(const Node& node) {
    if (UIInfo::isChinese()) {
        BaseMenuScene::setCategoryNum(0, 0);
    } else {
        std::int64_t index = 0;
        const std::string name = node ? node->name() : std::string();
        const auto result = std::from_chars(name.data(), name.data() + name.size(), index);
        // A null node gives an empty name, which does not parse and falls back to category 0.
        if (result.ec != std::errc()) {
            TLOG_ERROR("[GameSetCategoryPortalScene] Not a category: {}", name);
            index = 0;
        }
        // With 4 categories, a tap on the third icon, named "2", passes 4 and 2. This has to
        // precede goHome, so that the menu built there finds the choice.
        BaseMenuScene::setCategoryNum(settings().count, index);
    }
    goHome(node);
}
