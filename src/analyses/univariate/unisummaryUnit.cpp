/*
 * Builds the table of descriptive statistics and, on request, bootstrap confidence limits for
 * them. execute takes a copy of the selection and calls compute, which reads the options once and
 * hands the work to task_. The work itself is summarytable: it sorts the values of each column,
 * gets the estimates from tenstats, and for the limits calls tenstats again on every resample. It
 * touches no widget but fills a Tsummarytable with text, which goes into the grid only after a
 * completed run. Value arrays are 1-based with element 0 unused, and tenstats and vec_mode need
 * them ascending.
 */
#include "analyses/univariate/unisummaryUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/numberbox.h"
#include "app/pooltask.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "numlib/descriptivestats.h"
#include "numlib/distributions.h"
#include "numlib/numtext.h"
#include "numlib/randomgenerators.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

// Entry r - 1 labels grid row r, so the order must match tablerow.
const char* const rowlabels[] = {
    "N",      "Min",        "Max",        "Sum",  "Mean",     "Std. error", "Variance",   "Stand. dev",
    "Median", "25 prcntil", "75 prcntil", "Mode", "Skewness", "Kurtosis",   "Geom. mean", "Coeff. var"};

// Counting starts at 1 because row 0 of the grid holds the column headings.
enum tablerow {
  rN = 1,
  rMin,
  rMax,
  rSum,
  rMean,
  rSE,
  rVar,
  rSD,
  rMedian,
  rP25,
  rP75,
  rMode,
  rSkew,
  rKurt,
  rGeo,
  rCV
};

// The statistics that are resampled, each with its own list of replicates.
enum statistic { smean, ssd, svar, smedian, sp25, sp75, sskew, skurt, sgeo, scv, nstats };
// Indexed by statistic, so both lists must keep the same order. Rows without an entry here (N,
// Min, Max, Sum, Std. error, Mode) are filled one by one in summarytable.
const tablerow statrow[nstats] = {rMean, rSD, rVar, rMedian, rP25, rP75, rSkew, rKurt, rGeo, rCV};

// The values are the item indexes of bootComb, which compute passes on as the type.
enum boottype { simple = 0, percentileboot = 1, bca = 2 };

struct Tstats {
  double v[nstats];
  bool meanzero;  // the coefficient of variation is undefined
};

// The ten statistics of the ascending y[1..n], n >= 1.
Tstats tenstats(const TarrayD& y) {
  // Element 0 is unused, so the length is one more than the number of values.
  const double n = static_cast<double>(y.length() - 1);
  Tstats t;
  t.v[smean] = sumvalues(y) / n;
  t.v[svar] = variance(y);
  t.v[ssd] = stdev(y);
  t.v[smedian] = median(y);
  t.v[sp25] = percentile(y, 0.25);
  t.v[sp75] = percentile(y, 0.75);
  t.v[sskew] = skewness(y);
  t.v[skurt] = kurtosis(y);
  t.v[sgeo] = geomean(y);
  t.meanzero = t.v[smean] == 0;
  // The 0 only keeps the replicates sortable; summarytable shows NA wherever meanzero was set. A
  // standard deviation of 1 with a mean of 4 gives 25.
  t.v[scv] = t.meanzero ? 0 : 100 * t.v[ssd] / t.v[smean];
  return t;
}

QString number(double x) { return QString::fromStdString(formatg(x, 7, 2)); }

const QString na = QStringLiteral("NA");

// A rank of the B sorted replicates: small replicate counts make the computed rank 0 (or, for the
// bias-corrected limits, anything from far below 1 to far above B), which names no replicate.
int replicaterank(double r, int B) {
  // Written as a negation so that a NaN also ends here and never reaches the cast to int. With B =
  // 20 the lower rank trunc(21 * 0.025) is 0 and becomes 1.
  if (!(r >= 1)) return 1;
  if (r >= B) return B;
  return static_cast<int>(r);
}

// The sum and the standard error have no replicates of their own; their limits are derived from
// those of the mean and the variance.
struct Tlimits {
  double lower[nstats], upper[nstats];
  double sumlower, sumupper, selower, seupper;
};

