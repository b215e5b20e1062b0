/*
 * Counts how often each distinct value of the selected columns is followed by each other one and
 * tests the counts with chi-square against expected ones. execute() numbers the distinct values
 * 1..S in ascending order, fills the observed matrices and their totals, then calls compute() and
 * fillgrid(). compute() gets the expected matrices and the test from markovtest(), which knows
 * nothing of the window, and fillgrid() writes the chosen matrix. The embedding box repeats both
 * without counting again, while the matrix combo only refills the grid. S = 0 marks a window
 * without usable data.
 */
#include "analyses/timeseries/markovUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "analyses/common/seriesparts.h"
#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/reporttext.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "numlib/descriptivestats.h"
#include "numlib/mathfunctions.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

// Rounds of the fit of the diagonal that the embedded chain leaves out.
constexpr int embeddingrounds = 30;

}  // namespace

// Both branches divide by expected counts built from products of row totals, which is why no row
// total may be zero.
Tmarkovtest markovtest(const TarrayDD& obs, const TarrayD& rowtots, double grand, std::int32_t S,
                       bool embedded) {
  Tmarkovtest t;
  t.expfreq = TarrayDD(S + 1, S + 1);
  t.expprob = TarrayDD(S + 1, S + 1);
  if (!embedded) {
    for (std::int32_t a = 1; a <= S; ++a)
      for (std::int32_t b = 1; b <= S; ++b) {
        // Under independence the next state does not depend on a, so all rows of expprob are
        // alike. With row totals 6 and 4, expprob[1][2] is 4 / 10 = 0.4 and expfreq[1][2] is 0.4 *
        // 6 = 2.4.
        t.expprob[a][b] = rowtots[b] / grand;
        t.expfreq[a][b] = t.expprob[a][b] * rowtots[a];
        const double d = obs[a][b] - t.expfreq[a][b];
        t.chi2 += d * d / t.expfreq[a][b];
      }
    t.df = (S - 1) * (S - 1);
  } else {
    // Quasi-independence: the diagonal, which an embedded chain cannot show, is refitted to what
    // the row totals predict until the totals settle.
    TarrayDD F(S + 1, S + 1);
    // The diagonal starts from an arbitrary positive value that the rounds below replace; the
    // observed repetitions never enter F.
    for (std::int32_t a = 1; a <= S; ++a)
      for (std::int32_t b = 1; b <= S; ++b)
        F[a][b] = a == b ? 1000.0 : obs[a][b];
    TarrayD r(S + 1);
    double T = 0;
    // Each round takes the totals with the present diagonal and then sets the diagonal to r[a]^2 /
    // T, for example 20 * 20 / 100 = 4. The cells off the diagonal keep their counts. The number
    // of rounds is fixed, with no test for convergence.
    for (int round = 1; round <= embeddingrounds; ++round) {
      T = 0;
      for (std::int32_t a = 1; a <= S; ++a) {
        r[a] = 0;
        for (std::int32_t b = 1; b <= S; ++b)
          r[a] += F[a][b];
        T += r[a];
      }
      for (std::int32_t a = 1; a <= S; ++a)
        F[a][a] = T * (r[a] / T) * (r[a] / T);
    }
    // Uses r and T as the last round summed them. expfreq takes q before the scaling, whereas
    // expprob is divided by the row's sum so that each row adds up to 1 without its diagonal.
    for (std::int32_t a = 1; a <= S; ++a) {
      double rowsum = 0;
      for (std::int32_t b = 1; b <= S; ++b) {
        const double q = a == b ? 0.0 : (r[a] / T) * (r[b] / T);
        t.expprob[a][b] = q;
        t.expfreq[a][b] = q * T;
        rowsum += q;
      }
      // A single state has only its diagonal, so its row sum is 0 and the probabilities stay 0.
      for (std::int32_t b = 1; b <= S; ++b)
        if (rowsum > 0) t.expprob[a][b] /= rowsum;
    }
    // The diagonal is skipped because its expected frequency is 0 and would be divided by.
    for (std::int32_t a = 1; a <= S; ++a)
      for (std::int32_t b = 1; b <= S; ++b)
        if (a != b) {
          const double d = obs[a][b] - t.expfreq[a][b];
          t.chi2 += d * d / t.expfreq[a][b];
        }
    // One degree is lost for each fitted diagonal cell: three states leave 4 - 3 = 1, two states 1
    // - 2 = -1 and hence no p.
    t.df = (S - 1) * (S - 1) - S;
  }
  // No degrees of freedom leave no distribution to refer chi2 to.
  t.hasp = t.df > 0;
  // The upper tail of chi-square with df degrees of freedom is the incomplete gamma function Q(df
  // / 2, chi2 / 2).
  if (t.hasp) t.p = GAMMQ(t.df / 2.0, t.chi2 / 2);
  return t;
}

