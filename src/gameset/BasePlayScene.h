#pragma once
// The base of the game set's play scenes: the game type, the score of the run and the labels' font. A play
// scene sets its type and score while it initialises, keeps the score up to date, stores a higher best
// under its English name at game over and then calls showOverScene.
#include <cstdint>
#include <string>

#include "engine/TavikScene.h"
#include "gameset/GameSetGameType.h"

class BasePlayScene : public TavikScene {
public:
    // Reports to the leaderboard, then replaces this scene in its view by the common game-over scene
    // (screen-sized, no transition).
    virtual void showOverScene();
    // Starts decoding the over scene's pictures while the game runs.
    void didMoveToView(const std::shared_ptr<SKView>& view) override;
    // With a leaderboard prefix: the stored best plus one to the type's leaderboard.
    void reportToLeaderboard() { reportToLeaderboard(type_); }
    // The same for any type (RuvevoDavar's over scene reports so too).
    static void reportToLeaderboard(GameSetGameType type);

    GameSetGameType type() const { return type_; }
    void setType(GameSetGameType type) { type_ = type; }
    std::int64_t score() const { return score_; }
    void setScore(std::int64_t score) { score_ = score; }
    const std::string& fontName() const { return fontName_; }
    void setFontName(std::string name) { fontName_ = std::move(name); }

private:
    GameSetGameType type_ = 0;
    std::int64_t score_ = 0;
    std::string fontName_;
};
