#include "analyses/timeseries/autoassocUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "analyses/common/seriesparts.h"
#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/reporttext.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grcontext.h"
#include "graph/grscale.h"
#include "numlib/descriptivestats.h"
#include "numlib/mathfunctions.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

// The cell of a column, the missing value beyond its numbers (a String column has none).
double cellvalue(const Tcolumn& c, std::int32_t i) { return i < c.vec.length() ? c.vec[i] : missingvalue; }

// The share of the pairs k apart with both cells present that hold the same state; 0 without any
// such pair.
double association(const double* v, std::int32_t n, std::int32_t k) {
  std::int32_t u = 0, t = 0;
  for (std::int32_t i = 1; i + k <= n; ++i) {
    const double a = v[i], b = v[i + k];
    if (ismissing(a) || ismissing(b)) continue;
    ++u;
    if (a == b) ++t;
  }
  return u > 0 ? static_cast<double>(t) / u : 0.0;
}

// The exact test's walk over the arrangements, filling positions from the end.
struct Tarrangements {
  double* perm;  // [1..n]
  std::int32_t n, cn;
  const double* cvec;  // observed, [1..cn]
  double* pvec;        // counts, [1..cn]
  double totperm = 0;
  const Tstepfunction* step;
  std::int64_t visited = 0;
  double top = 0, second = 0;  // the choices under way at the two outermost positions, from 0

  void finishperm() {
    if (perm[1] == perm[2]) return;  // a repetition at the start
    totperm += 1;
    for (std::int32_t k = 0; k < cn; ++k)
      if (association(perm, n, k) >= cvec[k + 1]) pvec[k + 1] += 1;
  }

  // Each distinct state once at pos, never the state at pos + 1; the depth is at most n.
  void enumerate(std::int32_t pos) {
    // How far the walk has come is told by the choices at the two outermost positions; a few
    // thousand arrangements between two calls keep a stop prompt and the calls cheap.
    if (step && *step && (++visited & 4095) == 0) (*step)((top + second / (n - 1)) / n, 1);
    if (pos == 1) {
      finishperm();
      return;
    }
    for (std::int32_t i = 1; i <= pos; ++i) {
      if (pos == n) top = i - 1;
      if (pos == n - 1) second = i - 1;
      bool later = false;
      for (std::int32_t j = i + 1; j <= pos && !later; ++j)
        later = perm[j] == perm[i];
      if (later) continue;
      std::swap(perm[i], perm[pos]);
      if (pos == n || perm[pos] != perm[pos + 1]) enumerate(pos - 1);
      std::swap(perm[i], perm[pos]);
    }
  }
};

}  // namespace

TautoassocForm::TautoassocForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("autoassocForm"), QStringLiteral("Autoassociation"), 600, 470);
  Layout1 = withname(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(Layout1);
  auto* expected = new QWidget;
  auto* el = new QGridLayout(expected);
  el->setContentsMargins(0, 0, 0, 0);
  expLabel = addcaptionedvalue(el, "Expected:", "expLabel");
  norepCheck = namedcheckbox("norepCheck", "No repetitions");
  plotCombo = plotstylecombo();
  auto* stylecaption = new QLabel(QStringLiteral("Plot style"));
  QFont f = stylecaption->font();
  f.setBold(true);
  stylecaption->setFont(f);
  confCheck = namedcheckbox("confCheck", "p values");
  const Tspectrumtabs t = addplottabs(TabControl1, this, QStringLiteral("Lag"), QStringLiteral("Association"),
                                      {expected, norepCheck, stylecaption, plotCombo, confCheck});
  PaintBox1 = t.graph;
  PaintBox1->setMinimumSize(419, 380);
  graphsetButton = t.settings;
  TMSFMXGrid1 = t.grid;
  TMSFMXGrid1->setcolcount(3);
  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("autoassoc.html"));
  AniIndicator1 = bottomPanel->progressbar(QStringLiteral("AniIndicator1"));
  bottomPanel->copyhandler = [this] { copyshownresult(Layout1, {PaintBox1}); };
  placecontent(this, Layout1, bottomPanel);

  connect(norepCheck, &QCheckBox::toggled, this, &TautoassocForm::norepCheckChange);
  connect(plotCombo, &QComboBox::currentIndexChanged, this, [this] { columnsplot(); });
  connect(confCheck, &QCheckBox::toggled, this, [this] { columnsplot(); });

  task_ = std::make_unique<Tpooltask>(this, processing, AniIndicator1);
  task_->addstopbutton();
}

TautoassocForm::~TautoassocForm() {
  task_.reset();
  if (columns && mainForm()) mainForm()->freecolumns(columns);
}

void TautoassocForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  TcolumnsP fresh;
  if (!m->getcolumns(fresh)) return;
  auto fail = [&](const char* message) {
    platform::showerror(QLatin1String(message));
    m->freecolumns(fresh);
  };
  if (fresh->numcolumns != 1) return fail("One column must be selected");
  const Tcolumn& c = *fresh->columnlist[0];
  const std::int32_t cells = c.nall;
  if (cells < 4) return fail("At least four values must be given");
  TarrayD values(cells + 1);
  for (std::int32_t i = 1; i <= cells; ++i)
    values[i] = cellvalue(c, i);
  if (variance(values) == 0) return fail("All states are equal");
  if (columns) m->freecolumns(columns);
  columns = std::move(fresh);
  vec = std::move(values);
  n = cells;
  // The exact test is only offered where it can finish; unchecking it here computes nothing.
  if (n > maxexact) {
    const bool blocked = norepCheck->blockSignals(true);
    norepCheck->setChecked(false);
    norepCheck->blockSignals(blocked);
    norepCheck->setEnabled(false);
  } else {
    norepCheck->setEnabled(true);
  }
  cn = n / 2;
  show();
  bringtofront(this);
  compute();
}

