/*
 * Fits a line of y on x by generalised least squares, with covariances taken from a tree, and
 * scans lambda for the likelihoods. phylogeneticmatrix turns shared root distances into C, from
 * which keeprows can cut a subset such as one without the rows rootleafrows finds.
 * scaleoffdiagonal then applies lambda: pglsfit inverts the result for one given value, while
 * lambdaprofiles factors it anew at each step and solves for the ones, x and y. Numerical failures
 * come back as codes or step numbers. Matrices and value arrays count from 1, the list of kept
 * rows from 0.
 */
#include "numlib/pgls.h"

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

#include "numlib/linearsystems.h"

namespace lumo {

namespace {

constexpr std::int32_t notused = 2147483647;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// A node that lacks either child counts as a leaf, so one with a single child does too, although
// the tree walks below still go on into that child.
bool isleaf(const nodeT* n) { return !n->left || !n->right; }

bool holds(const setofbyte2& s, std::int32_t t) {
  if (t < 0 || t > 511) return false;
  // The 512 possible taxa are split over two sets of 256: taxon 300 is bit 44 of the second.
  return t < 256 ? s[0].test(static_cast<std::size_t>(t)) : s[1].test(static_cast<std::size_t>(t - 256));
}

bool holdsboth(const nodeT* n, std::int32_t a, std::int32_t b) {
  return holds(n->taxa, a) && holds(n->taxa, b);
}

// The most recent common ancestor of taxa a and b: down from the root while a child holds both.
const nodeT* findhighest(std::int32_t a, std::int32_t b, const nodeT* root) {
  const nodeT* highest = nullptr;
  const nodeT* n = root;
  // Relies on the taxa sets that phylogeneticmatrix fills from the leaves up. When the root lacks
  // one of the two taxa the loop does not start and the answer is null.
  while (n && holdsboth(n, a, b)) {
    highest = n;
    if (n->left && holdsboth(n->left, a, b))
      n = n->left;
    else if (n->right && holdsboth(n->right, a, b))
      n = n->right;
    else
      n = nullptr;
  }
  return highest;
}

double dot(const TarrayD& a, const TarrayD& b, std::int32_t n) {
  double s = 0;
  for (std::int32_t i = 1; i <= n; ++i)
    s += a[i] * b[i];
  return s;
}

double sum(const TarrayD& a, std::int32_t n) {
  double s = 0;
  for (std::int32_t i = 1; i <= n; ++i)
    s += a[i];
  return s;
}

// Inverts a 2 x 2 matrix as the other inversions are done, by Gauss-Jordan elimination without its
// messages; false when it is singular.
bool invert2(TarrayDD& a) {
  TarrayDD none;
  std::int32_t err = 0;
  // With 0 right-hand sides only the inverse is wanted, which replaces a; none merely fills the
  // argument.
  Gauss(a, 2, none, 0, err, true);
  return err == 0;
}

TarrayDD matrix2(double a11, double a12, double a21, double a22) {
  TarrayDD a(3, 3);
  a[1][1] = a11;
  a[1][2] = a12;
  a[2][1] = a21;
  a[2][2] = a22;
  return a;
}

// Solves V w = b in place with the factors ludecompose left in a and its row exchanges indx.
void lubacksubstitute(const TarrayDD& a, std::int32_t n, const TarrayI& indx, TarrayD& b) {
  // Forward pass through the lower triangle, whose diagonal of ones is not stored, so nothing is
  // divided. The row exchanges are applied on the way: b[indx[i]] is the value for row i, and the
  // old b[i] takes its place.
  for (std::int32_t i = 1; i <= n; ++i) {
    const std::int32_t ip = indx[i];
    double s = b[ip];
    b[ip] = b[i];
    const double* row = a[i];
    for (std::int32_t j = 1; j < i; ++j)
      s -= row[j] * b[j];
    b[i] = s;
  }
  // Backward pass through the upper triangle. It divides by the pivots, which lambdaprofiles has
  // checked before it calls.
  for (std::int32_t i = n; i >= 1; --i) {
    const double* row = a[i];
    double s = b[i];
    for (std::int32_t j = i + 1; j <= n; ++j)
      s -= row[j] * b[j];
    b[i] = s / row[i];
  }
}

// One lambda of the profile: V^-1 times the ones, x and y, and ln |det V|.
struct Tlambdastep {
  TarrayD w1, wx, wy;
  double logdet = 0;
};

// z - alpha, and V^-1 times it.
struct Tdeviation {
  TarrayD e, we;
};

// The GLS mean of z, (1' V^-1 z)/(1' V^-1 1).
double estimate_alpha(const Tlambdastep& s, const TarrayD& z, std::int32_t n) {
  // V is symmetric, so w1 serves as 1' V^-1 in both sums. With V the identity this is the plain
  // mean.
  return dot(s.w1, z, n) / sum(s.w1, n);
}

Tdeviation deviation(const Tlambdastep& s, const TarrayD& z, const TarrayD& wz, double alpha,
                     std::int32_t n) {
  Tdeviation d{TarrayD(n + 1), TarrayD(n + 1)};
  for (std::int32_t i = 1; i <= n; ++i) {
    d.e[i] = z[i] - alpha;
    // V^-1 (z - alpha) is wz - alpha w1, so no further system has to be solved.
    d.we[i] = wz[i] - alpha * s.w1[i];
  }
  return d;
}

double loglikelihood(double sigma2, double logdetV, double quadratic, std::int32_t n) {
  // The callers pass sigma2 as quadratic / (n - 1), which makes the last term (n - 1)/2 at each
  // lambda; their profiles vary through sigma2 and the determinant.
  return -(n / 2.0) * std::log(2 * std::numbers::pi * sigma2) - logdetV / 2 - quadratic / (2 * sigma2);
}

}  // namespace

std::vector<std::int32_t> leaftaxa(const treeT& tree) {
  std::vector<std::int32_t> taxa;
  std::vector<const nodeT*> stack;
  if (tree.root) stack.push_back(tree.root);
  while (!stack.empty()) {
    const nodeT* v = stack.back();
    stack.pop_back();
    if (isleaf(v)) taxa.push_back(v->taxon);
    // The right child is pushed last and popped first, so the taxa are listed from right to left.
    if (v->left) stack.push_back(v->left);
    if (v->right) stack.push_back(v->right);
  }
  return taxa;
}

void phylogeneticmatrix(const treeT& tree, const TarrayI& index, const TarrayI& invindex, std::int32_t n,
                        TarrayDD& C, std::vector<bool>* leafrows) {
  C = TarrayDD(n + 1, n + 1);
  if (leafrows) leafrows->assign(static_cast<std::size_t>(n) + 1, false);
  treeP copy = nullptr;
  // The steps below overwrite branch lengths, sums and taxa sets, so they work on a copy. owner
  // disposes of it on every way out, the exception included.
  copytree(tree, copy);
  std::unique_ptr<treeT, treedisposer> owner(copy);
  nodeP root = copy->root;
  if (!root) return;
  // The two branches under the root count 0.
  root->parent = nullptr;
  for (nodeP n0 : {root, root->left, root->right})
    if (n0) {
      n0->branchlength = 0;
      n0->sum = 0;
    }

  // Pre-order (set_diagonal): root distances, and the diagonal from the leaves of rows used.
  std::vector<nodeP> order;
  std::vector<nodeP> stack{root};
  while (!stack.empty()) {
    nodeP v = stack.back();
    stack.pop_back();
    order.push_back(v);
    // A parent is popped before its children are pushed, so its sum is final here. Branch lengths
    // of 0, 2 and 3 down a path give 0, 2 and 5.
    v->sum = v->branchlength + (v->parent ? v->parent->sum : 0);
    if (isleaf(v)) {
      const std::int32_t j = invindex.at(v->taxon);
      // A leaf without a row of its own gets no diagonal element, but it stays in the tree and in
      // the taxa sets.
      if (j != notused) {
        C.at(j, j) = v->sum;
        if (leafrows) leafrows->at(static_cast<std::size_t>(j)) = true;
      }
    }
    if (v->right) stack.push_back(v->right);
    if (v->left) stack.push_back(v->left);
  }
  // Post-order (set_taxasets): every child comes after its parent in order.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    nodeP v = *it;
    v->taxa = setofbyte2{};
    if (isleaf(v)) {
      const std::int32_t t = v->taxon;
      // A taxon outside the two sets of 256 cannot be recorded, and its covariances could not be
      // looked up.
      if (t < 0 || t > 511) throw rangeerror();
      v->taxa[t / 256].set(static_cast<std::size_t>(t % 256));
    }
    for (nodeP c : {v->left, v->right})
      if (c) {
        v->taxa[0] |= c->taxa[0];
        v->taxa[1] |= c->taxa[1];
      }
  }
  for (std::int32_t j = 1; j <= n; ++j)
    for (std::int32_t l = 1; l < j; ++l) {
      // The covariance is the path two taxa share from the root: leaves at distances 5 and 4 whose
      // ancestor lies at 2 get 2 here and keep 5 and 4 on the diagonal.
      const nodeT* a = findhighest(index[j], index[l], root);
      C[j][l] = C[l][j] = a ? a->sum : 0;
    }
}

