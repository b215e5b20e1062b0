/*
 * Tests a table of counts for association, or a sample column against an expected one, and shows a
 * report and a grid of residuals. A run first checks and copies the selection, then sends Fisher's
 * exact test to a pool task, and only the hand-over at its end replaces the shown table and its
 * exact result. The report and the grid are both made from that pair, so the two must change
 * together. The report sets the chi-square statistic before the Monte Carlo functions, which
 * compare their replicates with it. Changing an option reuses the finished exact result and does
 * not start that test again.
 */
#include "analyses/univariate/contingencyUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <vector>

#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "numlib/distributions.h"
#include "numlib/fexact.h"
#include "numlib/mathfunctions.h"
#include "numlib/matrixhelpers.h"
#include "numlib/numtext.h"
#include "numlib/randomgenerators.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

QString g5(double x) { return QString::fromStdString(formatg(x, 5, 2)); }
// A cell whose formula has nothing to divide by.
QString g5orna(double x, bool defined) { return defined ? g5(x) : QStringLiteral("NA"); }

// The report is marked-up text, so the less-than sign has to be written as an entity.
QString pvalue(double p) { return p < 0.000001 ? QStringLiteral("&lt;0.000001") : g5(p); }

// Row sums s, column sums t and the total of nn[1..ni][1..nj]; returns the total.
template <class Ttable>
double margins(const Ttable& nn, int ni, int nj, TarrayD& s, TarrayD& t) {
  // Both arrays are made anew, so a caller may pass empty or used ones. Place 0 stays unused, as
  // in the table.
  s = TarrayD(ni + 1, 0.0);
  t = TarrayD(nj + 1, 0.0);
  double sum = 0;
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      s[i] += nn[i][j];
      t[j] += nn[i][j];
      sum += nn[i][j];
    }
  return sum;
}

// The chi-square statistic of nn[1..ni][1..nj] about the counts its margins expect.
template <class Ttable>
double chisquaresum(const Ttable& nn, int ni, int nj, const TarrayD& sumi, const TarrayD& sumj, double sum) {
  // For rows 10, 20 and 30, 40 the expected counts are 12, 18, 28 and 42, each differs by 2, and
  // the sum is 0.794. The 1e-10 keeps a cell in an empty row or column, where count and
  // expectation are both 0, from becoming 0 / 0. A total of zero gives 0.
  double chisq = 0;
  if (sum > 0)
    for (int i = 1; i <= ni; ++i)
      for (int j = 1; j <= nj; ++j) {
        const double expctd = sumj[j] * sumi[i] / sum;
        const double d = nn[i][j] - expctd;
        chisq += d * d / (expctd + 1e-10);
      }
  return chisq;
}

// Gets the statistic from the two helpers above and derives the rest from it. Empty rows and
// columns add nothing to the statistic and are left out of the degrees of freedom and of Cramer's
// V, too.
template <class Ttable>
void chisquaretable(const Ttable& nn, int ni, int nj, double& chisq, double& df, double& prob, double& cramrv,
                    double& ccc) {
  TarrayD sumi, sumj;
  const double sum = margins(nn, ni, nj, sumi, sumj);
  int nni = 0, nnj = 0;
  for (int i = 1; i <= ni; ++i)
    if (sumi[i] != 0) ++nni;
  for (int j = 1; j <= nj; ++j)
    if (sumj[j] != 0) ++nnj;
  // This is (nni - 1)(nnj - 1) multiplied out. A 3 by 4 table with one empty column has 9 - 3 - 3
  // + 1 = 4 degrees of freedom, not 6.
  df = double(nni) * nnj - nni - nnj + 1;
  chisq = chisquaresum(nn, ni, nj, sumi, sumj, sum);
  prob = df > 0 ? GAMMQ(0.5 * df, 0.5 * chisq) : 1.0;
  // A single filled row or column gives 0 here, and V is then set to 0 instead of dividing by it.
  // For a 2 by 2 table with total 100 and chi-square 0.794, V is sqrt(0.794 / 100) = 0.089.
  const int minij = std::min(nni, nnj) - 1;
  cramrv = minij > 0 && sum > 0 ? std::sqrt(chisq / (sum * minij)) : 0.0;
  ccc = chisq + sum > 0 ? std::sqrt(chisq / (chisq + sum)) : 0.0;
}

