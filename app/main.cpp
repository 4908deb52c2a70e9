#include "platform/core/Log.h"

int main() {
    TLOG_INFO("gameset starting");
    Log::flush();
    return 0;
}
