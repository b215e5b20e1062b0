/*
 * Tests one selected column for outliers from a normal sample and shows the results on two tabs.
 * The form's execute loads the column, refuses unusable data, then runs computeone for the Grubbs
 * and Dixon report and computemultiple for the stepwise table. Both read the column through col1,
 * which points into the held selection, and N, its count of known values, so these must be set
 * first. The free functions hold the statistics: grubbscritical serves the single test, through a
 * root search for p, and the critical value of each table row, while dixonp simulates samples to
 * turn a Dixon ratio into a p.
 */
#include "analyses/univariate/outlierUnit.h"

#include <QLabel>
#include <QLayout>
#include <QTabWidget>
#include <algorithm>
#include <cmath>
#include <limits>

#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/reporttext.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "numlib/bisection.h"
#include "numlib/descriptivestats.h"
#include "numlib/distributions.h"
#include "numlib/randomgenerators.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

namespace outlierunit {
constexpr Talphacolor significant = 0xFFFAEBD7;
}  // namespace outlierunit

namespace outlierunit {
QString g4(double x) { return formatnumber(x, 4); }
}  // namespace outlierunit
// Values are shown with up to 15 digits so that the user can recognise the entry in the sheet,
// while statistics get 4.
QString g15(double x) { return formatnumber(x, 15); }

// Tied data can leave nothing to divide by: no gap then counts as no outlier.
double ratio(double gap, double range) { return range == 0 ? 0 : gap / range; }

}  // namespace

// The level is split over both tails and all N values: p = 0.05 with N = 10 asks for the t
// quantile at 0.0025 with 8 degrees of freedom. Only t squared is used, so its sign does not
// matter. N must be at least 3, or no degrees of freedom remain.
double grubbscritical(double p, int N) {
  double t = 0;
  tquantile(p / (2.0 * N), N - 2, t);
  return (N - 1) / std::sqrt(double(N)) * std::sqrt(t * t / (N - 2 + t * t));
}

const char* dixonname(int N) {
  if (N <= 7) return "r10";
  if (N <= 10) return "r11";
  if (N <= 13) return "r21";
  return "r22";
}

// The gap at the suspect end is divided by a range that, as N grows, leaves out one and then two
// values at the opposite end, so a second extreme value there cannot hide the first. From N = 11
// the gap also skips the nearest neighbour. For 1, 2, 3, 4, 10 the high gap 6 beats the low gap 1,
// and the ratio is 6 / 9 = 0.667.
double dixonratio(const TarrayD& x, int N, bool& lowend) {
  lowend = x[2] - x[1] > x[N] - x[N - 1];
  if (N <= 7) return lowend ? ratio(x[2] - x[1], x[N] - x[1]) : ratio(x[N] - x[N - 1], x[N] - x[1]);
  if (N <= 10) return lowend ? ratio(x[2] - x[1], x[N - 1] - x[1]) : ratio(x[N] - x[N - 1], x[N] - x[2]);
  if (N <= 13) return lowend ? ratio(x[3] - x[1], x[N - 1] - x[1]) : ratio(x[N] - x[N - 2], x[N] - x[2]);
  return lowend ? ratio(x[3] - x[1], x[N - 2] - x[1]) : ratio(x[N] - x[N - 2], x[N] - x[3]);
}

// The observed sample counts as one of the 200,000, so p is never 0 and its smallest value is
// 0.000005. Each simulated sample also takes the end with its larger gap, so p covers an outlier
// at either end.
double dixonp(int N, double Q) {
  for (int i = 0; i < 99999; ++i)
    normalrandom();
  TarrayD y(N + 1, 0.0);
  int count = 0;
  bool lowend = false;
  for (int s = 0; s < 199999; ++s) {
    for (int i = 1; i <= N; ++i)
      y[i] = normalrandom();
    // dixonratio reads the ends by index, so the sample must be in ascending order first.
    sortvector(N, y);
    if (dixonratio(y, N, lowend) >= Q) ++count;
  }
  return (count + 1) / 200000.0;
}

