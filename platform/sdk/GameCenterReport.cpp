/*
 * Carries a report from request to answer. The request is logged, checked for errors and stored at
 * once, and the run loop later logs and delivers the outcome.
 */
#include "platform/sdk/GameCenterReport.h"

#include "platform/core/RunLoop.h"
#include "platform/sdk/GKLocalPlayer.h"
#include "platform/sdk/GameCenterSimulator.h"

namespace GameCenterReport {

std::optional<GKError> requestError(bool loading) {
    // Checked first, so a signed-out request does not use up a scripted failure.
    if (!GKLocalPlayer::localPlayer()->isAuthenticated()) return GKError::withCode(GKErrorNotAuthenticated);
    auto& simulator = GameCenterSimulator::sharedInstance();
    return loading ? simulator.takeLoadError() : simulator.takeReportError();
}

void send(const std::string& area, const std::string& requestCall, const std::string& detail,
          const std::function<bool()>& store, const std::string& storeFailure, const std::string& answerCall,
          std::function<void(const std::optional<GKError>&)> completionHandler) {
    auto& simulator = GameCenterSimulator::sharedInstance();
    simulator.record(area, requestCall, detail);
    auto error = requestError(false);
    // Storing is skipped when there is already an error, so a refused report changes nothing in
    // the store.
    if (!error && !store()) error = GKError::withCode(GKErrorUnknown, storeFailure);
    // The error is captured by value: a later change of sign-in state or script does not alter
    // this answer.
    RunLoop::main().after(simulator.delay(),
                          [area, answerCall, error, completionHandler = std::move(completionHandler)] {
                              GameCenterSimulator::sharedInstance().record(
                                  area, answerCall, error ? error->description() : "", true);
                              if (completionHandler) completionHandler(error);
                          });
}

} // namespace GameCenterReport
