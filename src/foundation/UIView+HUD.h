#pragma once
// Showing, updating and hiding a progress HUD on any view. A view's HUD is its top-most HUD subview;
// the spinner and progress HUDs carry the tag 1023. Timeouts are seconds on the run-loop clock, and
// every timed hide is immediate (no fade). Each show answers the new HUD.

#include <memory>
#include <optional>
#include <string>

class UIView;
class UIProgressHUD;

namespace UIViewHUD {

inline constexpr int kHUDTag = 1023;
inline constexpr double kNormalHUDTimeout = 6;
inline constexpr double kProgressHUDTimeout = 40;
inline constexpr double kTextHUDTimeout = 3;

// A spinner; a timeout of 0 or less leaves it up until it is hidden.
std::shared_ptr<UIProgressHUD> showHTNormalHUD(const std::shared_ptr<UIView>& view);
std::shared_ptr<UIProgressHUD> showHTNormalHUD(const std::shared_ptr<UIView>& view,
                                               const std::optional<std::string>& text);
std::shared_ptr<UIProgressHUD> showHTNormalHUD(const std::shared_ptr<UIView>& view, double timeout,
                                               const std::optional<std::string>& text,
                                               const std::optional<std::string>& detail);
void hideHTNormalHUD(const std::shared_ptr<UIView>& view);

// An annular ring (annular) or a horizontal bar; a timeout of 0 or less leaves it up.
std::shared_ptr<UIProgressHUD> showHTProgressHUD(const std::shared_ptr<UIView>& view, bool annular);
std::shared_ptr<UIProgressHUD> showHTProgressHUD(const std::shared_ptr<UIView>& view, bool annular,
                                                 const std::optional<std::string>& text);
std::shared_ptr<UIProgressHUD> showHTProgressHUD(const std::shared_ptr<UIView>& view, bool annular,
                                                 double timeout, const std::optional<std::string>& text,
                                                 const std::optional<std::string>& detail);
// These address the view's HUD and do nothing without one.
void updateHTHUDProgress(const std::shared_ptr<UIView>& view, double progress);
void updateHTHUDProgress(const std::shared_ptr<UIView>& view, double progress, const std::string& withText);
void updateHTHUDProgressDelta(const std::shared_ptr<UIView>& view, double delta);
// 0 without a HUD.
double getHTHUDProgress(const std::shared_ptr<UIView>& view);
void hideHTProgressHUD(const std::shared_ptr<UIView>& view);

// Text only.
std::shared_ptr<UIProgressHUD> showHTTextHUD(const std::shared_ptr<UIView>& view, const std::string& text);
// The label shrinks its font to fit the HUD's width.
std::shared_ptr<UIProgressHUD> showHTTextHUD(const std::shared_ptr<UIView>& view, const std::string& text,
                                             double timeout);

} // namespace UIViewHUD
