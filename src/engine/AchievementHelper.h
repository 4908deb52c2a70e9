#pragma once
// The app's Game Center achievements as groups of point thresholds: each identifier is earned at its
// number of points. Given a player's points it builds the reports still to send, and remembers per
// identifier whether the player has it (from loaded achievements and successful reports). Class-level
// only; the tables live for the process and are not stored.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdk/GKError.h"

class GKAchievement;

class AchievementHelper {
public:
    using IDGroups = std::vector<std::vector<std::string>>;
    using PointGroups = std::vector<std::vector<std::uint64_t>>;
    using Achievements = std::vector<std::shared_ptr<GKAchievement>>;

    // Replaces the tables; bad arguments are logged and change nothing.
    static void initWithIDGroups(const std::optional<IDGroups>& idGroups,
                                 const std::optional<PointGroups>& pointGroups);
    static void initWithIDs(const std::optional<std::vector<std::string>>& ids,
                            const std::optional<std::vector<std::uint64_t>>& points);

    // The achievements the points earn that the player lacks, highest first; nullopt for no such group.
    static std::optional<Achievements> achievementsForPoint(std::uint64_t points, std::int64_t group);
    static std::optional<Achievements> achievementsForPoint(std::uint64_t points);

    static bool hasAchievementGotWithIndex(std::int64_t index, std::int64_t group);
    static bool hasAchievementGotWithIndex(std::int64_t index);
    static bool hasAchievementGotWithID(const std::string& identifier);

    static void loadAchievementsWithCompletionHandler(
        std::function<void(const Achievements&, const std::optional<GKError>&)> completionHandler);
    static bool achievementsLoaded();
    static void reportAchievements(const Achievements& achievements);
    static void logError(const std::optional<GKError>& error);

    // No tables, not loaded.
    static void resetForTesting();
};
