#pragma once
// A photo with stickers over it. The container fits its own frame to the photo's aspect ratio and lets
// the user move, pinch and (when enabled) turn the photo with its stickers. It creates stickers from
// images, placed at random or at a given rect, removes them by type and tag, decides for every touch which
// sticker receives it (the topmost under the finger, brought to the front) and binds a transparency
// slider, a brush-size slider, a hue slider and an undo / redo pair to that sticker.
//
// Sticker types: 0 photo sticker, 1 text sticker; queries and removals take 2 for any type.
//
//     auto container = StickerContainerView::create(CGRectMake(0, 64, 320, 400));
//     container->setImage(photo);
//     container->attachStickerImage(mustache, self);
//
// A sticker removed from the container (its delete button, removeSticker) stays in the container's lists
// until the next purge, which every removal, every attach and every hit test runs. Main thread only.

#include <memory>
#include <unordered_set>
#include <vector>

#include "editing/StickerView/StickerContainerViewDelegate.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UIView.h"

class CAShapeLayer;
class TavikStickerView;
class TavikStickerViewDelegate;
class UIButton;
class UIImage;
class UIImageView;
class UIPanGestureRecognizer;
class UIPinchGestureRecognizer;
class UIRotationGestureRecognizer;
class UISlider;
class UITapGestureRecognizer;

class StickerContainerView : public UIView, public UIGestureRecognizerDelegate {
public:
    static constexpr long kTypePhoto = 0;
    static constexpr long kTypeText = 1;
    static constexpr long kTypeAny = 2;
    // A hit test purges with this tag, so a sticker tagged with it goes too.
    static constexpr long kPurgeTag = 2147483647;
    static constexpr double kDefaultSizeFactor = 0.3;

    // Always nullptr (logged): a container needs its frame.
    static std::shared_ptr<StickerContainerView> create();
    static std::shared_ptr<StickerContainerView> create(CGRect frame);
    ~StickerContainerView() override;

    // ---- Attaching. The factor f sizes a photo sticker: f ≤ 1 fits it in f × the screen's size, f > 1
    // gives it its image's size in points, 0 keeps its frame. Without a real frame it lands at a random
    // place inside the bounds; a positive padding keeps it that far from the top or left edge, a negative
    // one from the bottom or right edge.
    std::shared_ptr<TavikStickerView>
    attachStickerImage(const std::shared_ptr<UIImage>& image,
                       const std::shared_ptr<TavikStickerViewDelegate>& delegate);
    std::shared_ptr<TavikStickerView>
    attachStickerImage(const std::shared_ptr<UIImage>& image,
                       const std::shared_ptr<TavikStickerViewDelegate>& delegate, double sizeFactor,
                       CGSize padding, bool keepAspectRatio);
    std::shared_ptr<TavikStickerView>
    attachStickerImage(const std::shared_ptr<UIImage>& image,
                       const std::shared_ptr<TavikStickerViewDelegate>& delegate, CGSize size,
                       CGSize padding);
    // The content exactly at the rect (container coordinates).
    std::shared_ptr<TavikStickerView>
    attachStickerImage(const std::shared_ptr<UIImage>& image,
                       const std::shared_ptr<TavikStickerViewDelegate>& delegate, CGRect realFrame);
    // Without resizing the sticker's whole frame, margins included, is taken as its content, so it grows
    // by 24 points each way.
    void attachSticker(const std::shared_ptr<TavikStickerView>& sticker);
    void attachSticker(const std::shared_ptr<TavikStickerView>& sticker, double sizeFactor, CGSize padding,
                       bool keepAspectRatio);
    // The zero rect means no real frame.
    void attachSticker(const std::shared_ptr<TavikStickerView>& sticker, double sizeFactor, CGSize padding,
                       bool keepAspectRatio, CGRect realFrame);

    // ---- Removing. A sticker matches when (type is 2 or its type) and (tag is -1 or its view tag).
    void internalRemoveActiveStickers(long type, long tag, bool includeUnactive);
    void removeActiveStickers(long type, long tag);
    void removeAllActiveStickers();
    // Takes the sticker out of the container only; the next purge drops it from the lists.
    void removeSticker(const std::shared_ptr<TavikStickerView>& sticker);
    // The topmost photo sticker replaced by a new one of the image at its centre and angle; nullptr when
    // there is none.
    std::shared_ptr<TavikStickerView> replaceTopmostStickerWithImage(const std::shared_ptr<UIImage>& image);

