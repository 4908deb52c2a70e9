#pragma once
// The progress HUD: a dark rounded box in the middle of the view it covers, with a spinner, a
// determinate pie, ring or bar, a custom view or text only, and a label and a detail label. While shown
// it takes the touches on the view it covers. Shown and hidden with a fade, at once, or after a delay on
// the run-loop clock. The top-most HUD of a view (the last one added) is the one found.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/ui/UIView.h"

class UILabel;
class UIActivityIndicatorView;

enum class UIProgressHUDMode {
    Indeterminate,
    Determinate,
    DeterminateHorizontalBar,
    AnnularDeterminate,
    CustomView,
    Text
};

class UIProgressHUD : public UIView {
public:
    static constexpr double kFadeDuration = 0.3;

    UIProgressHUD();
    ~UIProgressHUD() override;
    // A new HUD the size of the view, added on top of it and shown; it leaves the view when hidden.
    void initWithFrame(CGRect frame) override;
    static std::shared_ptr<UIProgressHUD> showHUDAddedTo(const std::shared_ptr<UIView>& view, bool animated);
    // Hides the view's top-most HUD; false when it has none.
    static bool hideHUDForView(const std::shared_ptr<UIView>& view, bool animated);
    static std::shared_ptr<UIProgressHUD> HUDForView(const std::shared_ptr<UIView>& view);
    static std::vector<std::shared_ptr<UIProgressHUD>> allHUDsForView(const std::shared_ptr<UIView>& view);

    UIProgressHUDMode mode() const { return mode_; }
    void setMode(UIProgressHUDMode mode);
    const std::string& labelText() const { return labelText_; }
    void setLabelText(std::string text);
    const std::string& detailsLabelText() const { return detailsText_; }
    void setDetailsLabelText(std::string text);
    // The label shrinks its font to fit the box's width.
    bool labelAdjustsFontSizeToFitWidth() const { return labelAdjusts_; }
    void setLabelAdjustsFontSizeToFitWidth(bool adjusts);
    float progress() const { return progress_; }
    void setProgress(float progress);
    const std::shared_ptr<UIView>& customView() const { return customView_; }
    void setCustomView(std::shared_ptr<UIView> view);
    bool removeFromSuperViewOnHide() const { return removeOnHide_; }
    void setRemoveFromSuperViewOnHide(bool remove) { removeOnHide_ = remove; }
    void setCompletionBlock(std::function<void()> block) { completion_ = std::move(block); }
    // True from show until hide.
    bool isShowing() const { return showing_; }

    void show(bool animated);
    void hide(bool animated);
    // A later show or hide replaces a pending delayed hide.
    void hide(bool animated, double afterDelay);

    void layoutSubviews() override;
    void drawRect(CGRect rect) override;
    void touchesBegan(const UITouchSet&, UIEvent*) override {}
    void touchesMoved(const UITouchSet&, UIEvent*) override {}
    void touchesEnded(const UITouchSet&, UIEvent*) override {}
    void touchesCancelled(const UITouchSet&, UIEvent*) override {}

private:
    void cancelDelayedHide();
    void finishHide();
    void updateIndicator();
    CGRect boxFrame() const;

    UIProgressHUDMode mode_ = UIProgressHUDMode::Indeterminate;
    std::string labelText_;
    std::string detailsText_;
    bool labelAdjusts_ = false;
    float progress_ = 0;
    std::shared_ptr<UIView> customView_;
    bool removeOnHide_ = false;
    bool showing_ = false;
    std::function<void()> completion_;
    TimerId hideTimer_ = 0;
    std::shared_ptr<UILabel> label_;
    std::shared_ptr<UILabel> detailsLabel_;
    std::shared_ptr<UIActivityIndicatorView> spinner_;
};
