/*
 * Keeps one sticker at a time as the target of the undo, redo and erase buttons, held weakly in
 * active_. A touch reaches the screen through the sticker delegate, which hides the other
 * stickers' buttons and hands the touched one to bindTo. From then on button presses look up
 * active_ at the moment of the press, so the handlers need no rewiring when the target changes.
 * bindTo uses all three buttons, so they have to exist before its first call.
 */
#include "StickerKitScreen.h"

#include "EditKitSample.h"

#include "foundation/UIButton+Tavik.h"
#include "platform/core/Log.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIScreen.h"

std::shared_ptr<UIViewController> StickerKitScreen::make(const std::vector<std::string>&) {
    return std::make_shared<StickerKitScreen>();
}

void StickerKitScreen::viewDidLoad() {
    const CGRect bounds = UIScreen::mainScreen().bounds();
    view()->setBackgroundColor(UIColor::colorWithWhite(0.15, 1));
    auto photo = UIImageView::create(CGRectMake(0, 64, bounds.size.width, bounds.size.height - 128));
    photo->setContentMode(UIViewContentMode::ScaleAspectFit);
    photo->setImage(EditKitSample::photo());
    view()->addSubview(photo);

    // The button handlers below capture this weakly: the screen owns the buttons, so a strong
    // capture would form a cycle and keep the screen alive.
    auto self = std::dynamic_pointer_cast<StickerKitScreen>(shared_from_this());
    const CGFloat w = bounds.size.width, h = bounds.size.height;
    // Sizes derive from the width alone, so proportions hold on any screen: at w = 400 the star is
    // 140 x 140, the heart 180 x 90 and the leaf 120 x 180.
    const struct {
        const char* image;
        CGRect content;
    } placed[] = {
        {"sticker-star", CGRectMake(w * 0.1, h * 0.2, w * 0.35, w * 0.35)},
        {"sticker-heart", CGRectMake(w * 0.45, h * 0.35, w * 0.45, w * 0.225)},
        {"sticker-leaf", CGRectMake(w * 0.2, h * 0.55, w * 0.3, w * 0.45)},
    };
    for (const auto& row : placed) {
        auto sticker = TavikStickerView::create(row.content, view(), UIImage::imageNamed(row.image));
        // Skipping a failed sticker keeps stickers_ free of nulls, which the loops and the
        // dereference of back() rely on.
        if (!sticker) continue;
        sticker->setDelegate(self);
        stickers_.push_back(sticker);
    }

    // Undo and redo switch between their normal and disabled looks as the bound sticker's history moves.
    undoButton_ = UIButtonTavik::buttonWithNormalImage("sticker-undo", std::nullopt, std::nullopt,
                                                       "sticker-undo-disabled", view(), nullptr, {}, true);
    // The three controls sit 12 points apart around the middle: at w = 400, undo spans 100 to 144,
    // erase 156 to 244 and redo 256 to 300.
    undoButton_->setFrame(CGRectMake(w / 2 - 100, h - 54, 44, 44));
    undoButton_->addTarget(
        undoButton_.get(),
        [weak = std::weak_ptr<StickerKitScreen>(self)](UIControl&, UIEvent*) {
            if (auto screen = weak.lock(); screen && screen->active_.lock())
                screen->active_.lock()->backward();
        },
        UIControlEventTouchUpInside);
    redoButton_ = UIButtonTavik::buttonWithNormalImage("sticker-redo", std::nullopt, std::nullopt,
                                                       "sticker-redo-disabled", view(), nullptr, {}, true);
    redoButton_->setFrame(CGRectMake(w / 2 + 56, h - 54, 44, 44));
    redoButton_->addTarget(
        redoButton_.get(),
        [weak = std::weak_ptr<StickerKitScreen>(self)](UIControl&, UIEvent*) {
            if (auto screen = weak.lock(); screen && screen->active_.lock())
                screen->active_.lock()->forward();
        },
        UIControlEventTouchUpInside);
    eraseButton_ = UIButton::buttonWithType(UIButtonType::System);
    eraseButton_->setFrame(CGRectMake(w / 2 - 44, h - 54, 88, 44));
    eraseButton_->setTitle("Erase: off", UIControlStateNormal);
    eraseButton_->addTarget(
        eraseButton_.get(),
        [weak = std::weak_ptr<StickerKitScreen>(self)](UIControl&, UIEvent*) {
            if (auto screen = weak.lock()) screen->toggleErase();
        },
        UIControlEventTouchUpInside);
    view()->addSubview(eraseButton_);
    // Binds the last sticker so the controls work before any touch; with no stickers active_ stays
    // empty and presses do nothing.
    if (!stickers_.empty()) bindTo(*stickers_.back());
    EditKitSample::addBackButton(*view());
}

void StickerKitScreen::bindTo(TavikStickerView& sticker) {
    auto current = active_.lock();
    // Touching the bound sticker again must change nothing, or each new touch would switch its
    // erase mode off.
    if (current.get() == &sticker) return;
    if (current) current->setSwitchToEraseMode(false);
    active_ = std::static_pointer_cast<TavikStickerView>(sticker.shared_from_this());
    sticker.setForwardButton(redoButton_);
    sticker.setBackwardButton(undoButton_);
    // The title is read from the sticker, since erase mode belongs to it and not to the screen.
    eraseButton_->setTitle(sticker.switchToEraseMode() ? "Erase: on" : "Erase: off", UIControlStateNormal);
}

void StickerKitScreen::toggleErase() {
    auto sticker = active_.lock();
    if (!sticker) return;
    sticker->setSwitchToEraseMode(!sticker->switchToEraseMode());
    eraseButton_->setTitle(sticker->switchToEraseMode() ? "Erase: on" : "Erase: off", UIControlStateNormal);
    TLOG_INFO("editkit: erase mode {}", sticker->switchToEraseMode() ? "on" : "off");
}

void StickerKitScreen::stickerViewTouchesBegan(TavikStickerView& sticker, unsigned long touchType) {
    // As a sticker container does: only the touched sticker keeps its buttons (which, by its button type,
    // then stay after the touch).
    for (const auto& other : stickers_) {
        if (other.get() != &sticker) other->hideButton();
    }
    bindTo(sticker);
    TLOG_INFO("editkit: sticker touch {} began", touchType);
}

void StickerKitScreen::stickerViewTouchesEnded(TavikStickerView&, unsigned long touchType) {
    TLOG_INFO("editkit: sticker touch {} ended", touchType);
}

void StickerKitScreen::stickerViewDidFinishedOneErase(TavikStickerView& sticker,
                                                      const std::shared_ptr<UIImage>&) {
    TLOG_INFO("editkit: an erase stroke ended, {} of {} strokes applied", sticker.currentPathCount(),
              sticker.pathCount());
}

void StickerKitScreen::stickerViewDidDeleted(TavikStickerView& sticker) {
    TLOG_INFO("editkit: a sticker was deleted");
    // Drops the screen's share by identity. active_ is weak and does not prolong the sticker's
    // life, so once its last owner lets go the controls have no target until another sticker is
    // touched.
    std::erase_if(stickers_, [&](const auto& s) { return s.get() == &sticker; });
}
