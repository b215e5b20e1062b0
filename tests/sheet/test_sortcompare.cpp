/*
 * Runs the grid's sort comparison over pairs of cell texts and over each pair swapped, so that the
 * sign must flip and equal texts must stay at 0.
 */
#include <gtest/gtest.h>

#include "numlib/numtext.h"
#include "sheet/sortcompare.h"

using namespace lumo;

TEST(sortcompare, numbersbyvalueandotherwisebycodeunits) {
  char saved = decimalseparator();
  // Fixes the separator for the numeric pairs; the saved one is put back after the loop.
  setdecimalseparator('.');
  const std::tuple<const char*, const char*, int> cases[] = {
      {"10", "9", 1},   {"9", "?", -1},     {"?", "abc", -1},  {"A", "2", -1},
      {"a", "A", 0},    {"1,5", "1.5", 0},  {"abc", "ABC", 1}, {"9", "10", -1},
      {" 2 ", "2", 0},  {"-1", "1E-3", -1}, {"?", "?", 0},     {"abc", "abd", -1},
      {"10", "1a", -1}, {"1a", "2", -1},    {"g", "c", 1},     {"u", "T", 0},
  };
  for (auto [a, b, expected] : cases) {
    EXPECT_EQ(MainGridCustomCompare(a, b), expected) << a << " vs " << b;
    EXPECT_EQ(MainGridCustomCompare(b, a), -expected) << b << " vs " << a;
  }
  setdecimalseparator(saved);
}