std::vector<std::int32_t> rootleafrows(const TarrayDD& C, const std::vector<bool>& leafrows, std::int32_t n) {
  std::vector<std::int32_t> rows;
  for (std::int32_t j = 1; j <= n; ++j)
    if (leafrows.at(static_cast<std::size_t>(j)) && C.at(j, j) == 0) rows.push_back(j);
  return rows;
}

void keeprows(const TarrayDD& C, const TarrayD& x, const TarrayD& y, const std::vector<std::int32_t>& keep,
              TarrayDD& Ckept, TarrayD& xkept, TarrayD& ykept) {
  const auto m = static_cast<std::int32_t>(keep.size());
  Ckept = TarrayDD(m + 1, m + 1);
  xkept = TarrayD(m + 1);
  ykept = TarrayD(m + 1);
  for (std::int32_t a = 1; a <= m; ++a) {
    // keep lists row numbers of C: with 1 and 3 in it, Ckept[1][2] is C[1][3].
    const std::int32_t j = keep[static_cast<std::size_t>(a - 1)];
    xkept[a] = x.at(j);
    ykept[a] = y.at(j);
    for (std::int32_t b = 1; b <= m; ++b)
      Ckept[a][b] = C.at(j, keep[static_cast<std::size_t>(b - 1)]);
  }
}

