/*
 * Compares two paired columns by a t test, a sign test and a Wilcoxon signed-rank test on their
 * row differences, giving one report. The window's execute takes the selection, keeps the rows
 * where both cells hold a value and fills a new state with the pairs, their differences and,
 * apart, the nonzero differences. A background task runs the tests on that state and leaves the
 * text in a shared string, which the hand-over puts into the view. The t test uses all N
 * differences, the other two the N0 nonzero ones.
 */
#include "analyses/univariate/twosamplepairedUnit.h"

#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "analyses/univariate/twosampleUnit.h"
#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/reportview.h"
#include "app/windoworder.h"
#include "numlib/bayesfactor.h"
#include "numlib/descriptivestats.h"
#include "numlib/distributions.h"
#include "numlib/numtext.h"
#include "numlib/signedrank.h"
#include "platform/dialogs.h"
#include "platform/named.h"

namespace lumo {

namespace {

namespace twosamplepairedunit {
QString num(double x, int digits = 5) { return QString::fromStdString(formatg(x, digits, 2)); }
}  // namespace twosamplepairedunit
namespace twosamplepairedunit {
QString count(std::int64_t n) { return QString::number(n); }
}  // namespace twosamplepairedunit

// One short of 100000, since the Monte Carlo p adds one to both hits and patterns. The report's
// label spells out 99999 as text, so the two must change together.
constexpr int montecarlopatterns = 99999;

// "<ind x=200><b><i>p</i> (same ...):</b><ind x=320>" p "<br>"
QString pcell(const QString& what, double p) {
  return QStringLiteral("<ind x=\"200\"><b><i>p</i> (same ") + what +
         QStringLiteral("):</b><ind x=\"320\">") + twosamplepairedunit::num(p) + QStringLiteral("<br>");
}

}  // namespace

// Two-sided sign-flip permutation test of the mean difference: each bit of c flips the sign of one
// difference, and p is the share of all 2^N patterns whose mean lies at least as far from zero as
// the observed one. For 1, 2, 3 the observed mean is 2; of 8 patterns only all plus and all minus
// reach it, so p = 0.25. The work doubles with each added pair, so callers must bound N.
double exactpairedp(const TarrayD& vec, int N) {
  double sum = 0;
  for (int i = 1; i <= N; ++i)
    sum += vec[i];
  const double observed = std::fabs(sum / N);
  const std::int64_t patterns = std::int64_t{1} << N;
  std::int64_t hits = 0;
  // Pattern 0 flips nothing and adds the values in the same order as the observed sum, so it meets
  // the >= exactly and p cannot come out as zero.
  for (std::int64_t c = 0; c < patterns; ++c) {
    double D = 0;
    for (int i = 1; i <= N; ++i)
      D += ((c >> (i - 1)) & 1) ? -vec[i] : vec[i];
    if (std::fabs(D / N) >= observed) ++hits;
  }
  return double(hits) / double(patterns);
}

QString pairedttest(Tpairedstate& s) {
  const int N = s.N;
  QString r = QStringLiteral("<i><b>") + s.name1 + QStringLiteral("</b></i><ind x=\"200\"><i><b>") + s.name2 +
              QStringLiteral("</b></i><br>");
  r += QStringLiteral("<b>N:</b><ind x=\"110\">") + twosamplepairedunit::count(N) + QStringLiteral("<br>");
  r += QStringLiteral("<b>Mean:</b><ind x=\"110\">") + twosamplepairedunit::num(mean(s.vec1)) +
       QStringLiteral("<ind x=\"200\"><b>Mean:</b><ind x=\"320\">") + twosamplepairedunit::num(mean(s.vec2)) +
       QStringLiteral("<br>");
  r += QStringLiteral("<b>Median:</b><ind x=\"110\">") + twosamplepairedunit::num(median(s.vec1)) +
       QStringLiteral("<ind x=\"200\"><b>Median:</b><ind x=\"320\">") +
       twosamplepairedunit::num(median(s.vec2)) + QStringLiteral("<br><br>");
  // From here the test works on the differences alone, as a one-sample t test against zero.
  const double dbar = mean(s.vec);
  double SS = 0;
  for (int i = 1; i <= N; ++i)
    SS += (s.vec[i] - dbar) * (s.vec[i] - dbar);
  // Equal differences in every pair, such as all 2, would make the standard error zero and t a
  // division by zero. The heading and the means already built are still returned.
  if (SS == 0) return r + QStringLiteral("Zero variance in difference - t test aborted<br><br>");

  // N - 1 is at least 1 because execute refuses fewer than two pairs.
  const double sd = std::sqrt(SS / (N - 1));
  const double t = dbar / (sd / std::sqrt(double(N)));
  // Two-sided p from the incomplete beta function with df = N - 1: at t = 0 the argument is 1 and
  // p is 1, and it falls towards 0 as t grows either way.
  const double p = incompletebeta((N - 1) / 2.0, 0.5, (N - 1) / ((N - 1) + t * t));
  double tc = 0;
  // The 0.975 quantile leaves 2.5% in each tail, which gives the 95% interval.
  tquantile(0.975, N - 1, tc);
  const double w = tc * sd / std::sqrt(double(N));
  r += QStringLiteral("<b><font color=\"claBrown\">t test</font></b><br>");
  // The difference and its interval are reported around the absolute mean, while t below keeps its
  // sign.
  r += QStringLiteral("<b>Mean difference:</b><ind x=\"110\">") + twosamplepairedunit::num(std::fabs(dbar)) +
       QStringLiteral("<ind x=\"200\"><b>95% conf.:</b><ind x=\"320\">(") +
       twosamplepairedunit::num(std::fabs(dbar) - w) + u' ' + twosamplepairedunit::num(std::fabs(dbar) + w) +
       QStringLiteral(")<br>");
  r += QStringLiteral("<i><b>t :</b></i><ind x=\"110\">") + twosamplepairedunit::num(t) +
       pcell(QStringLiteral("mean"), p);
  if (N <= pairedexactlimit)
    r += QStringLiteral("<b>Exact:</b>") + pcell(QStringLiteral("mean"), exactpairedp(s.vec, N)) +
         QStringLiteral("<br>");
  else
    r += QStringLiteral("Exact test not executed (N>22)<br><br>");
  const double BF = bayesttest(t, N, N - 1, s.midinfs);
  r += QStringLiteral("<b>Bayes factor:</b><ind x=\"110\">") + twosamplepairedunit::num(BF, 4) +
       QStringLiteral("<br>");
  r += bayesverdict(BF) + QStringLiteral("<br><br>");
  return r;
}

// Needs N0 of at least 1 and no zeros in vec0, since whatever is not negative counts as positive;
// execute sees to both.
QString signtest(const Tpairedstate& s) {
  int negative = 0, positive = 0;
  for (int i = 1; i <= s.N0; ++i)
    (s.vec0[i] < 0 ? negative : positive) += 1;
  const int r = std::max(negative, positive);
  // The chance of r or more successes in N0 fair coin tosses, written as an incomplete beta. With
  // 5 differences of one sign it is 1/32, so p = 0.0625; with 3 of each sign it is 42/64, which
  // doubled would pass 1.
  const double x = incompletebeta(r, s.N0 - r + 1, 0.5);
  // The tail is doubled and held to 1: with as many signs of each kind the two tails overlap.
  const double p = std::min(1.0, 2 * x);
  return QStringLiteral(
             "<b><font color=\"claBrown\">Sign test</font></b><br><i><b>r :</b></i><ind x=\"110\">") +
         twosamplepairedunit::count(r) + pcell(QStringLiteral("median"), p) + QStringLiteral("<br>");
}

// The total that the progress ticks of wilcoxontest are measured against in execute.
const int wilcoxonpatterns = montecarlopatterns;

QString wilcoxontest(Tpairedstate& s, const std::function<void(std::int64_t)>& tick) {
  const int n = s.N0;
  TarrayD ranks;
  // Must come first: the ranks filled here and the W found here feed both the Monte Carlo and the
  // exact count below.
  const Tsignedrank w = signedrank(n, s.vec0, ranks);
  // Two-sided normal tail: erfc(|z|/√2) is about 0.05 at z = 1.96.
  const double p = erfc(std::fabs(w.z) / std::sqrt(2.0));
  const std::int64_t hits = signedrankmontecarlo(n, s.vec0, ranks, w.W, montecarlopatterns, tick);
  QString r = QStringLiteral("<b><font color=\"claBrown\">Wilcoxon test</font>");
  if (n < 6) r += QStringLiteral(" (normal approximation inaccurate)");
  r += QStringLiteral(" :</b><br>");
  r += QStringLiteral("<b><i>W :</i></b><ind x=\"110\">") + twosamplepairedunit::num(w.W) +
       QStringLiteral("<br>");
  r += QStringLiteral("<b>Normal appr. <i>z :</i></b><ind x=\"110\">") + twosamplepairedunit::num(w.z) +
       pcell(QStringLiteral("median"), p);
  // The observed pattern is counted as one of the set, so the smallest p this can report is
  // 1/100000, not zero.
  r += QStringLiteral("<b>Monte Carlo (n=99999):</b>") +
       pcell(QStringLiteral("median"), (hits + 1.0) / (montecarlopatterns + 1.0));
  // The exact p divides by the 2^n sign patterns, already 4194304 at n = 22.
  if (n <= pairedexactlimit)
    r += QStringLiteral("<b>Exact:</b>") +
         pcell(QStringLiteral("median"),
               double(signedrankexactcount(n, ranks, w.W)) / double(std::int64_t{1} << n));
  else
    r += QStringLiteral("Exact test not executed (N>22)<br>");
  return r;
}

TtwosamplepairedForm::TtwosamplepairedForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setObjectName(QStringLiteral("twosamplepairedForm"));
  setWindowTitle(QStringLiteral("Two-sample paired tests"));
  // Closing the window deletes it, so a pointer to it must not be kept past that.
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_QuitOnClose, false);
  resize(461, 400);

  Layout1 = named(new QWidget(this), "Layout1");
  TMSFMXHTMLText1 = named(new Treportview(Layout1), "TMSFMXHTMLText1");
  auto* contentlayout = new QVBoxLayout(Layout1);
  contentlayout->setContentsMargins(0, 0, 0, 0);
  contentlayout->addWidget(TMSFMXHTMLText1);
  TMSFMXHTMLText1->settext(QStringLiteral("Computing ..."));

  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("twosamplepaired.html"));
  AniIndicator1 = bottomPanel->progressbar(QStringLiteral("AniIndicator1"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(Layout1, 1);
  layout->addWidget(bottomPanel);

  // Made last, as it is handed the processing flag and the progress bar, which must exist by then.
  task_ = std::make_unique<Tpooltask>(this, processing, AniIndicator1);
  task_->addstopbutton();
}

// A task still running keeps its own state; its hand-over will find no window.
TtwosamplepairedForm::~TtwosamplepairedForm() = default;

// Ends an execute that cannot go on. col1 and col2 point into columns, so they are cleared along
// with it.
void TtwosamplepairedForm::fail(const QString& message) {
  platform::showerror(message);
  if (TmainForm* m = mainForm()) m->freecolumns(columns);
  col1 = col2 = nullptr;
}

void TtwosamplepairedForm::execute() {
  if (processing) return;
  TmainForm* m = mainForm();
  if (!m) return;
  TcolumnsP fresh;
  // Read into a local first, so that a selection that cannot be taken leaves the columns of the
  // last run in place.
  if (!m->getcolumns(fresh)) return;
  m->freecolumns(columns);
  columns = std::move(fresh);
  col1 = col2 = nullptr;
  if (columns->columnlist.size() != 2) return fail(QStringLiteral("Two columns must be selected"));
  col1 = columns->columnlist[0].get();
  col2 = columns->columnlist[1].get();
  if (col1->nall != col2->nall)
    return fail(QStringLiteral("Paired tests require equal number of values in the two columns"));

  // A pair is the two cells of one spreadsheet row: spans that start on different rows must not
  // pair values of different specimens.
  const int first = std::max(col1->firstrow, col2->firstrow);
  // The rows both spans share. With 10 cells each from rows 2 and 4, first is 4 and last is 11,
  // giving 8 candidate pairs. Spans that do not meet give last < first, so both loops are skipped
  // and N stays 0.
  const int last = std::min(col1->firstrow, col2->firstrow) + col1->nall - 1;
  auto value = [](const Tcolumn& c, int row) {
    const int k = row - c.firstrow + 1;
    return k >= 1 && k <= c.nall && k < c.vec.length() ? c.vec[k] : missingvalue;
  };
  // A new state for each run, held by the task through its own shared pointer, so it outlives the
  // window if that is closed early.
  auto s = std::make_shared<Tpairedstate>();
  s->name1 = col1->name;
  s->name2 = col2->name;
  // Counts the complete pairs before the arrays are sized; the loop below must apply the same test
  // or it would write past them. Arrays have one extra element because indexes start at 1.
  for (int row = first; row <= last; ++row)
    if (value(*col1, row) != missingvalue && value(*col2, row) != missingvalue) ++s->N;
  if (s->N <= 1) return fail(QStringLiteral("More than one value pair must be given"));
  s->vec1 = TarrayD(s->N + 1);
  s->vec2 = TarrayD(s->N + 1);
  s->vec = TarrayD(s->N + 1);
  int i = 0;
  for (int row = first; row <= last; ++row) {
    const double a = value(*col1, row), b = value(*col2, row);
    if (a == missingvalue || b == missingvalue) continue;
    ++i;
    s->vec1[i] = a;
    s->vec2[i] = b;
    s->vec[i] = a - b;
    if (a - b != 0) ++s->N0;
  }
  // With no nonzero difference the sign and Wilcoxon tests would have nothing to work on.
  if (s->N0 == 0) return fail(QStringLiteral("The samples are identical"));
  s->vec0 = TarrayD(s->N0 + 1);
  for (int j = 1, k = 0; j <= s->N; ++j)
    if (s->vec[j] != 0) s->vec0[++k] = s->vec[j];
  state = s;

  // Shown only once the input has passed every check, so a refused selection opens no window.
  show();
  bringtofront(this);
  auto report = std::make_shared<QString>();
  task_->start(
      {},
      [s, report](Ttaskcontrol& control) {
        // The Monte Carlo patterns are nearly all of the work, and so the bar.
        const auto tick = [&control](std::int64_t done) { control.step(double(done), wilcoxonpatterns); };
        // The report keeps the order written here, but C++ does not fix which of the three calls
        // runs first, so no test may depend on another having run. A fault replaces the whole
        // report, including tests that had finished.
        const QString fault =
            control.guarded([&] { *report = pairedttest(*s) + signtest(*s) + wilcoxontest(*s, tick); });
        if (!fault.isEmpty()) *report = QStringLiteral("<b>") + fault + QStringLiteral("</b><br>");
      },
      [this, report](bool) {
        TMSFMXHTMLText1->settext(*report);
        TMSFMXHTMLText1->repaint();
      });
}

}  // namespace lumo
