#pragma once
// The erase editor and the lasso screen on a launched app (phone 414 x 736 points), on the manual clock.

#include "appshell/AppShellTestSupport.h"

#include "ads/VideoAD.h"
#include "drawing/GLBaseView.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIActionSheet.h"
#include "support/TestPaths.h"

namespace erasetest {

using appshelltest::loop;
using appshelltest::RootScreenAppDelegate;

// An opaque picture of w x h pixels, red on the left half and blue on the right.
inline std::shared_ptr<UIImage> twoColourPhoto(int w, int h) {
    std::vector<std::uint8_t> pixels(std::size_t(w) * h * 4, 255);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &pixels[(std::size_t(y) * w + x) * 4];
            p[0] = x < w / 2 ? 255 : 0;
            p[1] = 0;
            p[2] = x < w / 2 ? 0 : 255;
        }
    }
    return UIImage::imageWithPixels(w, h, pixels);
}

class EraseScreenTest : public appshelltest::AppShellTest {
protected:
    void SetUp() override {
        AppShellTest::SetUp();
        Bundle::mainBundle().setBundlePath(TAVIK_BUNDLE_DIR);
        GLBaseView::resetForTesting();
        UIActionSheet::resetForTesting();
        VideoAD::resetForTesting();
        appDelegate = std::make_shared<RootScreenAppDelegate>();
        UIApplication::sharedApplication().setDelegate(appDelegate);
        UIApplication::sharedApplication().launchWithOptions();
        loop().runFor(1);
    }
    void TearDown() override {
        UIActionSheet::resetForTesting();
        loop().runFor(1);
        AppShellTest::TearDown();
        GLBaseView::resetForTesting();
    }

    std::shared_ptr<UIViewController> top() const { return TavikAD::sharedInstance()->topViewController(); }
    std::shared_ptr<UIWindow> window() const { return appDelegate->window(); }
    void touches(int finger, UITouchPhase phase, CGPoint p) { window()->sendTouches({{finger, phase, p}}); }

    std::shared_ptr<RootScreenAppDelegate> appDelegate;
};

} // namespace erasetest