// The variances stay as they are and the covariances shrink: lambda 1 gives C back, 0 leaves the
// diagonal alone, and 0.5 turns a covariance of 2 into 1.
void scaleoffdiagonal(const TarrayDD& C, std::int32_t n, double lambda, TarrayDD& V) {
  V.setlength(n + 1, n + 1);
  for (std::int32_t j = 1; j <= n; ++j)
    for (std::int32_t l = 1; l <= n; ++l)
      V[j][l] = j == l ? C[j][l] : C[j][l] * lambda;
}

Tglsfailure pglsfit(const TarrayDD& C, std::int32_t n, double lambda, const TarrayD& x, const TarrayD& y,
                    Tglsfit& fit) {
  TarrayDD Vinv, none;
  scaleoffdiagonal(C, n, lambda, Vinv);
  std::int32_t err = 0;
  Gauss(Vinv, n, none, 0, err, true);
  if (err) return Tglsfailure::phylomatrix;
  // B = X' V^-1, rows for the ones and for x.
  TarrayD b1(n + 1), b2(n + 1);
  for (std::int32_t k = 1; k <= n; ++k) {
    const double* row = Vinv[k];
    for (std::int32_t j = 1; j <= n; ++j) {
      b1[j] += row[j];
      b2[j] += x[k] * row[j];
    }
  }
  // This is X' V^-1 X. A constant x makes its two rows proportional, so that no slope can be told
  // from the intercept.
  TarrayDD A = matrix2(sum(b1, n), dot(b1, x, n), sum(b2, n), dot(b2, x, n));
  if (!invert2(A)) return Tglsfailure::xcx;
  const double by1 = dot(b1, y, n), by2 = dot(b2, y, n);
  // Collected in a local and copied at the end, so a failed fit leaves the caller's fit as it was.
  Tglsfit f;
  f.intercept = A[1][1] * by1 + A[1][2] * by2;
  f.slope = A[2][1] * by1 + A[2][2] * by2;
  TarrayD e(n + 1);
  for (std::int32_t j = 1; j <= n; ++j)
    e[j] = y[j] - (f.intercept + f.slope * x[j]);
  double q = 0;
  for (std::int32_t k = 1; k <= n; ++k) {
    const double* row = Vinv[k];
    double s = 0;
    for (std::int32_t j = 1; j <= n; ++j)
      s += row[j] * e[j];
    q += e[k] * s;
  }
  // Two coefficients were estimated, so n has to exceed 2. The diagonal of the inverse in A times
  // s2 gives their variances.
  const double s2 = q / (n - 2);
  f.interceptstd = std::sqrt(A[1][1] * s2);
  f.slopestd = std::sqrt(A[2][2] * s2);
  fit = f;
  return Tglsfailure::none;
}