// The table's cells as the run makes them, column by column of 17 rows, for the hand-over.
class Tsummarytable {
public:
  explicit Tsummarytable(int columns) : columns_(columns), cells_(static_cast<std::size_t>(columns) * 17) {}
  QString& Cells(int c, int r) {
    // Column 2, row 3 is element 2 * 17 + 3 = 37.
    return cells_[static_cast<std::size_t>(c) * 17 + static_cast<std::size_t>(r)];
  }
  void into(Tresultgrid& grid) const {
    Tresultupdate bracket(grid);
    // Empty cells are skipped below, so text left from an earlier table would stay without this.
    grid.clearcells();
    grid.setsize(columns_, 17);
    for (int c = 0; c < columns_; ++c)
      for (int r = 0; r < 17; ++r)
        if (const QString& v = cells_[static_cast<std::size_t>(c) * 17 + static_cast<std::size_t>(r)];
            !v.isEmpty())
          grid.Cells(c, r) = v;
  }

private:
  int columns_;
  std::vector<QString> cells_;
};

// With boot each data column takes three grid columns (estimate, lower and upper limit), otherwise
// one; grid column 0 holds the labels in both cases. A B below 1 leaves the limit columns with
// headings only.
Tsummarytable summarytable(const Tcolumns& columns, bool boot, int type, int B, Ttaskcontrol& control) {
  const int numcols = static_cast<int>(columns.columnlist.size());
  Tsummarytable grid(boot ? 3 * numcols + 1 : numcols + 1);
  for (int r = 1; r <= 16; ++r)
    grid.Cells(0, r) = QString::fromLatin1(rowlabels[r - 1]);

  // The lists are shared by all columns: each column with values overwrites entries 1 to B of
  // every list before they are read.
  std::vector<TarrayD> replicates;
  if (boot) replicates.assign(nstats, TarrayD(B + 1));
  // A column's share of the bar: its replicates, or its one pass without them.
  const double steps = boot && B >= 1 ? B : 1;
  // The ranks of the 2.5% and 97.5% points for the simple and percentile limits; B = 9999 gives
  // 250 and 9750. The bias-corrected limits compute their own ranks.
  const int lo = replicaterank(std::trunc((B + 1) * 0.025), B);
  const int hi = replicaterank(std::trunc((B + 1) * 0.975), B);

  for (int k = 1; k <= numcols; ++k) {
    control.step((k - 1) * steps, numcols * steps);
    const Tcolumn& column = *columns.columnlist[k - 1];
    // With boot, data column 2 starts at grid column 4 and its limits are in 5 and 6.
    const int c = boot ? 3 * k - 2 : k;
    grid.Cells(c, 0) = column.name;
    if (boot) {
      grid.Cells(c + 1, 0) = QStringLiteral("Lower conf.");
      grid.Cells(c + 2, 0) = QStringLiteral("Upper conf.");
    }

    // The values present are counted first because x is made with its final size.
    int n = 0;
    for (int i = 1; i <= column.nall; ++i)
      if (!ismissing(column.vec.at(i))) ++n;
    TarrayD x(n + 1);
    for (int i = 1, to = 1; i <= column.nall; ++i)
      if (!ismissing(column.vec[i])) x[to++] = column.vec[i];
    grid.Cells(c, rN) = QString::number(n);
    if (n == 0) continue;  // a group combination that no row has
    // Everything after this relies on the order: x[1] as minimum, x[n] as maximum, the statistics
    // and the search for the mode.
    sortvector(n, x);

    const Tstats est = tenstats(x);
    const double sum = sumvalues(x);
    grid.Cells(c, rMin) = number(x[1]);
    grid.Cells(c, rMax) = number(x[n]);
    grid.Cells(c, rSum) = number(sum);
    grid.Cells(c, rSE) = number(est.v[ssd] / std::sqrt(static_cast<double>(n)));
    for (int s = 0; s < nstats; ++s)
      grid.Cells(c, statrow[s]) = number(est.v[s]);
    const double mode = TunisummaryForm::vec_mode(x);
    grid.Cells(c, rMode) = ismissing(mode) ? na : number(mode);
    // Replaces the 0 that the loop over statrow has just written.
    if (est.meanzero) grid.Cells(c, rCV) = na;

    if (!boot || B < 1) continue;

    // Jackknife accelerations of the bias-corrected limits.
    double accel[nstats] = {};
    // One zero mean among the estimate, the jackknife samples or the replicates is enough to turn
    // both limits of the coefficient of variation into NA, since its list then contains a made-up
    // 0.
    bool cvna = est.meanzero;
    // Leaving one out of a single value would leave nothing to compute from, so n = 1 keeps
    // accelerations of 0.
    if (type == bca && n >= 2) {
      std::vector<TarrayD> jack(nstats, TarrayD(n + 1));
      // Holds the n - 1 values left at 1 to n - 1. They are copied in the order of x, so they are
      // ascending without another sort.
      TarrayD rest(n);
      for (int j = 1; j <= n; ++j) {
        for (int i = 1, to = 1; i <= n; ++i)
          if (i != j) rest[to++] = x[i];
        const Tstats t = tenstats(rest);
        for (int s = 0; s < nstats; ++s)
          jack[s][j] = t.v[s];
        cvna = cvna || t.meanzero;
      }
      for (int s = 0; s < nstats; ++s)
        accel[s] = TunisummaryForm::bcavalue(jack[s]);
    }

    TarrayD y(n + 1);
    for (int q = 1; q <= B; ++q) {
      control.step((k - 1) * steps + (q - 1), numcols * steps);
      // Draws n values with replacement: for n = 5 a random number of 0.5 picks x[trunc(2.5) + 1]
      // = x[3].
      for (int i = 1; i <= n; ++i)
        y[i] = x.at(static_cast<int>(n * uniformrandom()) + 1);
      // The draws come in random order, while tenstats needs them ascending.
      sortvector(n, y);
      const Tstats t = tenstats(y);
      for (int s = 0; s < nstats; ++s)
        replicates[s][q] = t.v[s];
      cvna = cvna || t.meanzero;
    }
    // After sorting, a rank in the list is a quantile of the replicates. Each statistic is sorted
    // alone, so index q no longer refers to one common resample.
    for (int s = 0; s < nstats; ++s)
      sortvector(B, replicates[s]);

    Tlimits lim;
    for (int s = 0; s < nstats; ++s) {
      const TarrayD& rep = replicates[s];
      const double theta = est.v[s];
      // The basic limits mirror the replicates around the estimate, so the high rank gives the
      // lower limit: an estimate of 10 with replicates 8 and 13 at the two ranks gives 20 - 13 = 7
      // and 20 - 8 = 12.
      if (type == simple) {
        lim.lower[s] = 2 * theta - rep.at(hi);
        lim.upper[s] = 2 * theta - rep.at(lo);
      } else if (type == percentileboot) {
        lim.lower[s] = rep.at(lo);
        lim.upper[s] = rep.at(hi);
      } else if (n == 1) {
        // Every resample of a single value is that value, so the interval shrinks to the estimate.
        lim.lower[s] = lim.upper[s] = theta;
      } else {
        // The median's replicates often equal the estimate; they count as below it.
        int below = 0;
        for (int q = 1; q <= B; ++q)
          if (rep[q] < theta || (s == smedian && rep[q] == theta)) ++below;
        // z0 measures how far the estimate lies from the middle of its replicates. Dividing by B +
        // 1 keeps the share under 1 even when all replicates count as below.
        double z0 = 0;
        invnormal(below / (B + 1.0), z0);
        const double a = accel[s], zl = z0 - 1.959964, zu = z0 + 1.959964;
        // Shifts the two tail points by the bias z0 and the acceleration a. With both 0 the
        // arguments are just -1.959964 and 1.959964, which leads back to the ranks of the
        // percentile limits.
        const double alpha1 = normaltail(z0 + zl / (1 - a * zl), false);
        const double alpha2 = normaltail(z0 + zu / (1 - a * zu), false);
        lim.lower[s] = rep.at(replicaterank(std::trunc((B + 1) * alpha1), B));
        lim.upper[s] = rep.at(replicaterank(std::trunc((B + 1) * alpha2), B));
      }
    }
    const double dn = n;
    // A sum is n times the mean, so the mean's replicates serve here too. With n = 4, a sum of 40
    // and a mean of 12 at the high rank, the lower limit is 80 - 48 = 32.
    if (type == simple) {
      lim.sumlower = 2 * sum - dn * replicates[smean].at(hi);
      lim.sumupper = 2 * sum - dn * replicates[smean].at(lo);
    } else if (type == bca && n == 1) {
      lim.sumlower = lim.sumupper = sum;
    } else {
      lim.sumlower = dn * lim.lower[smean];
      lim.sumupper = dn * lim.upper[smean];
    }
    // Far out in the tails the basic limit of the variance can fall below 0, and no standard error
    // has a negative square.
    lim.selower = std::sqrt(std::max(0.0, lim.lower[svar]) / dn);
    lim.seupper = std::sqrt(std::max(0.0, lim.upper[svar]) / dn);

    // Resamples have the size of the data, so N has no spread. Min, Max and Mode get no limits and
    // their cells stay empty.
    grid.Cells(c + 1, rN) = QString::number(n);
    grid.Cells(c + 2, rN) = QString::number(n);
    grid.Cells(c + 1, rSum) = number(lim.sumlower);
    grid.Cells(c + 2, rSum) = number(lim.sumupper);
    grid.Cells(c + 1, rSE) = number(lim.selower);
    grid.Cells(c + 2, rSE) = number(lim.seupper);
    for (int s = 0; s < nstats; ++s) {
      grid.Cells(c + 1, statrow[s]) = number(lim.lower[s]);
      grid.Cells(c + 2, statrow[s]) = number(lim.upper[s]);
    }
    // Must follow the loop above, which has written numbers into these two cells.
    if (cvna) {
      grid.Cells(c + 1, rCV) = na;
      grid.Cells(c + 2, rCV) = na;
    }
  }
  return grid;
}

}  // namespace

