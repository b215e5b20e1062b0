#include "analyses/timeseries/mannkendallUnit.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "analyses/common/seriesparts.h"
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
  // The number of orderings of n untied values with k falling pairs, k = 0 .. n(n - 1)/2, built up
  // one value at a time (a new last value makes 0 .. m - 1 new falling pairs); all are exact in a
  // double up to 10! = 3628800.
  const std::int64_t pairs = static_cast<std::int64_t>(n) * (n - 1) / 2;
  std::vector<double> count(static_cast<std::size_t>(pairs) + 1, 0.0);
  count[0] = 1;
  double orderings = 1;
  for (std::int32_t m = 2; m <= n; ++m) {
    std::vector<double> next(count.size(), 0.0);
    for (std::size_t k = 0; k < count.size(); ++k)
      if (count[k] != 0)
        for (std::int32_t add = 0; add < m && k + add < next.size(); ++add)
          next[k + add] += count[k];
    count = std::move(next);
    orderings *= m;
  }
  // S = pairs - 2k, so S >= |S| for k <= (pairs - |S|)/2; a tied |S| between two attainable values
  // reads the larger one's tail.
  double tail = 0;
  for (std::int64_t k = 0; 2 * k <= pairs - absS; ++k)
    tail += count[static_cast<std::size_t>(k)];
  return tail / orderings;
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
    // Both directions of trend, as the normal approximation below: twice the tail, at most 1.
    p = std::min(1.0, 2 * mannkendallexact(n, S < 0 ? -S : S));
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
