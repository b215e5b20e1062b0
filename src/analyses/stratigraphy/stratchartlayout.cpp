#include "analyses/stratigraphy/stratchartlayout.h"

#include <cmath>

#include "graph/graxes.h"
#include "numlib/descriptivestats.h"
#include "numlib/numtext.h"

namespace lumo {

void SCALE(double FMN, double FMX, int N, double& VALMIN, double& STEP, double& VALMAX, int& IFAULT,
           int& maxdecimals) {
  IFAULT = 1;
  // The step, first and last tick are those of the graph engine's axes; only the decimals differ.
  double first = 0, step = 0, last = 0;
  bool degenerate = true, exponent = false, largerange = false;
  int enginedecimals = 0;
  niceticks(FMN, FMX, N, first, step, last, degenerate, enginedecimals, exponent, largerange);
  if (degenerate) return;
  IFAULT = 0;
  VALMIN = first;
  STEP = step;
  VALMAX = last;

  maxdecimals = 0;
  double v = VALMIN;
  while (v < VALMAX) {
    // The sums miss 0 by a rounding error, which would count as decimals of their own.
    if (std::fabs(v) < 1e-10) v = 0;
    if (FMN <= v && v <= FMX) {
      const std::string text = formatgeneral(v, 5, 0, '.');
      const std::size_t point = text.find('.');
      if (point != std::string::npos) {
        const std::size_t e = text.find('E');
        const int d = static_cast<int>((e == std::string::npos ? text.size() : e) - point - 1);
        if (d > maxdecimals) maxdecimals = d;
      }
    }
    const double next = v + STEP;
    if (!(next > v)) break;
    v = next;
  }
}

std::vector<double> scaleticks(double valmin, double step, double valmax) {
  std::vector<double> ticks;
  if (!(step > 0)) return ticks;
  for (double v = valmin; v < valmax;) {
    ticks.push_back(v);
    const double next = v + step;
    if (!(next > v)) break;
    v = next;
  }
  return ticks;
}

std::string scalelabel(double v, int decimals) {
  double rounded = v;
  if (std::isfinite(v)) strictstrtofloat(formatscientific(v, 7, 0, '.'), '.', rounded);
  if (std::fabs(rounded) >= 1e7) return formatgeneral(rounded, 7, 0, '.');
  return formatfixed(rounded, decimals, '.');
}

Tpanellevels sortlevels(const Tcolumn& levels) {
  Tpanellevels out;
  const int n = levels.vec.length() > 1 ? std::min<int>(levels.nall, static_cast<int>(levels.vec.high())) : 0;
  int count = 0;
  for (int k = 1; k <= n; ++k)
    if (!ismissing(levels.vec[k])) ++count;
  TarrayD L(count + 1, 0.0), P(count + 1, 0.0);
  int i = 0;
  for (int k = 1; k <= n; ++k)
    if (!ismissing(levels.vec[k])) {
      L[++i] = levels.vec[k];
      P[i] = k;
    }
  sortpair(count, L, P);
  out.N = count;
  out.L = std::move(L);
  out.P.setlength(count + 1, 0);
  for (int k = 1; k <= count; ++k)
    out.P[k] = static_cast<std::int32_t>(P[k]);
  return out;
}

TarrayD pairvalues(const Tcolumn& column, const Tpanellevels& levels) {
  TarrayD v(levels.N + 1, missingvalue);
  const int n = std::min<int>(column.nall, static_cast<int>(column.vec.high()));
  for (int k = 1; k <= levels.N; ++k)
    if (levels.P[k] <= n) v[k] = column.vec[levels.P[k]];
  return v;
}

bool pairtext(const Tcolumn& column, const Tpanellevels& levels, int k, QString& text) {
  if (k < 1 || k > levels.N) return false;
  const int p = levels.P[k];
  if (p > column.strings.size()) return false;
  text = column.strings[p - 1];
  return true;
}

}  // namespace lumo