TunisummaryForm::TunisummaryForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setObjectName(QStringLiteral("unisummaryForm"));
  setWindowTitle(QStringLiteral("Univariate statistics"));
  // Closing destroys the window, and with it the copy of the data and the task.
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_QuitOnClose, false);
  resize(640, 480);

  auto* content = new QWidget(this);
  univarGrid = new Tresultgrid(content);
  univarGrid->setObjectName(QStringLiteral("univarGrid"));
  univarGrid->setSelectionMode(QAbstractItemView::NoSelection);
  univarGrid->setdefaultcolwidth(100);
  univarGrid->setdefaultrowheight(20);
  univarGrid->setsize(2, 17);
  univarGrid->setfixedrows(1);
  univarGrid->setfixedcols(1);
  // Labels for the window before its first result; into clears them and writes them again with
  // each table.
  for (int r = 1; r <= 16; ++r)
    univarGrid->Cells(0, r) = QString::fromLatin1(rowlabels[r - 1]);

  auto* options = new QWidget(content);
  options->setObjectName(QStringLiteral("optionPanel"));
  options->setFixedWidth(150);
  bootCheck = new QCheckBox(QStringLiteral("Bootstrap"), options);
  bootCheck->setObjectName(QStringLiteral("bootCheck"));
  bootComb = new QComboBox(options);
  bootComb->setObjectName(QStringLiteral("bootComb"));
  // The order must match boottype, because the index is used as the type.
  bootComb->addItems({QStringLiteral("Simple"), QStringLiteral("Percentile"), QStringLiteral("BCa")});
  bootComb->setCurrentIndex(simple);
  bootnNumber = new Tnumberbox(0, 99999, 9999, options);
  bootnNumber->setObjectName(QStringLiteral("bootnNumber"));
  Button1 = new QPushButton(QStringLiteral("Recompute"), options);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setAutoDefault(false);
  auto* optionlayout = new QVBoxLayout(options);
  optionlayout->setContentsMargins(6, 6, 6, 6);
  optionlayout->addWidget(bootCheck);
  optionlayout->addWidget(new QLabel(QStringLiteral("Bootstrap type:"), options));
  optionlayout->addWidget(bootComb);
  optionlayout->addWidget(new QLabel(QStringLiteral("Bootstrap N:"), options));
  optionlayout->addWidget(bootnNumber);
  optionlayout->addWidget(Button1);
  optionlayout->addStretch(1);

  auto* contentlayout = new QHBoxLayout(content);
  contentlayout->setContentsMargins(0, 0, 0, 0);
  contentlayout->addWidget(univarGrid, 1);
  contentlayout->addWidget(options);

  bottomPanel = new Tbottompanel(this, content, QStringLiteral("unisummary.html"));
  TMSFMXProgressBar1 = bottomPanel->progressbar(QStringLiteral("TMSFMXProgressBar1"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(content, 1);
  layout->addWidget(bottomPanel);

  // Needs the progress bar, so it comes after the bottom panel is made.
  task_ = std::make_unique<Tpooltask>(this, processing, TMSFMXProgressBar1);
  task_->addstopbutton();
  // Only the check box recomputes at once; a new type or number of replicates waits for Button1.
  connect(bootCheck, &QCheckBox::toggled, this, &TunisummaryForm::bootCheckChange);
  connect(Button1, &QPushButton::clicked, this, &TunisummaryForm::Button1Click);
}

// Ends the task first, while the flag, the data and the child widgets it was given still exist.
TunisummaryForm::~TunisummaryForm() { task_.reset(); }

// Once getcolumns has succeeded, each way out passes through freecolumns. The previous copy in
// columns is replaced only when the new selection can be used.
void TunisummaryForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  TcolumnsP temp;
  if (!m->getcolumns(temp)) return;
  // A column of texts has nothing to summarise; one of numbers typed as text is refused.
  if (!droptextcolumns(*temp)) {
    m->freecolumns(temp);
    return;
  }
  if (temp->columnlist.empty()) {
    platform::showerror(QStringLiteral("No data selected"));
    m->freecolumns(temp);
    return;
  }
  TcolumnsP table;
  // Several columns are summarised as they are; a single one is split by its groups into one
  // column per group.
  if (temp->numcolumns >= 2)
    table = std::move(temp);
  else
    m->getgroups_ascolumns(temp, table);
  m->freecolumns(temp);
  columns = std::move(table);
  show();
  bringtofront(this);
  compute();
}

