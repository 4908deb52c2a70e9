#pragma once
// The base of the game set's play scenes: the game type, the score of the run and the labels' font, and the
// steps of a run's start and end. A play scene sets its type and score while it initialises, keeps the score
// up to date, and at game over takes the end's steps in its own order: the once-only check (endRun), its
// sound, the best kept when higher (keepBestScore), then the over scene, at once or after a delay
// (showOverScene reports to the leaderboard first). A game derives from PlayScene<Game> for a typed self().
#include <cstdint>
#include <memory>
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

    // --- The run's start and end.
    // The player's sound switch and the common click sound; the music switch too for a game with music.
    void takeSoundSettings(bool withMusic) { takeSoundSettings(*this, withMusic); }
    // The same for any scene of the set (RuvevoDavar's scenes are no play scenes).
    static void takeSoundSettings(TavikScene& scene, bool withMusic);
    // True for the first call only: the run ends once, however many things end it.
    bool endRun();
    bool runEnded() const { return runEnded_; }
    // Stores the score under the type's English name when it beats the stored best; true when it did.
    static bool keepBestScore(GameSetGameType type, std::int64_t score);
    bool keepBestScore(std::int64_t score) { return keepBestScore(type_, score); }
    bool keepBestScore() { return keepBestScore(type_, score_); }
    // showOverScene as the scene's next action, after `delay` seconds when there is one; not when the scene
    // has gone by then.
    void showOverSceneAfter(double delay = 0);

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
    bool runEnded_ = false;
};

// A play scene that knows its own type, for the weak captures of its actions.
template <class Game> class PlayScene : public BasePlayScene {
protected:
    std::shared_ptr<Game> self() { return std::static_pointer_cast<Game>(shared_from_this()); }
};
