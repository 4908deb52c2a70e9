#pragma once
// The app's handle on the shared game-set object, and the class-level set-up of the game set: each
// operation forwards to the game-set parameters or the frame scenes and keeps nothing itself.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "gameset/BaseGameSetSharedObject.h"

class GameSetSharedObject : public BaseGameSetSharedObject {
public:
    using GameTypes = std::vector<std::int64_t>;

    // The shared game-set object (whatever game-set object existed first).
    static std::shared_ptr<BaseGameSetSharedObject> instance();

    // The game-set parameters.
    static void setFirstGames(std::optional<GameTypes> games);
    static void setExcludeGames(std::optional<GameTypes> games);
    // First games 1, 2, 8, 9, 14, 3, 4, 5, 6.
    static void setRadorEdidazGames();

    // The category portal.
    static void setCategoryPattern(const std::string& pattern);
    static void setCategoryNum(std::int64_t categoryNum, std::int64_t oneLineCategoryNum);

    // The scene registry.
    static void setUseStickManSkin(bool use);

    // The game menu.
    static void setOneLineIconNum(std::int64_t count);
    // The menu's `setCategoryNum:currentCategory:`, named apart from the category portal's
    // setCategoryNum(categoryNum, oneLineCategoryNum), whose C++ signature is the same.
    static void setCategoryNumCurrentCategory(std::int64_t categoryNum, std::int64_t currentCategory);
    static void setGamePattern(const std::string& pattern);
    static void setIconHasPhoneAndPadVersion();
    static void setIconIsPNG(bool png);
    static void needTitle();
    static void needBack();
};
