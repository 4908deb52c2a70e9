/*
 * Builds a grouped settings table from row models and turns taps, switch changes and app
 * activation into actions or delegate calls. Loading runs in a fixed order, because the drawing
 * steps read layout records and row groups stored by the earlier steps. The table callbacks index
 * straight into the stored groups, and a tapped row runs the option closure kept in its model. The
 * cache and notification models are also kept as members, so that their text can be changed later
 * and shown by reloading the table. The owner is held weakly, and its callbacks are skipped once
 * it is gone.
 */
#include "appshell/CustomSettingViewController.h"

#include "ads/TavikAD.h"
#include "appshell/Lauvio.h"
#include "appshell/SettingViewController.h"
#include "appshell/TKSettingArrowItem.h"
#include "appshell/TKSettingLabelItem.h"
#include "appshell/TKSettingSwitchItem.h"
#include "appshell/TKSettingTableViewCell.h"
#include "foundation/UIButton+Tavik.h"
#include "foundation/UIColor+Tavik.h"
#include "foundation/UIDeviceHardware.h"
#include "foundation/UIImageView+Tavik.h"
#include "foundation/UIInfo.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Sandbox.h"
#include "platform/core/Weakly.h"
#include "platform/graphics/UIImage.h"
#include "platform/sdk/SettingsAppSimulator.h"
#include "platform/ui/UIAlertAction.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UISwitch.h"

#include <cfloat>
#include <cstdio>
#include <filesystem>

namespace {

// Translucent white, used for section titles and, where the owner configured no colour, for row
// text and underlines.
UIColor lightTextColor() {
    return UIColor(1, 1, 1, 0.6);
}

// The language is checked at each call, so a row title keeps the language that was in force when
// the row was built.
std::string text(const char* chinese, const char* english) {
    return UIInfo::isChinese() ? chinese : english;
}

// For example, "clean" gives "setting-content-clean-pad" on an iPad and
// "setting-content-clean-i6plus" on other devices.
std::string icon(const std::string& name) {
    return "setting-content-" + name + (UIDeviceHardware::isPad() ? "-pad" : "-i6plus");
}

// The regular files directly inside a folder, as full paths.
std::vector<std::string> allFilesAtPath(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code ec;
    // The error_code overloads keep the walk from throwing: a missing folder gives an empty list,
    // and a failing step ends the loop with the files found so far.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        // Subfolders are skipped here, so their contents are neither counted in the cache size nor
        // deleted.
        if (it->is_regular_file(typeError)) {
            files.push_back(it->path().string());
        }
    }
    return files;
}

// The list is complete before the first deletion, so the folder does not change while it is being
// walked. A file that cannot be removed is left in place and the loop goes on; the folder itself
// stays.
void removePathFile(const std::string& folder) {
    for (const auto& file : allFilesAtPath(folder)) {
        std::error_code ec;
        std::filesystem::remove(file, ec);
    }
}

} // namespace

CustomSettingViewController::CustomSettingViewController() = default;

CustomSettingViewController::~CustomSettingViewController() {
    // The token is set when the screen first appears, so a screen that was never shown has nothing
    // to remove.
    if (becomeActiveObserver_) {
        NotificationCenter::defaultCenter().removeObserver(becomeActiveObserver_);
    }
}

// Casts the base class's shared pointer back to this type, which the weak closures need to call
// members of this class.
std::shared_ptr<CustomSettingViewController> CustomSettingViewController::self() {
    return std::dynamic_pointer_cast<CustomSettingViewController>(selfPtr());
}

void CustomSettingViewController::viewDidLoad() {
    TavikViewController::viewDidLoad();
    decodeUI();
    implementParentClassProperty();
    // The groups are filled before the table gets its data source, so its first callbacks already
    // find their sections.
    initSettingViewDatasource();
    drawHeadView();
    drawContentView();
}

