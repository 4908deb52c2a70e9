#pragma once
// A folder of one test's own, removed with all it holds when the object goes. It is made inside the folder
// the test runner gave this test (so a test killed half way leaves nothing the runner does not clear up),
// else under TMPDIR. An empty path() means it could not be made, and the test that made it has failed.

#include <string>

class TempDir {
public:
    // The prefix names the folder, for a reader of a leftover one.
    explicit TempDir(const std::string& prefix = "tavik");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // The path of an entry inside the folder.
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

namespace testsupport {

// The folder the runner made for the running test, or empty between tests and where none could be made.
const std::string& runningTestFolder();
void setRunningTestFolder(std::string folder);

} // namespace testsupport