std::vector<Tesdstep> esdsteps(const TarrayD& vec, int K) {
  // The farthest value is always one of the two ends of the values left, so the values are sorted
  // once and each step looks at two candidates: the table of 10^5 values takes no 10^9 rescans.
  struct item {
    double v;
    int q;
  };
  std::vector<item> items;
  for (int q = 1; q < static_cast<int>(vec.length()); ++q)
    if (!ismissing(vec[q])) items.push_back({vec[q], q});
  // Equal values are ordered by column position, so each run hands out its earliest entry first.
  std::sort(items.begin(), items.end(),
            [](const item& a, const item& b) { return a.v < b.v || (a.v == b.v && a.q < b.q); });
  // Runs of equal values; each is used up from its first position on, whichever end reaches it.
  std::vector<std::size_t> next, end;
  for (std::size_t i = 0; i < items.size(); ++i)
    if (i == 0 || items[i].v != items[i - 1].v) {
      next.push_back(i);
      end.push_back(i + 1);
    } else {
      end.back() = i + 1;
    }
  // Sums of the deviations from the first mean keep the variance from cancelling away.
  double c = 0;
  for (const item& it : items)
    c += it.v;
  c /= double(items.size());
  double S1 = 0, S2 = 0;
  for (const item& it : items) {
    S1 += it.v - c;
    S2 += (it.v - c) * (it.v - c);
  }
  // lo and hi are the outermost runs that still hold values, both inclusive.
  std::size_t lo = 0, hi = next.size() - 1;
  std::vector<Tesdstep> steps;
  for (int s = 1; s <= K; ++s) {
    // The number of values left before this step; the first step uses all of them.
    const double m = double(items.size()) - s + 1;
    const item& low = items[next[lo]];
    const item& high = items[next[hi]];
    // S1 and S2 cover just the values left, so the mean and variance need no new pass. Rounding
    // can push the difference of squares slightly below zero, hence the floor of 0 before the
    // root.
    double mean = c + S1 / m, sd = 0;
    if (lo == hi)
      mean = low.v;  // all values left are equal
    else
      sd = std::sqrt(std::max(0.0, (S2 - S1 * S1 / m) / (m - 1)));
    const double dlow = std::fabs(low.v - mean), dhigh = std::fabs(high.v - mean);
    // At equal distances from the mean the entry that stands earlier in the column is taken.
    const bool takehigh = dhigh > dlow || (dhigh == dlow && high.q < low.q);
    const std::size_t run = takehigh ? hi : lo;
    const item picked = items[next[run]];
    Tesdstep step;
    step.position = picked.q;
    step.value = picked.v;
    step.R = (takehigh ? dhigh : dlow) / sd;
    step.Rcrit = grubbscritical(0.05, static_cast<int>(m));
    steps.push_back(step);
    // Taking the picked value out of both sums prepares the mean and variance of the next step.
    S1 -= picked.v - c;
    S2 -= (picked.v - c) * (picked.v - c);
    // A run with no entries left moves its end inwards; otherwise the next step finds the next
    // equal value there.
    if (++next[run] == end[run]) {
      if (run == lo)
        ++lo;
      else
        --hi;
    }
  }
  return steps;
}