// The background, head and back button records loaded here are fallbacks; drawHeadView() prefers
// the owner's records when they are set.
void CustomSettingViewController::decodeUI() {
    bgUI_ = UIInfo::infoWithImageNamePrefix("setting-bg");
    headBgUI_ = UIInfo::infoWithImageNamePrefix("setting-head-tittle-bg");
    headDefaultBackButtonUI_ = UIInfo::infoWithImageNamePrefix("setting-head-back-button");
    cellHeightUI = UIInfo::infoWithImageNamePrefix("setting-cell-height");
    cellHeaderHeightUI_ = UIInfo::infoWithImageNamePrefix("setting-header-height");
    headerViewLabelUI_ = UIInfo::infoWithImageNamePrefix("setting-header-label");
}

void CustomSettingViewController::implementParentClassProperty() {
    setDisplayBannerAD(false);
    setBannerADCornerHeight(0);
    setBannerADUpperCorner(false);
    setSubVCDelegate(self());
}

void CustomSettingViewController::viewWillAppear(bool animated) {
    TavikViewController::viewWillAppear(animated);
    // A screen can appear many times, and the token check keeps it to one observer. The observer
    // stays registered while the screen is covered and is removed in the destructor.
    if (!becomeActiveObserver_) {
        becomeActiveObserver_ = NotificationCenter::defaultCenter().addObserver(
            UIApplicationDidBecomeActiveNotification, nullptr,
            weakly(self(), [](CustomSettingViewController& s, const Notification&) {
                s.controllerDidBecomeActive();
            }));
    }
}

// The notification row leads to the system settings, so the permission may have changed by the
// time the app is active again. The text is read anew before the reload that shows it.
void CustomSettingViewController::controllerDidBecomeActive() {
    if (notiModel) {
        notiModel->text = getCurrentUserNotiState();
    }
    if (tableView_) {
        tableView_->reloadData();
    }
}

void CustomSettingViewController::initSettingViewDatasource() {
    // Emptying the list first means that a second run would replace the groups instead of doubling
    // them.
    groupArray_.clear();
    auto function = functionItems();
    // A group without rows is left out together with its title, which shifts the section numbers:
    // with all function rows hidden, Information becomes section 0. Sections must therefore be
    // looked up in groupArray_ and not assumed by number.
    if (!function.empty()) {
        groupArray_.push_back(TKSettingGroup::settingModelGroupWithHeaderTitle(
            text("功能", "Function"), std::nullopt, std::move(function)));
    }
    auto information = informationItems();
    if (!information.empty()) {
        groupArray_.push_back(TKSettingGroup::settingModelGroupWithHeaderTitle(
            text("信息", "Information"), std::nullopt, std::move(information)));
    }
    // This group needs no check for emptiness, since generalItems() returns its two rows
    // unconditionally.
    groupArray_.push_back(TKSettingGroup::settingModelGroupWithHeaderTitle(text("通用", "General"),
                                                                           std::nullopt, generalItems()));
}

