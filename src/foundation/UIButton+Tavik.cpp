/*
 * Builds buttons from layout records or image names, gives them their artwork and action, and adds
 * them to a parent. For fake states, applyStates files the image names in the shared registry, and
 * the setters such as setSelectedNew look the row up by the button's address and swap the normal
 * background. An object attached to the button removes the row when the button lets go of it.
 * Title fitting is separate: it measures text with a temporary label, using the button's current
 * width.
 */
#include "foundation/UIButton+Tavik.h"

#include "foundation/FontFitting.h"
#include "foundation/UIInfo.h"
#include "foundation/UIView+Tavik.h"
#include "foundation/ViewFactoryFrame.h"
#include "platform/core/Log.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"

namespace UIButtonTavik {

namespace {

constexpr const char* kTeardownKey = "UIButtonTavik.fakeStateTeardown";

// Attached to a fake-state button and released with it: the button's teardown takes its row out.
class FakeStateTeardown {
public:
    explicit FakeStateTeardown(const UIButton* button) : button_(button) {}
    ~FakeStateTeardown() {
        // The address serves here as a lookup key and is not dereferenced, since the button is
        // already being torn down at this point.
        if (auto row = ButtonFakeStateRegistry::sharedInstance().remove(button_))
            TLOG_WARN("Remove button[{}] from meta...", row->description());
    }
    FakeStateTeardown(const FakeStateTeardown&) = delete;
    FakeStateTeardown& operator=(const FakeStateTeardown&) = delete;

private:
    const UIButton* button_;
};

std::optional<std::string> nameOf(const std::shared_ptr<const UIInfo>& info) {
    // A null record and a record without an image name give the same answer, so the code after
    // this has one case for a state without artwork.
    return info ? info->imageName() : std::nullopt;
}

std::shared_ptr<UIImage> imageOf(const std::optional<std::string>& name) {
    return name ? UIImage::imageNamed(*name) : nullptr;
}

void addTouchUpInside(UIButton& button, const void* target, UIControl::Action action) {
    // Both must be present; with either one missing the button is still built, but without an
    // action.
    if (target && action) button.addTarget(target, std::move(action), UIControlEventTouchUpInside);
}

// Per-state artwork, in the registry or in the platform's control states.
void applyStates(const std::shared_ptr<UIButton>& button, const std::optional<std::string>& normal,
                 const std::optional<std::string>& highlighted, const std::optional<std::string>& selected,
                 const std::optional<std::string>& disabled, bool useFakeState) {
    // Set in both modes, so a fake-state button shows its normal artwork before any of the setters
    // is called.
    if (normal) button->setBackgroundImage(imageOf(normal), UIControlStateNormal);
    if (useFakeState) {
        ButtonFakeStateRow row;
        row.identity = button.get();
        row.button = button;
        // The slots used by showFakeState index this list, so the order here must agree with
        // ButtonFakeStateRow::Slot.
        row.names = {normal, highlighted, selected, disabled};
        ButtonFakeStateRegistry::sharedInstance().append(std::move(row));
        // Ties the row's life to the button's. Without it the row would stay behind, and a later
        // button created at the same address could be taken for this one.
        button->setAssociatedObject(kTeardownKey, std::make_shared<FakeStateTeardown>(button.get()));
        // The platform's own states stay unset in this mode, so the other artwork appears through
        // the setters alone.
        return;
    }
    if (highlighted) button->setBackgroundImage(imageOf(highlighted), UIControlStateHighlighted);
    if (selected) button->setBackgroundImage(imageOf(selected), UIControlStateSelected);
    if (disabled) button->setBackgroundImage(imageOf(disabled), UIControlStateDisabled);
}

void showFakeState(const std::shared_ptr<UIButton>& button, ButtonFakeStateRow::Slot slot, bool interactive) {
    if (!button) return;
    auto row = findMyself(*button);
    // Without a name for the slot both the image and the interaction flag stay as they are:
    // setDisabledNew on a button with no disabled artwork leaves it taking touches.
    if (!row || !row->names[slot]) return;
    button->setBackgroundImage(UIImage::imageNamed(*row->names[slot]), UIControlStateNormal);
    button->setUserInteractionEnabled(interactive);
}

} // namespace

void initialize() {
    // Asking for the shared instance is enough to create it, so repeated calls from the builders
    // are harmless.
    ButtonFakeStateRegistry::sharedInstance();
}

std::shared_ptr<UIButton> buttonWithBGImagePrefix(const std::shared_ptr<const UIInfo>& info,
                                                  const std::shared_ptr<UIView>& addToView,
                                                  const void* target, UIControl::Action action) {
    auto button = UIButton::buttonWithType(UIButtonType::System);
    button->setFrame(ViewFactoryFrame::frameForRecord(info, addToView, true));
    if (auto name = nameOf(info))
        button->setBackgroundImage(UIImage::imageNamed(*name), UIControlStateNormal);
    addTouchUpInside(*button, target, std::move(action));
    UIViewTavik::setDebugBackgroundColor(button);
    ViewFactoryFrame::addToParent(addToView, button);
    return button;
}

std::shared_ptr<UIButton> buttonWithNormalInfo(const std::shared_ptr<const UIInfo>& normalInfo,
                                               const std::shared_ptr<const UIInfo>& highlightedInfo,
                                               const std::shared_ptr<const UIInfo>& selectedInfo,
                                               const std::shared_ptr<const UIInfo>& disabledInfo,
                                               const std::shared_ptr<UIView>& addToView, const void* target,
                                               UIControl::Action action, bool useFakeState) {
    initialize();
    auto button = UIButton::buttonWithType(UIButtonType::System);
    // The normal record alone decides the frame; the other three records contribute just their
    // image names.
    button->setFrame(ViewFactoryFrame::frameForRecord(normalInfo, addToView, true));
    applyStates(button, nameOf(normalInfo), nameOf(highlightedInfo), nameOf(selectedInfo),
                nameOf(disabledInfo), useFakeState);
    addTouchUpInside(*button, target, std::move(action));
    UIViewTavik::setDebugBackgroundColor(button);
    ViewFactoryFrame::addToParent(addToView, button);
    return button;
}

std::shared_ptr<UIButton> buttonWithNormalInfo(const std::shared_ptr<const UIInfo>& normalInfo,
                                               const std::shared_ptr<const UIInfo>& selectedInfo,
                                               const std::shared_ptr<UIView>& addToView, const void* target,
                                               UIControl::Action action, bool useFakeState) {
    // Passes no highlighted or disabled record, so on a fake-state button built this way
    // setHighlightedNew and setDisabledNew change nothing.
    return buttonWithNormalInfo(normalInfo, nullptr, selectedInfo, nullptr, addToView, target,
                                std::move(action), useFakeState);
}

std::shared_ptr<UIButton> buttonWithNormalImage(const std::optional<std::string>& normalImage,
                                                const std::optional<std::string>& highlightedImage,
                                                const std::optional<std::string>& selectedImage,
                                                const std::optional<std::string>& disabledImage,
                                                const std::shared_ptr<UIView>& addToView, const void* target,
                                                UIControl::Action action, bool useFakeState) {
    initialize();
    // No frame is set here. The caller has to give the button its size before
    // setAdjustableFontWithName, which measures against the width.
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    applyStates(button, normalImage, highlightedImage, selectedImage, disabledImage, useFakeState);
    addTouchUpInside(*button, target, std::move(action));
    UIViewTavik::setDebugBackgroundColor(button);
    ViewFactoryFrame::addToParent(addToView, button);
    return button;
}

std::optional<ButtonFakeStateRow> findMyself(const UIButton& button) {
    return ButtonFakeStateRegistry::sharedInstance().find(&button);
}

void setNormalNew(const std::shared_ptr<UIButton>& button) {
    showFakeState(button, ButtonFakeStateRow::Normal, true);
}

void setHighlightedNew(const std::shared_ptr<UIButton>& button) {
    showFakeState(button, ButtonFakeStateRow::Highlighted, true);
}

void setSelectedNew(const std::shared_ptr<UIButton>& button) {
    showFakeState(button, ButtonFakeStateRow::Selected, true);
}

void setDisabledNew(const std::shared_ptr<UIButton>& button) {
    showFakeState(button, ButtonFakeStateRow::Disabled, false);
}

// Tries sizes on a hidden-from-callers label until the text is narrow enough, then applies the
// result to the real title label. The text is used for measuring only.
double setAdjustableFontWithName(const std::shared_ptr<UIButton>& button, const std::string& fontName,
                                 const std::string& text, double contentFactor) {
    if (!button) return 0;
    const double factor = contentFactor == 0 ? 0.8 : contentFactor;
    // A button 200 wide with a factor of 0 gets a limit of 0.8 * 200 = 160.
    const CGFloat limit = factor * button->bounds().size.width;

    auto probe = UILabel::create(button->bounds());
    probe->setNumberOfLines(1);
    probe->setText(text);
    button->addSubview(probe);
    // Resolved once at 100; each try then only resizes this font instead of looking the name up
    // again.
    const UIFont base = FontFitting::resolveFont(fontName, 100);
    double size = 100;
    while (true) {
        // Shrinks before the first measurement, so the sizes tried are 95, 90.25 and so on. The
        // max makes the last step land exactly on the minimum, which the test below relies on to
        // stop.
        size = std::max(size * 0.95, FontFitting::kMinimumFontSize);
        probe->setFont(base.fontWithSize(size));
        // Makes the label's frame as wide as the text at this size, which is the width compared
        // next.
        probe->sizeToFit();
        // An empty or zero-width button never fits: the floor ends the search.
        if (probe->frame().size.width < limit || size <= FontFitting::kMinimumFontSize) break;
    }
    // The label was a child of the button just for measuring and must not stay visible over the
    // title.
    probe->removeFromSuperview();

    const auto& title = button->titleLabel();
    title->setFont(base.fontWithSize(size));
    title->setNumberOfLines(1);
    // When the search ended at the minimum size the text may still be too wide; the label can then
    // shrink it further.
    title->setAdjustsFontSizeToFitWidth(true);
    title->setBaselineAdjustment(UIBaselineAdjustment::AlignCenters);
    TLOG_INFO("Find font size: {:f}", size);
    return size;
}

} // namespace UIButtonTavik