// The largest total that the exact and Monte Carlo tests hold in 32-bit counts.
constexpr double max32 = 2147483647.0;

}  // namespace

// The integer overload serves the random tables of the Monte Carlo test, the one below the counts
// kept as doubles, which may exceed 32 bits.
void cntab1(const TarrayII& nn, int ni, int nj, double& chisq, double& df, double& prob, double& cramrv,
            double& ccc) {
  chisquaretable(nn, ni, nj, chisq, df, prob, cramrv, ccc);
}

void cntab1(const TarrayDD& nn, int ni, int nj, double& chisq, double& df, double& prob, double& cramrv,
            double& ccc) {
  chisquaretable(nn, ni, nj, chisq, df, prob, cramrv, ccc);
}

TcontingencyForm::TcontingencyForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("contingencyForm"), QStringLiteral("Contingency table"), 480, 420);
  auto* content = new QWidget(this);
  content->setObjectName(QStringLiteral("Layout1"));
  TabControl1 = addtabcontrol(content);

  auto* tests = new QWidget(TabControl1);
  auto* testslayout = new QVBoxLayout(tests);
  contingency_HTMLText = withname(new Treportview(tests), "contingency_HTMLText");
  testslayout->addWidget(contingency_HTMLText, 1);
  auto* controls = new QHBoxLayout;
  expectedCheck = namedcheckbox("expectedCheck", "Sample vs. expected");
  permEdit = withname(new QLineEdit(QStringLiteral("9999"), tests), "permEdit");
  // Only numerals can be typed; an empty box is the one text left that is no count.
  permEdit->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), permEdit));
  computeButton = withname(new QPushButton(QStringLiteral("Recompute"), tests), "computeButton");
  controls->addWidget(expectedCheck);
  controls->addWidget(new QLabel(QStringLiteral("Permutation N:"), tests));
  controls->addWidget(permEdit);
  controls->addWidget(computeButton);
  controls->addStretch(1);
  testslayout->addLayout(controls);
  TabControl1->addTab(tests, QStringLiteral("Tests"));

  auto* residuals = new QWidget(TabControl1);
  auto* residlayout = new QVBoxLayout(residuals);
  residCombo = withname(new QComboBox(residuals), "residCombo");
  residCombo->addItems({QStringLiteral("Raw residuals"), QStringLiteral("Standardized residuals"),
                        QStringLiteral("Adjusted residuals"), QStringLiteral("p values"),
                        QStringLiteral("Bonferroni corrected p"), QStringLiteral("Expected values")});
  residCombo->setCurrentIndex(0);
  TMSFMXGrid1 = withname(new Tresultgrid(residuals), "TMSFMXGrid1");
  residlayout->addWidget(residCombo);
  residlayout->addWidget(TMSFMXGrid1, 1);
  TabControl1->addTab(residuals, QStringLiteral("Residuals"));

  bottomPanel = new Tbottompanel(this, content, QStringLiteral("contigency.html"));
  AniIndicator1 = bottomPanel->progressbar(QStringLiteral("AniIndicator1"));
  placecontent(this, content, bottomPanel);

  Timer1 = new QTimer(this);
  // The tick is one second because Timer1Timer adds 1 to a counter of seconds. The timer runs as
  // long as the window exists and does nothing between tests.
  Timer1->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, &TcontingencyForm::Timer1Timer);
  Timer1->start();

  connect(computeButton, &QPushButton::clicked, this, &TcontingencyForm::computeButtonClick);
  connect(expectedCheck, &QCheckBox::toggled, this, &TcontingencyForm::expectedCheckChange);
  connect(residCombo, &QComboBox::currentIndexChanged, this, &TcontingencyForm::residComboChange);

  // Made last because it takes the progress bar created above. The processing flag goes with it,
  // and the option handlers return early while that flag is set.
  task_ = std::make_unique<Tpooltask>(this, processing, AniIndicator1);
  connect(task_->addstopbutton(), &QPushButton::clicked, this, &TcontingencyForm::stopped);
}