// Clearing the cache (asked first), downloading over WiFi only, and the notification state, which opens
// the system settings. The WiFi and notification rows exist even when hidden.
std::vector<std::shared_ptr<TKSettingItem>> CustomSettingViewController::functionItems() {
    std::vector<std::shared_ptr<TKSettingItem>> function;
    // When this row is hidden, cacheModel stays null. Only this row's option leads to
    // askToClearCache(), so the model exists whenever the confirm handler there uses it.
    if (!functionSection.cacheHide) {
        cacheModel = TKSettingLabelItem::itemWithIcon(
            icon("clean"), text("清除缓存文件", "Clear cache files"), getCacheFodlerSize());
        cacheModel->textColor = cellRightLabelTextColor;
        cacheModel->option = weakly(self(), [](CustomSettingViewController& s) {
            // The alert is opened in a later turn of the main queue, after the row selection
            // callback has returned. Both steps hold the screen weakly, so nothing happens if it
            // is gone by then.
            DispatchQueue::main().async(weakly(s.self(), &CustomSettingViewController::askToClearCache));
        });
        function.push_back(cacheModel);
    }
    auto wifi = UISwitch::create();
    // The starting state is set before the handler is attached, so it cannot be reported to the
    // delegate as a change by the user.
    wifi->setOn(wifiSwitchIsOn);
    // The handler is attached to this switch alone, which is what makes the downcast from
    // UIControl to UISwitch valid.
    wifi->addTarget(this,
                    weakly(self(), [](CustomSettingViewController& s, UIControl& control,
                                      UIEvent*) { s.wifiSwitchChanged(static_cast<UISwitch&>(control)); }),
                    UIControlEventValueChanged);
    wifiModel = TKSettingSwitchItem::itemWithIcon(icon("WiFi"),
                                                  text("仅在WIFI下下载", "Only download in WIFI"), wifi);
    if (!functionSection.wifiHide) {
        function.push_back(wifiModel);
    }
    notiModel = TKSettingLabelItem::itemWithIcon(icon("push"), text("接收推送通知", "Receive notifications"),
                                                 getCurrentUserNotiState());
    notiModel->textColor = cellRightLabelTextColor;
    // This closure uses nothing of the screen, so it needs no weak reference.
    notiModel->option = [] {
        if (std::string(UIApplicationOpenSettingsURLString).size() > 0) {
            UIApplication::sharedApplication().openURL(UIApplicationOpenSettingsURLString);
        }
    };
    if (!functionSection.noticeHide) {
        function.push_back(notiModel);
    }
    return function;
}

void CustomSettingViewController::askToClearCache() {
    // A missing message is logged but does not stop the alert, which then shows just its buttons.
    if (!clearCacheAlertMessage) {
        TLOG_ERROR("no write alert Message");
    }
    auto alert = UIAlertController::alertControllerWithTitle("", clearCacheAlertMessage.value_or(""),
                                                             UIAlertControllerStyle::Alert);
    alert->addAction(UIAlertAction::actionWithTitle(
        text("立即清除", "Clear"), UIAlertActionStyle::Default,
        weakly(self(), [](CustomSettingViewController& s, UIAlertAction&) {
            // The order matters: clearCache() deletes the files and informs the delegate, then the
            // size is measured again, and only then is the table reloaded. Measuring, instead of
            // writing zero, lets the row show what is left in subfolders or could not be deleted.
            DispatchQueue::main().async(weakly(s.self(), [](CustomSettingViewController& s) {
                s.clearCache();
                s.cacheModel->text = s.getCacheFodlerSize();
                s.tableView_->reloadData();
            }));
        })));
    alert->addAction(UIAlertAction::actionWithTitle(text("取消", "Abort"), UIAlertActionStyle::Cancel));
    presentViewController(alert, true);
}

// Help and recommendations, both handed to the delegate.
std::vector<std::shared_ptr<TKSettingItem>> CustomSettingViewController::informationItems() {
    std::vector<std::shared_ptr<TKSettingItem>> information;
    if (!informationSection.helpHide) {
        auto help = TKSettingArrowItem::itemWithIcon(icon("help"), text("帮助", "Help"));
        help->option = weakly(self(), [](CustomSettingViewController& s) {
            // The delegate is locked at the time of the tap, so a tap after the owner is gone does
            // nothing.
            if (auto d = s.delegate.lock()) {
                d->customSettingViewControllerDidClickHelp();
            }
        });
        information.push_back(help);
    }
    if (!informationSection.moreHide) {
        auto more = TKSettingArrowItem::itemWithIcon(icon("gift"), text("推荐", "More"));
        more->option = weakly(self(), [](CustomSettingViewController& s) {
            if (auto d = s.delegate.lock()) {
                d->customSettingViewControllerDidClickRecommend();
            }
        });
        information.push_back(more);
    }
    return information;
}

