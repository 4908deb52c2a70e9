/*
 * Each function returns a macro set by the build, so a moved folder needs a rebuild.
 */
#include "support/TestPaths.h"

namespace testpaths {

const char* fixturesDir() {
    return TAVIK_TEST_FIXTURES_DIR;
}
const char* bundleDir() {
    return TAVIK_TEST_BUNDLE_DIR;
}
const char* artDir() {
    return TAVIK_TEST_ART_DIR;
}
const char* toolsDir() {
    return TAVIK_TEST_TOOLS_DIR;
}

} // namespace testpaths
