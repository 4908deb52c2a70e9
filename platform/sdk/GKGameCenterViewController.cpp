/*
 * Lays out the Game Center screen as a list, from top to bottom. loadView reads the view state,
 * the leaderboard filter, the player and the stored results once, so the state and filter must be
 * set before the view loads. Each header and row is added both as a view and as a text in rows_,
 * which is what rowTexts returns. Done only informs the delegate; the screen does not close
 * itself.
 */
#include "platform/sdk/GKGameCenterViewController.h"

#include <fmt/core.h>

#include <cmath>

#include "platform/core/SystemText.h"
#include "platform/sdk/GKLocalPlayer.h"
#include "platform/sdk/GameCenterSimulator.h"
#include "platform/sdk/SystemSheetButton.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScreen.h"

namespace {

constexpr CGFloat kBarHeight = 64;
constexpr CGFloat kRowHeight = 44;
constexpr CGFloat kMargin = 16;

std::string titleFor(GKGameCenterViewControllerState state) {
    switch (state) {
    case GKGameCenterViewControllerState::Leaderboards:
        return SystemText::localized("Leaderboards");
    case GKGameCenterViewControllerState::Achievements:
        return SystemText::localized("Achievements");
    case GKGameCenterViewControllerState::Challenges:
        return SystemText::localized("Challenges");
    // Default, or a value outside the enum, gets the general title.
    default:
        return SystemText::localized("Game Center");
    }
}

} // namespace

std::shared_ptr<GKGameCenterViewController> GKGameCenterViewController::create() {
    return std::make_shared<GKGameCenterViewController>();
}

void GKGameCenterViewController::loadView() {
    setTitle(titleFor(viewState_));
    auto& simulator = GameCenterSimulator::sharedInstance();
    simulator.record("player", "GKGameCenterViewController.loadView", titleFor(viewState_));
    const CGRect bounds = UIScreen::mainScreen().bounds();
    const CGFloat width = bounds.size.width;
    auto view = UIView::create(bounds);
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    view->setBackgroundColor(UIColor(0.94, 0.94, 0.96));

    auto bar = UIView::create(CGRectMake(0, 0, width, kBarHeight));
    bar->setBackgroundColor(UIColor(0.98, 0.98, 0.99));
    bar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    view->addSubview(bar);
    // Leaving 80 points free on both sides keeps the title centred and clear of the Done button,
    // which starts 72 points from the right edge.
    auto title = UILabel::create(CGRectMake(80, 20, width - 160, kBarHeight - 20));
    title->setText(titleFor(viewState_));
    title->setFont(UIFont::boldSystemFontOfSize(17));
    title->setTextAlignment(NSTextAlignment::Center);
    bar->addSubview(title);
    // Weak, because the controller owns the Done button and a strong pointer in its action would
    // keep both alive.
    std::weak_ptr<GKGameCenterViewController> weak =
        std::static_pointer_cast<GKGameCenterViewController>(shared_from_this());
    doneButton_ = SystemSheetButton::create(this, CGRectMake(width - 72, 20, 64, kBarHeight - 20),
                                            SystemText::localized("Done"), [weak] {
                                                if (auto self = weak.lock()) self->done();
                                            });
    bar->addSubview(doneButton_);

    // The list: headers and rows of label pairs.
    rows_.clear();
    // The top of the next item. header and row share it by reference and move it on, so they must
    // be called in display order. It starts at 76; the PLAYER header moves it to 106, the player's
    // row to 151 and the gap to 163.
    CGFloat y = kBarHeight + 12;
    auto header = [&](const std::string& text) {
        auto label = UILabel::create(CGRectMake(kMargin, y, width - 2 * kMargin, 28));
        label->setText(text);
        label->setFont(UIFont::boldSystemFontOfSize(13));
        label->setTextColor(UIColor(0.43, 0.43, 0.45));
        view->addSubview(label);
        rows_.push_back(text);
        y += 30;
    };
    auto row = [&](const std::string& left, const std::string& right) {
        auto cell = UIView::create(CGRectMake(0, y, width, kRowHeight));
        cell->setBackgroundColor(UIColor::whiteColor());
        cell->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
        // The name gets the left 64% of the row and the value the rest, less the margins: at a
        // width of 320 the name runs from 16 to 204.8 and the value from there to 304.
        auto name = UILabel::create(CGRectMake(kMargin, 0, width * 0.64 - kMargin, kRowHeight));
        name->setText(left);
        name->setFont(UIFont::systemFontOfSize(16));
        // Long identifiers shrink to as little as 60% of the font size to fit their column.
        name->setAdjustsFontSizeToFitWidth(true);
        name->setMinimumScaleFactor(0.6);
        cell->addSubview(name);
        auto value = UILabel::create(CGRectMake(width * 0.64, 0, width * 0.36 - kMargin, kRowHeight));
        value->setText(right);
        value->setFont(UIFont::boldSystemFontOfSize(16));
        value->setAdjustsFontSizeToFitWidth(true);
        value->setMinimumScaleFactor(0.6);
        value->setTextAlignment(NSTextAlignment::Right);
        cell->addSubview(value);
        view->addSubview(cell);
        // A row without a right-hand text is kept without the separating spaces.
        rows_.push_back(right.empty() ? left : left + "   " + right);
        // The extra point lets the background show as a thin line between rows.
        y += kRowHeight + 1;
    };

    auto player = GKLocalPlayer::localPlayer();
    header("PLAYER");
    row(player->isAuthenticated() ? player->alias() : SystemText::localized("Not signed in"),
        player->isAuthenticated() ? SystemText::localized("Signed in") : "");
    y += 12;

    // Only the achievements state leaves this section out, and only the leaderboards state the
    // next one, so the default and challenges states show both.
    if (viewState_ != GKGameCenterViewControllerState::Achievements) {
        header("LEADERBOARDS");
        // Counts the rows that pass the filter, not the stored scores, so a filter that matches no
        // board still gets the "No scores yet" row.
        int shown = 0;
        for (const auto& [board, best] : simulator.bestScores()) {
            if (leaderboardIdentifier_ && *leaderboardIdentifier_ != board) continue;
            row(board, std::to_string(best));
            ++shown;
        }
        if (shown == 0) row(SystemText::localized("No scores yet"), "");
        y += 12;
    }
    if (viewState_ != GKGameCenterViewControllerState::Leaderboards) {
        header("ACHIEVEMENTS");
        const auto items = simulator.achievements();
        // Progress is rounded down, so 99.7 shows as 99% and never as a 100% that isn't complete.
        for (const auto& [id, percent] : items)
            row(id, percent >= 100 ? SystemText::localized("Completed")
                                   : fmt::format("{}%", int(std::floor(percent))));
        if (items.empty()) row(SystemText::localized("No achievements yet"), "");
    }
    setView(view);
}

std::shared_ptr<UIButton> GKGameCenterViewController::doneButton() {
    view();
    return doneButton_;
}

std::vector<std::string> GKGameCenterViewController::rowTexts() {
    // Loads the view first, since the rows are filled in while it is built.
    view();
    return rows_;
}

void GKGameCenterViewController::done() {
    GameCenterSimulator::sharedInstance().record("player", "gameCenterViewControllerDidFinish:", {}, true);
    // With no delegate left, the tap is recorded and the screen stays as it is.
    if (auto delegate = gameCenterDelegate()) delegate->gameCenterViewControllerDidFinish(*this);
}
