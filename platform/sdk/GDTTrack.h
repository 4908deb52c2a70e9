#pragma once
// GDT's conversion tracker, simulated: the app reports its activation; each report is recorded in
// AdNetworkSimulator under ("GDT", "conversion") and sends nothing anywhere.

class GDTTrack {
public:
    static void activateApp();
    // Reports made in this process.
    static int activationCount();
    static void resetForTesting();
};
