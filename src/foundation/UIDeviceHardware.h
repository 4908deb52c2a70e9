#pragma once
// Which kind of device this is and, for phones, which generation, from the hardware machine identifier.
// Fixed when the class loads; afterwards every question only reads.

#include <string>

enum DeviceHardwareKind : int {
    DeviceHardwareKindPhone = 0,
    DeviceHardwareKindPod = 1,
    DeviceHardwareKindPad = 2,
    DeviceHardwareKindPC = 3, // the simulator
};

enum DeviceHardwareGeneration : int {
    DeviceHardwareGenerationFirst = 0, // iPhone 1G to 3GS
    DeviceHardwareGenerationPhone4 = 1,
    DeviceHardwareGenerationPhone5 = 2,
    DeviceHardwareGenerationPhone6 = 3,
    DeviceHardwareGenerationPhone6S = 4,
    DeviceHardwareGenerationPhone7 = 5, // also every pod, pad and the simulator
};

class UIDeviceHardware {
public:
    // The class-load hook: works out the model and writes it to the system log. main() calls it early.
    static void load();

    // The machine identifier ("hw.machine"), read once.
    static std::string platform();
    // The human model name; the first call also fixes kind and generation.
    static std::string platformString();
    static DeviceHardwareKind kind();
    static DeviceHardwareGeneration generation();

    static bool isPhone();
    static bool isPod();
    static bool isPad();
    static bool isPC();
    static bool isPhone4();
    static bool isPhone5();
    static bool isPhone6();
    static bool isPhone6S();
    static bool isPhone7();
    // From now on the device answers as a 6s-class phone.
    static void setIsPhone6S();

    static bool isPortrait();
    static bool isLandscape();

    // Forgets the identifier, model, kind, generation and the forced 6s switch, so the next question
    // reads the device profile again.
    static void resetForTesting();
};