// Sharing the app, anchored to a hidden button below the screen, and feedback by mail.
std::vector<std::shared_ptr<TKSettingItem>> CustomSettingViewController::generalItems() {
    auto share = TKSettingArrowItem::itemWithIcon(icon("share"), text("分享App", "Share with friends"));
    share->option = weakly(self(), [](CustomSettingViewController& s) {
        const CGRect screen = UIScreen::mainScreen().bounds();
        // The frame starts where the screen ends: on a screen 400 wide and 800 high it is 400 by 1
        // at y 800, just outside the visible area.
        auto anchor = UIButton::create(CGRectMake(0, screen.size.height, screen.size.width, 1));
        anchor->setHidden(true);
        s.view()->addSubview(anchor);
        s.setShareButton(anchor);
        s.onShare();
    });
    auto feedback = TKSettingArrowItem::itemWithIcon(icon("feedback"), text("反馈", "Send feedback"));
    feedback->option = weakly(self(), &CustomSettingViewController::onClickFeedback);
    return {share, feedback};
}

// Each piece uses the owner's record when there is one and the default from decodeUI() otherwise.
// The background comes first, so that the head and the back button lie above it.
void CustomSettingViewController::drawHeadView() {
    const auto& root = view();
    UIImageViewTavik::imageViewWithBGImagePrefix(settingBackgroundUI ? settingBackgroundUI : bgUI_, root);
    UIImageViewTavik::imageViewWithBGImagePrefix(headBackgroundUI ? headBackgroundUI : headBgUI_, root);
    setBackButton(UIButtonTavik::buttonWithBGImagePrefix(
        headBackButtonUI ? headBackButtonUI : headDefaultBackButtonUI_, root, this,
        weakly(self(), [](CustomSettingViewController& s, UIControl&, UIEvent*) { s.onBack(); })));
}

void CustomSettingViewController::drawContentView() {
    const auto& head = headBackgroundUI ? headBackgroundUI : headBgUI_;
    // The table takes the space under the head: if the head ends at y 64 on a screen 800 high, the
    // table starts at 64 and is 736 high. Without a head record it fills the screen.
    const CGFloat y = head ? CGRectGetMaxY(head->imageRect()) : 0;
    const CGRect screen = UIScreen::mainScreen().bounds();
    tableView_ = UITableView::create(CGRectMake(0, y, screen.size.width, screen.size.height - y),
                                     UITableViewStyle::Grouped);
    tableView_->setBackgroundColor(UIColor::clearColor());
    tableView_->setShowsHorizontalScrollIndicator(false);
    tableView_->setShowsVerticalScrollIndicator(false);
    // The built-in separators are off because each cell gets its own underline view in
    // cellForRowAtIndexPath().
    tableView_->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    tableView_->setDataSource(self());
    tableView_->setDelegate(self());
    view()->addSubview(tableView_);
}

// The new state goes to the delegate only. wifiSwitchIsOn keeps its starting value, so the owner
// has to store the choice.
void CustomSettingViewController::wifiSwitchChanged(UISwitch& sender) {
    if (auto d = delegate.lock()) {
        d->downloadInWifiSwitchDidChangedWithOn(sender.isOn());
    }
}

std::string CustomSettingViewController::cacheSizeText(double megabytes) {
    char buffer[64];
    // The unit is chosen before rounding: 1530 gives "1.5 G", while 999.96 is still below the
    // limit and gives "1000.0 MB".
    if (megabytes >= 1000) {
        std::snprintf(buffer, sizeof buffer, "%.1f G", megabytes / 1000);
    } else {
        std::snprintf(buffer, sizeof buffer, "%.1f MB", megabytes);
    }
    return buffer;
}

