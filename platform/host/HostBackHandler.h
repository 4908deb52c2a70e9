#pragma once
// What Esc does in the host's window: the device's back gesture. The app sets it (to pop a screen, close a
// dialog); until then Esc does nothing.

#include <functional>

class HostBackHandler {
public:
    using Handler = std::function<void()>;

    // An empty handler clears it.
    static void set(Handler handler);
    // Runs the handler on the calling (main) thread; false when none is set.
    static bool invoke();
    static bool isSet();
};
