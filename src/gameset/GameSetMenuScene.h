#pragma once
// The game set's home menu: the icon grid of BaseMenuScene on a background, with an optional title and a
// header button (rate the app, or back to the portal).
#include <cstdint>

#include "gameset/BaseMenuScene.h"

class GameSetMenuScene : public BaseMenuScene {
public:
    // Header modes.
    static constexpr std::int64_t kHeaderRate = 0;
    static constexpr std::int64_t kHeaderBack = 1;

    // Class-level: show the title; header button rate (the start) or back.
    static void needTitle();
    static void needRate();
    static void needBack();
    static bool titleWanted();
    static std::int64_t headerMode();
    // No title, rate button (tests).
    static void resetForTesting();

    [[nodiscard]] bool initWithSize(CGSize size) override;
    // The type is not used.
    [[nodiscard]] bool initWithSize(CGSize size, std::int64_t type);

    virtual void decodeUI();
    virtual void drawBackground();
    virtual void drawContent();
    virtual void drawHead();

    // Header and item actions, each after the node's click effect and sound, through the host.
    void onBack(const Node& node);
    void onRate(const Node& node);
    void showExGame(const Node& node) override;
    // Back to the portal, as the back button.
    bool backKeyPressed() override;

    const Info& bgInfo() const { return bgInfo_; }
    const Info& titleInfo() const { return titleInfo_; }
    const Info& backInfo() const { return backInfo_; }
    const Info& rateInfo() const { return rateInfo_; }
    const Node& headNode() const { return headNode_; }

private:
    Info bgInfo_;
    Info titleInfo_;
    Info backInfo_;
    Info rateInfo_;
    Node headNode_;
};
