#pragma once
// A fresh data directory for one test, removed afterwards; the sandbox points at it while it lives.

#include "platform/core/Sandbox.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <string>

class TempSandbox {
public:
    TempSandbox() { Sandbox::setDataDirectory(dir_.path()); }

    const std::string& path() const { return dir_.path(); }

private:
    TempDir dir_{"tavik-sandbox"};
};