double TautoassocForm::autoassoc(const TarrayD& vec, TarrayD& cvec, TarrayD& pvec, std::int32_t n,
                                 std::int32_t cn, const Tstepfunction& step) {
  TarrayD present(n + 1);
  std::int32_t j = 0;
  for (std::int32_t i = 1; i <= n; ++i)
    if (!ismissing(vec[i])) present[++j] = vec[i];
  sortvector(j, present);
  double squares = 0;
  for (std::int32_t i = 1; i <= j;) {
    std::int32_t e = i;
    while (e < j && present[e + 1] == present[i])
      ++e;
    const double count = e - i + 1;
    squares += count * count;
    i = e + 1;
  }
  const double jj = j;
  const double E = (squares - jj) / (jj * jj - jj);
  for (std::int32_t k = 0; k < cn; ++k) {
    // Each lag a pass over the pairs k apart, so the first lags weigh most.
    if (step) step(static_cast<double>(k) * (2.0 * n - k), static_cast<double>(cn) * (2.0 * n - cn));
    double u = 0, t = 0;
    for (std::int32_t i = 1; i + k <= n; ++i) {
      const double a = vec[i], b = vec[i + k];
      if (ismissing(a) || ismissing(b)) continue;
      u += 1;
      if (a == b) t += 1;
    }
    cvec[k + 1] = u > 0 ? t / u : 0;
    // Without a pair, or with no two cells of one state expected to meet, there is nothing to test.
    if (u == 0 || E == 0) {
      pvec[k + 1] = 1;
      continue;
    }
    // Both differences lose the 0.5 as signed values.
    const double B = t - E * u - 0.5, D = (u - t) - (1 - E) * u - 0.5;
    const double X = B * B / (E * u) + D * D / ((1 - E) * u);
    pvec[k + 1] = GAMMQ(0.5, X / 2);
  }
  return E;
}

void TautoassocForm::norep_perm(const TarrayD& vec, std::int32_t n, std::int32_t cn, const TarrayD& cvec,
                                TarrayD& pvec, double& totperm, const Tstepfunction& step) {
  for (std::int32_t k = 1; k <= cn; ++k)
    pvec[k] = 0;
  TarrayD permvec = vec;
  Tarrangements walk{&permvec[0], n, cn, &cvec[0], &pvec[0], 0, &step};
  walk.enumerate(n);
  totperm = walk.totperm;
  for (std::int32_t k = 1; k <= cn; ++k)
    pvec[k] /= totperm;
}

void TautoassocForm::compute() {
  if (n < 4) return;
  struct Trun {
    TarrayD cvec, pvec;
    double E = 0, totperm = 0;
  };
  auto run = std::make_shared<Trun>();
  run->cvec = TarrayD(cn + 1);
  run->pvec = TarrayD(cn + 1);
  const bool exact = norepCheck->isChecked();
  // A change of the option while a run goes on starts the run it asks for in its place.
  task_->start(
      {},
      [run, v = vec, n = n, cn = cn, exact, hook = taskhook](Ttaskcontrol& control) {
        if (hook) hook();
        const Tstepfunction step = [&control](double done, double total) { control.step(done, total); };
        // The exact test is only offered for short sequences, where the observed shares are quick.
        run->E = autoassoc(v, run->cvec, run->pvec, n, cn, exact ? Tstepfunction() : step);
        if (exact) norep_perm(v, n, cn, run->cvec, run->pvec, run->totperm, step);
      },
      [this, run, exact](bool completed) {
        if (!completed) return;
        cvec = std::move(run->cvec);
        pvec = std::move(run->pvec);
        if (exact) totperm = run->totperm;
        expLabel->setText(formatnumber(run->E, 4));
        columnsplot();
        filltable();
      });
}

void TautoassocForm::norepCheckChange() { compute(); }

void TautoassocForm::columnsplot() {
  // What the last run to its end gave, whatever selection came since.
  if (cvec.length() < 2) return;
  grcontextP grc = PaintBox1->graph();
  cleargraph(grc);
  setscale(grc);
  const int style = plotCombo->currentIndex();
  addstyledseries(grc, cvec, 0, style, style == plotstylebars ? 0xFF0000FF : 0xFF000000, 1, 1);
  if (confCheck->isChecked()) addlineseries(grc, pvec, 0, 0xFFFF0000, Tstrokedash::solid, false);
  autoscale(grc, false, false);
  PaintBox1->replot();
}

void TautoassocForm::filltable() {
  TMSFMXGrid1->setcellsource(3, static_cast<int>(cvec.length()), [this](int c, int r) {
    static const char* const heads[] = {"Lag", "Association", "p(no assoc.)"};
    if (r == 0) return QLatin1String(heads[c]).toString();
    if (c == 0) return QString::number(r - 1);
    return formatnumber(c == 1 ? cvec.at(r) : pvec.at(r), 5);
  });
}

}  // namespace lumo
