#pragma once
// Work on other threads must end before the entry point returns: static objects are destroyed after it,
// while those threads could still be using them.
//
// Long work on workers (an export, a reversal, a sound conversion) asks isEnding() between its steps and,
// once it is true, stops, removes its temporaries and leaves what it would have replaced as it was.

class ProcessExit {
public:
    // What an app's end gives running work to stop, in real seconds, so that its exit stays within two: the
    // work has seen isEnding() by then. (Test programs give their leftovers longer.)
    static constexpr double kWorkLimitSeconds = 1.5;

    // On the main thread, once the app or the test run is over: isEnding() becomes true, running transfers
    // end as cancelled, queued background blocks are dropped and running ones get up to `limitSeconds` to
    // end. False when some were still running then: the caller should end the process without running the
    // static destructors they may be using.
    static bool finishBackgroundWork(double limitSeconds = 15);
    // True from the start of finishBackgroundWork: the cancel flag of long work. Any thread.
    static bool isEnding();
    // Afterwards, transfers and queues take work again, as in a fresh process: for tests that end the work
    // and are followed by others in the same process.
    static void resetForTesting();
};
