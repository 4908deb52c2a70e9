#include "StickerEraseKitScreen.h"

#include "EditKitSample.h"

#include "ads/TavikAD.h"
#include "editing/StickerErase/StickerEraseViewController.h"
#include "editing/StickerView/StickerContainerView.h"
#include "platform/core/Log.h"
#include "platform/core/Weakly.h"
#include "platform/ui/UIScreen.h"

std::shared_ptr<UIViewController> StickerEraseKitScreen::make(const std::vector<std::string>&) {
    return std::make_shared<StickerEraseKitScreen>();
}

void StickerEraseKitScreen::viewDidLoad() {
    const CGRect bounds = UIScreen::mainScreen().bounds();
    view()->setBackgroundColor(UIColor::colorWithWhite(0.15, 1));
    // The photo comes back from the erase screen as the user left it, maybe moved or pinched large: it is
    // clipped to the band between the back button and "Decorate" so that both stay in sight and answering.
    // The band's bounds start where its frame does, so the container's frame is in the screen's points, as
    // the erase screen keeps it.
    const CGRect band =
        CGRectMake(0, kBandTop, bounds.size.width, bounds.size.height - kBandTop - kBandBottom);
    clipView_ = UIView::create(band);
    clipView_->setBounds(band);
    clipView_->setClipsToBounds(true);
    view()->addSubview(clipView_);
    // Between the erase screen's head bar and its mode buttons.
    container_ = StickerContainerView::create(
        CGRectMake(0, bounds.size.height * 0.085, bounds.size.width, bounds.size.height * 0.66));
    container_->setImage(EditKitSample::photo());
    clipView_->addSubview(container_);

    EditKitSample::addButton(
        *view(), CGRectMake(bounds.size.width / 2 - 60, bounds.size.height - 60, 120, 32), "Decorate",
        weakly(std::dynamic_pointer_cast<StickerEraseKitScreen>(shared_from_this()),
               &StickerEraseKitScreen::openEraseScreen));
    EditKitSample::addBackButton(*view());
}

void StickerEraseKitScreen::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    if (opened_) return;
    opened_ = true;
    openEraseScreen();
}

void StickerEraseKitScreen::openEraseScreen() {
    eraseScreen_ = std::make_shared<StickerEraseViewController>();
    eraseScreen_->setStickerContainerView(container_);
    eraseScreen_->setStickerNum(kStickerNum);
    eraseScreen_->setStickerNameFormat("mustache-%d");
    eraseScreen_->setThumbnailNameFormat("mustache-thumb-%d");
    eraseScreen_->setDelegate(std::dynamic_pointer_cast<StickerEraseKitScreen>(shared_from_this()));
    TavikAD::pushViewController(eraseScreen_, true);
}

void StickerEraseKitScreen::stickerEraseViewControllerDidFinish() {
    TLOG_INFO("editkit: sticker-erase finished with {} stickers", container_->activeStickersNum());
    TavikAD::popViewControllerAnimated(true);
}
