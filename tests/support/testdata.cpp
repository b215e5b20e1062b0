/*
 * Turns the build-time macro LUMO_TEST_DATA_DIR into a function's result.
 */
#include "support/testdata.h"

namespace lumo::test {
// The macro must expand to a C string; callers don't free it.
const char* testdatadir() { return LUMO_TEST_DATA_DIR; }
}  // namespace lumo::test
