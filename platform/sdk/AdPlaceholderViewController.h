#pragma once
// The full-screen stand-in for a shown ad (interstitial, rewarded video, splash, landing page): the
// network's colour, a label naming the network and the kind, and a close button. A tap anywhere
// closes it, or first clicks through when the ad's outcome says so. The ad that shows it hears the
// click and the dismissal through its handlers, in the order the networks use: will-dismiss, the
// dismissal, did-dismiss.

#include <functional>
#include <memory>
#include <string>

#include "platform/core/RunLoop.h"
#include "platform/ui/UIViewController.h"

class UIButton;
class UILabel;

class AdPlaceholderViewController : public UIViewController {
public:
    struct Handlers {
        std::function<void()> clicked;
        std::function<void()> willDismiss;
        std::function<void()> didDismiss;
    };

    AdPlaceholderViewController(std::string network, std::string kind);
    ~AdPlaceholderViewController() override;

    const std::string& network() const { return network_; }
    const std::string& kind() const { return kind_; }
    // Kept until the ad has closed, then released (they may hold the ad).
    void setHandlers(Handlers handlers) { handlers_ = std::move(handlers); }
    bool clickThrough() const { return clickThrough_; }
    void setClickThrough(bool clickThrough) { clickThrough_ = clickThrough; }

    void loadView() override;
    // "AdMob interstitial" and the hint under it; the close button.
    std::shared_ptr<UILabel> titleLabel();
    std::shared_ptr<UIButton> closeButton();

    // Presents itself from `presenter` without animation; false when the platform would refuse.
    bool presentFrom(const std::shared_ptr<UIViewController>& presenter);
    // The ad ends by itself after `seconds` unless it was closed before.
    void closeAfter(double seconds);
    // A tap on the ad away from the close button: the click-through when scripted, then the close.
    void tapAd();
    // The close button: will-dismiss, the dismissal, did-dismiss; once.
    void closeAd();
    bool isClosed() const { return closed_; }

    // Why the platform would refuse to present from `presenter` ("" when it would not).
    static std::string refusalToPresentFrom(const std::shared_ptr<UIViewController>& presenter);
    // The last controller of the chain presented from `root` (root itself when it presents nothing).
    static std::shared_ptr<UIViewController> topPresentedController(std::shared_ptr<UIViewController> root);
    // Where ads that are given no controller show: the top of the key window's root controller.
    static std::shared_ptr<UIViewController> keyWindowPresenter();

private:
    std::string network_;
    std::string kind_;
    Handlers handlers_;
    bool clickThrough_ = false;
    bool closed_ = false;
    TimerId autoClose_ = 0;
    std::shared_ptr<UILabel> titleLabel_;
    std::shared_ptr<UILabel> hintLabel_;
    std::shared_ptr<UIButton> closeButton_;
};
