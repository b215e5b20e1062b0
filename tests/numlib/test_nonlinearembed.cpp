#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "numlib/nonlinearembed.h"

using namespace lumo;

namespace test_nonlinearembed {

using rows = std::vector<std::vector<double>>;

TarrayDD matrix(const rows& r) {
  const std::int32_t n = std::int32_t(r.size()), m = std::int32_t(r[0].size());
  TarrayDD a(n + 1, m + 1);
  for (std::int32_t i = 1; i <= n; ++i)
    for (std::int32_t j = 1; j <= m; ++j)
      a[i][j] = r[i - 1][j - 1];
  return a;
}

// Euclidean distances between the rows of x, squared when asked.
TarrayDD distances(const rows& x, bool squared) {
  const std::int32_t n = std::int32_t(x.size());
  TarrayDD d(n + 1, n + 1);
  for (std::int32_t i = 1; i <= n; ++i)
    for (std::int32_t j = 1; j <= n; ++j) {
      double s = 0;
      for (std::size_t c = 0; c < x[0].size(); ++c)
        s += (x[i - 1][c] - x[j - 1][c]) * (x[i - 1][c] - x[j - 1][c]);
      d[i][j] = squared ? s : std::sqrt(s);
    }
  return d;
}

const rows F1 = {{2, 4, 1}, {3, 1, 5}, {6, 5, 2}, {7, 3, 6}, {4, 8, 3}, {5, 2, 7}};

void expectclose(const TarrayDD& got, const rows& want, double rel) {
  for (std::size_t i = 0; i < want.size(); ++i)
    for (std::size_t j = 0; j < want[i].size(); ++j)
      EXPECT_NEAR(got[i + 1][j + 1], want[i][j], rel * std::fabs(want[i][j]) + 1e-300)
          << i + 1 << "," << j + 1;
}

TEST(nonlinearembed, nearestneighboursbreaktiesbynumberandskipthesentinel) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Row 1 sees 3 at distance 1, then 2, 4 and 6 tied at 2; 5 is "no edge" and 7 undefined.
  TarrayDD d = matrix({{0, 2, 1, 2, nonlinearsentinel, 2, nan},
                       {2, 0, 1, 1, 1, 1, 1},
                       {1, 1, 0, 1, 1, 1, 1},
                       {2, 1, 1, 0, 1, 1, 1},
                       {9, 1, 1, 1, 0, 1, 1},
                       {2, 1, 1, 1, 1, 0, 1},
                       {nan, 1, 1, 1, 1, 1, 0}});
  std::vector<std::int32_t> found;
  struct want {
    std::int32_t k;
    std::vector<std::int32_t> rows;
  };
  for (const want& w : {want{0, {}}, want{1, {3}}, want{3, {3, 2, 4}}, want{9, {3, 2, 4, 6}}}) {
    nearestneighbours(d, 7, 1, w.k, found);
    EXPECT_EQ(found, w.rows) << w.k;
  }
}

// The fuzzy graph of F1 (squared Euclidean distances) for the target 5, against a numpy
// transcription of the membership, bisection and symmetrising steps computed once:
//   rho_i = min_j d2_ij; bisect sigma on [0, 1000], 20 rounds, k = 2**sum(exp(-max(d2 - rho, 0)/s));
//   P = (prob + prob.T)/2.
TEST(nonlinearembed, fuzzygraphofF1) {
  const TarrayDD d2 = distances(F1, true);
  const TarrayD rho = umap::nearestdistances(d2, 6);
  const double wantrho[] = {18, 9, 14, 6, 14, 6};
  for (int i = 1; i <= 6; ++i)
    EXPECT_EQ(rho[i], wantrho[i - 1]);
  const rows want = {
      {1.0, 1.076264921909e-01, 6.194163698336e-01, 1.909800836475e-03, 2.426431445052e-01,
       1.309184918875e-04},
      {1.076264921909e-01, 1.0, 1.638135384446e-02, 1.728916597487e-01, 4.210244639068e-03,
       6.609369096644e-01},
      {6.194163698336e-01, 1.638135384446e-02, 1.0, 1.178930215088e-01, 1.0, 2.803289009873e-04},
      {1.909800836475e-03, 1.728916597487e-01, 1.178930215088e-01, 1.0, 1.778109128872e-02, 1.0},
      {2.426431445052e-01, 4.210244639068e-03, 1.0, 1.778109128872e-02, 1.0, 3.621807553824e-03},
      {1.309184918875e-04, 6.609369096644e-01, 2.803289009873e-04, 1.0, 3.621807553824e-03, 1.0}};
  expectclose(umap::fuzzygraph(d2, 6, 5), want, 1e-9);
}

