/*
 * Tests whether paired rows of two groups differ in their mean vector, with Hotelling's T squared,
 * its F transform and, for small samples, an enumeration of sign patterns. execute counts and
 * matches the groups, drops incomplete pairs by setting their group number to 0 and calls compute,
 * which rebuilds the pairing from those numbers. compute works on the matrix of pair differences
 * through tsquared, writes the report and hands the array back. It runs to its end within the
 * call, so execute can read err straight afterwards to show or hide the window.
 */
#include "analyses/multitests/pairhotelUnit.h"

#include <cstdint>
#include <vector>

#include "analyses/multitests/selectionrefusal.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/reportview.h"
#include "app/windowparts.h"
#include "numlib/distributions.h"
#include "numlib/linearsystems.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

namespace pairhotelunit {
QString line(const QString& label, const QString& value) {
  return label + QStringLiteral("<ind x=\"120\">") + value + QStringLiteral("<br>");
}
}  // namespace pairhotelunit

// n times the mean's Mahalanobis length on the covariance (divisor n - 1) of the n rows of d (p
// columns); err set by Gauss, with its message, when the covariance is singular.
double tsquared(const TarrayDD& d, int n, int p, std::int32_t& err) {
  TarrayD mean(p + 1, 0.0);
  for (int k = 1; k <= n; ++k)
    for (int j = 1; j <= p; ++j)
      mean[j] += d[k][j];
  for (int j = 1; j <= p; ++j)
    mean[j] /= n;
  TarrayDD S(p + 1, p + 1, 0.0), none;
  // Only the upper triangle is summed, since the matrix is symmetric; the next loop divides by n -
  // 1 and mirrors it, because Gauss and the sum after it read the full square.
  for (int k = 1; k <= n; ++k)
    for (int a = 1; a <= p; ++a)
      for (int b = a; b <= p; ++b)
        S[a][b] += (d[k][a] - mean[a]) * (d[k][b] - mean[b]);
  for (int a = 1; a <= p; ++a)
    for (int b = a; b <= p; ++b)
      S[b][a] = S[a][b] = S[a][b] / (n - 1);
  // Called without right-hand sides, for the inverse it leaves in S. The quadratic form below
  // depends on S being the inverse by then. With one column and differences 1, 2 and 3 the mean is
  // 2 and the variance 1, so the result is 3 * 2 * 1 * 2 = 12.
  Gauss(S, p, none, 0, err, false);
  // The 0 is a placeholder and not a statistic, so callers must look at err before they use it.
  if (err != 0) return 0;
  double t2 = 0;
  for (int a = 1; a <= p; ++a)
    for (int b = 1; b <= p; ++b)
      t2 += mean[a] * S[a][b] * mean[b];
  return n * t2;
}

}  // namespace

TpairhotelForm::TpairhotelForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("pairhotelForm"), QStringLiteral("Paired Hotelling's test"), 400,
                     260);
  Layout1 = withname(new QWidget(this), "Layout1");
  TMSFMXHTMLText1 = addreportcontent(Layout1, QStringLiteral("TMSFMXHTMLText1"));
  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("pairhotel.html"));
  placecontent(this, Layout1, bottomPanel);
}

TpairhotelForm::~TpairhotelForm() {
  if (arr && mainForm()) mainForm()->freearray(arr);
}

void TpairhotelForm::execute() {
  if (!takeselection(arr)) return;
  auto refuse = [this](const char* message) { refuseselection(this, arr, message); };
  M = arr->numrows;
  N = arr->numcolumns;
  if (M < 4 || N < 2) return refuse("At least 4 rows and 2 columns required");
  ma = mb = 0;
  for (int i = 1; i <= M; ++i) {
    if (arr->group1nums[i] == 1) ++ma;
    if (arr->group1nums[i] == 2) ++mb;
  }
  if (ma <= 1 || mb <= 1 || arr->numgroups1 != 2) return refuse("Two groups not properly marked");
  // Equal counts are also what lets the loop below index second with a position taken from first.
  if (ma != mb) return refuse("The two groups have unequal number of rows");
  // A pair with a missing value has no difference vector: both its rows are left out of the groups.
  std::vector<int> first, second;
  for (int i = 1; i <= M; ++i) {
    if (arr->group1nums[i] == 1) first.push_back(i);
    if (arr->group1nums[i] == 2) second.push_back(i);
  }
  for (std::size_t k = 0; k < first.size(); ++k) {
    bool complete = true;
    for (int j = 1; j <= N && complete; ++j)
      complete = !ismissing(arr->arr[first[k]][j]) && !ismissing(arr->arr[second[k]][j]);
    if (complete) continue;
    // Group 0 is skipped by the scan in compute. Zeroing both rows keeps the later pairs aligned:
    // with groups 1 1 1 2 2 2 and a gap in row 2, rows 2 and 5 drop out and the pairs 1-4 and 3-6
    // remain.
    arr->group1nums[first[k]] = arr->group1nums[second[k]] = 0;
    --ma;
    --mb;
  }
  // Tested after the incomplete pairs are gone. It keeps df2 = n - p at 1 or more, and with no
  // more than n - 1 columns the covariance of n differences can have full rank.
  if (N >= ma) return refuse("Need more cases than variables");
  compute();
  if (err == 0)
    show();
  else
    hide();
}