// A task still running keeps its own state; its hand-over will find no window.
TcontingencyForm::~TcontingencyForm() {
  // The task goes first, so it is already dropped when the table is given back.
  task_.reset();
  if (TmainForm* m = mainForm()) m->freearray(arr);
}

bool TcontingencyForm::goodnessoffit() const { return expectedCheck->isChecked(); }

void TcontingencyForm::Timer1Timer() {
  // The running test holds a reference to the same counter on another thread, so the addition has
  // to be atomic. running is null when no test is under way.
  if (running) running->exact_seconds.fetch_add(1);
}

// Everything is read into fresh and e first, while arr and exact still hold the shown table. Each
// refusal before the task starts therefore leaves the window as it was, and only has to free
// fresh.
void TcontingencyForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  TmyarrayP fresh;
  if (!m->getarray(fresh, false)) return;
  const int r = fresh->numrows, c = fresh->numcolumns;
  auto e = std::make_shared<Tcontingencyexact>();
  e->r = r;
  e->c = c;
  e->arrI = TarrayII(r + 1, c + 1, 0);
  e->counts = TarrayDD(r + 1, c + 1, 0.0);
  double total = 0;
  for (int i = 1; i <= r; ++i)
    for (int j = 1; j <= c; ++j) {
      const double v = fresh->arr[i][j];
      if (v == missingvalue) {
        m->freearray(fresh);
        platform::showerror(QStringLiteral("Missing values not supported"));
        return;
      }
      // Fractions are cut off towards zero, so 3.7 counts as 3.
      const double count = std::trunc(v);
      e->counts[i][j] = count;
      // Absolute values are summed, so that negative counts cannot cancel large ones and hide that
      // the table exceeds 32 bits.
      total += std::fabs(count);
      // Converting a double beyond the integer's range is undefined, hence the clamp. A clamped
      // count is not used in a test: it also pushes total past max32, and beyond32 then turns both
      // the exact and the table Monte Carlo test away.
      e->arrI[i][j] = static_cast<std::int32_t>(std::clamp(count, -max32, max32));
    }
  e->beyond32 = total > max32;
  // Counts whose products overflow leave no statistic at all: the one message names the count, not
  // the refusals of the exact and Monte Carlo tests that would come first.
  double chisq = 0;
  QString overflow = fpguarded([&] {
    TarrayD sumi, sumj;
    const double sum = margins(e->counts, r, c, sumi, sumj);
    chisq = chisquaresum(e->counts, r, c, sumi, sumj, sum);
  });
  // Both checks are needed: the guard may report an overflow as a message, or the arithmetic may
  // quietly end in infinity or NaN.
  if (!overflow.isEmpty() || !std::isfinite(chisq)) {
    m->freearray(fresh);
    platform::showerror(overflow.isEmpty() ? QStringLiteral("Floating point overflow") : overflow);
    return;
  }
  // The new table takes the place of the shown one when its test has ended; a stopped test leaves
  // the window as it was.
  auto table = std::make_shared<TmyarrayP>(std::move(fresh));

  // A test that gave way to this one, or that closing the window stopped, had replaced the report.
  if (!running) reportbefore = contingency_HTMLText->text();
  // Set only after the check above, which takes a null running to mean that the report still shows
  // finished results. Timer1Timer counts for this test from now on.
  running = e;
  e->exact_seconds = exactstartseconds;
  contingency_HTMLText->settext(QStringLiteral("Processing ..."));
  show();
  bringtofront(this);
  AniIndicator1->show();
  task_->start(
      {computeButton, bottomPanel->closeButton},
      [e](Ttaskcontrol& control) {
        if (e->beyond32) {
          // Far above what the exact test can enumerate; its 32-bit counts would be wrapped.
          e->exact_err = true;
          e->errmsg = "Table too large for Fisher\u00b4s exact test";
          return;
        }
        Tfexactrun run(e->exact_seconds);
        run.onstep = [&control](double done, double total) { control.step(done, total); };
        fexact(e->r, e->c, e->arrI, e->r, run);
        // The worker writes its results into the shared e and touches no window; the hand-over
        // reads them from there.
        e->fisherp = run.pre;
        e->exact_err = run.exact_err;
        e->errmsg = run.errmsg;
        e->f5xact_itp = run.f5xact_itp;
      },
      [this, e, table](bool completed) {
        // Ends the timer's counting before anything is shown. The old table is then freed before
        // the new one takes its place in arr, and exact follows at once, so the report never pairs
        // one table's names with another's counts.
        running.reset();
        if (TmainForm* main = mainForm()) main->freearray(arr);
        arr = std::move(*table);
        exact = e;
        AniIndicator1->hide();
        // A test that did not complete has no usable p, and the error mark makes the report say
        // "Not available".
        if (!completed) e->exact_err = true;
        if (e->exact_err && !e->errmsg.empty()) platform::showerror(QString::fromStdString(e->errmsg));
        runguarded([this] {
          columnsplot();
          filltable();
        });
      });
}