// Since the point itself and its nearest neighbour each weigh 1, 2^sum is at least 4: a target
// below that is never reached and every round halves the upper end, leaving 1000/2^20. Two
// identical rows are each other's nearest at distance 0.
TEST(nonlinearembed, widthsearchlimits) {
  const TarrayDD d2 = distances({{0, 0}, {0, 0}, {3, 0}, {0, 5}}, true);
  const TarrayD rho = umap::nearestdistances(d2, 4);
  EXPECT_EQ(rho[1], 0);
  EXPECT_EQ(rho[2], 0);
  EXPECT_EQ(rho[3], 9);
  for (double target : {1.0, 3.0, 4.0})
    EXPECT_EQ(umap::sigma_binary_search(4, target, d2, rho, 4), 1000.0 / (1 << 20)) << target;
  // Row 3 has itself and two nearest at 1, so 2^sum = 2^(3 + exp(-25/sigma)): 12 is reached near
  // sigma = 25/ln(1/(log2(12) - 3)).
  const double sigma = umap::sigma_binary_search(3, 12, d2, rho, 4);
  EXPECT_NEAR(sigma, 25 / std::log(1 / (std::log2(12.0) - 3)), 2e-3);
  TarrayD p;
  umap::prob_high_dim(p, sigma, 3, d2, rho, 4);
  EXPECT_EQ(p[1], 1);
  EXPECT_EQ(p[3], 1);
  EXPECT_NEAR(umap::k(p, 4), 12, 1e-3);
}

// R: optim of sum((y - 1/(1 + a x^(2b)))^2) on x = 0, 0.01, ..., 9.99 from (1, 1).
TEST(nonlinearembed, membershipcurvefit) {
  struct fit {
    double mindist, a, b;
  };
  for (const fit& f : {fit{0.2, 1.271161, 1.072452}, fit{0.5, 0.574481, 1.371288}}) {
    double a = 0, b = 0;
    umap::find_ab(a, b, f.mindist);
    EXPECT_NEAR(a, f.a, 1e-3) << f.mindist;
    EXPECT_NEAR(b, f.b, 1e-3) << f.mindist;
  }
}

// The gradient at a small layout, with the fuzzy graph above, against numpy:
//   diff = Y[:, None] - Y[None]; s = (diff**2).sum(-1); inv = 1/(a s**b + 1); Z = 1/(s + 0.001)
//   Q = (1 - P) @ Z, diagonal 0, rows / row sums; fact = a P (s + 1e-8)**(b - 1) - Q
//   grad = 2 b (diff * (fact inv)[..., None]).sum(1)
TEST(nonlinearembed, crossentropygradient) {
  const TarrayDD P = umap::fuzzygraph(distances(F1, true), 6, 5);
  const TarrayDD Y = matrix({{0.1, 0.2}, {-0.3, 0.5}, {0.7, -0.1}, {0.0, 0.0}, {-0.5, -0.6}, {0.4, 0.9}});
  const rows want = {{-0.495577429842, 0.528130172563}, {-0.409457147901, -0.718762007234},
                     {1.150922702868, 0.598264881157},  {-0.501819912559, -1.163179124033},
                     {-0.821730605522, 0.056697072332}, {0.939149877098, 0.724312722864}};
  TarrayDD g(7, 3);
  umap::CE_gradient(g, P, Y, 1.2712, 1.0725, 6, {});
  expectclose(g, want, 1e-9);
  // The product split into halves gives the same bits as the whole.
  TarrayDD split(7, 3);
  umap::CE_gradient(split, P, Y, 1.2712, 1.0725, 6,
                    [](const TarrayDD& p, const TarrayDD& z, std::int32_t n, TarrayDD& q) {
                      umap::complementproduct(p, z, n, 4, n, q);
                      umap::complementproduct(p, z, n, 1, 3, q);
                    });
  for (int i = 1; i <= 6; ++i)
    for (int c = 1; c <= 2; ++c)
      EXPECT_EQ(split[i][c], g[i][c]);
}

