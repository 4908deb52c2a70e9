#pragma once
// The view that holds a whole decorated canvas: sized to the device (the layout of a 568-point-high screen
// scaled to the screen's height, or fixed on an iPhone 4 class phone), shown 7 points larger on every side
// and settled into place by an animation, and reporting long presses.

#include <memory>

#include "platform/ui/UIView.h"

class UIGestureRecognizer;

class PSDeviceAdaptableControl {
public:
    virtual ~PSDeviceAdaptableControl() = default;
    virtual void adjustToDevice(int deviceType) = 0;
};

// A presenter calls readyToShowWithDeviceType before the view shows and doFirstShowWithDeviceType when it
// does.
class PSControlHasFirstShow : public PSDeviceAdaptableControl {
public:
    virtual void doFirstShowWithDeviceType(int deviceType, double duration) {
        (void)deviceType, (void)duration;
    }
    virtual void readyToShowWithDeviceType(int deviceType) { (void)deviceType; }
};

class PSDecorateCanvasContainerView;

class PSDecorateContainerViewDelegate {
public:
    virtual ~PSDecorateContainerViewDelegate() = default;
    virtual void decorateContainerViewDidLongPressed(PSDecorateCanvasContainerView& container) {
        (void)container;
    }
};

class PSDecorateCanvasContainerView : public UIView, public PSControlHasFirstShow {
public:
    // How much larger the container is before its first show, on every side, in points.
    static constexpr CGFloat kFirstShowOutset = 7;

    static std::shared_ptr<PSDecorateCanvasContainerView> create(CGRect frame);
    void initWithFrame(CGRect frame) override;
    void doInit();

    // The device type is the presenter's; the frame depends only on the main screen.
    void adjustToDevice(int deviceType) override;
    void doFirstShowWithDeviceType(int deviceType, double duration) override;
    void readyToShowWithDeviceType(int deviceType) override;
    void handleLongPress(UIGestureRecognizer* gesture);

    std::shared_ptr<PSDecorateContainerViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<PSDecorateContainerViewDelegate>& delegate) {
        delegate_ = delegate;
    }

private:
    std::weak_ptr<PSDecorateContainerViewDelegate> delegate_;
};