// arr and exact are not touched, so the restored report again belongs to the table they hold.
// Dropping running also stops the timer from counting for the abandoned test.
void TcontingencyForm::stopped() {
  running.reset();
  AniIndicator1->hide();
  contingency_HTMLText->settext(reportbefore);
}

// Draws n random tables with the row and column totals of nn and returns the share whose
// chi-square reaches chisqorg. On failure it returns -1 with the reason in ifault, where 5 is set
// here for too large a total and other codes come from randomtable.
double montecarlotable(const TarrayII& nn, int ni, int nj, double chisqorg, int n, std::int32_t& ifault) {
  // Totals summed in 64 bits: a table of large counts would wrap 32-bit totals to "zero row total".
  constexpr std::int64_t maxtotal = 200000;
  std::vector<std::int64_t> rows(std::size_t(std::max(ni, 0)) + 1, 0),
      cols(std::size_t(std::max(nj, 0)) + 1, 0);
  std::int64_t total = 0;
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      rows[std::size_t(i)] += nn[i][j];
      cols[std::size_t(j)] += nn[i][j];
      total += nn[i][j];
    }
  if (total > maxtotal) {
    ifault = 5;
    return -1;
  }
  TarrayI rowtot(ni + 1, 0), coltot(nj + 1, 0);
  // With counts of zero or more no row can exceed the total already checked. Negative counts can
  // hide a large row, as 300000 and -200000 add up to only 100000, and the clamp then keeps the
  // conversion to 32 bits in range.
  for (int i = 1; i <= ni; ++i)
    rowtot[i] = std::int32_t(std::clamp<std::int64_t>(rows[std::size_t(i)], -maxtotal, maxtotal));
  for (int j = 1; j <= nj; ++j)
    coltot[j] = std::int32_t(std::clamp<std::int64_t>(cols[std::size_t(j)], -maxtotal, maxtotal));
  TarrayI jwork;
  TarrayII table;
  TarrayD fact;
  // These variables stand outside the loop so that one set of work arrays and totals serves all n
  // calls. key starts as false for the first one.
  bool key = false;
  std::int32_t ntotal = 0, nrowm = 0, ncolm = 0;
  ifault = 0;
  int count = 0;
  for (int k = 1; k <= n; ++k) {
    randomtable(ni, nj, rowtot, coltot, jwork, table, key, ifault, ntotal, nrowm, ncolm, fact);
    if (ifault != 0) return -1;
    double chisq, df, prob, cramrv, ccc;
    cntab1(table, ni, nj, chisq, df, prob, cramrv, ccc);
    // Ties count as at least as extreme, so a replicate equal to the observed table raises p.
    if (chisq >= chisqorg) ++count;
  }
  // The observed table counts as one of the replicates, so p cannot be 0. With n = 9999 and 499
  // hits it is 500 / 10000 = 0.05, and n = 0 gives 1.
  return (count + 1.0) / (n + 1.0);
}

