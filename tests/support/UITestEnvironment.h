#pragma once
// The state every test of views and screens starts from and leaves behind: the main run loop on the manual
// clock with nothing queued, the default device, and a fresh application, device and notification centre.

#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIDevice.h"

namespace uitest {

// Called first in a fixture's SetUp.
inline void resetEnvironment() {
    RunLoop::main().resetForTesting();
    RunLoop::main().useManualClock();
    DeviceProfile::resetForTesting();
    UIApplication::sharedApplication().resetForTesting();
    UIDevice::currentDevice().resetForTesting();
    NotificationCenter::defaultCenter().resetForTesting();
}

// Called in a fixture's TearDown: drops what the test left queued and the windows and observers it made.
inline void clearEnvironment() {
    RunLoop::main().resetForTesting();
    UIApplication::sharedApplication().resetForTesting();
    NotificationCenter::defaultCenter().resetForTesting();
}

} // namespace uitest
