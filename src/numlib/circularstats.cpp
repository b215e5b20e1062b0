/*
 * Evaluates significance tests for directions on a circle and solves for the von Mises
 * concentration that matches a mean resultant length. Each test runs in two steps: raospacing
 * gives a U that raoprobability looks up in raotable, and watsonu2 gives a U2 that watsonrank
 * places among critical values for the same kappa. watsonu2 gets its probabilities from
 * vonmises_cdf, and rtbis searches on fx, which rests on A. The spacing test works in degrees and
 * Watson's in radians, and both need the angles sorted ascending from index 1. The tables are
 * constant, so no call affects a later one.
 */
#include "numlib/circularstats.h"

#include <cmath>

#include "numlib/bisection.h"
#include "numlib/distributions.h"
#include "numlib/mathfunctions.h"

namespace lumo {

namespace {

// A row of Rao's table as it is printed: a run of leading ones (probability 1), the entries between,
// and a run of trailing zeros.
Traorow raorow(std::int32_t n, int ones, std::vector<std::int32_t> middle, int zeros) {
  // The parentheses matter: they ask for a count of entries equal to 1000, where braces would make
  // a two-element list. The three parts must add up to raocolumns, as 16 + 4 + 16 = 36 for n =
  // 1000, because raoprobability indexes the row without checking its length.
  Traorow row{n, std::vector<std::int32_t>(static_cast<std::size_t>(ones), 1000)};
  row.p.insert(row.p.end(), middle.begin(), middle.end());
  row.p.insert(row.p.end(), static_cast<std::size_t>(zeros), 0);
  return row;
}

}  // namespace

// Subtracting logarithms keeps the ratio finite where the Bessel functions themselves would
// overflow a double, from x somewhat above 700.
double A(double x) { return std::exp(lnbesseli1(x) - lnbesseli0(x)); }

// A rises from 0 towards 1 as x grows, so this falls steadily and has at most one root for x >= 0.
// A root lies in [x1, x2] only when A(x1) <= r <= A(x2).
double fx(double x, double r, double /*n*/) { return r - A(x); }

double rtbis(double x1, double x2, double xacc, double r, double n) {
  // The lambda fixes r and n, leaving the bisection a function of x alone. For r = 0.698 the root
  // is close to 2, since I1(2) / I0(2) is about 0.698.
  return bisectroot([r, n](double x) { return fx(x, r, n); }, x1, x2, xacc);
}

// Unlike std::fmod, which keeps the sign of aX: floormod(-30, 360) is -30 + 360 = 330, where fmod
// gives -30.
double floormod(double aX, double aY) { return aX - aY * std::floor(aX / aY); }

double wrapangle(double v, double period) {
  // Both ends count as inside, so 0 and period are returned unchanged rather than folded into each
  // other.
  if (!std::isfinite(v) || (v >= 0 && v <= period)) return v;
  const double r = std::fmod(v, period);  // exact, with the sign of v
  // Repeated subtraction from above stops at period, not at 0: with period 360, 720 gives 360 and
  // 750 gives 30.
  if (v > period) return r == 0 ? period : r;
  // From below, whole multiples end at 0: -720 gives 0 and -30 gives 330. The literal 0.0 also
  // replaces the negative zero that fmod returns here.
  return r < 0 ? r + period : 0.0;
}

// The leading term exp(-Z) is corrected by terms in 1/n and 1/n^2. For r = 0.5 and n = 10, Z is
// 2.5, exp(-Z) is 0.0821 and the factor 0.966, giving about 0.079. With r = 0 the result is 1.
double rayleigh(double r, std::int32_t n) {
  const double N = n, Z = N * r * r;
  return std::exp(-Z) * (1 + (2 * Z - Z * Z) / (4 * N) -
                         (24 * Z - 132 * Z * Z + 76 * Z * Z * Z - 9 * Z * Z * Z * Z) / (288 * N * N));
}

// The arc starts at direction 0, not at theta0 - pi, so the result depends on where zero lies.
// With kappa = 0 every term is 1 and the result is theta / (2 pi), for example 0.5 at theta = pi.
double vonmises_cdf(double theta, double theta0, double kappa) {
  // Each term divided by I0(kappa) inside the exponential: for a large concentration both would
  // overflow on their own.
  const double lni0 = lnbesseli0(kappa);
  double sum = 0;
  for (int i = 0; i < 1000; ++i)
    sum += std::exp(kappa * std::cos(theta * i / 1000 - theta0) - lni0);
  return theta / 1000 * sum / twopi;
}

const std::vector<Traorow>& raotable() {
  // Built once, on the first call, and kept for the rest of the program, so the returned reference
  // stays valid. Rows must stay in ascending n, because raoprobability stops at the first larger
  // one.
  static const std::vector<Traorow> table = {
      raorow(4, 0, {961, 946, 928, 907, 882, 853, 819, 780, 736, 687, 645, 602, 559, 515, 471, 428, 386, 345,
                    305, 267, 230, 197, 166, 138, 113, 92,  75,  63,  53,  44,  36,  29,  24,  19,  14,  11},
             0),
      raorow(5, 0, {983, 974, 962, 946, 926, 900, 870, 837, 799, 758, 714, 667, 617, 566, 514, 461, 410, 360,
                    313, 270, 233, 199, 169, 141, 116, 94,  76,  60,  46,  35,  26,  20,  15,  11,  8,   6},
             0),
      raorow(6, 0, {992, 987, 979, 968, 952, 933, 908, 879, 844, 804, 759, 710, 657, 601, 544, 488, 434, 381,
                    330, 283, 239, 199, 163, 132, 106, 84,  66,  52,  40,  30,  22,  16,  11,  8,   5,   4},
             0),
      raorow(7, 0, {996, 993, 988, 981, 970, 954, 934, 908, 877, 839, 795, 745, 691, 634, 574, 514, 453, 394,
                    338, 286, 239, 196, 160, 128, 100, 77,  59,  44,  32,  24,  17,  12,  8,   6,   4,   2},
             0),
      raorow(8, 0, {998, 997, 993, 988, 980, 969, 952, 930, 901, 866, 824, 775, 721, 661, 598, 533, 469, 406,
                    346, 290, 239, 193, 154, 120, 93,  70,  52,  38,  27,  19,  13,  9,   6,   4,   2,   2},
             0),
      raorow(9, 0, {999, 998, 996, 993, 987, 978, 965, 946, 921, 888, 848, 801, 746, 685, 619, 551, 483, 415,
                    351, 291, 237, 189, 148, 114, 86,  63,  46,  32,  23,  15,  10,  7,   4,   3,   2,   1},
             0),
      raorow(10, 1, {999, 998, 996, 992, 985, 974, 958, 936, 907, 869, 822, 768, 706, 638, 567, 495, 423, 355,
                     292, 235, 185, 143, 108, 79,  57,  40,  28,  19,  12,  8,   5,   3,   2,   1,   1},
             0),
      raorow(11, 2, {999, 997, 994, 989, 981, 968, 948, 921, 886, 841, 787, 724, 655, 582, 506, 431, 359,
                     292, 232, 181, 137, 101, 73,  52,  35,  24,  16,  10,  6,   4,   2,   1,   1},
             1),
      raorow(12, 2, {999, 998, 996, 993, 986, 975, 958, 934, 900, 857, 804, 741, 671, 595, 516, 437,
                     362, 292, 230, 176, 132, 96,  68,  47,  31,  20,  13,  8,   5,   3,   2,   1},
             2),
      raorow(13, 3, {999, 998, 995, 989, 980, 966, 944, 913, 872, 819, 757, 685, 607, 525, 443, 364,
                     291, 227, 172, 126, 90,  63,  42,  27,  17,  11,  6,   4,   2,   1,   1},
             2),
      raorow(14, 3, {999, 998, 996, 992, 985, 972, 952, 924, 884, 833, 771, 698, 618, 533, 448,
                     366, 290, 224, 167, 121, 85,  58,  38,  24,  15,  9,   5,   3,   2,   1},
             3),
      raorow(15, 4, {999, 997, 994, 988, 977, 959, 933, 895, 846, 784, 710, 628, 541, 453, 368,
                     289, 221, 163, 116, 80,  53,  34,  21,  13,  7,   4,   2,   1,   1},
             3),
      raorow(16, 4, {999, 998, 996, 990, 981, 965, 941, 905, 857, 796, 722, 638, 548, 457,
                     369, 288, 218, 158, 111, 75,  49,  31,  19,  11,  6,   3,   2,   1},
             4),
      raorow(17, 5, {999, 997, 992, 985, 971, 948, 914, 868, 807, 732, 647, 555, 461, 370,
                     287, 214, 154, 107, 71,  46,  28,  17,  9,   5,   3,   1,   1},
             4),
      raorow(18, 5, {999, 997, 994, 987, 975, 954, 922, 877, 817, 742, 656, 562, 465,
                     371, 286, 211, 150, 102, 67,  42,  25,  15,  8,   4,   2,   1},
             5),
      raorow(19, 5, {999, 998, 995, 989, 978, 960, 930, 886, 826, 752, 664, 568, 469,
                     372, 284, 208, 146, 98,  63,  39,  23,  13,  7,   4,   2,   1},
             5),
      raorow(20, 6, {999, 996, 991, 982, 964, 936, 894, 835, 761, 672, 574, 472, 373,
                     283, 205, 142, 94,  60,  36,  21,  11,  6,   3,   1,   1},
             5),
      raorow(21, 6, {999, 997, 993, 984, 968, 942, 901, 844, 769, 680, 579, 475,
                     374, 281, 202, 138, 90,  56,  33,  19,  10,  5,   2,   1},
             6),
      raorow(22, 6, {999, 998, 994, 986, 972, 947, 908, 852, 777, 687, 585, 478,
                     374, 279, 199, 135, 87,  53,  31,  17,  9,   4,   2,   1},
             6),
      raorow(23, 6, {999, 998, 995, 988, 975, 952, 914, 859, 785, 694, 590, 481,
                     374, 278, 196, 131, 83,  50,  28,  15,  8,   4,   2,   1},
             6),
      raorow(24, 7, {999, 996, 990, 978, 956, 920, 866, 792, 700, 595, 484, 375,
                     276, 193, 128, 80,  47,  26,  14,  7,   3,   1,   1},
             6),
      raorow(25, 7, {999, 997, 991, 980, 960, 925, 872, 799, 707, 600, 486,
                     375, 274, 190, 124, 77,  45,  24,  13,  6,   3,   1},
             7),
      raorow(26, 7, {999, 997, 993, 983, 963, 930, 878, 806, 713, 604, 489,
                     375, 273, 187, 121, 74,  42,  23,  11,  5,   2,   1},
             7),
      raorow(27, 7, {999, 998, 994, 985, 966, 935, 884, 812, 719, 609, 491,
                     375, 271, 184, 118, 71,  40,  21,  10,  5,   2,   1},
             7),
      // The printed row lacks u = 100; 969 lies between its neighbours along the row and down the column.
      raorow(28, 7, {999, 998, 995, 986, 969, 939, 890, 818, 724, 613, 493,
                     376, 269, 181, 115, 68,  38,  19,  9,   4,   2,   1},
             7),
      raorow(29, 8,
             {998, 995, 988, 972, 943, 895, 824, 730, 617, 496, 376, 268, 179, 112, 65, 35, 18, 9, 4, 2, 1},
             7),
      raorow(30, 8,
             {999, 996, 989, 974, 946, 900, 829, 735, 622, 498, 376, 266, 176, 109, 63, 34, 17, 8, 3, 1}, 8),
      raorow(35, 8,
             {999, 998, 994, 984, 961, 920, 854, 759, 640, 508, 375, 258, 163, 95, 51, 25, 11, 5, 2, 1}, 8),
      raorow(40, 9, {999, 997, 989, 972, 936, 874, 780, 657, 516, 374, 249, 152, 84, 42, 19, 8, 3, 1}, 9),
      raorow(45, 10, {998, 993, 979, 949, 891, 798, 672, 523, 373, 241, 141, 74, 35, 15, 5, 2, 1}, 9),
      raorow(50, 10, {999, 995, 985, 959, 905, 815, 685, 530, 372, 234, 131, 65, 29, 11, 4, 1}, 10),
      raorow(75, 11, {999, 997, 985, 952, 874, 740, 557, 363, 200, 93, 36, 11, 3, 1}, 11),
      raorow(100, 12, {999, 995, 974, 912, 779, 577, 353, 173, 67, 20, 5, 1}, 12),
      raorow(150, 13, {999, 992, 955, 836, 607, 335, 132, 36, 7, 1}, 13),
      raorow(200, 14, {998, 976, 875, 631, 318, 102, 20, 2}, 14),
      raorow(300, 15, {993, 924, 668, 289, 63, 6}, 15),
      raorow(400, 15, {998, 953, 697, 265, 39, 2}, 15),
      raorow(500, 15, {999, 970, 721, 245, 25, 1}, 15),
      raorow(600, 16, {980, 742, 227, 16}, 16),
      raorow(700, 16, {987, 760, 210, 11}, 16),
      raorow(800, 16, {992, 776, 196, 7}, 16),
      raorow(900, 16, {994, 791, 183, 5}, 16),
      raorow(1000, 16, {996, 804, 171, 3}, 16),
  };
  return table;
}

// Needs w sorted within one turn. Angles 0, 10, 20 and 30 have spacings 10, 10, 10 and 330 against
// an even 90, so the departures 80 + 80 + 80 + 240 halve to 240. Equal spacing gives 0.
double raospacing(const TarrayD& w, std::int32_t n) {
  if (n <= 1) return 0;
  const double even = 360.0 / n;
  double sum = 0;
  for (std::int32_t i = 1; i < n; ++i)
    sum += std::fabs(w[i + 1] - w[i] - even);
  // The gap from the last angle through 360 back to the first closes the circle; with it the n
  // spacings sum to 360.
  sum += std::fabs(360 - w[n] + w[1] - even);
  // Spacings above and below the even one depart by equal totals, so the full sum counts the same
  // amount twice.
  return 0.5 * sum;
}

double raoprobability(double U, std::int32_t n) {
  if (n <= 1) return 1;
  const std::vector<Traorow>& table = raotable();
  // The largest tabled sample size not above n; smaller samples read the first row.
  std::size_t row = 0;
  // For example, n = 33 uses the row of 30, and any n above 1000 uses the last row.
  while (row + 1 < table.size() && table[row + 1].n <= n)
    ++row;
  const std::vector<std::int32_t>& p = table[row].p;
  int c = 1;
  while (c <= raocolumns && 45 + 5 * (c - 1) < U)
    ++c;
  if (c > 1) --c;
  // Reached only for U above 220, the last tabled column, which has no right-hand neighbour to
  // interpolate with.
  if (c == raocolumns) return p[raocolumns - 1] / 1000.0;
  const double f = floormod(U, 5) / 5;
  return ((1 - f) * p[c - 1] + f * p[c]) / 1000.0;
}

// These constants have external linkage only because the included header declares them extern
// first; a const at namespace scope is otherwise private to its source file. The values must
// ascend for the row search in watsonrank.
const double watsonkappa[watsonrows] = {0, 0.5, 1, 1.5, 2, 4, 9999};
const double watsonlevel[watsonlevels] = {0.5, 0.25, 0.15, 0.1, 0.05, 0.025, 0.01, 0.005};
// Values rise along each row, as the levels get stricter; the scan in watsonrank depends on that
// order.
const double watsoncritical[watsonrows][watsonlevels] = {
    {0.030, 0.040, 0.046, 0.052, 0.061, 0.069, 0.081, 0.090},
    {0.031, 0.042, 0.050, 0.056, 0.066, 0.077, 0.090, 0.100},
    {0.035, 0.049, 0.059, 0.066, 0.079, 0.092, 0.110, 0.122},
    {0.039, 0.056, 0.067, 0.077, 0.092, 0.108, 0.128, 0.144},
    {0.043, 0.061, 0.074, 0.084, 0.101, 0.119, 0.142, 0.159},
    {0.047, 0.067, 0.082, 0.093, 0.113, 0.132, 0.158, 0.178},
    {0.048, 0.069, 0.084, 0.096, 0.117, 0.137, 0.164, 0.184},
};

// Compares each angle's model probability with (2i - 1) / (2n), the midpoint expected for rank i,
// so unsorted angles give a wrong statistic. Each angle costs a full numerical integration in
// vonmises_cdf.
double watsonu2(const TarrayD& w, std::int32_t n, double c, double kappa) {
  const double N = n;
  double sum = 0, zsum = 0;
  for (std::int32_t i = 1; i <= n; ++i) {
    const double z = vonmises_cdf(w[i], c, kappa);
    const double d = z - (2.0 * i - 1) / (2 * N);
    sum += d * d;
    zsum += z;
  }
  const double zbar = zsum / N;
  // Taking out the shift of the mean probability from 0.5 makes the statistic independent of the
  // choice of zero direction. A perfect fit leaves 1 / (12n); so does a single angle, whose
  // squared deviation cancels, giving 1/12.
  return sum - N * (zbar - 0.5) * (zbar - 0.5) + 1 / (12 * N);
}

int watsonrank(double U2, double kappa) {
  int r = 5;
  // Finds the pair of rows around kappa; r never exceeds 5, so r + 1 stays inside the table. For
  // kappa = 1.2, r is 2 (rows 1 and 1.5) and f is 0.2 / 0.5 = 0.4.
  for (int k = 0; k <= 5; ++k)
    if (kappa <= watsonkappa[k + 1]) {
      r = k;
      break;
    }
  const double f = (kappa - watsonkappa[r]) / (watsonkappa[r + 1] - watsonkappa[r]);
  // Scans from the strictest level down, so the first critical value exceeded decides. With kappa
  // = 1.2 and U2 = 0.09, the 0.025 level needs 0.0984 and fails, while 0.05 needs 0.0842 and
  // passes at j = 4, returning 3.
  for (int j = watsonlevels - 1; j >= 0; --j) {
    const double critical = watsoncritical[r][j] + f * (watsoncritical[r + 1][j] - watsoncritical[r][j]);
    if (U2 > critical) return watsonlevels - 1 - j;
  }
  return watsonlevels;
}

}  // namespace lumo
