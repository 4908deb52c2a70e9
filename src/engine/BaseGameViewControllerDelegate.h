#pragma once
// The requests a scene makes of its host controller, through the shared object's delegate. The optional
// ones answer whether they are implemented: false means the host does not implement the operation.

#include <memory>
#include <string>

class UIImage;
class UIInfo;

class BaseGameViewControllerDelegate {
public:
    virtual ~BaseGameViewControllerDelegate() = default;

    virtual void showMoreGame() = 0;
    virtual void showLeaderboards() = 0;
    virtual void showAchievements() = 0;
    virtual void onRate() = 0;
    virtual void onShare(const std::shared_ptr<UIImage>& image, const std::string& text) = 0;
    virtual void onFeedback() = 0;
    virtual void backToHome() = 0;
    virtual void turnOnBackgroundMusic() = 0;
    virtual void turnOffBackgroundMusic() = 0;

    // Optional: each answers false when the host does not implement it (nothing was done).
    virtual bool onShowExGame(const std::shared_ptr<void>& /*object*/) { return false; }
    virtual bool backToPortal() { return false; }
    virtual bool backToHome(const std::shared_ptr<void>& /*object*/) { return false; }
    virtual bool backToGameSetHome() { return false; }
    virtual bool backFromGameSetHome() { return false; }
    virtual bool enterForeground() { return false; }
    virtual bool enterBackground() { return false; }
    virtual bool setShareButtonWithInfo(const std::shared_ptr<const UIInfo>& /*info*/) { return false; }
};
