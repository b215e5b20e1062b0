// Tests of multivariate normality on centred data: Mardia's multivariate skewness (with its
// small-sample correction) and kurtosis, and the Doornik-Hansen omnibus test on the variables
// transformed to uncorrelated unit variance. Nothing here holds an n x n matrix, so samples of
// hundreds of thousands of rows stay within memory of the order of the data.
#pragma once

#include <cstdint>
#include <functional>

#include "numlib/arrays.h"

namespace lumo {

// Why a test could not be made; the messages are the callers'.
// overflow: a covariance left the range of a double (a value near 1e300).
enum class Tmultinormfail { none, zerovariance, notfullrank, singular, overflow };

struct Tmultinormresult {
  Tmultinormfail fail = Tmultinormfail::none;
  int rank = 0;  // with notfullrank: the axes before the first eigenvalue of R below 1e-10
  // Doornik-Hansen; omnibus false when a transformation was undefined (too few rows)
  bool omnibus = false;
  double Ep = 0, omnibusp = 0;
  // Mardia
  bool illconditioned = false;  // the skewness sum came out negative and was replaced by 0.0001
  double b1p = 0, b2p = 0, df = 0, A = 0, Ap = 0, Ac = 0, Acp = 0, z = 0, zp = 0;
};

// X[1..n][1..p], every column already centred. The covariance divisor is n - 1. progress, when
// given, hears how far the passes over the rows have come (done of total) and may end the
// computation by throwing.
Tmultinormresult multinormtests(const TarrayDD& X, int n, int p,
                                const std::function<void(double done, double total)>& progress = {});

// The cross-products of the centred columns divided by n - 1 into C (p x p).
void centredcovariance(const TarrayDD& X, int n, int p, TarrayDD& C);
// The same, with step called before each row r.
void centredcovariance(const TarrayDD& X, int n, int p, TarrayDD& C, const std::function<void(int row)>& step);

}  // namespace lumo