bool lambdaprofiles(const TarrayDD& C, std::int32_t n, const TarrayD& x, const TarrayD& y,
                    Tlambdaprofile& p) {
  p = Tlambdaprofile{};
  for (TarrayD* profile : {&p.xprofile, &p.yprofile, &p.bothprofile, &p.residprofile})
    profile->setlength(lambdasteps + 1);
  double max1 = -1e99, max2 = -1e99, maxboth = -1e99, maxresid = -1e99;
  double beta1 = 0, beta2 = 0;
  const TarrayD ones(n + 1, 1.0);
  TarrayDD V;
  TarrayI indx(n + 1);
  Tlambdastep s;
  for (std::int32_t l = 1; l <= lambdasteps; ++l) {
    // Step 1 is lambda 0 and neighbouring steps lie 0.001 apart.
    const double lambda = (l - 1) / 1000.0;
    // V has to be rebuilt from C at each step, because ludecompose replaces it with its factors.
    scaleoffdiagonal(C, n, lambda, V);
    double d = 1, sign = 0;
    bool ok = ludecompose(V, n, indx, d);
    ludeterminant(V, n, d, sign, s.logdet);
    // The same bound as the Gauss-Jordan inversion: a pivot below 1e-30 is no pivot.
    for (std::int32_t i = 1; i <= n && ok; ++i)
      ok = std::fabs(V[i][i]) >= 1e-30;
    if (!ok) {
      p.vfailure = l;
      return false;
    }
    // The solver overwrites its right-hand side, so it gets copies and x and y stay intact.
    s.w1 = ones;
    s.wx = x;
    s.wy = y;
    lubacksubstitute(V, n, indx, s.w1);
    lubacksubstitute(V, n, indx, s.wx);
    lubacksubstitute(V, n, indx, s.wy);

    // x and y alone, rate divisor n - 1.
    const double alphax = estimate_alpha(s, x, n), alphay = estimate_alpha(s, y, n);
    const Tdeviation dx = deviation(s, x, s.wx, alphax, n), dy = deviation(s, y, s.wy, alphay, n);
    const double qxx = dot(dx.e, dx.we, n), qyy = dot(dy.e, dy.we, n);
    const double qxy = dot(dx.e, dy.we, n), qyx = dot(dy.e, dx.we, n);
    const double Lx = loglikelihood(qxx / (n - 1), s.logdet, qxx, n);
    const double Ly = loglikelihood(qyy / (n - 1), s.logdet, qyy, n);

    // Jointly under K = S (x) V, S with divisor n - 2.
    double Lboth = nan;
    const double m = n - 2;
    TarrayDD S = matrix2(qxx / m, qxy / m, qyx / m, qyy / m);
    // Taken before invert2 replaces S by its inverse.
    const double detS = S[1][1] * S[2][2] - S[1][2] * S[2][1];
    if (invert2(S)) {
      // The quadratic form under the Kronecker product reduces to these four terms, without a
      // matrix of order 2n. As S is the q values over m, it comes to 2(n - 2), 16 for n = 10.
      const double quadratic = S[1][1] * qxx + S[1][2] * qxy + S[2][1] * qyx + S[2][2] * qyy;
      Lboth = -n * std::log(2 * std::numbers::pi) - (n * std::log(std::fabs(detS)) + 2 * s.logdet) / 2 -
              quadratic / 2;
    } else if (!p.kroneckerfailure) {
      // Steps count from 1, so 0 means no failure and only the first failing step is kept. Lboth
      // stays NaN for this lambda while the other three profiles go on.
      p.kroneckerfailure = l;
    }

    // Residuals of the GLS line, rate divisor n; the last betas stand when X' V^-1 X is singular.
    TarrayDD A = matrix2(sum(s.w1, n), sum(s.wx, n), dot(x, s.w1, n), dot(x, s.wx, n));
    if (invert2(A)) {
      const double r1 = sum(s.wy, n), r2 = dot(x, s.wy, n);
      beta1 = A[1][1] * r1 + A[1][2] * r2;
      beta2 = A[2][1] * r1 + A[2][2] * r2;
    } else if (!p.xcxfailure) {
      p.xcxfailure = l;
    }
    // V^-1 times the residuals is put together from wy, w1 and wx, which spares another solve.
    double qr = 0;
    for (std::int32_t i = 1; i <= n; ++i)
      qr += (y[i] - beta1 - beta2 * x[i]) * (s.wy[i] - beta1 * s.w1[i] - beta2 * s.wx[i]);
    const double sigma2r = qr / n;
    const double Lr = -(n / 2.0) * std::log(2 * std::numbers::pi) - (n * std::log(sigma2r) + s.logdet) / 2 -
                      qr / (2 * sigma2r);

    p.xprofile[l] = Lx;
    p.yprofile[l] = Ly;
    p.bothprofile[l] = Lboth;
    p.residprofile[l] = Lr;
    // Strictly greater only, so a tie keeps the smaller lambda and NaN never wins.
    auto take = [&](double value, double& best, double& at) {
      if (value > best) {
        best = value;
        at = lambda;
      }
    };
    take(Lx, max1, p.lambdamax1);
    take(Ly, max2, p.lambdamax2);
    take(Lboth, maxboth, p.lambdamaxboth);
    take(Lr, maxresid, p.lambdamaxresid);
  }
  return true;
}

}  // namespace lumo
