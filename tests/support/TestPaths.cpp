/*
 * Returns the folders compiled in as TEST_PATH_* values; without TEST_HAS_DATA, the two data
 * folders come back as empty strings.
 */
#include "TestPaths.h"

namespace testing_support {

const char* TestSourceDir() { return TEST_PATH_SOURCE; }
const char* TestBinaryDir() { return TEST_PATH_BINARY; }

#ifdef TEST_HAS_DATA
const char* TestDataStaging() { return TEST_PATH_DATA_STAGING; }
const char* TestDataPack() { return TEST_PATH_DATA_PACK; }
#else
const char* TestDataStaging() { return ""; }
const char* TestDataPack() { return ""; }
#endif

} // namespace testing_support
