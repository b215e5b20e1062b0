#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "linalgtesting.h"
#include "numlib/distanceprogress.h"
#include "numlib/distances.h"
#include "numlib/randomgenerators.h"

using namespace lumo;
using namespace lumo::test;

namespace test_distances {

constexpr double X = missingvalue;

using quietroutine = void (*)(const TarrayDD&, TarrayDD&, std::int32_t, std::int32_t, std::int32_t&, bool);
using plainroutine = void (*)(const TarrayDD&, TarrayDD&, std::int32_t, std::int32_t, std::int32_t&);

int rows(const TarrayDD& a) { return int(a.length()) - 1; }
int cols(const TarrayDD& a) { return int(a.width()) - 1; }

TarrayDD run(quietroutine f, const TarrayDD& data, std::int32_t& err, bool quiet = false) {
  TarrayDD d;
  f(data, d, rows(data), cols(data), err, quiet);
  return d;
}
TarrayDD run(plainroutine f, const TarrayDD& data, std::int32_t& err) {
  TarrayDD d;
  f(data, d, rows(data), cols(data), err);
  return d;
}
TarrayDD run(quietroutine f, const TarrayDD& data) {
  std::int32_t err = 0;
  TarrayDD d = run(f, data, err);
  EXPECT_EQ(err, 0);
  return d;
}
TarrayDD run(plainroutine f, const TarrayDD& data) {
  std::int32_t err = 0;
  TarrayDD d = run(f, data, err);
  EXPECT_EQ(err, 0);
  return d;
}

// d12, d13, d23 of a three-row result, and the symmetry and diagonal the indices share.
void expectpairs(const TarrayDD& d, double d12, double d13, double d23, double tol = 1e-9) {
  ASSERT_EQ(d.length(), 4);
  EXPECT_NEAR(d[1][2], d12, tol);
  EXPECT_NEAR(d[1][3], d13, tol);
  EXPECT_NEAR(d[2][3], d23, tol);
  for (int i = 1; i <= 3; i++) {
    EXPECT_NEAR(d[i][i], 0, 1e-12) << i;
    for (int j = 1; j <= 3; j++)
      EXPECT_NEAR(d[i][j], d[j][i], 1e-12) << i << "," << j;
  }
}

// d12 of two rows for several indices, with symmetry and a zero diagonal.
struct paircase {
  quietroutine f;
  double d;
};
void expectrowpair(const TarrayDD& data, std::initializer_list<paircase> cases) {
  for (const auto& c : cases) {
    TarrayDD d = run(c.f, data);
    EXPECT_NEAR(d[1][2], c.d, 1e-9);
    EXPECT_NEAR(d[2][1], c.d, 1e-9);
    EXPECT_EQ(d[1][1], 0);
  }
}

TarrayDD quantitative() { return matrix({{1, 5, 3}, {2, 5, 9}, {4, 5, 6}}); }

// A, T, C, G as 1, 2, 3, 4.
std::vector<double> dna(const std::string& s) {
  std::vector<double> v;
  for (char c : s)
    v.push_back(c == 'A' ? 1 : c == 'T' ? 2 : c == 'C' ? 3 : 4);
  return v;
}
TarrayDD sequences(const std::string& a, const std::string& b) {
  std::vector<double> x = dna(a), y = dna(b);
  TarrayDD m(3, int(x.size()) + 1);
  for (size_t k = 0; k < x.size(); k++) {
    m[1][k + 1] = x[k];
    m[2][k + 1] = y[k];
  }
  return m;
}

// Values from R: vegan::vegdist (gower, bray, chord, horn), 1 - tcrossprod of unit rows, 1 - cor(t(m)).
TEST(distances, quantitativeindices) {
  TarrayDD data = quantitative();
  expectpairs(run(gowerdist, data), 0.4444444444, 0.5, 0.3888888889);
  expectpairs(run(braycurtisdist, data), 0.28, 0.25, 0.1612903226);
  expectpairs(run(chorddist, data), 0.5093352508, 0.4350767725, 0.3307047842);
  expectpairs(run(morisitadist, data), 0.1297146055, 0.1007653061, 0.0607709955);
  expectpairs(run(cosinedist, data), 0.1297111989, 0.0946458990, 0.0546828272);
  expectpairs(run(correlationdist, data), 0.5728789019, 0.5, 0.0033841045);
  // By hand: 1 - (Hij - Hi - Hj) / ((Ti + Tj) ln(Ti + Tj) - Ti ln Ti - Tj ln Tj).
  EXPECT_NEAR(run(horndist, data)[1][2], 0.0456931766, 1e-9);
}

// By hand, rs = 1 - 6 D/(m^3 - m) on ranks without ties; with ties R's cor(method = "spearman"),
// Pearson's r of the mid-ranks.
TEST(distances, rho) {
  expectpairs(run(rhodist, quantitative()), 0.5, 0.5, 0);
  // Row means 8/3 fill the missing values: ranks (1, 2, 3, 4) and (2, 4, 3, 1), D = 14.
  EXPECT_NEAR(run(rhodist, matrix({{1, X, 3, 4}, {2, 5, X, 1}}))[1][2], 1.4, 1e-12);
  EXPECT_NEAR(run(rhodist, matrix({{1, 1, 2, 3}, {1, 2, 3, 4}}))[1][2], 1 - 4.5 / std::sqrt(22.5), 1e-12);
  // A constant row has rs = 0.
  EXPECT_EQ(run(rhodist, matrix({{2, 2, 2}, {1, 2, 3}}))[1][2], 1);
}

// R's dist scales the sum over the known columns up to all columns the same way.
// A matrix larger than the tiles the symmetric pairs are mirrored in: both triangles agree, and
// the values are R's. R: x <- outer(1:70, 1:4, function(i, k) sin(i * k) + k); x[5, 2] <- NA;
// as.matrix(dist(x)) at (1, 70), (65, 3), (70, 69), (66, 64); sqrt(4 / 3 * sum((x[5, -2] -
// x[67, -2])^2)) for the row with a missing cell; sum(abs(x[1, ] - x[70, ])) for Manhattan.
TEST(distances, euclideanacrosstilesmatchesR) {
  TarrayDD data(71, 5);
  for (int i = 1; i <= 70; i++)
    for (int k = 1; k <= 4; k++)
      data[i][k] = std::sin(double(i) * k) + k;
  data[5][2] = X;
  const TarrayDD d = run(euclideandist, data);
  for (int i = 1; i <= 70; i++) {
    EXPECT_EQ(d[i][i], 0) << i;
    for (int j = 1; j < i; j++)
      ASSERT_EQ(d[i][j], d[j][i]) << i << "," << j;
  }
  const struct {
    int i, j;
    double r;
  } cases[] = {{1, 70, 0.50241653405113762},
               {65, 3, 1.55520308165896015},
               {70, 69, 1.70368848943022755},
               {66, 64, 1.62465920837308953},
               {5, 67, 2.168671678859226}};
  for (const auto& c : cases)
    EXPECT_NEAR(d[c.i][c.j], c.r, 1e-12 * c.r) << c.i << "," << c.j;
  EXPECT_NEAR(run(manhattandist, data)[70][1], 0.83411412062622747, 1e-12);
}

TEST(distances, euclideanandmanhattanscalemissingcolumns) {
  TarrayDD data = matrix({{1, X, 3, 4}, {2, 5, X, 1}, {0, 1, 2, X}});
  expectpairs(run(euclideandist, data), 4.472135955, 2, 6.32455532);
  expectpairs(run(manhattandist, data), 8, 4, 12);
  // One common column out of three: sqrt(3 (x - y)^2).
  EXPECT_NEAR(run(euclideandist, matrix({{1, X, X}, {3, 7, X}}))[1][2], std::sqrt(12.0), 1e-12);
}

// R: sqrt(mahalanobis(m, m[j, ], cov(m))).
TEST(distances, mahalanobis) {
  TarrayDD d = run(mahalanobisdist, matrix({{1, 2}, {2, 3}, {3, 5}, {4, 4}, {5, 7}}));
  EXPECT_NEAR(d[1][3], 1.59629199965, 1e-9);
  EXPECT_NEAR(d[2][5], 2.07988603676, 1e-9);
  EXPECT_NEAR(d[3][1], d[1][3], 1e-12);
  EXPECT_EQ(d[4][4], 0);
}

TEST(distances, mahalanobisshowsgaussfailure) {
  messagerecorder messages;
  std::int32_t err = 0;
  // A constant column makes the covariance matrix singular.
  run(mahalanobisdist, matrix({{1, 2}, {2, 2}, {3, 2}}), err);
  EXPECT_EQ(err, 1);
  ASSERT_EQ(messages.texts.size(), 1u);
  EXPECT_EQ(messages.texts[0].rfind("Error in Gauss", 0), 0u) << messages.texts[0];
}

// vegan: vegdist(binary = TRUE) for Dice, Jaccard, Kulczynski; designdist for Ochiai; betadiver "sim".
TEST(distances, presenceabsence) {
  expectrowpair(matrix({{1, 1, 1, 1, 0, 0}, {1, 0, 0, 0, 1, 0}}), {{dicedist, 0.6666666667},
                                                                   {jaccarddist, 0.8},
                                                                   {ochiaidist, 0.6464466094},
                                                                   {kulczynskidist, 0.625},
                                                                   {simpsondist, 0.5}});
  // A missing value takes its column out of the pair; read as a number it would be a presence.
  EXPECT_NEAR(run(jaccarddist, matrix({{1, 1, 0}, {X, 1, 1}}))[1][2], 0.5, 1e-12);
}

TEST(distances, emptyandzerorows) {
  TarrayDD nothing = matrix({{0, 0, 0}, {0, 0, 0}});
  EXPECT_EQ(run(dicedist, nothing)[1][2], 1);
  EXPECT_EQ(run(jaccarddist, nothing)[1][2], 1);
  EXPECT_EQ(run(braycurtisdist, nothing)[1][2], 0);
  TarrayDD zero = matrix({{0, 0, 0}, {1, 2, 3}});
  EXPECT_EQ(run(cosinedist, zero)[1][2], 1);
  EXPECT_EQ(run(chorddist, zero)[1][2], 1);
  // Positive values below 1 truncate to totals below 1.
  EXPECT_EQ(run(horndist, matrix({{0.5, 0.2}, {0.3, 0.9}}))[1][2], 1);
  // Fewer than two common columns.
  EXPECT_EQ(run(correlationdist, matrix({{1, X, 3}, {2, 4, X}}))[1][2], 1);
}

// With equal column frequencies the number of common columns is hypergeometric: for two rows of
// two presences in four columns P(0 common) = 1/6, so d = 1 - (1/6)/2 = 11/12.
TEST(distances, raupcrick) {
  setrandomseed(-2);
  TarrayDD d = run(raupcrickdist, matrix({{1, 1, 0, 0}, {0, 0, 1, 1}}));
  EXPECT_NEAR(d[1][2], 11.0 / 12.0, 0.02);
  EXPECT_EQ(d[2][1], d[1][2]);
  EXPECT_EQ(d[1][1], 0);
  // Identical rows always share exactly k0 columns.
  EXPECT_EQ(run(raupcrickdist, matrix({{1, 1, 0, 0}, {1, 1, 0, 0}}))[1][2], 0.5);
}

TEST(distances, raupcrickrepeatsfromthesameseed) {
  TarrayDD data = matrix({{1, 0, 3, 0, 1, 1}, {0, 2, 1, 1, 0, 0}, {1, 1, 0, 0, 0, 4}, {X, 1, 1, 0, 1, 0}});
  setrandomseed(-2);
  uniformrandom();
  TarrayDD first = run(raupcrickdist, data);
  TarrayDD again = run(raupcrickdist, data);
  setrandomseed(-2);
  uniformrandom();
  TarrayDD repeated = run(raupcrickdist, data);
  bool differs = false;
  for (int i = 1; i <= 4; i++)
    for (int j = 1; j <= 4; j++) {
      EXPECT_EQ(repeated[i][j], first[i][j]);
      EXPECT_EQ(first[i][j], first[j][i]);
      differs = differs || again[i][j] != first[i][j];
    }
  EXPECT_TRUE(differs);
}

// The trials written out plainly (draw u, take the first column with F(k) >= u by a linear walk)
// consume the same draws and give the same matrix, with unequal column frequencies.
TEST(distances, raupcrickfollowsthedrawingrule) {
  TarrayDD data = matrix({{1, 1, 0, 1, 0, 0, 1}, {1, 0, 0, 1, 1, 0, 0}, {1, 1, 1, 0, 0, 0, 1}});
  const int n = 3, m = 7;
  setrandomseed(-2);
  TarrayDD d = run(raupcrickdist, data);

  setrandomseed(-2);
  std::vector<double> f(m + 1);
  std::vector<int> s(n + 1);
  double total = 0;
  for (int i = 1; i <= n; i++)
    for (int k = 1; k <= m; k++)
      if (data[i][k] > 0) {
        f[k]++;
        s[i]++;
        total++;
      }
  std::vector<double> F(m + 1);
  for (int k = 1; k <= m; k++)
    F[k] = F[k - 1] + f[k] / total;
  auto drawset = [&](int size) {
    std::vector<bool> in(m + 1);
    for (int drawn = 0; drawn < size;) {
      double u = uniformrandom();
      int k = 1;
      while (k < m && F[k] < u)
        k++;
      if (!in[k]) {
        in[k] = true;
        drawn++;
      }
    }
    return in;
  };
  for (int i = 1; i <= n; i++)
    for (int j = 1; j < i; j++) {
      int first = s[i] > s[j] ? i : j, second = first == i ? j : i, k0 = 0;
      for (int k = 1; k <= m; k++)
        k0 += data[i][k] > 0 && data[j][k] > 0;
      double score = 0;
      for (int t = 0; t < 1000; t++) {
        std::vector<bool> a = drawset(s[first]), b = drawset(s[second]);
        int common = 0;
        for (int k = 1; k <= m; k++)
          common += a[k] && b[k];
        score += common < k0 ? 1 : common == k0 ? 0.5 : 0;
      }
      EXPECT_DOUBLE_EQ(d[i][j], 1 - score / 1000) << i << "," << j;
    }
}

// ape: dist.dna with "raw", "JC69", "K80", "T92"; Tajima-Nei by hand from its formula.
TEST(distances, sequenceindices) {
  expectrowpair(sequences("ACGTACGTAAGGCCTT", "ACGTTCGAAAGGCTTA"), {{hammingdist, 0.25},
                                                                    {jukescantordist, 0.3040988311},
                                                                    {kimuradist, 0.3048476320},
                                                                    {tamuradist, 0.3049300371},
                                                                    {tajimaneidist, 0.3519596038}});
}

TEST(distances, sequencefailures) {
  struct {
    quietroutine f;
    TarrayDD data;
    const char* message;
    bool alsoquiet;
  } cases[] = {
      {jukescantordist, sequences("ACGT", "AGTC"), "Undefined Jukes-Cantor distance (p>0.75)", true},
      {tamuradist, sequences("AATT", "ATTA"), "No C or G in data - Tamura can not be computed", false},
      {tamuradist, sequences("CCGG", "CGGC"), "No C or G in data - Tamura can not be computed", false},
      {tajimaneidist, sequences("AATT", "ATTA"), "Matrix contains row with missing nucleotides", false},
      {tajimaneidist, matrix({{1, 2, 3, 4}, {1, 2, 5, 4}}), "Matrix contains unknown sequence codes", false},
      {tamuradist, matrix({{1, 2, 3, 4}, {5, 2, 3, 4}}), "Matrix contains unknown sequence codes", false},
  };
  for (auto& c : cases)
    for (bool quiet : {false, true}) {
      messagerecorder messages;
      std::int32_t err = 0;
      run(c.f, c.data, err, quiet);
      EXPECT_EQ(err, 1) << c.message;
      std::vector<std::string> expected;
      if (!quiet || c.alsoquiet) expected.push_back(c.message);
      EXPECT_EQ(messages.texts, expected) << c.message << " quiet " << quiet;
    }
}

TEST(distances, nocommonknownvalues) {
  // Rows 1 and 2 share no known column; the covariance matrix is still invertible.
  TarrayDD data =
      matrix({{1, 2, X, X}, {X, X, 1, 3}, {2, 4, X, X}, {X, X, 2, 1}, {3, 1, X, X}, {X, X, 4, 4}});
  const std::string text = "Matrix contains pairs of rows with no common known values";
  for (plainroutine f : {euclideandist, manhattandist, mahalanobisdist}) {
    messagerecorder messages;
    std::int32_t err = 0;
    run(f, data, err);
    EXPECT_EQ(err, 1);
    EXPECT_EQ(messages.texts, std::vector<std::string>{text});
  }
  for (quietroutine f : {gowerdist, hammingdist, jukescantordist, kimuradist, tajimaneidist, tamuradist})
    for (bool quiet : {false, true}) {
      messagerecorder messages;
      std::int32_t err = 0;
      run(f, data, err, quiet);
      EXPECT_EQ(err, 1);
      EXPECT_EQ(messages.texts, quiet ? std::vector<std::string>{} : std::vector<std::string>{text});
    }
}

// Manhattan reports a pair without common values as Euclidean does, instead of dividing 0 by 0.
TEST(distances, manhattanwithoutcommoncolumns) {
  messagerecorder messages;
  std::int32_t err = 0;
  run(manhattandist, matrix({{1, X}, {X, 2}}), err);
  EXPECT_EQ(err, 1);
  EXPECT_EQ(messages.texts,
            std::vector<std::string>{"Matrix contains pairs of rows with no common known values"});
}

// Values above 1e10 still get their true range: d12 = (1/3 + 1/3)/2, where starting the search at
// +-1e10 would give 0.2916666667.
TEST(distances, gowerrangeoflargevalues) {
  EXPECT_NEAR(run(gowerdist, matrix({{2e10, 1}, {3e10, 2}, {5e10, 4}}))[1][2], 0.3333333333, 1e-9);
}

// Horn compares a pair over its commonly known columns, so a missing value is not read as a count.
TEST(distances, hornskipsmissingvalues) {
  double withmissing = run(horndist, matrix({{1, 5, 3}, {2, X, 9}}))[1][2];
  double without = run(horndist, matrix({{1, 3}, {2, 9}}))[1][2];
  EXPECT_NEAR(withmissing, 0.0047321095, 1e-9);
  EXPECT_EQ(withmissing, without);
}

TEST(distances, usermatrices) {
  TarrayDD s = matrix({{1, 0.4, 0.2}, {0.4, 1, 0.7}, {0.2, 0.7, 1}});
  TarrayDD d = run(usersimilaritydist, s);
  EXPECT_DOUBLE_EQ(d[1][3], 0.8);
  EXPECT_DOUBLE_EQ(d[2][3], 1 - 0.7);
  EXPECT_DOUBLE_EQ(run(usersimilaritysim, s)[2][3], 0.7 - 1);
  EXPECT_EQ(run(userdistancedist, s)[1][2], 0.4);
  EXPECT_EQ(run(userdistancesim, s)[1][2], -0.4);
}

TEST(distances, usermatrixwithfewercolumnsthanrows) {
  for (plainroutine f : {usersimilaritydist, usersimilaritysim, userdistancedist, userdistancesim}) {
    messagerecorder messages;
    std::int32_t err = 0;
    TarrayDD d = run(f, matrix({{0, 1}, {1, 0}, {2, 3}}), err);
    EXPECT_EQ(err, 1);
    EXPECT_EQ(messages.texts, std::vector<std::string>{"The matrix needs at least as many columns as rows"});
    EXPECT_EQ(d.length(), 4);
    EXPECT_EQ(d[3][3], 0);  // left as sized
  }
}

// geosphere: distVincentyEllipsoid (longitude first). The first pair is the published Flinders Peak
// to Buninyong example.
TEST(distances, geographical) {
  std::int32_t err = 0;
  TarrayDD d = run(geodist,
                   matrix({{-37.95103341666667, 144.42486788888889},
                           {-37.65282113888889, 143.92649552777778},
                           {59.9, 10.5},
                           {40.7, -74.0},
                           {59.9, 10.5}}),
                   err);
  EXPECT_EQ(err, 0);
  EXPECT_NEAR(d[1][2], 54972.2711, 1e-3);
  EXPECT_NEAR(d[2][1], 54972.2711, 1e-3);
  EXPECT_NEAR(d[3][4], 5918894.1996, 1e-3);
  EXPECT_EQ(d[3][5], 0);
  EXPECT_EQ(d[2][2], 0);
}

TEST(distances, geographicalnonconvergence) {
  messagerecorder messages;
  std::int32_t err = 0;
  TarrayDD d = run(geodist, matrix({{0, 0}, {0.5, 179.7}, {59.9, 10.5}}), err);
  EXPECT_EQ(err, 1);
  EXPECT_TRUE(std::isnan(d[1][2]));
  EXPECT_TRUE(std::isnan(d[2][1]));
  EXPECT_GT(d[1][3], 0);
  EXPECT_GT(d[2][3], 0);
  EXPECT_TRUE(messages.texts.empty());
}

TEST(distances, similarityconvertsnothingafteranerror) {
  TarrayDD data = quantitative();
  std::int32_t err = 1;  // set before the call
  TarrayDD d = run(gowersim, data, err);
  EXPECT_EQ(err, 1);
  EXPECT_NEAR(d[1][2], 0.4444444444, 1e-9);
  // Set by the call: the partial matrix stays as the distance left it.
  messagerecorder messages;
  err = 0;
  d = run(euclideansim, matrix({{1, 2}, {3, 4}, {X, X}}), err);
  EXPECT_EQ(err, 1);
  EXPECT_NEAR(d[1][2], 2 * std::sqrt(2.0), 1e-12);
  // A routine never clears err.
  err = 1;
  run(braycurtisdist, data, err);
  EXPECT_EQ(err, 1);
}

namespace {

struct listcase {
  const char* label;
  // The routine called directly, and the similarity form: 'n' -d, 'c' 1 - d, 'd' d unchanged.
  std::function<void(const TarrayDD&, TarrayDD&, std::int32_t, std::int32_t, std::int32_t&)> direct;
  char form;
};

template <quietroutine F>
void quietly(const TarrayDD& a, TarrayDD& d, std::int32_t n, std::int32_t m, std::int32_t& err) {
  F(a, d, n, m, err, true);
}

}  // namespace

TEST(distancelist, positionslabelsanddispatch) {
  const std::vector<std::string> types = {"-", "-", "-", "-", "-", "-", "-", "-"};
  std::vector<listcase> expected = {
      {"Euclidean", euclideandist, 'n'},
      {"Gower", quietly<gowerdist>, 'n'},
      {"Chord", quietly<chorddist>, 'n'},
      {"Manhattan", manhattandist, 'n'},
      {"Bray-Curtis", quietly<braycurtisdist>, 'c'},
      {"Cosine", quietly<cosinedist>, 'c'},
      {"Morisita", quietly<morisitadist>, 'c'},
      {"Horn", quietly<horndist>, 'c'},
      {"Mahalanobis", nullptr, 'n'},  // needs more rows than columns: checked below
      {"Correlation", quietly<correlationdist>, 'c'},
      {"Rho", quietly<rhodist>, 'c'},
      {"Dice", quietly<dicedist>, 'c'},
      {"Jaccard", quietly<jaccarddist>, 'c'},
      {"Ochiai", quietly<ochiaidist>, 'c'},
      {"Kulczynski", quietly<kulczynskidist>, 'c'},
      {"Simpson", quietly<simpsondist>, 'c'},
      {"Raup-Crick", nullptr, 'c'},  // draws: checked below
      {"Hamming/p-distance", quietly<hammingdist>, 'n'},
      {"Jukes-Cantor", quietly<jukescantordist>, 'n'},
      {"Kimura", quietly<kimuradist>, 'n'},
      {"Tajima-Nei", quietly<tajimaneidist>, 'n'},
      {"Tamura", quietly<tamuradist>, 'd'},
      // Without a chooser every type takes its first index: Gower for numeric columns.
      {"Mixed", quietly<gowerdist>, 'c'},
      {"User-supplied similarity", usersimilaritydist, 's'},
      {"User-supplied distance", userdistancedist, 'u'},
  };
  const auto& list = distanceindices();
  ASSERT_EQ(list.size(), expected.size());
  // Nucleotide codes with all four bases in every row, square enough for the user matrices.
  TarrayDD data = matrix({{1, 3, 4, 2, 1, 3, 4, 2}, {1, 3, 4, 2, 2, 3, 4, 1}, {1, 1, 4, 2, 1, 3, 4, 2}});
  std::array<std::int32_t, 4> positions{};
  distanceoptions options;
  options.quiet = true;
  options.datatypes = &types;
  options.mixedpositions = &positions;
  for (size_t p = 0; p < expected.size(); p++) {
    const auto& e = expected[p];
    EXPECT_EQ(std::string(list[p].label), e.label) << p;
    if (!e.direct) continue;
    std::int32_t err = 0, simerr = 0, directerr = 0;
    TarrayDD d, s, direct;
    list[p].distance(data, d, 3, 8, err, options);
    list[p].similarity(data, s, 3, 8, simerr, options);
    e.direct(data, direct, 3, 8, directerr);
    EXPECT_EQ(err, 0) << e.label;
    EXPECT_EQ(simerr, 0) << e.label;
    for (int i = 1; i <= 3; i++)
      for (int j = 1; j <= 3; j++) {
        EXPECT_EQ(d[i][j], direct[i][j]) << e.label;
        double sim = e.form == 'n'   ? -d[i][j]
                     : e.form == 'c' ? 1 - d[i][j]
                     : e.form == 'd' ? d[i][j]
                     : e.form == 's' ? data[i][j] - data[1][1]
                                     : -data[i][j];
        EXPECT_DOUBLE_EQ(s[i][j], sim) << e.label << " " << i << "," << j;
      }
  }
  // Mahalanobis and Raup-Crick, on data that suit them.
  TarrayDD points = matrix({{1, 2}, {2, 3}, {3, 5}, {4, 4}, {5, 7}});
  std::int32_t err = 0;
  TarrayDD d, s, direct;
  list[8].distance(points, d, 5, 2, err, options);
  list[8].similarity(points, s, 5, 2, err, options);
  mahalanobisdist(points, direct, 5, 2, err);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(d[1][3], direct[1][3]);
  EXPECT_EQ(s[1][3], -direct[1][3]);
  TarrayDD same = matrix({{1, 1, 0, 0}, {1, 1, 0, 0}});
  list[16].distance(same, d, 2, 4, err, options);
  list[16].similarity(same, s, 2, 4, err, options);
  EXPECT_EQ(d[1][2], 0.5);
  EXPECT_EQ(s[1][2], 0.5);
  EXPECT_EQ(s[1][1], 1);
}

TEST(distancelist, variants) {
  std::vector<std::string> standard = distancelabels();
  auto without = [&](const char* label) {
    std::vector<std::string> v = standard;
    v.erase(std::find(v.begin(), v.end(), label));
    return v;
  };
  auto position = [&](const char* label) {
    return std::find(standard.begin(), standard.end(), label) - standard.begin();
  };

  std::vector<std::string> geo = standard;
  geo.insert(geo.begin() + position("Mixed"), "Geographical distance");
  EXPECT_EQ(distancelabels(distancelist::withgeographic), geo);
  EXPECT_EQ(geo[position("Tamura") + 1], "Geographical distance");

  std::vector<std::string> fortamura = standard;
  fortamura[position("Tamura")] = "Geographical distance";
  EXPECT_EQ(distancelabels(distancelist::geographicfortamura), fortamura);

  EXPECT_EQ(distancelabels(distancelist::withoutmixed), without("Mixed"));
  EXPECT_EQ(distancelabels(distancelist::simper),
            (std::vector<std::string>{"Bray-Curtis", "Euclidean", "Cosine", "Chord"}));

  // The geographical entry dispatches to geodist and has no similarity form.
  const distanceindex& g = distanceindices(distancelist::withgeographic)[position("Mixed")];
  EXPECT_EQ(g.similarity, nullptr);
  TarrayDD d;
  std::int32_t err = 0;
  g.distance(matrix({{59.9, 10.5}, {40.7, -74.0}}), d, 2, 2, err, {});
  EXPECT_NEAR(d[1][2], 5918894.1996, 1e-3);
  // SIMPER's entries are the list's own.
  const distanceindex& chord = distanceindices(distancelist::simper)[3];
  EXPECT_EQ(chord.distance, distanceindices()[position("Chord")].distance);
}

// "Mixed" with its indices given, as it was before each type's matrix was added in as it was made:
// every type's matrix held, then the weighted average of each pair.
bool mixedwithallmatrices(const TarrayDD& data, TarrayDD& d, int n, int m,
                          const std::vector<std::string>& types,
                          const std::array<std::int32_t, 4>& positions) {
  const char* const texts[4] = {"-", "Ordinal", "Nominal", "Binary"};
  d = TarrayDD(n + 1, n + 1);
  TarrayDD typed[4];
  double weight[4] = {};
  for (int t = 0; t < 4; t++) {
    std::vector<int> picked;
    for (int k = 1; k <= m; k++)
      if (types[static_cast<std::size_t>(k - 1)] == texts[t]) picked.push_back(k);
    if (picked.empty()) continue;
    const int c = static_cast<int>(picked.size());
    TarrayDD columns(n + 1, c + 1);
    for (int q = 1; q <= c; q++)
      for (int i = 1; i <= n; i++)
        columns[i][q] = data[i][picked[static_cast<std::size_t>(q - 1)]];
    const auto& choices = mixedchoices(mixedtype(t));
    std::int32_t failed = 0;
    if (positions[t] >= 0 && positions[t] < static_cast<std::int32_t>(choices.size()))
      choices[static_cast<std::size_t>(positions[t])].routine(columns, typed[t], n, c, failed, true);
    else
      failed = 1;
    if (failed == 0) weight[t] = c;
  }
  const double w = weight[0] + weight[1] + weight[2] + weight[3];
  if (w < 1) return false;
  for (int i = 1; i <= n; i++)
    for (int j = 1; j <= n; j++) {
      double s = 0;
      for (int t = 0; t < 4; t++)
        if (weight[t] > 0) s += weight[t] * typed[t][i][j];
      d[i][j] = s / w;
    }
  return true;
}

// Each type's matrix added into the result as it is made gives the average of all of them held
// at once, bit for bit: one type, all four, a type whose index fails (a position the list lacks, a
// correlation of a constant column), and none left, which says so; and the progress of an
// enclosing scope runs once over the whole matrix.
TEST(mixeddist, typesaddedinasmadeequalallheld) {
  const int n = 40, m = 8;
  TarrayDD data(n + 1, m + 1);
  for (int i = 1; i <= n; i++)
    for (int k = 1; k <= m; k++) {
      const int h = (i * 7919 + k * 104729 + i * k * 31) % 1009;
      data[i][k] = k <= 3 ? h / 10.0 + k : k <= 5 ? h % 7 : k == 6 ? h % 4 : h % 2;
    }
  struct testcase {
    const char* name;
    std::vector<std::string> types;
    std::array<std::int32_t, 4> positions;
    bool fails;
  };
  const std::vector<testcase> cases = {
      {"numeric only", {"-", "-", "-", "-", "-", "-", "-", "-"}, {0, 0, 0, 0}, false},
      {"four types",
       {"-", "-", "-", "Ordinal", "Ordinal", "Nominal", "Binary", "Binary"},
       {2, 1, 0, 3},
       false},
      {"ordinal and binary, the last of each",
       {"Ordinal", "Ordinal", "Ordinal", "Binary", "Binary", "Ordinal", "Binary", "Binary"},
       {0, 4, 0, 6},
       false},
      {"a position the list lacks",
       {"-", "-", "-", "Ordinal", "Ordinal", "Nominal", "Binary", "Binary"},
       {0, 9, 0, 1},
       false},
      {"no index left", {"-", "-", "-", "-", "-", "-", "-", "-"}, {99, 0, 0, 0}, true},
  };
  for (const testcase& k : cases) {
    SCOPED_TRACE(k.name);
    std::array<std::int32_t, 4> positions = k.positions;
    TarrayDD d, reference;
    std::int32_t err = 0;
    double last = -1;
    int backwards = 0;
    {
      const Tdistanceprogress scope([&](double done, double total) {
        if (done / total < last) ++backwards;
        last = done / total;
      });
      mixeddist(data, d, n, m, k.types, err, true, positions[0], positions[1], positions[2], positions[3],
                nullptr);
    }
    EXPECT_EQ(err != 0, k.fails);
    EXPECT_EQ(mixedwithallmatrices(data, reference, n, m, k.types, k.positions), !k.fails);
    EXPECT_EQ(backwards, 0);
    if (k.fails) continue;
    EXPECT_GT(last, 0.5);
    int differ = 0;
    for (int i = 1; i <= n; i++)
      for (int j = 1; j <= n; j++)
        differ += std::memcmp(&d[i][j], &reference[i][j], sizeof(double)) != 0;
    EXPECT_EQ(differ, 0);
  }
}

}  // namespace test_distances