void TpairhotelForm::compute() {
  if (!arr) return;
  err = 0;
  const bool ran = runguarded(
      [&] {
        const int n = ma, p = N;
        // The k-th row of group 1 down the selection goes with the k-th row of group 2.
        std::vector<int> first, second;
        for (int i = 1; i <= M; ++i) {
          if (arr->group1nums[i] == 1) first.push_back(i);
          if (arr->group1nums[i] == 2) second.push_back(i);
        }
        TarrayDD d(n + 1, p + 1, 0.0);
        for (int k = 1; k <= n; ++k)
          for (int j = 1; j <= p; ++j)
            d[k][j] = arr->arr[first[k - 1]][j] - arr->arr[second[k - 1]][j];
        const double T2 = tsquared(d, n, p, err);
        // For n = 10, p = 2 and T2 = 9 this gives F = 9 * 8 / (9 * 2) = 4 on 2 and 8 degrees of
        // freedom.
        const double F = T2 * (n - p) / ((n - 1.0) * p);
        const double df1 = p, df2 = n - p;
        // The upper tail of the F distribution written as an incomplete beta function. In the same
        // example the last argument is 8 / (8 + 2 * 4) = 0.5, and the p is 0.5 to the power 4, or
        // 0.0625.
        const double pv = incompletebeta(df2 / 2, df1 / 2, df2 / (df2 + df1 * F));
        auto five = [](double x) { return QString::fromStdString(formatg(x, 5)); };
        QString report = pairhotelunit::line(QStringLiteral("<b><i>T</i><sup>2</sup>:</b>"), five(T2));
        report += pairhotelunit::line(QStringLiteral("<b><i>F</i>:</b>"), five(F));
        report += pairhotelunit::line(QStringLiteral("<b>df1:</b>"), QString::number(p));
        report += pairhotelunit::line(QStringLiteral("<b>df2:</b>"), QString::number(n - p));
        report += pairhotelunit::line(QStringLiteral("<b><i>p</i> (same):</b>"), five(pv));
        // One more pair doubles the work: 16 pairs already mean 65536 covariance matrices to build
        // and invert within this call. After a singular covariance the enumeration is skipped.
        if (n <= 16 && err == 0) {
          // Pattern 0 is the observed one and its mirror gives the same T^2, so count >= 2.
          const std::uint32_t patterns = 1u << n;
          std::uint32_t count = 0;
          TarrayDD flipped(n + 1, p + 1, 0.0);
          for (std::uint32_t i = 0; i < patterns && err == 0; ++i) {
            for (int k = 1; k <= n; ++k) {
              // Bit k - 1 of the pattern number decides the sign of pair k. Pattern 5, binary 101,
              // turns pairs 1 and 3 round and leaves pair 2 as it is.
              const double sign = (i >> (k - 1)) & 1u ? -1.0 : 1.0;
              for (int j = 1; j <= p; ++j)
                flipped[k][j] = sign * d[k][j];
            }
            // Ties count, so the observed pattern is included. err is looked at after the call,
            // because the 0 returned for a singular matrix would otherwise pass whenever T2 is 0
            // too.
            if (tsquared(flipped, n, p, err) >= T2 && err == 0) ++count;
          }
          report += pairhotelunit::line(QStringLiteral("<b>Exact <i>p</i> (same):</b>"),
                         QString::fromStdString(formatg((count + 1.0) / (patterns + 1.0), 4)));
        }
        TMSFMXHTMLText1->settext(report);
      },
      {}, fpcheck::off);
  // A guarded run that broke off may have left err at 0, and execute would then show a window
  // without its report.
  if (!ran) err = 1;
  // The window has no option that computes again and its report is finished text, so the copy is
  // given back at once and not kept until the window closes.
  if (mainForm()) mainForm()->freearray(arr);
}

}  // namespace lumo
