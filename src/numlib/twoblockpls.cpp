#include "numlib/twoblockpls.h"

#include <algorithm>

#include "numlib/eigen.h"
#include "numlib/randomgenerators.h"
#include "numlib/svd.h"

namespace lumo {

void plscovar(const TarrayDD& arr, int M, int p1, int p2, const TarrayI& perm, TarrayDD& R12) {
  R12 = TarrayDD(p1 + 1, p2 + 1);
  // One rank-one update per row keeps the inner loop on contiguous rows of R12 and of the data.
  for (int k = 1; k <= M; ++k) {
    const double* a = arr[perm[k]];
    const double* b = arr[k] + p1;
    for (int i = 1; i <= p1; ++i) {
      const double ai = a[i];
      double* row = R12[i];
      for (int j = 1; j <= p2; ++j)
        row[j] += ai * b[j];
    }
  }
  const double divisor = M - 1;
  for (int i = 1; i <= p1; ++i)
    for (int j = 1; j <= p2; ++j)
      R12[i][j] /= divisor;
}

bool plsdecompose(const TarrayDD& R12, int p1, int p2, TarrayDD& F1, TarrayD& D, TarrayDD& F2, bool quiet) {
  F1 = R12;
  D = TarrayD(p2 + 1);
  F2 = TarrayDD(p2 + 1, p2 + 1);
  std::int32_t err = 0;
  svdecompose(F1, p1, p2, D, F2, err, false, quiet);
  if (err) return false;
  // Both vector sets follow the p2 values: the block-2 vectors have p2 rows, the block-1 ones p1.
  sorteigen2(D, F2, F1, p2, p1);
  return true;
}

void plspermutationtest(const TarrayDD& arr, int M, int p1, int p2, const TarrayD& D, int n, TarrayD& p,
                        const std::function<void(int round)>& step) {
  const int pmin = std::min(p1, p2);
  double S = 0;
  for (int k = 1; k <= pmin; ++k)
    S += D[k] * D[k];
  TarrayI perm(M + 1), count(pmin + 1);
  for (int k = 1; k <= M; ++k)
    perm[k] = k;
  TarrayDD R12, F1, F2;
  TarrayD s;
  for (int round = 1; round <= n; ++round) {
    if (step) step(round);
    for (int q = M; q >= 2; --q) {
      const int r = static_cast<int>(uniformrandom() * q) + 1;
      std::swap(perm[r], perm[q]);
    }
    plscovar(arr, M, p1, p2, perm, R12);
    // Messages stay quiet here: a failed round counts for nothing and would otherwise stop the
    // loop with a dialog each time.
    if (!plsdecompose(R12, p1, p2, F1, s, F2, true)) continue;
    double Sp = 0;
    for (int k = 1; k <= pmin; ++k)
      Sp += s[k] * s[k];
    for (int k = 1; k <= pmin; ++k) {
      const double share = Sp == 0 ? 0 : s[k] * s[k] / Sp;
      if (share >= D[k] * D[k] / S) ++count[k];
    }
  }
  p = TarrayD(pmin + 1);
  for (int k = 1; k <= pmin; ++k)
    p[k] = (count[k] + 1.0) / (n + 1.0);
}

}  // namespace lumo
