/*
 * Looks players up by identifier against the simulator. The result is settled at the time of the
 * request and captured by value; only the logging and the handler call wait for the delay.
 */
#include "platform/sdk/GKPlayer.h"

#include "platform/core/RunLoop.h"
#include "platform/sdk/GameCenterSimulator.h"

GKPlayer::GKPlayer(std::string playerID, std::string alias)
    : playerID_(std::move(playerID)), alias_(std::move(alias)) {}

void GKPlayer::loadPlayersForIdentifiers(
    const std::vector<std::string>& identifiers,
    std::function<void(const Players&, const std::optional<GKError>&)> completionHandler) {
    auto& simulator = GameCenterSimulator::sharedInstance();
    std::string detail;
    for (const auto& id : identifiers)
        detail += (detail.empty() ? "" : ",") + id;
    simulator.record("player", "loadPlayersForIdentifiers:withCompletionHandler:", detail);
    // Taking the scripted error uses it up, so this lookup fails and the next one is not affected
    // by it.
    std::optional<GKError> error = simulator.takeLoadError();
    Players players;
    if (!error) {
        for (const auto& id : identifiers) {
            auto alias = simulator.aliasOf(id);
            if (!alias) {
                error = GKError::withCode(GKErrorInvalidPlayer);
                // Players found before the unknown one are dropped, so the handler gets either an
                // error or one player for each identifier, in the order asked.
                players.clear();
                break;
            }
            players.push_back(std::make_shared<GKPlayer>(id, *alias));
        }
    }
    RunLoop::main().after(
        simulator.delay(), [players, error, completionHandler = std::move(completionHandler)] {
            GameCenterSimulator::sharedInstance().record(
                "player", "loadPlayersForIdentifiers:", error ? error->description() : "", true);
            if (completionHandler) completionHandler(players, error);
        });
}
