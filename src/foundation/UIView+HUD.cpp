/*
 * Puts progress HUDs on views and later finds them again through the view, so callers need not
 * keep the returned HUD. Spinner and progress HUDs share one builder, while text HUDs are set up
 * separately and carry no tag. The short overloads fill in default timeouts and pass on to the
 * longest one. Updates and hiding look up whichever HUD the view has at that moment.
 */
#include "foundation/UIView+HUD.h"

#include "platform/ui/UIProgressHUD.h"
#include "platform/ui/UIView.h"

namespace UIViewHUD {

namespace {

// Common builder for the spinner and progress HUDs. An empty mode leaves the HUD in the mode it
// was created with, which is how the spinner is made; absent texts become empty strings.
std::shared_ptr<UIProgressHUD> showTagged(const std::shared_ptr<UIView>& view, double timeout,
                                          const std::optional<std::string>& text,
                                          const std::optional<std::string>& detail,
                                          std::optional<UIProgressHUDMode> mode) {
    auto hud = UIProgressHUD::showHUDAddedTo(view, true);
    if (!hud) return nullptr;
    hud->setTag(kHUDTag);
    if (mode) hud->setMode(*mode);
    // Hiding also detaches the HUD from the view, so later lookups on that view no longer find it.
    hud->setRemoveFromSuperViewOnHide(true);
    hud->setLabelText(text.value_or(""));
    hud->setDetailsLabelText(detail.value_or(""));
    // Only a positive timeout schedules a hide. With 0 or a negative value the caller must hide
    // the HUD itself.
    if (timeout > 0) hud->hide(false, timeout);
    return hud;
}

} // namespace

std::shared_ptr<UIProgressHUD> showHTNormalHUD(const std::shared_ptr<UIView>& view) {
    return showHTNormalHUD(view, kNormalHUDTimeout, std::nullopt, std::nullopt);
}

std::shared_ptr<UIProgressHUD> showHTNormalHUD(const std::shared_ptr<UIView>& view,
                                               const std::optional<std::string>& text) {
    return showHTNormalHUD(view, kNormalHUDTimeout, text, std::nullopt);
}

std::shared_ptr<UIProgressHUD> showHTNormalHUD(const std::shared_ptr<UIView>& view, double timeout,
                                               const std::optional<std::string>& text,
                                               const std::optional<std::string>& detail) {
    return showTagged(view, timeout, text, detail, std::nullopt);
}

void hideHTNormalHUD(const std::shared_ptr<UIView>& view) {
    // Only the view is passed, neither a HUD nor the tag, so this is not limited to spinners;
    // hideHTProgressHUD relies on that.
    UIProgressHUD::hideHUDForView(view, false);
}

std::shared_ptr<UIProgressHUD> showHTProgressHUD(const std::shared_ptr<UIView>& view, bool annular) {
    // Without an explicit timeout a progress HUD goes away after 40 seconds, even if the work it
    // reports is still running.
    return showHTProgressHUD(view, annular, kProgressHUDTimeout, std::nullopt, std::nullopt);
}

std::shared_ptr<UIProgressHUD> showHTProgressHUD(const std::shared_ptr<UIView>& view, bool annular,
                                                 const std::optional<std::string>& text) {
    return showHTProgressHUD(view, annular, kProgressHUDTimeout, text, std::nullopt);
}

std::shared_ptr<UIProgressHUD> showHTProgressHUD(const std::shared_ptr<UIView>& view, bool annular,
                                                 double timeout, const std::optional<std::string>& text,
                                                 const std::optional<std::string>& detail) {
    return showTagged(view, timeout, text, detail,
                      annular ? UIProgressHUDMode::AnnularDeterminate
                              : UIProgressHUDMode::DeterminateHorizontalBar);
}

void updateHTHUDProgress(const std::shared_ptr<UIView>& view, double progress) {
    // The value is narrowed to float and passed on without clamping here.
    if (auto hud = UIProgressHUD::HUDForView(view)) hud->setProgress(float(progress));
}

void updateHTHUDProgress(const std::shared_ptr<UIView>& view, double progress, const std::string& withText) {
    if (auto hud = UIProgressHUD::HUDForView(view)) {
        hud->setProgress(float(progress));
        hud->setLabelText(withText);
    }
}

void updateHTHUDProgressDelta(const std::shared_ptr<UIView>& view, double delta) {
    // Reads the current progress and writes back the sum: 0.25 with a delta of 0.5 gives 0.75. A
    // negative delta moves it back, and the sum is not limited here.
    if (auto hud = UIProgressHUD::HUDForView(view)) hud->setProgress(float(hud->progress() + delta));
}

double getHTHUDProgress(const std::shared_ptr<UIView>& view) {
    auto hud = UIProgressHUD::HUDForView(view);
    // A result of 0 can mean either no HUD or a HUD that has not advanced yet, so it cannot serve
    // as a test for presence.
    return hud ? hud->progress() : 0;
}

void hideHTProgressHUD(const std::shared_ptr<UIView>& view) {
    hideHTNormalHUD(view);
}

std::shared_ptr<UIProgressHUD> showHTTextHUD(const std::shared_ptr<UIView>& view, const std::string& text) {
    auto hud = UIProgressHUD::showHUDAddedTo(view, true);
    if (!hud) return nullptr;
    hud->setMode(UIProgressHUDMode::Text);
    hud->setLabelText(text);
    // Text HUDs schedule their hide unconditionally.
    hud->hide(false, kTextHUDTimeout);
    return hud;
}

std::shared_ptr<UIProgressHUD> showHTTextHUD(const std::shared_ptr<UIView>& view, const std::string& text,
                                             double timeout) {
    auto hud = UIProgressHUD::showHUDAddedTo(view, true);
    if (!hud) return nullptr;
    hud->setMode(UIProgressHUDMode::Text);
    hud->setLabelText(text);
    hud->setLabelAdjustsFontSizeToFitWidth(true);
    // There is no test for a positive timeout as in showTagged, so 0 does not mean "stay up" here.
    hud->hide(false, timeout);
    return hud;
}

} // namespace UIViewHUD
