/*
 * Checks conversions between doubles and text in both directions. Tables and single calls compare
 * the formatters' results with literal strings, so digits, sign, padding and separator count
 * alike. The last two tests cover the strict reader, first which texts it takes, then which values
 * it gives.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "numlib/numtext.h"

using namespace lumo;

// precision counts significant digits, and expdigits is the least width of the exponent: 1.5E-7
// ends in E-07 with 2, while 1E-6 keeps E-6 with 0.
struct generalcase {
  double x;
  int precision, expdigits;
  char separator;
  const char* expected;
};

// Expected texts worked out by hand from the format's rules.
TEST(formatgeneral, table) {
  // The notation depends on the rounded value: at precision 5, 99999.4 rounds to 99999 and stays
  // plain, while 99999.5 rounds to 100000, six digits, and becomes 1E5.
  const generalcase cases[] = {
      {0.1 + 0.2, 15, 0, '.', "0.3"},   {1E-6, 15, 0, '.', "1E-6"},
      {0.00001, 15, 0, '.', "0.00001"}, {1234567890123456.0, 15, 0, '.', "1.23456789012346E15"},
      {-2.5, 15, 0, ',', "-2,5"},       {0.0, 15, 0, '.', "0"},
      {-0.0, 15, 0, '.', "0"},          {1.5E-7, 5, 2, '.', "1.5E-07"},
      {2.5E20, 5, 2, '.', "2.5E20"},    {123456, 5, 0, '.', "1.2346E5"},
      {99999.5, 5, 0, '.', "1E5"},      {99999.4, 5, 0, '.', "99999"},
      {100000, 15, 0, '.', "100000"},   {-0.000012345, 3, 0, '.', "-0.0000123"},
      {1.0 / 3.0, 4, 0, '.', "0.3333"}, {2147483647.0, 15, 0, '.', "2147483647"},
      {12.0, 15, 0, '.', "12"},         {-1.25E-300, 15, 0, '.', "-1.25E-300"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(formatgeneral(c.x, c.precision, c.expdigits, c.separator), c.expected)
        << "x=" << c.x << " precision=" << c.precision;
}

TEST(formatgeneral, nonfinite) {
  EXPECT_EQ(formatgeneral(std::numeric_limits<double>::quiet_NaN(), 15, 0, '.'), "NAN");
  EXPECT_EQ(formatgeneral(INFINITY, 15, 0, '.'), "INF");
  EXPECT_EQ(formatgeneral(-INFINITY, 15, 0, '.'), "-INF");
}

// The scientific form of tick labels: a fixed count of significant digits, the exponent's sign
// always written. Expected texts by hand.
TEST(formatscientific, table) {
  // Rounding can carry into the exponent: 9.96E5 at two digits becomes 10E5 and has to come out as
  // 1.0E+06.
  struct {
    double x;
    int digits, expdigits;
    char separator;
    const char* expected;
  } const cases[] = {
      {500000, 1, 2, '.', "5E+05"},     {1.5E-3, 3, 2, '.', "1.50E-03"},  {-2.5E10, 2, 2, '.', "-2.5E+10"},
      {0.0, 1, 2, '.', "0E+00"},        {-0.0, 2, 2, '.', "0.0E+00"},     {9.96E5, 2, 2, '.', "1.0E+06"},
      {1.5E123, 2, 2, '.', "1.5E+123"}, {1.25, 3, 2, ',', "1,25E+00"},    {12345, 3, 1, '.', "1.23E+4"},
      {7.5E-7, 2, 2, '.', "7.5E-07"},   {1E6, 1, 2, '.', "1E+06"},        {-3E-300, 1, 2, '.', "-3E-300"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(formatscientific(c.x, c.digits, c.expdigits, c.separator), c.expected) << "x=" << c.x;
  EXPECT_EQ(formatscientific(std::numeric_limits<double>::quiet_NaN(), 2, 2, '.'), "NAN");
  EXPECT_EQ(formatscientific(-INFINITY, 2, 2, '.'), "-INF");
}

TEST(formatfixed, decimalsandsign) {
  EXPECT_EQ(formatfixed(1.005, 2, '.'), "1.00");  // 1.005 is just below in binary
  // 2.5 is exact in binary, so this is a true tie and goes to the even digit, as does -1.25 below.
  EXPECT_EQ(formatfixed(2.5, 0, '.'), "2");
  EXPECT_EQ(formatfixed(-1.25, 1, ','), "-1,2");
  EXPECT_EQ(formatfixed(-0.001, 2, '.'), "0.00");
  EXPECT_EQ(formatfixed(12.5, 3, '.'), "12.500");
}

TEST(strictnumber, acceptsandrejects) {
  for (const char* s : {"1.5", "+2", "-3", "1E5", "1e-3", ".5", "5.", "0", "1E+05", "-.5E-2"})
    EXPECT_TRUE(isstrictnumber(s, '.')) << s;
  // A number needs a digit beside the separator and another after an E, and nothing may be left
  // over.
  for (const char* s : {"1,234.5", "1.2.3", "inf", "nan", "0x10", "1 2", "", "E5", ".", "+", "1E", "1E+",
                        " 1", "1 ", "1,5", "--1", "1E5.5"})
    EXPECT_FALSE(isstrictnumber(s, '.')) << s;
  EXPECT_TRUE(isstrictnumber("1,5", ','));
  EXPECT_FALSE(isstrictnumber("1.5", ','));
}

TEST(strictnumber, values) {
  double v = 0;
  ASSERT_TRUE(strictstrtofloat("-.5E-2", '.', v));
  EXPECT_EQ(v, -0.005);
  ASSERT_TRUE(strictstrtofloat("1,25", ',', v));
  EXPECT_EQ(v, 1.25);
  ASSERT_TRUE(strictstrtofloat("5.", '.', v));
  EXPECT_EQ(v, 5.0);
  EXPECT_FALSE(strictstrtofloat("1E400", '.', v));  // no double holds it
  // Unlike overflow, underflow is accepted and gives 0.
  ASSERT_TRUE(strictstrtofloat("1E-400", '.', v));
  EXPECT_EQ(v, 0.0);
}
