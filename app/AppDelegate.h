#pragma once
// This app's delegate: a game set. It marks the ad configuration as a game's, shares through UMeng in a
// Chinese interface, gives its AdMob units and its first screen, and after the launch lays out the
// working folders, puts game 14 first, starts the video-ad networks and gives the back key its meaning. At
// termination it writes the shared game-set state.

#include "appshell/TavikAppDelegate.h"

struct HostApp;

class AppDelegate : public TavikAppDelegate {
public:
    // The platform's class-load hooks of the app, run before the delegate is made.
    static void load();
    // The program as the host runs it: its name, every class-load hook of the app and its libraries, and
    // this delegate. Tests launch the app through it too.
    static HostApp hostApp();

    void preConfigure() override;
    void applicationDidFinishLaunchingPre() override;
    void applicationDidFinishLaunchingPost() override;
    void applicationWillTerminate(UIApplication& application) override;
};
