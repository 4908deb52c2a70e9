/*
 * Reads and writes achievements in GameCenterSimulator's store. A load settles its error and list
 * at the time of the call and hands that snapshot to the handler after the delay. A report gives
 * GameCenterReport::send a step that stores the progress, along with the text to record and the
 * handler to answer.
 */
#include "platform/sdk/GKAchievement.h"

#include <fmt/core.h>

#include "platform/core/RunLoop.h"
#include "platform/sdk/GameCenterReport.h"
#include "platform/sdk/GameCenterSimulator.h"

GKAchievement::GKAchievement(std::string identifier) : identifier_(std::move(identifier)) {}

std::shared_ptr<GKAchievement> GKAchievement::initWithIdentifier(const std::string& identifier) {
    return std::make_shared<GKAchievement>(identifier);
}

void GKAchievement::loadAchievementsWithCompletionHandler(
    std::function<void(const Achievements&, const std::optional<GKError>&)> completionHandler) {
    auto& simulator = GameCenterSimulator::sharedInstance();
    simulator.record("achievement", "loadAchievementsWithCompletionHandler:");
    auto error = GameCenterReport::requestError(true);
    Achievements loaded;
    // With an error the list stays empty, so the handler gets either achievements or an error, not
    // both.
    if (!error) {
        for (const auto& [id, percent] : simulator.achievements()) {
            // These are new objects: changing a loaded achievement leaves the store alone until it
            // is reported.
            auto achievement = std::make_shared<GKAchievement>(id);
            achievement->setPercentComplete(percent);
            loaded.push_back(std::move(achievement));
        }
    }
    RunLoop::main().after(
        simulator.delay(), [loaded, error, completionHandler = std::move(completionHandler)] {
            GameCenterSimulator::sharedInstance().record(
                "achievement",
                "loadAchievements:", error ? error->description() : fmt::format("{} loaded", loaded.size()),
                true);
            if (completionHandler) completionHandler(loaded, error);
        });
}

void GKAchievement::reportAchievements(const Achievements& achievements,
                                       std::function<void(const std::optional<GKError>&)> completionHandler) {
    auto& simulator = GameCenterSimulator::sharedInstance();
    std::string detail;
    // Null entries are skipped here and in the storing step. Two achievements at 12.5 and 62.5
    // give "a=12.5%; b=62.5%".
    for (const auto& a : achievements)
        if (a)
            detail +=
                fmt::format("{}{}={}%", detail.empty() ? "" : "; ", a->identifier(), a->percentComplete());
    // The storing step captures by reference, so it is valid only while this call runs.
    GameCenterReport::send(
        "achievement", "reportAchievements:withCompletionHandler:", detail,
        [&] {
            bool saved = true;
            // One entry that can't be stored fails the whole report, but the loop goes on and the
            // others are still stored.
            for (const auto& a : achievements)
                if (a && !simulator.storeAchievement(a->identifier(), a->percentComplete())) saved = false;
            return saved;
        },
        "The achievement could not be saved.", "reportAchievements:", std::move(completionHandler));
}
