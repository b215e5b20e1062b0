/*
 * Pins down what callers of the array types rely on: at() throws rangeerror outside the bounds of
 * each dimension, setlength keeps the elements that old and new bounds share, and copies are
 * independent.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "numlib/arrays.h"

using namespace lumo;

TEST(arrays, checkedaccess) {
  TarrayD v(4);  // elements 1..3
  v[3] = 2.5;
  EXPECT_EQ(v.at(3), 2.5);
  EXPECT_THROW(v.at(4), rangeerror);
  EXPECT_THROW(v.at(-1), rangeerror);
  TarrayDD m(3, 4);
  m[2][3] = 7;
  EXPECT_EQ(m.at(2, 3), 7);
  EXPECT_THROW(m.at(3, 1), rangeerror);
  EXPECT_THROW(m.at(1, 4), rangeerror);
  TarrayIII c(2, 3, 4);
  c[1][2][3] = 9;
  EXPECT_EQ(c.at(1, 2, 3), 9);
  EXPECT_THROW(c.at(1, 3, 0), rangeerror);
  try {
    v.at(10);
  } catch (const rangeerror& e) {
    EXPECT_STREQ(e.what(), "Range check error");
  }
}

TEST(arrays, setlengthkeepsvalues) {
  TarrayDD m(3, 3);
  m[1][1] = 1;
  m[2][2] = 2;
  // Narrowing from 3 to 2 columns moves element [1][1] from flat position 4 to 3 in row-major
  // order, so values must be carried over by index, not as one block.
  m.setlength(4, 2);
  EXPECT_EQ(m[1][1], 1);
  EXPECT_EQ(m[2][1], 0);
  EXPECT_EQ(m.width(), 2);
  m.setlength(4, 5, -1);
  EXPECT_EQ(m[1][1], 1);
  EXPECT_EQ(m[3][4], -1);
  TarrayBool b(3, true);
  b.setlength(5);
  EXPECT_TRUE(b[2]);
  EXPECT_FALSE(b[4]);
  TarrayD copy = TarrayD{0, 1, 2};
  TarrayD other = copy;
  other[1] = 5;
  EXPECT_EQ(copy[1], 1);  // a copy is its own
}

// Zero-filled blocks come from the allocator already zeroed; any other start value, -0.0
// included, must still reach every element.
TEST(arrays, startvalues) {
  const TarrayDD zeros(1000, 1000);
  double sum = 0;
  for (int i = 0; i < 1000; ++i)
    for (int j = 0; j < 1000; ++j)
      sum += zeros[i][j] == 0 ? 0 : 1;
  EXPECT_EQ(sum, 0);
  const TarrayD negzero(5, -0.0);
  // -0.0 == 0 is true, so only the sign bit shows that the start value was written.
  for (double v : negzero)
    EXPECT_TRUE(std::signbit(v));
  const TarrayD nan(3, std::nan(""));
  EXPECT_TRUE(std::isnan(nan[2]));
  Tarray<int> grown(2, 7);
  // The earlier start value 7 is not remembered: new elements get 0.
  grown.setlength(6);
  EXPECT_EQ(grown[1], 7);
  EXPECT_EQ(grown[5], 0);
}