TmarkovForm::TmarkovForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("markovForm"), QStringLiteral("Markov chain"), 560, 420);
  Layout1 = withname(new QWidget(this), "Layout1");
  auto* layout = new QVBoxLayout(Layout1);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* Panel2 = withname(new QWidget(Layout1), "Panel2");
  auto* row = new QHBoxLayout(Panel2);
  row->setContentsMargins(0, 0, 0, 0);
  auto bold = [](const char* text) {
    auto* l = new QLabel(QLatin1String(text));
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
  };
  matrixCombo = withname(new QComboBox, "matrixCombo");
  // The order of the items is what the switch in fillgrid() goes by.
  matrixCombo->addItems({QStringLiteral("Transition frequencies"), QStringLiteral("Transition probabilities"),
                         QStringLiteral("Expected frequencies"), QStringLiteral("Expected probabilities")});
  matrixCombo->setCurrentIndex(0);
  embedCheck = namedcheckbox("embedCheck", "Embedded (no repeats)");
  chi2Label = withname(new QLabel, "chi2Label");
  pLabel = withname(new QLabel, "pLabel");
  row->addWidget(bold("Matrix"));
  row->addWidget(matrixCombo);
  row->addWidget(embedCheck);
  row->addWidget(bold("chi2:"));
  row->addWidget(chi2Label);
  row->addWidget(bold("p:"));
  row->addWidget(pLabel);
  row->addStretch();
  layout->addWidget(Panel2);
  TMSFMXGrid1 = withname(new Tresultgrid(Layout1), "TMSFMXGrid1");
  TMSFMXGrid1->setfixedrows(1);
  TMSFMXGrid1->setfixedcols(1);
  layout->addWidget(TMSFMXGrid1, 1);
  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("markov.html"));
  placecontent(this, Layout1, bottomPanel);

  connect(matrixCombo, &QComboBox::currentIndexChanged, this, [this] { fillgrid(); });
  // Only the expected matrices and the test depend on the box; compute() must come first, as
  // fillgrid() reads what it leaves.
  connect(embedCheck, &QCheckBox::toggled, this, [this] {
    compute();
    fillgrid();
  });
}

TmarkovForm::~TmarkovForm() {
  if (columns && mainForm()) mainForm()->freecolumns(columns);
}

