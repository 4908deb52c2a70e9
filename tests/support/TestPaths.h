#pragma once
// Where the tests find the checkout's fixtures and art and the build's bundle and tools. The paths are
// compiled into TestPaths.cpp alone rather than given to every test as flags, so that a test's object reads
// the same in every checkout and the compiler cache can share it.

namespace testpaths {

const char* fixturesDir();
const char* bundleDir();
const char* artDir();
const char* toolsDir();

} // namespace testpaths

#define TAVIK_FIXTURES_DIR (::testpaths::fixturesDir())
#define TAVIK_BUNDLE_DIR (::testpaths::bundleDir())
#define TAVIK_ART_DIR (::testpaths::artDir())
#define TAVIK_TOOLS_DIR (::testpaths::toolsDir())
