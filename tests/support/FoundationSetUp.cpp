#include "foundation/TavikLog.h"

// The logging class's load hook, as before the app's entry point.
void tavikTestSetUp() { TavikLog::load(); }
