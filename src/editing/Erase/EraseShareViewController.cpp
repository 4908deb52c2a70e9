/*
 * Lays out a share screen from named layout records and turns a tap on either of two format
 * buttons into a system share of the held image. Loading fills the records first, then draws from
 * back to front: background, head bar, format buttons, bottom button. Both format buttons end in
 * one shared method and differ only in the anchor and the format flag they pass. Leaving goes to
 * the delegate first and to the base class if the delegate does not take it.
 */
#include "editing/Erase/EraseShareViewController.h"

#include "appshell/SettingParam.h"
#include "foundation/UIButton+Tavik.h"
#include "foundation/UIImage+Tavik.h"
#include "foundation/UIImageView+Tavik.h"
#include "foundation/UIInfo.h"
#include "platform/core/Weakly.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"

// Narrows the pointer from selfPtr() to this class, so that button handlers can receive the screen
// as their argument instead of capturing it.
std::shared_ptr<EraseShareViewController> EraseShareViewController::self() {
    return std::dynamic_pointer_cast<EraseShareViewController>(selfPtr());
}

void EraseShareViewController::viewDidLoad() {
    TavikViewController::viewDidLoad();
    // Has to come before the background setting and the draw methods: they read the record fields,
    // which are null until this call fills them.
    decodeUI();
    setSubVCDelegate(self());
    setBannerADUpperCorner(false);
    setBannerADCornerHeight(0);
    settingParam()->background = bg_;
    drawBackground();
    drawHead();
    drawContent();
    drawBottom();
}

void EraseShareViewController::decodeUI() {
    bg_ = UIInfo::infoWithImageNamePrefix("share-bg");
    headBG_ = UIInfo::infoWithImageNamePrefix("share-head-bg-image");
    headCancel_ = UIInfo::infoWithImageNamePrefix("share-head-cancel-button");
    headSetting_ = UIInfo::infoWithImageNamePrefix("share-head-setting-button");
    contentJPG_ = UIInfo::infoWithImageNamePrefix("share-content-jpg-button");
    contentPNG_ = UIInfo::infoWithImageNamePrefix("share-content-png-button");
    bottomAD_ = UIInfo::infoWithImageNamePrefix("share-bottom-ad-button");
}

void EraseShareViewController::drawBackground() {
    UIImageViewTavik::imageViewWithBGImagePrefix(bg_, view());
}

void EraseShareViewController::drawHead() {
    // Made before the two head buttons because it is passed as their parent; the format buttons
    // and the bottom button go straight into the screen's view.
    headImageView_ = UIImageViewTavik::imageViewWithBGImagePrefix(headBG_, view());
    setBackButton(UIButtonTavik::buttonWithBGImagePrefix(
        headCancel_, headImageView_, this,
        weakly(self(), [](EraseShareViewController& s, UIControl&, UIEvent*) { s.onBack(); })));
    setSettingButton(UIButtonTavik::buttonWithBGImagePrefix(
        headSetting_, headImageView_, this,
        weakly(self(), [](EraseShareViewController& s, UIControl&, UIEvent*) { s.onSetting(); })));
}

void EraseShareViewController::drawContent() {
    jpgButton_ = UIButtonTavik::buttonWithBGImagePrefix(
        contentJPG_, view(), this,
        weakly(self(), [](EraseShareViewController& s, UIControl&, UIEvent*) { s.onJPG(); }));
    pngButton_ = UIButtonTavik::buttonWithBGImagePrefix(
        contentPNG_, view(), this,
        weakly(self(), [](EraseShareViewController& s, UIControl&, UIEvent*) { s.onPNG(); }));
}

void EraseShareViewController::drawBottom() {
    setAdButton(UIButtonTavik::buttonWithBGImagePrefix(
        bottomAD_, view(), this,
        weakly(self(), [](EraseShareViewController& s, UIControl&, UIEvent*) { s.onAD(); })));
}

// An expired delegate gives null, so the test falls through to the base class just as an answer of
// false does. Only an answer of true ends the method here.
void EraseShareViewController::onBack() {
    if (auto d = delegate(); d && d->eraseShareViewControllerDidFinish(*this)) return;
    TavikViewController::onBack();
}

void EraseShareViewController::onJPG() {
    share(jpgButton_, false);
}

void EraseShareViewController::onPNG() {
    share(pngButton_, true);
}

void EraseShareViewController::share(const std::shared_ptr<UIButton>& anchor, bool png) {
    // The sheet's popover on iPad hangs from the button that was tapped.
    setShareButton(anchor);
    // Without an image the re-encoding is skipped and null is passed on. The anchor is set before
    // this call, so the sheet finds the tapped button and not the one from an earlier share.
    shareImageViaSystem(image_ ? UIImageTavik::imageWithPNGFormat(image_, png) : nullptr);
}