// Needs chisqorg from the current table, so columnsplot calls it after cntab1. A table beyond 32
// bits gets code 5 without a draw and shares the message for too large a total. The -1 of a
// failure is printed as NA.
double TcontingencyForm::montecarl(int n) {
  std::int32_t ifault = 0;
  const double p = exact->beyond32 ? (ifault = 5, -1.0)
                                   : montecarlotable(exact->arrI, exact->r, exact->c, chisqorg, n, ifault);
  if (ifault == 3) platform::showerror(QStringLiteral("Error in Monte Carlo: zero row total"));
  if (ifault == 4) platform::showerror(QStringLiteral("Error in Monte Carlo: zero column total"));
  if (ifault == 5) platform::showerror(QStringLiteral("Error in Monte Carlo: total count > 200,000"));
  return p;
}

// Draws samples of M items over the rows with probabilities in proportion to the expected column,
// and compares each one's statistic with the observed X0. It works these out from arr itself and
// does not read chisqorg.
double TcontingencyForm::montecarl_exp(int n) {
  // Beyond this a sum of counts is no longer whole in a double, nor drawn as one.
  constexpr double maxsample = 1e15;
  // Up to the table mode's limit every item is drawn by itself from the second generator, as
  // always, so a table of ordinary counts keeps its figures; above it one replicate would take
  // minutes that way, and the same multinomial is drawn as a chain of binomials instead.
  constexpr double itembyitem = 200000;
  const int r = arr->numrows;
  const TarrayDD& a = arr->arr;
  double X0 = 0, M = 0, S = 0;
  TarrayD cum(r + 1, 0.0);
  std::vector<double> expected(std::size_t(std::max(r, 0)));
  for (int i = 1; i <= r; ++i) {
    if (a[i][2] != 0) X0 += (a[i][1] - a[i][2]) * (a[i][1] - a[i][2]) / a[i][2];
    M += std::trunc(a[i][1]);
    S += a[i][2];
    // Running sums turn a uniform number into a row: expected values 10, 30 and 60 give 10, 40 and
    // 100, and u = 0.25 becomes 25, which falls in row 2.
    cum[i] = S;
    expected[std::size_t(i - 1)] = a[i][2];
  }
  if (M > maxsample) {
    platform::showerror(QStringLiteral("Error in Monte Carlo: total count > 1E15"));
    return -1;
  }
  // m[i - 1] is row i's count of a replicate, in 64 bits.
  std::vector<std::int64_t> m(expected.size(), 0);
  const auto items = static_cast<std::int64_t>(M);
  int count = 0;
  for (int k = 1; k <= n; ++k) {
    if (M <= itembyitem) {
      // The items below are added one by one, so the counts of the previous replicate must be
      // cleared first.
      std::fill(m.begin(), m.end(), 0);
      for (std::int64_t item = 0; item < items; ++item) {
        const double u = secondrandom() * S;
        int cat = 1;
        // Rounding may leave u S above the last sum by a hair: the item then falls in the last row.
        while (cat < r && u > cum[cat])
          ++cat;
        ++m[std::size_t(cat - 1)];
      }
    } else {
      multinomialrandom(items, expected.data(), r, m.data());
    }
    double X = 0;
    // A row with expected value 0 is left out here just as in X0, which avoids the division and
    // keeps the two statistics comparable.
    for (int i = 1; i <= r; ++i)
      if (a[i][2] != 0) {
        const double d = static_cast<double>(m[std::size_t(i - 1)]) - a[i][2];
        X += d * d / a[i][2];
      }
    if (X >= X0) ++count;
  }
  return (count + 1.0) / (n + 1.0);
}

