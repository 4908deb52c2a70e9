#pragma once
// The game set's first scene: a background and a play button that leads home.
#include "engine/TavikScene.h"

class GameSetPortalScene : public TavikScene {
public:
    // With a play button.
    [[nodiscard]] bool initWithSize(CGSize size) override;
    [[nodiscard]] bool initWithSize(CGSize size, bool needPlayButton);

    virtual void decodeUI();
    virtual void drawBackground();
    virtual void drawContent() {}
    virtual void drawRate();
    // The play button (or a category icon): its click, then the host goes home.
    virtual void onRate(const Node& node);

    const Info& bgInfo() const { return bgInfo_; }
    const Info& rateInfo() const { return rateInfo_; }
    bool needPlayButton() const { return needPlayButton_; }
    const Node& rateNode() const { return rateNode_; }

protected:
    // The record of the app's main layout dictionary, or nullptr (logged).
    static Info mainLayoutInfo(const std::string& prefix);
    // Runs the host's backToHome after the node's click effect and sound.
    void goHome(const Node& node);

    Info bgInfo_;
    Info rateInfo_;
    bool needPlayButton_ = true;
    Node rateNode_;
};
