#pragma once
// This app's delegate: a game set. It marks the ad configuration as a game's, shares through UMeng in a
// Chinese interface, gives its AdMob units and its first screen, and after the launch lays out the
// working folders, puts game 14 first and starts the video-ad networks. At termination it writes the
// shared game-set state.

#include "appshell/TavikAppDelegate.h"

class AppDelegate : public TavikAppDelegate {
public:
    // The platform's class-load hooks of the app, run before the delegate is made.
    static void load();

    void preConfigure() override;
    void applicationDidFinishLaunchingPre() override;
    void applicationDidFinishLaunchingPost() override;
    void applicationWillTerminate(UIApplication& application) override;
};
