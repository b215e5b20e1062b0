// The script routines for statistics: descriptive statistics, covariance and correlation, the
// straight-line fit, distribution functions and quantiles, random numbers and the Fresnel integrals.
// The missing value 2147483647 stands for a result that too few data leave undefined.
#include <cmath>
#include <limits>

#include "numlib/descriptivestats.h"
#include "numlib/distributions.h"
#include "numlib/mathfunctions.h"
#include "numlib/randomgenerators.h"
#include "numlib/twosampletests.h"
#include "scripting/scriptUnit.h"
#include "scripting/scriptarrays.h"

namespace lumo {

using script::scriptarray;

namespace {

// The known elements of a vector, in order.
TarrayD knownvalues(const TarrayD& x) {
  std::ptrdiff_t n = 0;
  for (std::ptrdiff_t i = 1; i < x.length(); ++i)
    if (x[i] != missingvalue) ++n;
  TarrayD known(n + 1);
  n = 0;
  for (std::ptrdiff_t i = 1; i < x.length(); ++i)
    if (x[i] != missingvalue) known[++n] = x[i];
  return known;
}

// The pairs of x and y where both are known; false (with the result set to the missing value) when
// the vectors differ in length or leave two pairs or fewer.
bool knownpairs(script::machine& m, TarrayD& x, TarrayD& y) {
  const std::int64_t nx = m.arg(0).array()->high(1), ny = m.arg(1).array()->high(1);
  if (nx != ny) {
    m.setresult(script::value(std::int64_t(2147483647)));
    return false;
  }
  const TarrayD a = scriptvector(m.arg(0)), b = scriptvector(m.arg(1));
  std::ptrdiff_t n = 0;
  for (std::ptrdiff_t i = 1; i < a.length(); ++i)
    if (a[i] != missingvalue && b[i] != missingvalue) ++n;
  if (n <= 2) {
    m.setresult(script::value(std::int64_t(2147483647)));
    return false;
  }
  x = TarrayD(n + 1);
  y = TarrayD(n + 1);
  n = 0;
  for (std::ptrdiff_t i = 1; i < a.length(); ++i)
    if (a[i] != missingvalue && b[i] != missingvalue) {
      ++n;
      x[n] = a[i];
      y[n] = b[i];
    }
  return true;
}

bool botharrays(script::machine& m) { return m.arg(0).isarray() && m.arg(1).isarray(); }

script::value vectorof(std::initializer_list<double> values) {
  auto a = scriptarray::vector(std::int64_t(values.size()));
  size_t k = 0;
  for (double v : values)
    a->items()[k++] = script::value(v);
  return script::value(std::move(a));
}

}  // namespace

void TscriptForm::meanProc(script::machine& m) {
  const TarrayD known = knownvalues(scriptvector(m.arg(0)));
  const std::ptrdiff_t n = known.length() - 1;
  double sum = 0;
  for (std::ptrdiff_t i = 1; i <= n; ++i)
    sum += known[i];
  m.setresult(script::value(n > 0 ? sum / double(n) : missingvalue));
}

void TscriptForm::medianProc(script::machine& m) {
  const TarrayD known = knownvalues(scriptvector(m.arg(0)));
  m.setresult(script::value(known.length() > 1 ? median(known) : missingvalue));
}

// Every element counts here, missing values too: the library routine takes them as numbers.
void TscriptForm::skewProc(script::machine& m) {
  m.setresult(script::value(skewness(scriptvector(m.arg(0)))));
}
void TscriptForm::kurtosisProc(script::machine& m) {
  m.setresult(script::value(kurtosis(scriptvector(m.arg(0)))));
}

void TscriptForm::covProc(script::machine& m) {
  if (!m.arg(0).isarray()) return;
  const TarrayDD a = scriptmatrix(m.arg(0));
  const std::ptrdiff_t rows = a.length() - 1, cols = a.width() - 1;
  // Each column is centred on all its own known values, not only on the rows it shares with the other.
  TarrayD means(cols + 1);
  for (std::ptrdiff_t j = 1; j <= cols; ++j) {
    double sum = 0;
    std::ptrdiff_t n = 0;
    for (std::ptrdiff_t i = 1; i <= rows; ++i)
      if (a[i][j] != missingvalue) {
        sum += a[i][j];
        ++n;
      }
    means[j] = n > 0 ? sum / double(n) : missingvalue;
  }
  auto r = scriptarray::matrix(cols, cols);
  for (std::ptrdiff_t j = 1; j <= cols; ++j)
    for (std::ptrdiff_t k = j; k <= cols; ++k) {
      double sum = 0;
      std::ptrdiff_t n = 0;
      for (std::ptrdiff_t i = 1; i <= rows; ++i)
        if (a[i][j] != missingvalue && a[i][k] != missingvalue) {
          sum += (a[i][j] - means[j]) * (a[i][k] - means[k]);
          ++n;
        }
      const double c = n >= 2 ? sum / double(n - 1) : missingvalue;
      r->at(j, k) = script::value(c);
      r->at(k, j) = script::value(c);
    }
  m.setresult(script::value(std::move(r)));
}

void TscriptForm::pearsonrProc(script::machine& m) {
  if (!botharrays(m)) return;
  TarrayD x, y;
  if (!knownpairs(m, x, y)) return;
  const std::ptrdiff_t n = x.length() - 1;
  double mx = 0, my = 0;
  for (std::ptrdiff_t i = 1; i <= n; ++i) {
    mx += x[i];
    my += y[i];
  }
  mx /= double(n);
  my /= double(n);
  double sxy = 0, sxx = 0, syy = 0;
  for (std::ptrdiff_t i = 1; i <= n; ++i) {
    sxy += (x[i] - mx) * (y[i] - my);
    sxx += (x[i] - mx) * (x[i] - mx);
    syy += (y[i] - my) * (y[i] - my);
  }
  // The small term keeps a constant vector from dividing by zero.
  m.setresult(script::value(sxy / (std::sqrt(sxx * syy) + 1e-20)));
}

void TscriptForm::spearmanrsProc(script::machine& m) {
  if (!botharrays(m)) return;
  TarrayD x, y;
  if (!knownpairs(m, x, y)) return;
  double D, zd, probd, rs, probrs;
  spearmancorr(x, y, std::int32_t(x.length() - 1), D, zd, probd, rs, probrs);
  m.setresult(script::value(rs));
}

void TscriptForm::linfitProc(script::machine& m) {
  if (!botharrays(m)) return;
  const TarrayD x = scriptvector(m.arg(0));
  const std::int64_t n = x.length() - 1;
  if (n > std::numeric_limits<std::int32_t>::max()) throw rangeerror();
  const TarrayD y = scriptvector(m.arg(1), n);
  const TarrayD sig(n + 1);
  // What the fit cannot estimate (x without spread, too few pairs) stays missing.
  double a = missingvalue, b = missingvalue, siga = missingvalue, sigb = missingvalue, chi2 = missingvalue,
         q = missingvalue;
  bool err = false;
  linefit(x, y, std::int32_t(n), sig, 0, a, b, siga, sigb, chi2, q, false, err);
  m.setresult(vectorof({b, a, sigb, siga}));
}

void TscriptForm::tanProc(script::machine& m) { m.setresult(script::value(std::tan(m.argfloat(0)))); }

void TscriptForm::arctan2Proc(script::machine& m) {
  m.setresult(script::value(std::atan2(m.argfloat(0), m.argfloat(1))));
}

void TscriptForm::fresnelProc(script::machine& m) {
  double s = missingvalue, c = missingvalue;
  fresnelintegrals(m.argfloat(0), s, c);
  m.setresult(vectorof({s, c}));
}

void TscriptForm::gaussProc(script::machine& m) {
  const double mean = m.argfloat(0), sd = m.argfloat(1);
  m.setresult(script::value(normalrandom() * sd + mean));
}

void TscriptForm::gammaProc(script::machine& m) {
  m.setresult(script::value(gammarandom(scriptint32(m.arg(0)))));
}

void TscriptForm::invnormProc(script::machine& m) {
  const double p = m.argfloat(0);
  // Outside [0, 1) the quantile has no value.
  double z = missingvalue;
  if (p >= 0 && p < 1) invnormal(p, z);
  m.setresult(script::value(z));
}

void TscriptForm::cumulnormProc(script::machine& m) {
  const double x = m.argfloat(0), sd = m.argfloat(1);
  m.setresult(script::value(std::min(erfc(-x / (sd * std::sqrt(2.0))) / 2, 1.0)));
}

void TscriptForm::invchi2Proc(script::machine& m) {
  const double p = m.argfloat(0), df = m.argfloat(1);
  // A bisection that did not settle has shown its message; its last value is returned.
  std::int32_t err = 0;
  m.setresult(script::value(GETCHI2(df, p, err)));
}

void TscriptForm::studentpProc(script::machine& m) {
  const double t = m.argfloat(0), df = m.argfloat(1);
  m.setresult(script::value(incompletebeta(df / 2, 0.5, df / (df + t * t))));
}

}  // namespace lumo
