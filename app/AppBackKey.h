#pragma once
// The device's back key in this app (Esc in the host's window): it closes the top of what is shown, as
// the screen's own back or close would. An alert is cancelled, a presented screen dismissed, a pushed
// screen popped with its back action; in the games, the scene shown decides (TavikScene::backKeyPressed):
// the menu goes back to the portal and every game's over scene home, as their buttons do. Elsewhere (the
// portal, a game being played) the key does nothing.

class AppBackKey {
public:
    // Makes the key do this (HostBackHandler).
    static void install();
    // What the key does now; false when nothing took it.
    static bool press();
};
