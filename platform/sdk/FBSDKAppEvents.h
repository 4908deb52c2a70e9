#pragma once
// Facebook's app-events client, simulated: the app reports its activation; each report is recorded in
// AdNetworkSimulator under ("Facebook", "appEvents") and sends nothing anywhere.

class FBSDKAppEvents {
public:
    static void activateApp();
    static int activationCount();
    static void resetForTesting();
};
