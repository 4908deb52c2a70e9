#pragma once
// Work on other threads must end before the entry point returns: static objects are destroyed after it,
// while those threads could still be using them.

class ProcessExit {
public:
    // On the main thread, once the app or the test run is over: running transfers end as cancelled, queued
    // background blocks are dropped and running ones get up to `limitSeconds` to end.
    static void finishBackgroundWork(double limitSeconds = 15);
    // Afterwards, transfers and queues take work again, as in a fresh process: for tests that end the work
    // and are followed by others in the same process.
    static void resetForTesting();
};
