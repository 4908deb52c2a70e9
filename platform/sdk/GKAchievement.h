#pragma once
// One achievement of the local player with how far it is complete. Loads and reports answer on the main
// run loop after the simulator's delay; not signed in → not-authenticated error; scripted failures
// fail them; reported progress is kept (the highest) in the simulator's store.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdk/GKError.h"

class GKAchievement {
public:
    using Achievements = std::vector<std::shared_ptr<GKAchievement>>;

    explicit GKAchievement(std::string identifier);
    static std::shared_ptr<GKAchievement> initWithIdentifier(const std::string& identifier);

    const std::string& identifier() const { return identifier_; }
    double percentComplete() const { return percentComplete_; }
    void setPercentComplete(double percent) { percentComplete_ = percent; }
    bool isCompleted() const { return percentComplete_ >= 100.0; }
    bool showsCompletionBanner() const { return showsCompletionBanner_; }
    void setShowsCompletionBanner(bool shows) { showsCompletionBanner_ = shows; }

    static void loadAchievementsWithCompletionHandler(
        std::function<void(const Achievements&, const std::optional<GKError>&)> completionHandler);
    static void reportAchievements(const Achievements& achievements,
                                   std::function<void(const std::optional<GKError>&)> completionHandler);

private:
    std::string identifier_;
    double percentComplete_ = 0;
    bool showsCompletionBanner_ = false;
};
