#pragma once

// Where the tests find their sources, the build and the demo's data. The
// folders are compiled into TestPaths.cpp alone: every other test file stays
// free of absolute paths, so a clone in another folder reuses the compiler
// cache for all of them.

namespace testing_support {
const char* TestSourceDir();
const char* TestBinaryDir();
const char* TestDataStaging();
const char* TestDataPack();
} // namespace testing_support

#define TEST_SOURCE_DIR (::testing_support::TestSourceDir())
#define TEST_BINARY_DIR (::testing_support::TestBinaryDir())
#ifdef TEST_HAS_DATA
#define TEST_DATA_STAGING (::testing_support::TestDataStaging())
#define TEST_DATA_PACK (::testing_support::TestDataPack())
#endif
