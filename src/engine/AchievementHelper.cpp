/*
 * Turns a player's points into achievement reports and tracks which achievements are already
 * earned. Identifiers, thresholds and got flags are parallel tables, so one group and position
 * addresses all three. The init methods have to run first, because loaded or reported identifiers
 * that are not in the tables are dropped. Loading and successful reports then update the flags,
 * which achievementsForPoint() reads to leave out what the player has.
 */
#include "engine/AchievementHelper.h"

#include "engine/GameKitHelper.h"
#include "platform/core/Log.h"
#include "platform/sdk/GKAchievement.h"

namespace {

// Both optionals are set together, and got has the same shape as ids; an index checked against one
// table is therefore used on the others without a second check.
struct Tables {
    std::optional<AchievementHelper::IDGroups> ids;
    std::optional<AchievementHelper::PointGroups> points;
    std::vector<std::vector<bool>> got;
    bool loaded = false;
};

Tables& tables() {
    static Tables t;
    return t;
}

// Gives 0 before the tables are set, so the group checks below reject every group and find() finds
// nothing.
std::size_t groupCount() {
    return tables().ids ? tables().ids->size() : 0;
}

// The first group and position holding the identifier.
std::optional<std::pair<std::size_t, std::size_t>> find(const std::string& identifier) {
    const auto& t = tables();
    for (std::size_t g = 0; g < groupCount(); ++g) {
        const auto& group = (*t.ids)[g];
        for (std::size_t i = 0; i < group.size(); ++i)
            if (group[i] == identifier) return std::make_pair(g, i);
    }
    return std::nullopt;
}

void markGot(const std::string& identifier, bool got) {
    if (auto at = find(identifier)) tables().got[at->first][at->second] = got;
}

bool signedIn() {
    return GameKitHelper::instance()->gameCenterEnabled();
}

} // namespace

void AchievementHelper::initWithIDGroups(const std::optional<IDGroups>& idGroups,
                                         const std::optional<PointGroups>& pointGroups) {
    if (!idGroups || !pointGroups || idGroups->size() != pointGroups->size()) {
        TLOG_ERROR("Invalid arguments in initialize Achievement...");
        return;
    }
    // Every group is checked before anything is assigned, so a mismatch in the last group cannot
    // leave the tables half replaced.
    for (std::size_t g = 0; g < idGroups->size(); ++g) {
        if ((*idGroups)[g].size() != (*pointGroups)[g].size()) {
            TLOG_ERROR(
                "Invalid arguments in initialize Achievement, not the same number between ID and point...");
            return;
        }
    }
    auto& t = tables();
    t.ids = idGroups;
    t.points = pointGroups;
    t.got.clear();
    for (const auto& group : *idGroups)
        t.got.emplace_back(group.size(), false);
}

void AchievementHelper::initWithIDs(const std::optional<std::vector<std::string>>& ids,
                                    const std::optional<std::vector<std::uint64_t>>& points) {
    // The flat lists become group 0, which the overloads without a group argument use. A missing
    // list is passed on as nullopt so that initWithIDGroups() rejects it.
    initWithIDGroups(ids ? std::optional<IDGroups>(IDGroups{*ids}) : std::nullopt,
                     points ? std::optional<PointGroups>(PointGroups{*points}) : std::nullopt);
}

