// Where the fixture files are: the source tree's tests/data, fixed when the tests are built. A
// function rather than a string macro, so that only one small unit knows the folder and the objects
// of every other test are the same in any clone of the sources (the compiler cache serves them).
#pragma once

namespace lumo::test {
const char* testdatadir();
}

#define LUMO_TEST_DATA (::lumo::test::testdatadir())