    // ---- Queries. Active: attached and still a subview of the container.
    std::vector<std::shared_ptr<TavikStickerView>> getAllActiveStickers() const;
    long activeStickersNum() const;
    // The topmost active sticker of the type (2: any).
    std::shared_ptr<TavikStickerView> getCurrentActiveSticker(long type) const;
    std::shared_ptr<TavikStickerView> getCurrentActivePhotoSticker() const {
        return getCurrentActiveSticker(kTypePhoto);
    }
    std::shared_ptr<TavikStickerView> getCurrentActiveTextSticker() const {
        return getCurrentActiveSticker(kTypeText);
    }
    std::shared_ptr<TavikStickerView> getCurrentActiveSticker() const {
        return getCurrentActiveSticker(kTypeAny);
    }
    bool containActiveSticker(const std::shared_ptr<TavikStickerView>& sticker) const;

    // ---- Commands over all stickers.
    // Applies to the stickers present now; later ones are not switched.
    void switchToEraseMode(bool erase);
    bool inEraseMode() const { return inEraseMode_; }
    // Matches the type exactly: 2 means type-2 stickers here, not any type.
    void hideSticker(long type, bool hide);
    void hideButtonForAllStickers();
    // Ascending sortKey; equal keys keep their subview order.
    void sortStickers();
    // Handed to every active sticker and to each sticker that takes a touch.
    std::shared_ptr<UIButton> forwardButton() const { return forwardButton_.lock(); }
    void setForwardButton(const std::shared_ptr<UIButton>& button);
    std::shared_ptr<UIButton> backwardButton() const { return backwardButton_.lock(); }
    void setBackwardButton(const std::shared_ptr<UIButton>& button);

    // ---- The photo.
    std::shared_ptr<UIImage> image() const;
    // A photo refits the container to its aspect ratio inside the saved frame.
    void setImage(const std::shared_ptr<UIImage>& image);
    UIViewContentMode imageMode() const;
    void setImageMode(UIViewContentMode mode);
    // The frame is saved, then refitted to the photo.
    void setFrame(CGRect frame) override;
    CGRect savedFrame() const { return savedFrame_; }
    void reposition();
    bool enableRotate() const { return enableRotate_; }
    void setEnableRotate(bool enable);
    const std::shared_ptr<UIImageView>& imageView() const { return imageView_; }

    // ---- Sliders, held weakly: transparency 0...0.9 (the sticker's photoAlpha is 1 - value), brush size
    // 10...40, hue 0...360 degrees.
    std::shared_ptr<UISlider> alphaSlider() const { return alphaSlider_.lock(); }
    void setAlphaSlider(const std::shared_ptr<UISlider>& slider);
    std::shared_ptr<UISlider> brushSlider() const { return brushSlider_.lock(); }
    void setBrushSlider(const std::shared_ptr<UISlider>& slider);
    std::shared_ptr<UISlider> colorSlider() const { return colorSlider_.lock(); }
    void setColorSlider(const std::shared_ptr<UISlider>& slider);
    // The sliders show the current active sticker's values (0 without one).
    void initSliderValue();
    void alphaSliderValueChanged(UISlider* slider);
    void brushSliderValueChanged(UISlider* slider);
    void colorSliderValueChanged(UISlider* slider);
    // Holding the brush slider locks the stickers and shows the brush size as a red circle in the middle.
    void brushSliderTouchBegan(UISlider* slider);
    void brushSliderTouchEnded(UISlider* slider);
    const std::shared_ptr<CAShapeLayer>& circleLayer() const { return circleLayer_; }

    // ---- Gesture handlers (public so that a host can drive them).
    void doubleTapHandler(UITapGestureRecognizer* recognizer);
    void moveHandler(UIPanGestureRecognizer* recognizer);
    void scaleHandler(UIPinchGestureRecognizer* recognizer);
    void rotateHandler(UIRotationGestureRecognizer* recognizer);

