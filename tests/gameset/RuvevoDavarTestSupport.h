#pragma once
// The chopping game's safe move, for the tests that play it.
#include <cstdint>
#include <vector>

#include "gameset/games/RuvevoDavar/RuvevoDavarScene.h"

namespace gamesettest {

// The side where neither the bottom segment nor the one above it has a branch: the chop there neither
// walks into a branch nor brings one down on the figure. Two branches never follow each other, so one of
// the sides is always free.
inline std::int64_t freeSide(const std::vector<std::int64_t>& tree) {
    for (std::size_t i = 0; i < 2 && i < tree.size(); ++i) {
        if (tree[i] == RuvevoDavarScene::kLeft) return RuvevoDavarScene::kRight;
        if (tree[i] == RuvevoDavarScene::kRight) return RuvevoDavarScene::kLeft;
    }
    return RuvevoDavarScene::kLeft;
}

} // namespace gamesettest
