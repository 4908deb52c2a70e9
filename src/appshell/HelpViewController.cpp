/*
 * Presents a tool's help picture and keeps a stored count of how often that was done. showHelp
 * checks the type and the limit, raises the count and presents a new controller; once its view
 * loads, the image records are fetched by name and laid over a dimmed background. The tool name is
 * the root of the image names as well as the counter key.
 */
#include "appshell/HelpViewController.h"

#include "ads/TavikAD.h"
#include "foundation/SaturatingCount.h"
#include "foundation/UIButton+Tavik.h"
#include "foundation/UIImageView+Tavik.h"
#include "foundation/UIInfo.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/Weakly.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIView.h"

#include <array>

namespace {

// The position in this array is the type number, so reordering it would give tools each other's
// images and counts.
const std::array<const char*, 4>& typeNames() {
    static const std::array<const char*, 4> names{"sticker", "eraser", "facedetect", "lasso"};
    return names;
}

} // namespace

std::optional<std::string> HelpViewController::typeName(std::int64_t type) {
    if (type < 0 || type >= kTypeCount) {
        return std::nullopt;
    }
    return std::string(typeNames()[std::size_t(type)]);
}

std::string HelpViewController::countKey(std::int64_t type) {
    return "Tavik-Help-VC" + typeName(type).value_or("");
}

std::int64_t HelpViewController::currentCount(std::int64_t type) {
    // Without this check unknown types would all share the bare key prefix, since countKey adds
    // nothing for them.
    if (!typeName(type)) {
        return 0;
    }
    return UserDefaults::standardUserDefaults().integerForKey(countKey(type));
}

void HelpViewController::increaseCurrentCount(std::int64_t type) {
    if (!typeName(type)) {
        return;
    }
    auto& defaults = UserDefaults::standardUserDefaults();
    // The saturating step keeps a huge count from overflowing.
    defaults.setInteger(countKey(type), SaturatingCount::increment(currentCount(type)));
    defaults.synchronize();
}

// A limit of 0 means no limit. With a limit of 3, stored counts 0, 1 and 2 allow the help and 3
// refuses it.
bool HelpViewController::canShowHelp(std::int64_t type, std::int64_t maxCount) {
    return maxCount == 0 || currentCount(type) < maxCount;
}

bool HelpViewController::showHelp(std::int64_t type, std::int64_t maxCount) {
    // This has to come first: an unknown type reads as count 0 and would pass canShowHelp.
    if (!typeName(type)) {
        TLOG_ERROR("[HelpViewController] Unknown help type: {}", type);
        return false;
    }
    if (!canShowHelp(type, maxCount)) {
        TLOG_INFO("Can't show help vc: type={}, maxCount={}, currentCount={}", type, maxCount,
                  currentCount(type));
        return false;
    }
    // Counted when shown, not when closed, so help left open as the app ends still uses up one
    // showing.
    increaseCurrentCount(type);
    TavikAD::overPresentViewController(createWithType(type), true);
    return true;
}

// The type is not checked here; one outside the range gives image names without a tool part, such
// as "-help-image".
std::shared_ptr<HelpViewController> HelpViewController::createWithType(std::int64_t type) {
    auto help = std::make_shared<HelpViewController>();
    help->type_ = type;
    return help;
}

std::string HelpViewController::backgroundName() const {
    return typeName(type_).value_or("") + "-help-image";
}
std::string HelpViewController::cancelName() const {
    return typeName(type_).value_or("") + "-cancel-button";
}

void HelpViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    // The records must be loaded first, because InitNetUI hands both to the views it builds.
    decodeNetImage();
    InitNetUI();
}

void HelpViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(true);
    }
}

void HelpViewController::decodeNetImage() {
    background_ = UIInfo::infoWithImageNamePrefix(backgroundName());
    cancel_ = UIInfo::infoWithImageNamePrefix(cancelName());
}

void HelpViewController::InitNetUI() {
    const auto& root = view();
    root->setBackgroundColor(UIColor::clearColor());
    // The dimming is a view of its own because alpha also applies to subviews; set on the root, it
    // would fade the help image and button too.
    auto dim = UIView::create(root->bounds());
    dim->setBackgroundColor(UIColor::blackColor());
    dim->setAlpha(0.6);
    root->addSubview(dim);
    UIImageViewTavik::imageViewWithBGImagePrefix(background_, root);
    // Added last so it lies on top and receives the tap. The weak handler keeps the button from
    // holding its controller alive.
    UIButtonTavik::buttonWithBGImagePrefix(
        cancel_, root, this,
        weakly(std::static_pointer_cast<HelpViewController>(shared_from_this()),
               [](HelpViewController& self, UIControl&, UIEvent*) { self.pressCancelButton(); }));
}

void HelpViewController::pressCancelButton() {
    TavikAD::dismissViewController(std::static_pointer_cast<HelpViewController>(shared_from_this()), true,
                                   {});
}
