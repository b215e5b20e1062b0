// The script routines that make arrays and take them apart, apply a function element by element and
// do matrix algebra. The decompositions work on one-based copies and hand back new arrays.
#include <cmath>
#include <limits>

#include "numlib/eigen.h"
#include "numlib/linearsystems.h"
#include "numlib/svd.h"
#include "scripting/scriptUnit.h"
#include "scripting/scriptarrays.h"

namespace lumo {

using script::scriptarray;
using script::scriptfault;

namespace {

// The upper bound of a dimension the array must have.
std::int64_t upper(const scriptarray& a, int dim) {
  if (dim > a.dimcount()) throw scriptfault("Array dimension out of range");
  return std::max<std::int64_t>(a.high(dim), 0);
}

// A NaN, or an infinity from a finite value, is a floating-point error of the run, as for the
// engine's own functions.
double checkedresult(double r, double x) {
  if (std::isnan(r) && !std::isnan(x)) throw scriptfault("Invalid floating point operation");
  if (std::isinf(r) && std::isfinite(x)) throw scriptfault("Floating point overflow");
  return r;
}

// f of a number, of each element of a vector [1..n], or of each element [1..m, 1..n] of a matrix.
void elementwise(script::machine& m, double (*f)(double)) {
  const script::value& x = m.arg(0);
  auto apply = [f](const script::value& v) {
    const double d = script::tofloat(v);
    return script::value(checkedresult(f(d), d));
  };
  if (!x.isarray()) return m.setresult(apply(x));
  const scriptarray& a = *x.array();
  if (a.dimcount() == 1) {
    const std::int64_t n = upper(a, 1);
    auto r = scriptarray::vector(n);
    for (std::int64_t i = 1; i <= n; ++i)
      r->items()[size_t(i - 1)] = apply(a.get(i));
    return m.setresult(script::value(std::move(r)));
  }
  const std::int64_t rows = upper(a, 1), cols = upper(a, 2);
  auto r = scriptarray::matrix(rows, cols);
  for (std::int64_t i = 1; i <= rows; ++i)
    for (std::int64_t j = 1; j <= cols; ++j)
      r->at(i, j) = apply(a.get(i, j));
  m.setresult(script::value(std::move(r)));
}

// The elements [1..rows, 1..cols] of a as a one-based copy; elements a does not have raise the
// array's index error.
TarrayDD copyof(const scriptarray& a, std::int64_t rows, std::int64_t cols) {
  TarrayDD x(rows + 1, cols + 1);
  for (std::int64_t i = 1; i <= rows; ++i)
    for (std::int64_t j = 1; j <= cols; ++j)
      x[i][j] = script::tofloat(a.get(i, j));
  return x;
}

script::value matrixvalue(const TarrayDD& x, std::int64_t rows, std::int64_t cols) {
  auto r = scriptarray::matrix(rows, cols);
  auto& items = r->items();
  for (std::int64_t i = 1; i <= rows; ++i)
    for (std::int64_t j = 1; j <= cols; ++j)
      items[size_t((i - 1) * cols + (j - 1))] = script::value(x[i][j]);
  return script::value(std::move(r));
}

// The n x (n + 1) result of a decomposition: the vectors in columns 1..n, the values in column n + 1.
script::value vectorsandvalues(const TarrayDD& v, const TarrayD& d, int n) {
  auto r = scriptarray::matrix(n, n + 1);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j)
      r->at(i, j) = script::value(v[i][j]);
    r->at(i, n + 1) = script::value(d[i]);
  }
  return script::value(std::move(r));
}

int order(std::int64_t n) {
  if (n > std::numeric_limits<int>::max() - 1) throw scriptfault("Array too large");
  return int(n);
}

}  // namespace

void TscriptForm::vectorProc(script::machine& m) {
  m.setresult(script::value(scriptarray::vector(scriptint32(m.arg(0)))));
}

void TscriptForm::arrayProc(script::machine& m) {
  m.setresult(script::value(scriptarray::matrix(scriptint32(m.arg(0)), scriptint32(m.arg(1)))));
}

void TscriptForm::nrowsProc(script::machine& m) {
  m.setresult(script::value(scriptarrayof(m.arg(0)).high(1)));
}

void TscriptForm::ncolsProc(script::machine& m) {
  const scriptarray& a = scriptarrayof(m.arg(0));
  upper(a, 2);
  m.setresult(script::value(a.high(2)));
}

void TscriptForm::rowProc(script::machine& m) {
  const scriptarray& a = scriptarrayof(m.arg(0));
  const std::int64_t i = scriptint32(m.arg(1));
  const std::int64_t rows = upper(a, 1), cols = upper(a, 2);
  auto r = scriptarray::vector(cols);
  // Past the last row the row reads as zeros.
  if (i <= rows)
    for (std::int64_t j = 1; j <= cols; ++j)
      r->at(j) = script::value(script::tofloat(a.get(i, j)));
  m.setresult(script::value(std::move(r)));
}

