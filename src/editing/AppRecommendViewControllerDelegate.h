#pragma once
// What the discover screen tells its owner: the Game Center page was tapped.

class AppRecommendViewControllerDelegate {
public:
    virtual ~AppRecommendViewControllerDelegate() = default;
    // Optional: answers whether it is implemented (the default answers false).
    virtual bool AppRecommendViewControllerGameCenterButtonDidTap() { return false; }
};