// Works out the statistics for the chosen mode and writes the whole report anew. If the mode does
// not fit the columns or the permutation number cannot be read, it returns before changing
// chisqorg or the text, so the former report stays.
void TcontingencyForm::columnsplot() {
  if (!arr || !exact) return;
  const int r = arr->numrows, c = arr->numcolumns;
  const bool gof = goodnessoffit();
  if (gof && c != 2) {
    platform::showerror(QStringLiteral("Two columns required (sample and expected values)"));
    return;
  }
  int n = 0;
  if (!platform::readinteger(permEdit->text(), n)) return;
  double df = 0, p = 1, V = 0, C = 0, mc = -1;
  if (gof) {
    // The expected values are given and not estimated from the margins, so only one degree of
    // freedom is lost: 4 rows leave 3.
    df = r - 1;
    chisqorg = 0;
    const TarrayDD& a = arr->arr;
    for (int i = 1; i <= r; ++i)
      if (a[i][2] > 0) chisqorg += (a[i][1] - a[i][2]) * (a[i][1] - a[i][2]) / a[i][2];
    // One row leaves no freedom: nothing can differ from what is expected.
    p = df > 0 ? GAMMQ(0.5 * df, 0.5 * chisqorg) : 1.0;
    mc = montecarl_exp(n);
  } else {
    // The order matters: this call sets chisqorg, against which montecarl compares its random
    // tables.
    cntab1(exact->counts, r, c, chisqorg, df, p, V, C);
    mc = montecarl(n);
  }
  QString s = QStringLiteral(
                  "<p align=\"center\"><b>Chi squared</b></p><br><p align=\"left\"><b>Rows, "
                  "columns:</b><ind x=\"110\">") +
              QString::number(r) + QStringLiteral(", ") + QString::number(c) +
              QStringLiteral("<ind x=\"200\"><b>Degrees freedom:</b><ind x=\"310\">") +
              QString::number(static_cast<long long>(df)) + QStringLiteral("<br>");
  s += QStringLiteral("<b>Chi<sup>2</sup>:</b><ind x=\"110\">") + g5(chisqorg) +
       QStringLiteral("<ind x=\"200\"><b><i>p</i> (no assoc.):</b><ind x=\"310\">") + pvalue(p) +
       QStringLiteral("<br>");
  s += QStringLiteral("<b>Monte Carlo <i>p</i> :</b><ind x=\"110\">") +
       (mc == -1 ? QStringLiteral("NA") : g5(mc)) + QStringLiteral("</p><br><hr><br>");
  // Fisher's test, V and C describe association between rows and columns. In the other mode V and
  // C are not computed, so this part is left out.
  if (!gof) {
    s += QStringLiteral("<p align=\"center\"><b>Fisher\u00B4s exact</b></p><br>");
    if (exact->exact_err)
      s += QStringLiteral("<p align=\"left\">Not available");
    else
      s += QStringLiteral("<p align=\"left\"><b><i>p</i> (no assoc.):</b><ind x=\"110\">") +
           pvalue(exact->fisherp);
    s += QStringLiteral("</p><hr><br>");
    s += QStringLiteral(
             "<p align=\"center\"><b>Other statistics</b></p><br><p align=\"left\"><b>Cramer\u00B4s "
             "<i>V</i> :</b><ind x=\"110\">") +
         g5(V) + QStringLiteral("<ind x=\"200\"><b>Contingency <i>C</i> :</b><ind x=\"310\">") + g5(C) +
         QStringLiteral("</p>");
  }
  contingency_HTMLText->settext(s);
}