// Two rows have no third eigenvalue; no neighbours, or a kernel over distances all 0, divide by
// nothing: the layout stays finite and the kernel leaves the unweighted graph.
TEST(nonlinearembed, spectraldegeneratecases) {
  TarrayDD y(3, 3);
  umap::SpectralEmbedding(distances({{0, 0}, {1, 1}}, true), y, 2, 1, false);
  EXPECT_EQ(y[1][2], 0);
  EXPECT_EQ(y[2][2], 0);
  EXPECT_NEAR(std::fabs(y[1][1]), std::sqrt(0.5), 1e-12);

  const TarrayDD same = distances({{1, 1}, {1, 1}, {1, 1}, {1, 1}}, true);
  TarrayDD plain(5, 3), kernel(5, 3), none(5, 3);
  umap::SpectralEmbedding(same, plain, 4, 2, false);
  umap::SpectralEmbedding(same, kernel, 4, 2, true);
  umap::SpectralEmbedding(same, none, 4, 0, true);
  for (int i = 1; i <= 4; ++i)
    for (int c = 1; c <= 2; ++c) {
      EXPECT_EQ(kernel[i][c], plain[i][c]);
      EXPECT_TRUE(std::isfinite(plain[i][c]));
      EXPECT_TRUE(std::isfinite(none[i][c]));
    }
}

// Eight points along an arc, 2 nearest neighbours: the chain's geodesic distances against scipy,
//   W[i, j] = D[i, j] for the 2 nearest (ties by number), symmetric;
//   scipy.sparse.csgraph.shortest_path(W, method='D', directed=False)
TEST(nonlinearembed, geodesicdistancesalongachain) {
  const rows arc = {{3, 0},          {3.1, 1.132},    {1.986, 2.044},  {0.843, 3.035},
                    {-0.535, 2.952}, {-2.239, 2.506}, {-2.441, 1.154}, {-2.997, 0.125}};
  const rows want = {
      {0, 1.1364083773, 2.281694984, 3.7944837994, 5.1749811735, 6.9363817526, 8.3033887021, 9.4351264375},
      {1.1364083773, 0, 1.4397013579, 2.9524901733, 4.3329875475, 6.0943881265, 7.4613950761, 8.5931328114},
      {2.281694984, 1.4397013579, 0, 1.5127888154, 2.8932861895, 4.6546867686, 6.0216937181, 7.1534314535},
      {3.7944837994, 2.9524901733, 1.5127888154, 0, 1.3804973741, 3.1418979532, 4.5089049027, 5.6406426381},
      {5.1749811735, 4.3329875475, 2.8932861895, 1.3804973741, 0, 1.7614005791, 3.1284075286, 4.2601452639},
      {6.9363817526, 6.0943881265, 4.6546867686, 3.1418979532, 1.7614005791, 0, 1.3670069495, 2.4987446848},
      {8.3033887021, 7.4613950761, 6.0216937181, 4.5089049027, 3.1284075286, 1.3670069495, 0, 1.169605489},
      {9.4351264375, 8.5931328114, 7.1534314535, 5.6406426381, 4.2601452639, 2.4987446848, 1.169605489, 0}};
  expectclose(geodesicdistances(distances(arc, false), 8, 2), want, 1e-9);
}

// Two far groups with one neighbour each: no path crosses the gap, whose pairs keep "no edge";
// no neighbours at all leave every pair so.
TEST(nonlinearembed, geodesicdistancesofseparatecomponents) {
  const TarrayDD d = distances({{0, 0}, {1, 0}, {0, 2}, {50, 50}, {51, 50}, {50, 52}}, false);
  const TarrayDD G = geodesicdistances(d, 6, 1);
  EXPECT_EQ(G[3][2], 3.0);  // 3 -> 1 -> 2
  for (int i = 1; i <= 3; ++i)
    for (int j = 4; j <= 6; ++j) {
      EXPECT_EQ(G[i][j], nonlinearsentinel);
      EXPECT_EQ(G[j][i], nonlinearsentinel);
    }
  const TarrayDD none = geodesicdistances(d, 6, 0);
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j)
      EXPECT_EQ(none[i][j], i == j ? 0 : nonlinearsentinel);
}

}  // namespace test_nonlinearembed