double CustomSettingViewController::folderSizeWith(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        double total = 0;
        // Sums the files one by one and leaves out those whose size cannot be read. Files of
        // 1,500,000 and 500,000 bytes give 2.0.
        for (const auto& file : allFilesAtPath(path)) {
            std::error_code sizeError;
            const auto size = std::filesystem::file_size(file, sizeError);
            if (!sizeError) {
                total += double(size) / 1e6;
            }
        }
        return total;
    }
    const auto size = std::filesystem::file_size(path, ec);
    // On failure file_size returns the largest value of its type, so the error must be tested
    // before the size is used.
    return ec ? 0 : double(size) / 1e6;
}

std::string CustomSettingViewController::getCacheFodlerSize() const {
    double total = 0;
    // An empty list is logged and still gives a valid text, "0.0 MB".
    if (clearCacheFolderPathArray.empty()) {
        TLOG_ERROR("No clear cache folderPath Array");
    }
    for (const auto& path : clearCacheFolderPathArray) {
        total += folderSizeWith(path);
    }
    return cacheSizeText(total);
}

void CustomSettingViewController::clearCache() {
    for (const auto& folder : clearCacheFolderPathArray) {
        removePathFile(folder);
    }
    // The temporary directory is emptied as well, although getCacheFodlerSize() counts just the
    // configured folders.
    removePathFile(Sandbox::tmpDirectory());
    // The delegate is called after the deletions, even when some files could not be removed.
    if (auto d = delegate.lock()) {
        d->customSettingViewControllerDidClickClearCache();
    }
}

std::string CustomSettingViewController::getCurrentUserNotiState() {
    // One permitted notification type is enough to count as on.
    const bool on = UIApplication::sharedApplication().currentUserNotificationSettings().types !=
                    UIUserNotificationTypeNone;
    return on ? text("开启", "on") : text("关闭", "off");
}

void CustomSettingViewController::onShare() {
    const std::string message =
        shareWithFriendMessage.value_or("(null)") + "[" + Lauvio::sharedInstance().appStoreURL() + "]";
    shareText(message, UIImage::imageNamed("AppIcon60x60"), selfPtr());
}

bool CustomSettingViewController::afterShared(const std::optional<std::string>&, bool success) {
    // The result is passed on whether or not the share succeeded, so the owner must look at the
    // flag.
    if (auto d = delegate.lock()) {
        d->afterShareWithFriendWithSuccess(success);
    }
    return true;
}

void CustomSettingViewController::onClickFeedback() {
    // The system composer must not be presented on a device that cannot send mail, so this check
    // comes first and the alert below takes its place.
    if (MFMailComposeViewController::canSendMail()) {
        auto composer = SettingViewController::createFeedbackMailController();
        // The composer does not close itself; without this delegate mailComposeController() would
        // not run and the composer would stay open.
        composer->setMailComposeDelegate(self());
        presentViewController(composer, true);
        return;
    }
    auto alert = UIAlertController::alertControllerWithTitle("Sorry!", "This device cannot send email.",
                                                             UIAlertControllerStyle::Alert);
    alert->addAction(UIAlertAction::actionWithTitle("OK", UIAlertActionStyle::Cancel));
    presentViewController(alert, true);
}

void CustomSettingViewController::mailComposeController(MFMailComposeViewController&,
                                                        MFMailComposeResult result,
                                                        const std::optional<MFMailComposeError>& error) {
    SettingViewController::logMailResult(result, error);
    // Closes the composer for every result, including cancelled and failed mails.
    dismissViewControllerAnimated(true);
}

long CustomSettingViewController::numberOfSectionsInTableView(UITableView&) {
    return long(groupArray_.size());
}

long CustomSettingViewController::numberOfRowsInSection(UITableView&, long section) {
    // The counts and the cells come from the same groups, so a change to groupArray_ needs a table
    // reload to keep them in step. at() throws on a bad index instead of reading past the end.
    return long(groupArray_.at(std::size_t(section))->itemModelArray.size());
}

