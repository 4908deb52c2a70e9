#pragma once
// A fresh data directory for one test, removed afterwards; the sandbox points at it while it lives.

#include "platform/core/Sandbox.h"

#include <cstdlib>
#include <filesystem>
#include <string>

class TempSandbox {
public:
    TempSandbox() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tavik-sandbox-XXXXXX").string();
        if (char* made = ::mkdtemp(pattern.data())) path_ = made;
        Sandbox::setDataDirectory(path_);
    }
    ~TempSandbox() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempSandbox(const TempSandbox&) = delete;
    TempSandbox& operator=(const TempSandbox&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};
