#pragma once
// The configurable settings screen: a head from layout records over a grouped table of setting rows
// (clear cache, download over Wi-Fi only, notifications; help, more; share, feedback). What the rows mean
// beyond the screen goes to the delegate.

#include "appshell/CustomSettingViewControllerDelegate.h"
#include "appshell/TKSettingGroup.h"
#include "appshell/TavikViewController.h"
#include "platform/sdk/MFMailComposeViewController.h"
#include "platform/ui/UITableView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class TKSettingLabelItem;
class TKSettingSwitchItem;
class UIInfo;
class UISwitch;

class CustomSettingViewController : public TavikViewController,
                                    public TavikViewControllerDelegate,
                                    public MFMailComposeViewControllerDelegate,
                                    public UITableViewDelegate,
                                    public UITableViewDataSource {
public:
    struct FunctionSection {
        bool cacheHide = false;
        bool wifiHide = false;
        bool noticeHide = false;
    };
    struct InformationSection {
        bool helpHide = false;
        bool moreHide = false;
    };

    CustomSettingViewController();
    ~CustomSettingViewController() override;

    // Configuration, set before the screen is shown.
    std::weak_ptr<CustomSettingViewControllerDelegate> delegate;
    std::shared_ptr<UIInfo> settingBackgroundUI;
    std::shared_ptr<UIInfo> headBackgroundUI;
    std::shared_ptr<UIInfo> headBackButtonUI;
    std::shared_ptr<UIInfo> cellHeightUI;
    std::optional<UIColor> cellTextColor;
    std::optional<UIColor> cellBackgroundColor;
    std::optional<UIColor> cellUnderLineColor;
    double cellUnderLineHeight = 0;
    std::optional<UIColor> cellRightLabelTextColor;
    FunctionSection functionSection;
    InformationSection informationSection;
    std::optional<std::string> clearCacheAlertMessage;
    std::vector<std::string> clearCacheFolderPathArray;
    std::optional<std::string> shareWithFriendMessage;
    bool wifiSwitchIsOn = false;

    // Set when the rows are built.
    std::shared_ptr<TKSettingLabelItem> cacheModel;
    std::shared_ptr<TKSettingLabelItem> notiModel;
    std::shared_ptr<TKSettingSwitchItem> wifiModel;
    const std::vector<std::shared_ptr<TKSettingGroup>>& groupArray() const { return groupArray_; }
    const std::shared_ptr<UITableView>& tableView() const { return tableView_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void controllerDidBecomeActive();

    void wifiSwitchChanged(UISwitch& sender);
    std::string getCacheFodlerSize() const;
    void clearCache();
    static std::string getCurrentUserNotiState();
    void onShare();
    void onClickFeedback();
    // The size text: "%.1f G" from 1000 MB on, "%.1f MB" below.
    static std::string cacheSizeText(double megabytes);
    // Megabytes (10^6 bytes) of the regular files directly in a folder, or of a file; 0 when missing.
    static double folderSizeWith(const std::string& path);

    // TavikViewControllerDelegate
    bool afterShared(const std::optional<std::string>& activityType, bool success) override;
    // MFMailComposeViewControllerDelegate
    void mailComposeController(MFMailComposeViewController& controller, MFMailComposeResult result,
                               const std::optional<MFMailComposeError>& error) override;
    // UITableViewDataSource / UITableViewDelegate
    long numberOfSectionsInTableView(UITableView& tableView) override;
    long numberOfRowsInSection(UITableView& tableView, long section) override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& tableView,
                                                           NSIndexPath indexPath) override;
    std::optional<std::string> titleForFooterInSection(UITableView& tableView, long section) override;
    std::optional<CGFloat> heightForRowAtIndexPath(UITableView& tableView, NSIndexPath indexPath) override;
    std::optional<CGFloat> heightForHeaderInSection(UITableView& tableView, long section) override;
    std::optional<CGFloat> heightForFooterInSection(UITableView& tableView, long section) override;
    std::shared_ptr<UIView> viewForHeaderInSection(UITableView& tableView, long section) override;
    void didSelectRowAtIndexPath(UITableView& tableView, NSIndexPath indexPath) override;

private:
    void decodeUI();
    void implementParentClassProperty();
    void initSettingViewDatasource();
    std::vector<std::shared_ptr<TKSettingItem>> functionItems();
    std::vector<std::shared_ptr<TKSettingItem>> informationItems();
    std::vector<std::shared_ptr<TKSettingItem>> generalItems();
    // The alert that asks before clearing the cache; clearing updates the cache row's size.
    void askToClearCache();
    void drawHeadView();
    void drawContentView();
    std::shared_ptr<CustomSettingViewController> self();

    std::shared_ptr<UIInfo> bgUI_, headBgUI_, headDefaultBackButtonUI_, cellHeaderHeightUI_,
        headerViewLabelUI_;
    std::shared_ptr<UITableView> tableView_;
    std::vector<std::shared_ptr<TKSettingGroup>> groupArray_;
    ObserverToken becomeActiveObserver_;
};