void TunisummaryForm::Button1Click() { compute(); }

void TunisummaryForm::bootCheckChange() { compute(); }

void TunisummaryForm::compute() {
  // Nothing to compute until execute has stored a selection.
  if (!columns) return;
  // The options of this run; changes made while it runs count from the next one. The statistics
  // handle their own undefined cases; only an index out of range or memory ends the computation.
  auto table = std::make_shared<std::optional<Tsummarytable>>();
  // Both functions share table, which carries the result from the run to the hand-over. The run
  // also holds its own share of the data, so a later execute can replace columns meanwhile. The
  // cast drops the fraction of the number of replicates.
  task_->start(
      {bottomPanel->closeButton, Button1},
      [table, data = columns, boot = bootCheck->isChecked(), type = bootComb->currentIndex(),
       B = static_cast<int>(bootnNumber->value())](Ttaskcontrol& control) {
        table->emplace(summarytable(*data, boot, type, B, control));
      },
      [this, table](bool completed) {
        // A run that was not completed leaves the grid as it was.
        if (completed && *table) (*table)->into(*univarGrid);
      });
}

// Equal values are neighbours in ascending order, so the mode is the longest run. In 1 2 2 3 3 the
// run of 2s ends at 3 with length 2, the later run of 3s is as long, and the result is the missing
// value; in 1 2 2 2 3 3 it is 2.
double TunisummaryForm::vec_mode(const TarrayD& s) {
  const std::ptrdiff_t n = s.length() - 1;
  int best = 1, run = 1;
  std::ptrdiff_t end = 1;
  double value = 0;
  for (std::ptrdiff_t i = 2; i <= n; ++i) {
    run = s[i] == s[i - 1] ? run + 1 : 1;
    // The strict comparison keeps the first of several equally long runs.
    if (run > best) {
      best = run;
      value = s[i];
      end = i;
    }
  }
  // The longest run after the first longest one: as long, the mode is not unique.
  int later = 1;
  run = 1;
  // The value at end + 1 differs from the run that ended, so it starts a run of 1 and comparing
  // begins one further on.
  for (std::ptrdiff_t i = end + 2; i <= n; ++i) {
    run = s[i] == s[i - 1] ? run + 1 : 1;
    later = std::max(later, run);
  }
  // A best of 1 means that no value repeats, which includes a single value.
  if (best == 1 || later == best) return missingvalue;
  return value;
}

// The sum of cubed deviations from the mean over 6 times the 1.5th power of the sum of squares.
// For 1, 1, 4 the deviations are 1, 1, -2, the sums 6 and -6, and the result is about -0.068.
double TunisummaryForm::bcavalue(const TarrayD& s) {
  const std::ptrdiff_t n = s.length() - 1;
  if (n < 1) return 0;
  double m = 0;
  for (std::ptrdiff_t j = 1; j <= n; ++j)
    m += s[j];
  m /= static_cast<double>(n);
  double s2 = 0, s3 = 0;
  for (std::ptrdiff_t j = 1; j <= n; ++j) {
    const double d = m - s[j];
    s2 += d * d;
    s3 += d * d * d;
  }
  // Equal jackknife values would give 0 / 0; an acceleration of 0 leaves only the bias correction.
  if (s2 == 0) return 0;
  return s3 / (6 * std::pow(s2, 1.5));
}

}  // namespace lumo