void TcontingencyForm::filltable() {
  if (!arr || !exact) return;
  const int r = arr->numrows, c = arr->numcolumns;
  const bool gof = goodnessoffit();
  // The goodness-of-fit mode has no table to show for other than two columns.
  if (gof && c != 2) return;
  const int item = residCombo->currentIndex();
  Tresultgrid& grid = *TMSFMXGrid1;
  // The bracket lasts until the function returns, so it also covers the early return of the
  // goodness-of-fit branch.
  Tresultupdate bracket(grid);
  // One more column and row than the table hold the names. The grid takes the column first and the
  // row second, the reverse of the data's [i][j].
  grid.setsize(c + 1, r + 1);
  grid.clearcells();
  grid.setfixedrows(1);
  grid.setfixedcols(1);
  for (int j = 1; j <= c; ++j)
    grid.setcell(j, 0, arr->colnames.value(j - 1));
  for (int i = 1; i <= r; ++i)
    grid.setcell(0, i, arr->rownames.value(i - 1));
  // An earlier view may have coloured significant cells, so each data cell is set back to white.
  for (int i = 1; i <= r; ++i)
    for (int j = 1; j <= c; ++j)
      grid.setbackground(j, i, white);

  if (gof) {
    const TarrayDD& a = arr->arr;
    for (int i = 1; i <= r; ++i) {
      const double o = a[i][1], e = a[i][2];
      // Only raw and standardized residuals are given here; the other views show N/A. The second
      // column is the expectation itself, so its residual is 0.
      if (item == 0 || item == 1) {
        const double raw = o - e;
        grid.setcell(1, i, item == 0 ? g5(raw) : g5orna(e > 0 ? raw / std::sqrt(e) : 0, e > 0));
        grid.setcell(2, i, QStringLiteral("0"));
      } else {
        grid.setcell(1, i, QStringLiteral("N/A"));
        grid.setcell(2, i, QStringLiteral("N/A"));
      }
    }
    return;
  }

  const TarrayDD& n = exact->counts;
  TarrayD s, t;
  const double N = margins(n, r, c, s, t);
  for (int i = 1; i <= r; ++i)
    for (int j = 1; j <= c; ++j) {
      // In the table 10, 20 and 30, 40 the first cell has E = 40 * 30 / 100 = 12 and R = -2. Its
      // standardized residual is -2 / sqrt(12) = -0.577.
      const double E = N > 0 ? t[j] * s[i] / N : 0.0;
      const double R = n[i][j] - E;
      // The adjusted residual also allows for the margins: for that cell 12 * 0.7 * 0.6 = 5.04 and
      // A = -2 / sqrt(5.04) = -0.891. A row or column that holds the whole total, or none of it,
      // makes this 0, and the cell then shows NA.
      const double denom = N > 0 ? E * (1 - s[i] / N) * (1 - t[j] / N) : 0.0;
      const bool hasA = denom > 0;
      const double A = hasA ? R / std::sqrt(denom) : 0.0;
      // This is the two-sided tail of the normal distribution, so the sign of A does not matter; A
      // = -0.891 gives about 0.373.
      const double p = hasA ? erfc(std::fabs(A) / std::sqrt(2.0)) : 0.0;
      // The correction multiplies by the number of cells, empty rows and columns included, and
      // stops at 1. In a 2 by 3 table p = 0.01 becomes 0.06 and is no longer marked.
      const double bonf = std::min(1.0, p * r * c);
      switch (item) {
      case 0:
        grid.setcell(j, i, N > 0 ? g5(R) : QStringLiteral("NA"));
        break;
      case 1:
        grid.setcell(j, i, g5orna(E > 0 ? R / std::sqrt(E) : 0, E > 0));
        break;
      case 2:
        grid.setcell(j, i, g5orna(A, hasA));
        break;
      case 3:
        grid.setcell(j, i, g5orna(p, hasA));
        break;
      case 4:
        grid.setcell(j, i, g5orna(bonf, hasA));
        break;
      default:
        grid.setcell(j, i, N > 0 ? g5(E) : QStringLiteral("NA"));
      }
      // Marks belong to the two p views only, and hasA keeps the placeholder 0 of an undefined p
      // from being marked as significant.
      if (hasA && ((item == 3 && p < 0.05) || (item == 4 && bonf < 0.05)))
        grid.setbackground(j, i, antiquewhite);
    }
}

// Only the report is made again, with a new Monte Carlo run of the N now in the box. The residuals
// do not depend on N, so the grid stays.
void TcontingencyForm::computeButtonClick() {
  runguarded([this] { columnsplot(); });
}

void TcontingencyForm::expectedCheckChange() {
  // While a test runs, arr still holds the former table, and drawing it would overwrite the
  // "Processing ..." text.
  if (processing) return;
  runguarded([this] {
    columnsplot();
    filltable();
  });
}

void TcontingencyForm::residComboChange() {
  if (processing) return;
  // Choosing another view fills the grid alone. Calling columnsplot here would draw new random
  // tables and change the Monte Carlo p in the report.
  runguarded([this] { filltable(); });
}

}  // namespace lumo
