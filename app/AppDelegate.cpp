/*
 * Packs the app's start-up into a HostApp of callbacks and fills in the launch steps that
 * TavikAppDelegate leaves to an app. Its load hooks lend the base class this app's shader reading
 * and system sounds as plain functions. Ad identifiers are read from the shared settings, the
 * AdMob ones before the launch and the video networks' after it.
 */
#include "AppDelegate.h"

#include "AppBackKey.h"

#include "ads/ADConfigClient.h"
#include "ads/VideoAD.h"
#include "appshell/TavikViewController.h"
#include "drawing/GLUtility.h"
#include "foundation/TavikLog.h"
#include "foundation/UIButton+EnlargeTouchArea.h"
#include "foundation/UIDeviceHardware.h"
#include "foundation/UIFont+Tavik.h"
#include "gameset/GameSetGameViewController.h"
#include "gameset/GameSetSharedObject.h"
#include "platform/core/Settings.h"
#include "platform/host/Host.h"
#include "platform/media/AudioServices.h"

void AppDelegate::load() {
    auto& hooks = TavikAppDelegate::hooks();
    hooks.readShaderFile = [](const std::string& name) { return GLUtility::readFile(name); };
    hooks.createSystemSound = [](const std::string& path) {
        // Stays 0 when the sound can't be created, so a hook's caller sees 0 for a failure and an
        // identifier otherwise.
        SystemSoundID sound = 0;
        return AudioServicesCreateSystemSoundID(path, &sound) == kAudioServicesNoError ? sound : 0;
    };
    hooks.playSystemSound = [](std::uint32_t sound) { AudioServicesPlaySystemSound(sound); };
    hooks.disposeSystemSound = [](std::uint32_t sound) { AudioServicesDisposeSystemSoundID(sound); };
}

HostApp AppDelegate::hostApp() {
    HostApp app;
    app.name = "gameset";
    // What the platform does before the entry point: the classes' load hooks.
    app.load = [] {
        // AppDelegate::load() comes last, after the library classes' own hooks.
        TavikLog::load();
        UIDeviceHardware::load();
        UIButtonEnlargeTouchArea::load();
        AppDelegate::load();
    };
    app.loadFonts = [] { UIFontTavik::registerAppFonts(); };
    // Each call makes a new delegate, so launching twice shares none through this callback.
    app.makeDelegate = [] { return std::make_shared<AppDelegate>(); };
    return app;
}

void AppDelegate::preConfigure() {
    ADConfigClient::setIsGame(true);
    TavikViewController::useUMengInChina(true);
}

void AppDelegate::applicationDidFinishLaunchingPre() {
    auto& settings = Settings::shared();
    setGoogleBannerID(settings.string("AdMobBannerID"));
    setGoogleInterstitialID(settings.string("AdMobInterstitialID"));
    setGoogleRewardedVideoID(settings.string("AdMobRewardedVideoID"));
    setCacheGoogleInterstitial(true);
    // The game screen is made here and handed to the base class, which holds it as the first
    // controller.
    setFirstAPPController(std::make_shared<GameSetGameViewController>());
}

void AppDelegate::applicationDidFinishLaunchingPost() {
    GameSetSharedObject::instance()->createMaterialEnvironment();
    GameSetSharedObject::setFirstGames(GameSetSharedObject::GameTypes{14});
    auto& settings = Settings::shared();
    VideoAD::startWithChartboostAppId(settings.string("ChartboostAppID"),
                                      settings.string("ChartboostAppSignature"),
                                      settings.string("UnityGameID"), settings.string("VungleAppID"));
    // From here on the key reaches AppBackKey::press(), which looks up the screen at each press
    // and so needs no screen now.
    AppBackKey::install();
}

void AppDelegate::applicationWillTerminate(UIApplication& application) {
    // The game state is written before the base class does its own part of the termination.
    GameSetSharedObject::instance()->synchronize();
    TavikAppDelegate::applicationWillTerminate(application);
}
