#pragma once
// The drawn stand-in for an ad that lives in the app's own views (banners, native ads): a view of the
// ad's size in the network's colour with a label naming the network. It loads through the simulator,
// refreshes on its own when the behaviour says so, and answers a tap on a shown ad with a click-through
// or a landing page over its root view controller. Subclasses turn the events into their delegate's
// callbacks.

#include <memory>
#include <string>

#include "platform/sdk/AdError.h"
#include "platform/sdk/AdOutcome.h"
#include "platform/ui/UIView.h"

class UILabel;
class UIViewController;
class AdPlaceholderViewController;

class AdPlaceholderView : public UIView {
public:
    ~AdPlaceholderView() override;

    const std::string& network() const { return network_; }
    const std::string& kind() const { return kind_; }
    const std::string& adUnitID() const { return adUnitID_; }
    void setAdUnitID(std::string adUnitID) { adUnitID_ = std::move(adUnitID); }
    std::shared_ptr<UIViewController> rootViewController() const { return rootViewController_.lock(); }
    void setRootViewController(const std::shared_ptr<UIViewController>& controller) {
        rootViewController_ = controller;
    }
    std::shared_ptr<UILabel> label() const { return label_; }
    // An ad is on show (the last load or refresh filled).
    bool hasAd() const { return hasAd_; }
    int receivedAdCount() const { return receivedAdCount_; }
    bool isLoading() const { return loading_; }

    // A tap on the shown ad: the click-through when scripted, else the landing page.
    void tapAd();
    // The landing page shown now, if any.
    std::shared_ptr<AdPlaceholderViewController> landingPage() const;

    // "AdMob banner", "StartApp splash", "AdMob rewarded video".
    static std::string title(const std::string& network, const std::string& kind);
    static UIColor colorForNetwork(const std::string& network);

protected:
    AdPlaceholderView(std::string network, std::string kind);
    // Subclasses call it from their initialiser.
    void setUpPlaceholder(CGRect frame);
    // Starts a load (one under way is dropped); the result comes through the hooks after its delay.
    void startLoad();
    void recordCall(const std::string& call, std::string detail = {});
    void recordCallback(const std::string& call, std::string detail = {});

    virtual void adDidLoad() {}
    virtual void adDidFail(const AdError& error) { (void)error; }
    virtual void adWillPresentScreen() {}
    virtual void adWillDismissScreen() {}
    virtual void adDidDismissScreen() {}
    virtual void adWillLeaveApplication() {}

private:
    void scheduleOutcome(AdOutcome outcome, unsigned generation);
    void deliver(const AdOutcome& outcome, unsigned generation);
    void updateLabel();

    std::string network_;
    std::string kind_;
    std::string adUnitID_;
    std::weak_ptr<UIViewController> rootViewController_;
    std::shared_ptr<UILabel> label_;
    std::weak_ptr<AdPlaceholderViewController> landingPage_;
    AdOutcome shown_;
    bool hasAd_ = false;
    bool loading_ = false;
    bool failed_ = false;
    int receivedAdCount_ = 0;
    // Bumped by each load, so callbacks of a dropped load are ignored.
    unsigned generation_ = 0;
};