    // ---- Properties.
    std::shared_ptr<StickerContainerViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<StickerContainerViewDelegate>& delegate) { delegate_ = delegate; }
    bool disableGesture() const { return disableGesture_; }
    void setDisableGesture(bool disable) { disableGesture_ = disable; }
    bool lockPhoto() const { return lockPhoto_; }
    void setLockPhoto(bool lock) { lockPhoto_ = lock; }
    bool lockSticker() const { return lockSticker_; }
    void setLockSticker(bool lock) { lockSticker_ = lock; }
    bool doubleTapToRepositionEnabled() const { return doubleTapToRepositionEnabled_; }
    void setDoubleTapToRepositionEnabled(bool enabled) { doubleTapToRepositionEnabled_ = enabled; }
    double doubleTapToRepositionInterval() const { return doubleTapToRepositionInterval_; }
    void setDoubleTapToRepositionInterval(double seconds) { doubleTapToRepositionInterval_ = seconds; }
    bool sortWhenTouch() const { return sortWhenTouch_; }
    void setSortWhenTouch(bool sort) { sortWhenTouch_ = sort; }
    double lastScale() const { return lastScale_; }
    double lastRotation() const { return lastRotation_; }
    CGRect lastBounds() const { return lastBounds_; }
    void setLastBounds(CGRect bounds) { lastBounds_ = bounds; }
    // The attach order (sorted order after sortStickers), detached stickers until they are purged.
    const std::vector<std::shared_ptr<TavikStickerView>>& stickerArray() const { return stickerArray_; }

    // ---- UIView.
    void initWithFrame(CGRect frame) override;
    void layoutSubviews() override;
    // Every subview but the photo should be a sticker (logged otherwise); the sliders follow.
    void didAddSubview(UIView* subview) override;
    std::shared_ptr<UIView> hitTest(CGPoint point, const UIEvent* event) override;

    bool gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) override;
    bool gestureRecognizerShouldRecognizeSimultaneouslyWith(UIGestureRecognizer& recognizer,
                                                            UIGestureRecognizer& other) override;

private:
    using SliderAction = void (StickerContainerView::*)(UISlider*);
    std::shared_ptr<StickerContainerView> self();
    void attachGesture();
    // Null actions register nothing.
    void setSlider(const std::shared_ptr<UISlider>& slider, SliderAction valueChanged,
                   SliderAction touchBegan, SliderAction touchEnded);
    std::shared_ptr<TavikStickerView>
    makePhotoSticker(const std::shared_ptr<UIImage>& image,
                     const std::shared_ptr<TavikStickerViewDelegate>& delegate);
    CGRect randomStickerFrame(const TavikStickerView& sticker, double sizeFactor, CGSize padding,
                              bool keepAspectRatio) const;
    void createTip();
    void destroyTip();
    void drawTip();

    std::unordered_set<TavikStickerView*> stickerSet_;
    std::vector<std::shared_ptr<TavikStickerView>> stickerArray_;
    std::shared_ptr<UITapGestureRecognizer> doubleTap_;
    std::shared_ptr<UIPanGestureRecognizer> pan_;
    std::shared_ptr<UIPinchGestureRecognizer> pinch_;
    std::shared_ptr<UIRotationGestureRecognizer> rotate_;
    std::shared_ptr<UIImageView> imageView_;
    std::shared_ptr<CAShapeLayer> circleLayer_;
    CGRect savedFrame_;
    bool dontSaveFrame_ = false;
    bool dontReposition_ = false;
    bool initialized_ = false;
    bool hasLayoutSubViews_ = false;
    bool inEraseMode_ = false;
    bool enableRotate_ = false;
    bool disableGesture_ = false;
    bool lockPhoto_ = false;
    bool lockSticker_ = false;
    bool doubleTapToRepositionEnabled_ = false;
    bool sortWhenTouch_ = false;
    std::weak_ptr<StickerContainerViewDelegate> delegate_;
    std::weak_ptr<UISlider> alphaSlider_, brushSlider_, colorSlider_;
    std::weak_ptr<UIButton> forwardButton_, backwardButton_;
    double doubleTapToRepositionInterval_ = 0;
    double lastScale_ = 1;
    double lastRotation_ = 0;
    CGRect lastBounds_;
};