ToutlierForm::ToutlierForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("outlierForm"), QStringLiteral("Outlier tests"), 430, 377);
  auto* content = new QWidget(this);
  content->setObjectName(QStringLiteral("Layout1"));
  TabControl1 = addtabcontrol(content);
  TMSFMXHTMLText1 =
      addreporttab(TabControl1, QStringLiteral("TMSFMXHTMLText1"), QStringLiteral("Single outlier"));
  TMSFMXGrid1 = addgridtab(TabControl1, QStringLiteral("TMSFMXGrid1"), QStringLiteral("Multiple outliers"));
  TMSFMXGrid1->setdefaultcolwidth(80);
  TMSFMXGrid1->setdefaultrowheight(20);
  TMSFMXGrid1->setsize(5, 2);
  TMSFMXGrid1->setfixedrows(1);
  Label1 = withname(
      new QLabel(QStringLiteral("The 20% most extreme values are shown. R>Rcrit (p<0.05) marked in pink.")),
      "Label1");
  TMSFMXGrid1->parentWidget()->layout()->addWidget(Label1);

  bottomPanel = new Tbottompanel(this, content, QStringLiteral("outliers.html"));
  // The report is what a user quotes, whichever tab is in view.
  bottomPanel->copyhandler = [this] { TMSFMXHTMLText1->copytoclipboard(); };
  placecontent(this, content, bottomPanel);
}

ToutlierForm::~ToutlierForm() {
  if (TmainForm* m = mainForm()) m->freecolumns(columns);
}

// col1 points into columns, so it is cleared whenever they are released. Every refusal after
// loading also hides the window, so no results of an earlier column stay in view.
void ToutlierForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  m->freecolumns(columns);
  col1 = nullptr;
  if (!m->getcolumns(columns)) {
    hide();
    return;
  }
  auto fail = [this, m](const char* message) {
    platform::showerror(QLatin1String(message));
    m->freecolumns(columns);
    col1 = nullptr;
    hide();
  };
  if (columns->columnlist.size() != 1) return fail("One column must be selected");
  col1 = columns->columnlist[0].get();
  N = col1->n;
  if (N < 3) return fail("At least 3 values must be given");
  // Values are stored from index 1. The array has room for N of them, so N must equal the number
  // of non-missing entries in vec.
  TarrayD x(N + 1, 0.0);
  for (int q = 1, k = 0; q <= col1->nall; ++q)
    if (!ismissing(col1->vec[q])) x[++k] = col1->vec[q];
  // Without spread the Grubbs statistic would divide by zero.
  if (stdev(x) == 0) return fail("All values are equal");
  if (!runguarded([this] {
        computeone();
        computemultiple();
      })) {
    hide();
    return;
  }
  show();
  bringtofront(this);
}

QString ToutlierForm::rowname(int q) const {
  // Value q stands q - 1 rows below the column's own first row, which need not be the block's.
  return columns->rownames.value(col1->firstrow - columns->firstrow + q - 1);
}

// The critical value falls as p rises, so this is positive below the p that belongs to G and
// negative above it.
double ToutlierForm::fx(double p, double G) const { return grubbscritical(p, N) - G; }

double ToutlierForm::rtbis(double x1, double x2, double xacc, double G) const {
  // A midpoint exactly on the root is moved to as well: it is the answer.
  return bisectroot(
      [this, G](double p) {
        const double f = fx(p, G);
        return f == 0 ? -std::numeric_limits<double>::denorm_min() : f;
      },
      x1, x2, xacc);
}