std::optional<AchievementHelper::Achievements> AchievementHelper::achievementsForPoint(std::uint64_t points,
                                                                                       std::int64_t group) {
    // The cast turns a negative group into a huge number, so this one comparison covers both ends
    // of the range.
    if (static_cast<std::uint64_t>(group) >= groupCount()) return std::nullopt;
    const auto& t = tables();
    const auto& thresholds = (*t.points)[std::size_t(group)];
    const auto& ids = (*t.ids)[std::size_t(group)];
    const auto& got = t.got[std::size_t(group)];
    Achievements out;
    // The highest position whose threshold the points reach, then every one below it.
    std::size_t top = thresholds.size();
    // Thresholds have to ascend within a group, since positions below the stop are taken as
    // reached without a comparison. With 100, 500, 1000 and 600 points, top goes from 3 to 2, and
    // positions 1 and 0 are offered.
    while (top > 0 && thresholds[top - 1] > points)
        --top;
    // The decrement inside the test lets the unsigned index reach 0 without wrapping in the body;
    // a top of 0 gives an empty list, not nullopt.
    for (std::size_t i = top; i-- > 0;) {
        if (got[i]) continue;
        auto achievement = GKAchievement::initWithIdentifier(ids[i]);
        achievement->setPercentComplete(100.0);
        achievement->setShowsCompletionBanner(true);
        out.push_back(std::move(achievement));
    }
    return out;
}

std::optional<AchievementHelper::Achievements> AchievementHelper::achievementsForPoint(std::uint64_t points) {
    return achievementsForPoint(points, 0);
}

bool AchievementHelper::hasAchievementGotWithIndex(std::int64_t index, std::int64_t group) {
    if (static_cast<std::uint64_t>(group) >= groupCount()) {
        TLOG_ERROR("invalid group no = {}", group);
        return false;
    }
    const auto& got = tables().got[std::size_t(group)];
    if (static_cast<std::uint64_t>(index) >= got.size()) {
        TLOG_ERROR("invalid index[{}] in group[{}]", index, group);
        return false;
    }
    return got[std::size_t(index)];
}

bool AchievementHelper::hasAchievementGotWithIndex(std::int64_t index) {
    return hasAchievementGotWithIndex(index, 0);
}

bool AchievementHelper::hasAchievementGotWithID(const std::string& identifier) {
    auto at = find(identifier);
    if (!at) {
        TLOG_ERROR("unexist achievement ID: {}", identifier);
        return false;
    }
    return tables().got[at->first][at->second];
}

void AchievementHelper::loadAchievementsWithCompletionHandler(
    std::function<void(const Achievements&, const std::optional<GKError>&)> completionHandler) {
    if (!signedIn()) {
        TLOG_ERROR("Local play is not authenticated");
        // A signed-out player yields an empty list with no error, and this path does not set the
        // loaded flag.
        if (completionHandler) completionHandler({}, std::nullopt);
        return;
    }
    GKAchievement::loadAchievementsWithCompletionHandler(
        [completionHandler = std::move(completionHandler)](const Achievements& loaded,
                                                           const std::optional<GKError>& error) {
            if (!error) {
                // A loaded achievement that is not completed clears its flag; identifiers absent
                // from the result keep theirs.
                for (const auto& achievement : loaded)
                    if (achievement) markGot(achievement->identifier(), achievement->isCompleted());
                tables().loaded = true;
            }
            if (completionHandler) completionHandler(loaded, error);
        });
}

bool AchievementHelper::achievementsLoaded() {
    return tables().loaded;
}

void AchievementHelper::reportAchievements(const Achievements& achievements) {
    if (!signedIn()) {
        Log::systemLog("Local play is not authenticated");
        return;
    }
    // The identifiers are copied because the completion may run after the caller's list is gone.
    std::vector<std::string> reported;
    for (const auto& achievement : achievements)
        if (achievement) reported.push_back(achievement->identifier());
    GKAchievement::reportAchievements(achievements, [reported](const std::optional<GKError>& error) {
        logError(error);
        // After a failed report the flags stay as they were, so achievementsForPoint() offers the
        // same achievements again.
        if (error) return;
        for (const auto& identifier : reported)
            markGot(identifier, true);
    });
}

void AchievementHelper::logError(const std::optional<GKError>& error) {
    if (error) TLOG_ERROR("AchievementHelper ERROR: {}", error->userInfoDescription());
}

void AchievementHelper::resetForTesting() {
    tables() = Tables{};
}
