#pragma once
// The fixture of a bundle generator's tests (artgen, soundgen): a folder of the test's own for the
// manifests and the output, and the tool run as the build runs it.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "platform/core/FileSystem.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

class ManifestToolTest : public ::testing::Test {
protected:
    explicit ManifestToolTest(std::string tool) : tool_(std::move(tool)), dir_(tool_ + "-test") {}

    std::string path(const std::string& name) const { return dir_ / name; }

    std::string writeManifest(const std::string& name, const std::string& text) {
        EXPECT_TRUE(FileSystem::writeFileAtomically(path(name), text));
        return path(name);
    }

    // Runs the tool; answers its exit status and keeps its error output in errors_.
    int run(const std::string& out, const std::string& manifests, const std::string& extra = "") {
        const std::string errors = path("errors.txt");
        const std::string command = std::string(TAVIK_TOOLS_DIR) + "/" + tool_ + " --out '" + out + "' " +
                                    extra + " " + manifests + " 2>'" + errors + "'";
        const int status = std::system(command.c_str());
        errors_ = FileSystem::readTextFile(errors).value_or("");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string tool_;
    TempDir dir_;
    std::string errors_;
};
