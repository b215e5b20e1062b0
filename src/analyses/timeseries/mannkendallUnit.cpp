#include "analyses/timeseries/mannkendallUnit.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "analyses/timeseries/seriesparts.h"
#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/reporttext.h"
#include "app/reportview.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "numlib/descriptivestats.h"
#include "numlib/distributions.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

// Per number of values, the probabilities by index range: (last index of the range, value), the
// ranges in order from index 0.
using Texactrow = std::vector<std::pair<int, double>>;
const Texactrow exacttable[] = {
    // n = 4
    {{0, 0.625}, {2, 0.375}, {4, 0.167}, {6, 0.042}},
    // n = 5
    {{0, 0.592}, {2, 0.408}, {4, 0.242}, {6, 0.117}, {8, 0.042}, {10, 0.0083}},
    // n = 6
    {{1, 0.5}, {3, 0.36}, {5, 0.235}, {7, 0.136}, {9, 0.068}, {11, 0.028}, {13, 0.0083}, {15, 0.0014}},
    // n = 7
    {{1, 0.5},
     {3, 0.386},
     {5, 0.281},
     {7, 0.191},
     {9, 0.119},
     {11, 0.068},
     {13, 0.035},
     {15, 0.015},
     {17, 0.0054},
     {19, 0.0014},
     {21, 0.0002}},
    // n = 8
    {{0, 0.548},
     {2, 0.452},
     {4, 0.36},
     {6, 0.274},
     {8, 0.199},
     {10, 0.138},
     {12, 0.089},
     {14, 0.054},
     {16, 0.031},
     {18, 0.016},
     {20, 0.0071},
     {22, 0.0028},
     {24, 0.00087},
     {26, 0.00019},
     {28, 0.000025}},
    // n = 9
    {{0, 0.54},
     {2, 0.46},
     {4, 0.381},
     {6, 0.306},
     {8, 0.238},
     {10, 0.179},
     {12, 0.13},
     {14, 0.09},
     {16, 0.06},
     {18, 0.038},
     {20, 0.022},
     {22, 0.012},
     {24, 0.0063},
     {26, 0.0029},
     {28, 0.0012},
     {30, 0.00043},
     {32, 0.00012},
     {34, 0.000025},
     {36, 0.0000028}},
    // n = 10
    {{1, 0.5},      {3, 0.431},     {5, 0.364},     {7, 0.3},        {9, 0.242},      {11, 0.19},
     {13, 0.146},   {15, 0.108},    {17, 0.078},    {19, 0.054},     {21, 0.036},     {23, 0.023},
     {25, 0.014},   {27, 0.0083},   {29, 0.0046},   {31, 0.0023},    {33, 0.0011},    {35, 0.00047},
     {37, 0.00018}, {39, 0.000058}, {41, 0.000015}, {43, 0.0000028}, {45, 0.00000028}},
};

// The pairs i < j of x[1..n] with x[i] > x[j], counted while merge-sorting a copy: equal values
// are no such pair.
std::int64_t descendingpairs(const TarrayD& x, std::int32_t n) {
  std::vector<double> a(x.begin() + 1, x.begin() + 1 + n), b(a.size());
  std::int64_t count = 0;
  for (std::size_t width = 1; width < a.size(); width *= 2) {
    for (std::size_t lo = 0; lo < a.size(); lo += 2 * width) {
      const std::size_t mid = std::min(lo + width, a.size()), hi = std::min(lo + 2 * width, a.size());
      std::size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) {
        if (a[i] <= a[j]) {
          b[k++] = a[i++];
        } else {
          count += static_cast<std::int64_t>(mid - i);
          b[k++] = a[j++];
        }
      }
      while (i < mid)
        b[k++] = a[i++];
      while (j < hi)
        b[k++] = a[j++];
    }
    std::swap(a, b);
  }
  return count;
}

QString line(const QString& label, const QString& value) {
  return label + QStringLiteral("<ind x=\"100\">") + value + QStringLiteral("<br>");
}

}  // namespace

double mannkendallexact(std::int32_t n, std::int64_t absS) {
  if (n < 4 || n > 10) return 1;
  for (const auto& [last, value] : exacttable[n - 4])
    if (absS <= last) return value;
  return exacttable[n - 4].back().second;
}

QString mannkendallreport(const TarrayD& x) {
  const auto n = static_cast<std::int32_t>(x.length() - 1);
  // S = pairs rising - pairs falling = all pairs - tied pairs - 2 falling pairs, without visiting
  // every pair.
  TarrayD sorted = x;
  sortvector(n, sorted);
  double ties = 0;
  std::int64_t tiedpairs = 0;
  for (std::int32_t i = 1; i <= n;) {
    std::int32_t j = i;
    while (j < n && sorted[j + 1] == sorted[i])
      ++j;
    const std::int64_t t = j - i + 1;
    tiedpairs += t * (t - 1) / 2;
    ties += static_cast<double>(t * (t - 1) * (2 * t + 5));
    i = j + 1;
  }
  const std::int64_t pairs = static_cast<std::int64_t>(n) * (n - 1) / 2;
  const std::int64_t S = pairs - tiedpairs - 2 * descendingpairs(x, n);
  QString s = line(QStringLiteral("<b><i>S</i> :</b>"), QString::number(S));
  double p;
  if (n <= 10) {
    p = mannkendallexact(n, S < 0 ? -S : S);
  } else {
    const double nn = n;
    const double var = (nn * (nn - 1) * (2 * nn + 5) - ties) / 18;
    const double Z = S > 0 ? (S - 1) / std::sqrt(var) : S < 0 ? (S + 1) / std::sqrt(var) : 0;
    s += line(QStringLiteral("<b><i>Z</i> :</b>"), formatnumber(Z, 5));
    p = erfc(std::fabs(Z) / std::sqrt(2.0));
  }
  s += line(QStringLiteral("<b><i>p</i> (no trend):</b>"), formatnumber(p, 5));
  if (p >= 0.05)
    s += QStringLiteral("<br>There is no statistically significant trend<br>");
  else if (S > 0)
    s += QStringLiteral("<br>There is a statistically significant increasing trend<br>");
  else
    s += QStringLiteral("<br>There is a statistically significant decreasing trend<br>");
  return s;
}

TmannkendallForm::TmannkendallForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("mannkendallForm"), QStringLiteral("Mann-Kendall trend test"), 380,
                     250);
  Layout1 = withname(new QWidget(this), "Layout1");
  mannkendall_HTMLText = addreportcontent(Layout1, QStringLiteral("mannkendall_HTMLText"));
  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("mannkendall.html"));
  placecontent(this, Layout1, bottomPanel);
}

void TmannkendallForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  TcolumnsP copy;
  if (!m->getcolumns(copy)) return;
  auto fail = [&](const char* message) {
    platform::showerror(QLatin1String(message));
    m->freecolumns(copy);
  };
  if (copy->numcolumns != 1) return fail("One column must be selected");
  std::int32_t n = 0;
  const TarrayD x = presentvalues(*copy->columnlist[0], n);
  if (n < 4) return fail("At least 4 values required");
  mannkendall_HTMLText->settext(mannkendallreport(x));
  m->freecolumns(copy);
  show();
  bringtofront(this);
}

}  // namespace lumo
