#include "EditKitAppDelegate.h"

#include "AppBackKey.h"
#include "AppDelegate.h"
#include "EditKitListViewController.h"
#include "EditKitSample.h"
#include "EditKitScreens.h"

#include <cmath>

#include "ads/TavikAD.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Weakly.h"
#include "platform/graphics/UIFont.h"
#include "platform/host/Host.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIWindow.h"

namespace {

std::string& screenName() {
    static std::string name;
    return name;
}

std::vector<std::string>& screenArguments() {
    static std::vector<std::string> arguments;
    return arguments;
}

std::string& photoFile() {
    static std::string path;
    return path;
}

// The notice's strip along the bottom edge of the screen, clear of every screen's head bar (back, cancel,
// title): its text at a size one reads on any phone, wrapped to as many lines as a long path takes (the
// rest cut), inset from the edges. In points.
constexpr CGFloat kNoticeFontSize = 14;
constexpr int kNoticeMaxLines = 6;
constexpr CGFloat kNoticeInset = 6;

// It only tells: the first touch anywhere takes it away (what lay under it is free again), and that touch,
// like every other, goes through to the screen.
class PhotoNoticeStrip : public UIView {
public:
    std::shared_ptr<UIView> hitTest(CGPoint, const UIEvent* event) override {
        if (event && !leaving_) {
            leaving_ = true;
            // Not while the window is still finding the touch's view.
            RunLoop::main().post(weakly(std::static_pointer_cast<PhotoNoticeStrip>(shared_from_this()),
                                        [](PhotoNoticeStrip& strip) { strip.removeFromSuperview(); }));
        }
        return nullptr;
    }

private:
    bool leaving_ = false;
};

} // namespace

HostApp EditKitAppDelegate::hostApp() {
    HostApp app = AppDelegate::hostApp();
    app.name = "editkit";
    app.makeDelegate = [] { return std::make_shared<EditKitAppDelegate>(); };
    return app;
}

void EditKitAppDelegate::setScreen(std::string name, std::vector<std::string> arguments) {
    screenName() = std::move(name);
    screenArguments() = std::move(arguments);
}

void EditKitAppDelegate::setPhotoFile(std::string path) {
    photoFile() = std::move(path);
}

// The screen asked for, else the list.
std::shared_ptr<UIViewController> firstScreen() {
    if (!screenName().empty()) {
        if (const auto* screen = editKitScreenNamed(screenName())) return screen->make(screenArguments());
        TLOG_ERROR("editkit: no screen is named \"{}\"; the list is shown", screenName());
    }
    return std::make_shared<EditKitListViewController>();
}

// A photo of the user's is read on the global queue while the first frames are drawn, over a black screen
// that the first screen replaces once the photo is in place and in the camera's folder: every screen reads
// it as it opens.
void EditKitAppDelegate::applicationDidFinishLaunchingPre() {
    if (photoFile().empty()) {
        EditKitSample::readPhotoFile({}, nullptr);
        EditKitSample::stockPhotoLibrary();
        setFirstAPPController(firstScreen());
        return;
    }
    auto waiting = std::make_shared<UIViewController>();
    waiting->view()->setBackgroundColor(UIColor::blackColor());
    setFirstAPPController(waiting);
    EditKitSample::readPhotoFile(photoFile(), [] {
        // Its copy for the camera (tens of megabytes at most, flushed to disk) is written there too.
        std::weak_ptr<TavikAD> navigation = TavikAD::sharedInstance();
        DispatchQueue::global().async([navigation] {
            EditKitSample::stockPhotoLibrary();
            dispatchAsyncToMain([navigation] {
                auto shown = navigation.lock();
                if (!shown) return; // the run ended meanwhile
                shown->setViewControllers({firstScreen()}, false);
                showPhotoNotice();
            });
        });
    });
}

void EditKitAppDelegate::applicationDidFinishLaunchingPost() {
    AppBackKey::install();
}

void EditKitAppDelegate::showPhotoNotice() {
    const std::string& notice = EditKitSample::photoNotice();
    auto window = UIApplication::sharedApplication().keyWindow();
    if (notice.empty() || !window) return;
    const CGFloat width = window->bounds().size.width;
    auto line = UILabel::create();
    line->setText(notice);
    line->setFont(UIFont::systemFontOfSize(kNoticeFontSize));
    line->setNumberOfLines(kNoticeMaxLines);
    line->setTextAlignment(NSTextAlignment::Center);
    line->setTextColor(UIColor::whiteColor());
    const CGFloat textWidth = width - 2 * kNoticeInset;
    const CGFloat textHeight = std::ceil(line->sizeThatFits(CGSizeMake(textWidth, 0)).height);
    line->setFrame(CGRectMake(kNoticeInset, kNoticeInset / 2, textWidth, textHeight));
    const CGFloat stripHeight = textHeight + kNoticeInset;
    auto strip = std::make_shared<PhotoNoticeStrip>();
    strip->initWithFrame(CGRectMake(0, window->bounds().size.height - stripHeight, width, stripHeight));
    strip->setBackgroundColor(UIColor::colorWithRed(0.6, 0.1, 0.1, 0.85));
    strip->addSubview(line);
    window->addSubview(strip);
}

void EditKitAppDelegate::applicationWillTerminate(UIApplication& application) {
    TavikAppDelegate::applicationWillTerminate(application);
    // The kit's screens own GL canvases, each with a context of its own: they go now, while the GL driver is
    // there. Left to the navigation's static instance they would go after the driver's own exit handlers.
    if (auto navigation = TavikAD::sharedInstance()) {
        navigation->dismissViewControllerAnimated(false, nullptr);
        navigation->setViewControllers({}, false);
    }
}