void TmarkovForm::execute() {
  TmainForm* m = mainForm();
  if (!m || !m->replacecolumns(columns)) return;
  if (columns->numcolumns == 0) {
    platform::showerror(QStringLiteral("No data selected"));
    m->freecolumns(columns);
    return;
  }
  std::int64_t total = 0;
  for (const auto& c : columns->columnlist)
    total += c->nall;
  TarrayD all(total + 1);
  std::int32_t n = 0;
  for (const auto& c : columns->columnlist) {
    std::int32_t k = 0;
    const TarrayD v = presentvalues(*c, k);
    for (std::int32_t i = 1; i <= k; ++i)
      all[++n] = v[i];
  }
  // Sorting puts equal values side by side, so one pass finds the distinct ones: 3, 1, 3, 2
  // becomes 1, 2, 3. The ascending order is also what the binary search in stateof needs.
  sortvector(n, all);
  TarrayD distinct(n + 1);
  std::int32_t s = 0;
  for (std::int32_t i = 1; i <= n; ++i)
    if (s == 0 || all[i] != distinct[s]) distinct[++s] = all[i];
  // Gives the state number of a value that is known to occur, counted from 1: among 1, 2, 3 the
  // value 2 is state 2.
  auto stateof = [&distinct, s](double v) {
    return static_cast<std::int32_t>(std::lower_bound(&distinct[1], &distinct[1] + s, v) - &distinct[0]);
  };
  // Both refusals come before any state-by-state table is made: a column of measurements has about
  // as many states as values, and the tables grow with their square.
  std::vector<char> hassuccessor(s + 1, 0);
  // The last value of a column has no successor. A state found only there would get a row total of
  // 0, by which obsprob and the test would divide.
  for (const auto& c : columns->columnlist) {
    std::int32_t k = 0;
    const TarrayD v = presentvalues(*c, k);
    for (std::int32_t i = 1; i < k; ++i)
      hassuccessor[stateof(v[i])] = 1;
  }
  QString refusal;
  if (s == 0)
    refusal = QStringLiteral("No values in the selected columns");
  else if (std::find(hassuccessor.begin() + 1, hassuccessor.end(), 0) != hassuccessor.end())
    refusal = QStringLiteral("Found states without successors - exiting");
  else if (s > maxmarkovstates)
    refusal = QStringLiteral("At most %1 states (the selection has %2)").arg(maxmarkovstates).arg(s);
  if (!refusal.isEmpty()) {
    platform::showerror(refusal);
    // With S at 0, compute() and fillgrid() return at once if a control still signals before the
    // window is gone.
    S = 0;
    // Destroyed later by the event loop, with the copy; the menu does not touch it again.
    close();
    return;
  }
  S = s;
  states = TarrayD(S + 1);
  for (std::int32_t i = 1; i <= S; ++i)
    states[i] = distinct[i];

  {
    // The state labels are written here once per selection; fillgrid() rewrites only the cells
    // inside them.
    Tresultgrid& grid = *TMSFMXGrid1;
    Tresultupdate update(grid);
    grid.clearcells();
    grid.setsize(S + 1, S + 1);
    for (std::int32_t i = 1; i <= S; ++i) {
      grid.setcell(i, 0, formatnumber(states[i], 15));
      grid.setcell(0, i, formatnumber(states[i], 15));
    }
  }
  obsfreq = TarrayDD(S + 1, S + 1);
  obsprob = TarrayDD(S + 1, S + 1);
  obsrowtots = TarrayD(S + 1);
  obsgrandtot = 0;
  // Each column is one sequence: nothing leads from the end of one to the start of the next.
  for (const auto& c : columns->columnlist) {
    std::int32_t k = 0;
    const TarrayD v = presentvalues(*c, k);
    // A column 1, 2, 2, 1 adds one to each of the cells [1][2], [2][2] and [2][1].
    for (std::int32_t i = 1; i < k; ++i)
      obsfreq[stateof(v[i])][stateof(v[i + 1])] += 1;
  }
  for (std::int32_t a = 1; a <= S; ++a) {
    for (std::int32_t b = 1; b <= S; ++b)
      obsrowtots[a] += obsfreq[a][b];
    obsgrandtot += obsrowtots[a];
  }
  // Every row total is at least 1 here, since states without successors were refused above.
  for (std::int32_t a = 1; a <= S; ++a) {
    for (std::int32_t b = 1; b <= S; ++b)
      obsprob[a][b] = obsfreq[a][b] / obsrowtots[a];
  }
  compute();
  fillgrid();
  show();
  bringtofront(this);
}

void TmarkovForm::compute() {
  if (S == 0 || obsgrandtot == 0) return;
  Tmarkovtest t = markovtest(obsfreq, obsrowtots, obsgrandtot, S, embedCheck->isChecked());
  expfreq = std::move(t.expfreq);
  expprob = std::move(t.expprob);
  chi2Label->setText(formatnumber(t.chi2, 4));
  pLabel->setText(t.hasp ? formatnumber(t.p, 4) : QStringLiteral("-"));
}

void TmarkovForm::fillgrid() {
  // expfreq is empty until the first compute() and can be smaller than a new S until the next one;
  // nothing is drawn in between.
  if (S == 0 || expfreq.length() < S + 1) return;
  Tresultgrid& grid = *TMSFMXGrid1;
  Tresultupdate update(grid);
  const int which = matrixCombo->currentIndex();
  for (std::int32_t a = 1; a <= S; ++a)
    for (std::int32_t b = 1; b <= S; ++b) {
      QString text;
      switch (which) {
      case 1:
        text = formatnumber(obsprob[a][b], 4);
        break;
      case 2:
        text = formatnumber(expfreq[a][b], 4);
        break;
      case 3:
        text = formatnumber(expprob[a][b], 4);
        break;
      default:
        text = formatnumber(obsfreq[a][b], 15);
      }
      // The grid takes the column first: the next state b runs across, the present state a
      // downwards.
      grid.setcell(b, a, text);
    }
}

}  // namespace lumo