void ToutlierForm::computeone() {
  const Tcolumn& c = *col1;
  // pos keeps the column position of each value so that it can still be named after sorting; it is
  // a double array to travel with x through sortpair.
  TarrayD x(N + 1, 0.0), pos(N + 1, 0.0);
  for (int q = 1, k = 0; q <= c.nall; ++q)
    if (!ismissing(c.vec[q])) {
      x[++k] = c.vec[q];
      pos[k] = q;
    }
  const double m = mean(x), s = stdev(x);
  int suspect = 1;
  // The strict comparison keeps the earliest of equally distant values.
  for (int i = 2; i <= N; ++i)
    if (std::fabs(x[i] - m) > std::fabs(x[suspect] - m)) suspect = i;
  const double G = std::fabs(x[suspect] - m) / s;
  // A G below the critical value at 0.999999 has no root in the search range and is given p = 1.
  // One above the critical value at 0.0001 has no sign change either, and rtbis then returns 0.
  const double p = G < grubbscritical(0.999999, N) ? 1 : rtbis(0.0001, 0.999999, 0.000001, G);
  auto verdict = [this](double p, double value, double q) {
    if (p >= 0.05) return QStringLiteral("No significant outliers<br><hr>");
    return QStringLiteral("The value ") + g15(value) + QStringLiteral(" in row ") +
           rowname(static_cast<int>(q)) + QStringLiteral(" is an outlier at p&lt;0.05<br><hr>");
  };
  QString report = QStringLiteral("<b>Grubbs test</b><br><br><b><i>G</i>:</b><ind x=\"100\">") +
                   outlierunit::g4(G) + QStringLiteral("<br><b><i>p(no outlier)</i>:</b><ind x=\"100\">") +
                   outlierunit::g4(p) + QStringLiteral("<br><br>") + verdict(p, x[suspect], pos[suspect]);

  report += QStringLiteral("<br><b>Dixon <i>Q</i> test</b><br><br>");
  if (N > 30) {
    report += QStringLiteral("Sample size too large for Dixon test (n>30)<br>");
  } else {
    // Sorting reorders x and pos together. It must follow the Grubbs verdict, because suspect
    // indexes the unsorted order.
    sortpair(N, x, pos);
    bool lowend = false;
    const double Q = dixonratio(x, N, lowend);
    const double pq = dixonp(N, Q);
    const int end = lowend ? 1 : N;
    report += QStringLiteral("<b><i>Q (") + QLatin1String(dixonname(N)) +
              QStringLiteral(")</i>:</b><ind x=\"100\">") + outlierunit::g4(Q) +
              QStringLiteral("<br><b><i>p(no outlier)</i>:</b><ind x=\"100\">") + outlierunit::g4(pq) +
              QStringLiteral("<br><br>") + verdict(pq, x[end], pos[end]);
  }
  TMSFMXHTMLText1->settext(report);
}

void ToutlierForm::computemultiple() {
  // A fifth of the values, rounded down but at least one: N = 12 gives 2 steps and N = 3 gives 1.
  // With N at least 3 this stays below N, as esdsteps requires.
  const int K = std::max(1, N / 5);
  const std::vector<Tesdstep> steps = esdsteps(col1->vec, K);
  Tresultupdate update(*TMSFMXGrid1);
  TMSFMXGrid1->setsize(5, K + 1);
  TMSFMXGrid1->clearcells();
  const char* header[] = {"Row", "Value", "R", "Rcrit", "Outlier"};
  for (int c = 0; c < 5; ++c)
    TMSFMXGrid1->setcell(c, 0, QLatin1String(header[c]));
  int last = 0;
  for (int s = 1; s <= K; ++s) {
    const Tesdstep& step = steps[s - 1];
    TMSFMXGrid1->setcell(0, s, rowname(step.position));
    TMSFMXGrid1->setcell(1, s, g15(step.value));
    TMSFMXGrid1->setcell(2, s, outlierunit::g4(step.R));
    TMSFMXGrid1->setcell(3, s, outlierunit::g4(step.Rcrit));
    // When all values left are equal, R is 0 / 0, which is not a number; the comparison is then
    // false and the row is not marked.
    const bool above = step.R > step.Rcrit;
    if (above) last = s;
    for (int c = 0; c < 5; ++c)
      TMSFMXGrid1->setbackground(c, s, above ? outlierunit::significant : white);
  }
  // The last step above its critical value decides for all before it: if step 1 is below and step
  // 2 above, both rows say Yes though only row 2 is coloured. This needs the finished loop, since
  // a later step can change earlier answers.
  for (int s = 1; s <= K; ++s)
    TMSFMXGrid1->setcell(4, s, s <= last ? QStringLiteral("Yes") : QStringLiteral("No"));
}

}  // namespace lumo
