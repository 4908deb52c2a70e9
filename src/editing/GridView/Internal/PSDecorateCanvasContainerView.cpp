/*
 * Places a canvas holder on the screen by the screen's height and passes long presses to a weakly
 * held delegate. Creation runs initWithFrame, which registers the long press; after that a
 * presenter first sets the enlarged frame and then animates to the settled one, and both start
 * from adjustToDevice.
 */
#include "editing/GridView/Internal/PSDecorateCanvasContainerView.h"

#include "foundation/UIDeviceHardware.h"
#include "platform/ui/UILongPressGestureRecognizer.h"
#include "platform/ui/UIScreen.h"

namespace {

// The canvas's place on a 568-point-high screen, scaled to other heights.
constexpr CGFloat kContainerReferenceHeight = 568;
constexpr CGFloat kContainerReferenceTop = 70;
constexpr CGFloat kContainerReferenceCanvasHeight = 426;

} // namespace

std::shared_ptr<PSDecorateCanvasContainerView> PSDecorateCanvasContainerView::create(CGRect frame) {
    auto container = std::make_shared<PSDecorateCanvasContainerView>();
    container->initWithFrame(frame);
    return container;
}

void PSDecorateCanvasContainerView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    doInit();
}

void PSDecorateCanvasContainerView::doInit() {
    auto longPress = std::make_shared<UILongPressGestureRecognizer>();
    // shared_from_this needs an owning shared_ptr, so this works after make_shared in create but
    // could not run in a constructor.
    longPress->addTarget(std::static_pointer_cast<PSDecorateCanvasContainerView>(shared_from_this()),
                         &PSDecorateCanvasContainerView::handleLongPress);
    addGestureRecognizer(longPress);
}

void PSDecorateCanvasContainerView::adjustToDevice(int) {
    const CGSize screen = UIScreen::mainScreen().bounds().size;
    if (UIDeviceHardware::isPhone4()) {
        setFrame(CGRectMake(0, 0, screen.width, kContainerReferenceCanvasHeight));
        return;
    }
    // A 667-point-high screen gives a factor of about 1.174, so the top lands near 82 and the
    // height near 500.
    const CGFloat factor = screen.height / kContainerReferenceHeight;
    setFrame(CGRectMake(0, factor * kContainerReferenceTop, screen.width,
                        factor * kContainerReferenceCanvasHeight));
}

void PSDecorateCanvasContainerView::doFirstShowWithDeviceType(int deviceType, double duration) {
    UIView::animateWithDuration(duration, [this, deviceType] { adjustToDevice(deviceType); });
}

void PSDecorateCanvasContainerView::readyToShowWithDeviceType(int deviceType) {
    adjustToDevice(deviceType);
    // The settled frame is set just before, so a second call does not add another 7 points; the
    // negative inset makes each dimension 14 larger.
    setFrame(CGRectInset(frame(), -kFirstShowOutset, -kFirstShowOutset));
}

void PSDecorateCanvasContainerView::handleLongPress(UIGestureRecognizer*) {
    if (auto delegate = delegate_.lock()) delegate->decorateContainerViewDidLongPressed(*this);
}