std::shared_ptr<UITableViewCell> CustomSettingViewController::cellForRowAtIndexPath(UITableView& table,
                                                                                    NSIndexPath indexPath) {
    // Casting a null pointer gives null, so an empty reuse pool leads to a new cell below.
    auto cell =
        std::dynamic_pointer_cast<TKSettingTableViewCell>(table.dequeueReusableCellWithIdentifier("cellID"));
    if (!cell) {
        cell = TKSettingTableViewCell::create(UITableViewCellStyle::Default, "cellID");
        // The background is the same for all rows and is set once per cell; the item, underline
        // and text colour are set on each call, because a reused cell still shows another row.
        cell->setBackgroundColor(cellBackgroundColor.value_or(UIColorTavik::colorWithIntegerRed(31, 30, 30)));
    }
    cell->setItem(
        groupArray_.at(std::size_t(indexPath.section))->itemModelArray.at(std::size_t(indexPath.row)));
    cell->underLineView()->setBackgroundColor(cellUnderLineColor.value_or(lightTextColor()));
    // A configured height of 0 counts as not set and becomes 0.5. The line sits at y 0, along the
    // top edge of the cell.
    cell->underLineView()->setFrame(CGRectMake(0, 0, UIScreen::mainScreen().bounds().size.width,
                                               cellUnderLineHeight == 0 ? 0.5 : cellUnderLineHeight));
    cell->textLabel()->setTextColor(cellTextColor.value_or(lightTextColor()));
    return cell;
}

std::optional<std::string> CustomSettingViewController::titleForFooterInSection(UITableView&, long section) {
    return groupArray_.at(std::size_t(section))->footerTitle;
}

std::optional<CGFloat> CustomSettingViewController::heightForRowAtIndexPath(UITableView&, NSIndexPath) {
    return cellHeightUI ? cellHeightUI->imageRect().size.height : UITableView::kDefaultRowHeight;
}

std::optional<CGFloat> CustomSettingViewController::heightForHeaderInSection(UITableView&, long) {
    return cellHeaderHeightUI_ ? cellHeaderHeightUI_->imageRect().size.height : 0;
}

std::optional<CGFloat> CustomSettingViewController::heightForFooterInSection(UITableView&, long) {
    // A grouped table takes a height of 0 as a request for its default footer, so the smallest
    // positive normal double is used to make the footer vanish.
    return DBL_MIN;
}

std::shared_ptr<UIView> CustomSettingViewController::viewForHeaderInSection(UITableView&, long section) {
    auto header = UIView::create();
    header->setBackgroundColor(UIColor::clearColor());
    const CGRect frame = headerViewLabelUI_ ? headerViewLabelUI_->imageRect() : CGRectZero;
    auto label = UILabel::create(frame);
    label->setTextAlignment(NSTextAlignment::Left);
    // The font size follows the height of the layout record: a label 20 high gets a 20 point font,
    // and 12 is used when there is no height.
    label->setFont(UIFont::systemFontOfSize(frame.size.height > 0 ? frame.size.height : 12));
    label->setTextColor(lightTextColor());
    label->setText(groupArray_.at(std::size_t(section))->headerTitle);
    header->addSubview(label);
    return header;
}

void CustomSettingViewController::didSelectRowAtIndexPath(UITableView&, NSIndexPath indexPath) {
    // Copying the shared pointer keeps the model alive while its option runs, even if the option
    // were to replace the rows.
    auto item = groupArray_.at(std::size_t(indexPath.section))->itemModelArray.at(std::size_t(indexPath.row));
    if (item->option) {
        item->option();
    }
    // An arrow row can also carry a factory for a screen. It runs after the option, and a null
    // result pushes nothing.
    if (auto* arrow = dynamic_cast<TKSettingArrowItem*>(item.get()); arrow && arrow->destVcClass) {
        if (auto screen = arrow->destVcClass()) {
            TavikAD::pushViewController(screen, true);
        }
    }
}