void TscriptForm::columnProc(script::machine& m) {
  const scriptarray& a = scriptarrayof(m.arg(0));
  const std::int64_t j = scriptint32(m.arg(1));
  const std::int64_t rows = upper(a, 1), cols = upper(a, 2);
  auto r = scriptarray::vector(rows);
  if (j <= cols)
    for (std::int64_t i = 1; i <= rows; ++i)
      r->at(i) = script::value(script::tofloat(a.get(i, j)));
  m.setresult(script::value(std::move(r)));
}

void TscriptForm::arrabsProc(script::machine& m) {
  elementwise(m, [](double x) { return std::fabs(x); });
}
void TscriptForm::arrcosProc(script::machine& m) {
  elementwise(m, [](double x) { return std::cos(x); });
}
void TscriptForm::arrsinProc(script::machine& m) {
  elementwise(m, [](double x) { return std::sin(x); });
}
void TscriptForm::arrtanProc(script::machine& m) {
  elementwise(m, [](double x) { return std::tan(x); });
}
void TscriptForm::arrsqrtProc(script::machine& m) {
  elementwise(m, [](double x) { return std::sqrt(x); });
}
void TscriptForm::arrlnProc(script::machine& m) {
  elementwise(m, [](double x) { return std::log(x); });
}
void TscriptForm::arrexpProc(script::machine& m) {
  elementwise(m, [](double x) { return std::exp(x); });
}

void TscriptForm::invProc(script::machine& m) {
  const script::value& x = m.arg(0);
  if (!x.isarray() || x.array()->dimcount() != 2) return;
  const int n = order(upper(*x.array(), 1));
  TarrayDD a = copyof(*x.array(), n, n);
  TarrayDD b(n + 1, 2);
  std::int32_t err = 0;
  // A singular matrix has shown the library's message; the matrix goes back as the elimination left it.
  Gauss(a, n, b, 1, err, false);
  m.setresult(matrixvalue(a, n, n));
}

void TscriptForm::arrmultProc(script::machine& m) {
  const script::value &x = m.arg(0), &y = m.arg(1);
  if (!x.isarray() || !y.isarray()) return;
  const scriptarray &A = *x.array(), &B = *y.array();
  const std::int64_t rows = upper(A, 1), inner = upper(A, 2), cols = upper(B, 2);
  const TarrayDD a = copyof(A, rows, inner);
  // B is read over A's columns: a B with fewer rows raises the index error.
  const TarrayDD b = copyof(B, rows > 0 && cols > 0 ? inner : 0, cols);
  TarrayDD c(rows + 1, cols + 1);
  for (std::int64_t i = 1; i <= rows; ++i)
    for (std::int64_t l = 1; l <= inner; ++l) {
      const double ail = a[i][l];
      for (std::int64_t j = 1; j <= cols; ++j)
        c[i][j] += ail * b[l][j];
    }
  for (std::int64_t i = 1; i <= rows; ++i)
    for (std::int64_t j = 1; j <= cols; ++j)
      if (!std::isfinite(c[i][j])) {
        bool finite = true;
        for (std::int64_t l = 1; l <= inner && finite; ++l)
          finite = std::isfinite(a[i][l]) && std::isfinite(b[l][j]);
        if (finite) checkedresult(c[i][j], 0);
      }
  m.setresult(matrixvalue(c, rows, cols));
}

void TscriptForm::svdProc(script::machine& m) {
  const script::value& x = m.arg(0);
  if (!x.isarray()) return;
  const scriptarray& A = *x.array();
  const int rows = order(upper(A, 1)), n = order(upper(A, 2));
  TarrayDD a = copyof(A, rows, n);
  TarrayD w(n + 1);
  TarrayDD v(n + 1, n + 1);
  std::int32_t err = 0;
  svdecompose(a, rows, n, w, v, err, false, false);
  sorteigen(w, v, n);
  m.setresult(vectorsandvalues(v, w, n));
}

void TscriptForm::eigProc(script::machine& m) {
  const script::value& x = m.arg(0);
  if (!x.isarray()) return;
  const scriptarray& A = *x.array();
  const int n = order(upper(A, 2));
  if (upper(A, 1) != n) throw scriptfault("Matrix must be square");
  TarrayDD a = copyof(A, n, n);
  TarrayD d(n + 1);
  TarrayDD v(n + 1, n + 1);
  std::int32_t iter = 0;
  eigensymmetric(a, n, d, v, iter, false);
  sorteigen(d, v, n);
  m.setresult(vectorsandvalues(v, d, n));
}

}  // namespace lumo
