/*
 * Shows a waiting screen and turns outside events into delegate calls. A controller is made only
 * for a valid request, and its view is built by loadView. Cancelling, finding a match and failing
 * each log the call first and then tell the delegate if it is still alive; none of them dismisses
 * the screen itself.
 */
#include "platform/sdk/GKMatchmakerViewController.h"

#include <fmt/core.h>

#include "platform/core/SystemText.h"
#include "platform/sdk/GKMatch.h"
#include "platform/sdk/GameCenterSimulator.h"
#include "platform/sdk/SystemSheetButton.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScreen.h"

std::shared_ptr<GKMatchmakerViewController>
GKMatchmakerViewController::initWithMatchRequest(const GKMatchRequest& request) {
    GameCenterSimulator::sharedInstance().record(
        "match",
        "initWithMatchRequest:", fmt::format("min={} max={}", request.minPlayers, request.maxPlayers));
    // The request is logged before this check, so a refused one still appears in the log. 2 to 4
    // passes, while 3 to 2 or 2 to 5 gives null.
    if (request.minPlayers < 2 || request.maxPlayers > 4 || request.minPlayers > request.maxPlayers)
        return nullptr;
    auto controller = std::make_shared<GKMatchmakerViewController>();
    controller->request_ = request;
    controller->setTitle(SystemText::localized("Game Center"));
    return controller;
}

void GKMatchmakerViewController::loadView() {
    const CGRect bounds = UIScreen::mainScreen().bounds();
    auto view = UIView::create(bounds);
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    view->setBackgroundColor(UIColor(0.94, 0.94, 0.96));
    auto label = UILabel::create(CGRectMake(0, bounds.size.height / 2 - 40, bounds.size.width, 32));
    label->setText(SystemText::localized("Finding players..."));
    label->setFont(UIFont::boldSystemFontOfSize(20));
    label->setTextAlignment(NSTextAlignment::Center);
    view->addSubview(label);
    // The controller owns the button, so the button's action refers back weakly; a strong capture
    // would let the two keep each other alive.
    std::weak_ptr<GKMatchmakerViewController> weak =
        std::static_pointer_cast<GKMatchmakerViewController>(shared_from_this());
    // On a 320 by 480 screen the button spans x 100 to 220 and starts at y 250, below a label that
    // ends at 232.
    cancelButton_ = SystemSheetButton::create(
        this, CGRectMake(bounds.size.width / 2 - 60, bounds.size.height / 2 + 10, 120, 40),
        SystemText::localized("Cancel"), [weak] {
            if (auto self = weak.lock()) self->cancel();
        });
    view->addSubview(cancelButton_);
    setView(view);
}

std::shared_ptr<UIButton> GKMatchmakerViewController::cancelButton() {
    // Asking for the view makes loadView run if it has not yet, and that is where the button is
    // created.
    view();
    return cancelButton_;
}

void GKMatchmakerViewController::cancel() {
    // The delegate may drop the last owner while dismissing the screen, so this keeps the
    // controller alive until the call returns.
    auto self = shared_from_this();
    GameCenterSimulator::sharedInstance().record("match", "matchmakerViewControllerWasCancelled:", {}, true);
    if (auto d = matchmakerDelegate()) d->matchmakerViewControllerWasCancelled(*this);
}

void GKMatchmakerViewController::findMatch(const std::shared_ptr<GKMatch>& match) {
    auto self = shared_from_this();
    GameCenterSimulator::sharedInstance().record(
        "match", "matchmakerViewController:didFindMatch:",
        match
            ? fmt::format("{} players, {} expected", match->playerIDs().size(), match->expectedPlayerCount())
            : "nil",
        true);
    if (auto d = matchmakerDelegate()) d->matchmakerViewController(*this, match);
}

void GKMatchmakerViewController::failWithError(const GKError& error) {
    auto self = shared_from_this();
    GameCenterSimulator::sharedInstance().record(
        "match", "matchmakerViewController:didFailWithError:", error.description(), true);
    if (auto d = matchmakerDelegate()) d->matchmakerViewController(*this, error);
}
