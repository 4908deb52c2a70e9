#pragma once
// `editkit`'s delegate: the app shell's launch, with the kit's list of screens as the first screen, or one
// screen opened directly (`--screen NAME`), over the sample photo or one of the user's (`--photo FILE`). The
// back key pops and dismisses as in the game set.

#include <string>
#include <vector>

#include "appshell/TavikAppDelegate.h"

struct HostApp;

class EditKitAppDelegate : public TavikAppDelegate {
public:
    // The program as the host runs it: the game set's class-load hooks and this delegate.
    static HostApp hostApp();
    // The screen to open instead of the list, with its arguments; an empty name shows the list.
    static void setScreen(std::string name, std::vector<std::string> arguments);
    // The picture every screen edits instead of the sample photo (`--photo FILE`); empty: the sample. It is
    // read while the first frames are drawn, the first screen shown once it is read. One that cannot be used
    // is named in a strip along the bottom of the screen, over every screen, until the first touch.
    static void setPhotoFile(std::string path);

    void applicationDidFinishLaunchingPre() override;
    void applicationDidFinishLaunchingPost() override;
    void applicationWillTerminate(UIApplication& application) override;

private:
    static void showPhotoNotice();
};
