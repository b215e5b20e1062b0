/*
 * Computes diversity figures for each selected column of counts and shows them as a table and a
 * plot. execute() stores a copy of the columns; compute() works out the figures into a fresh
 * Tshown and, if a bootstrap is chosen, lets the task add the limits. Only then does the result
 * replace shown, from which fillgrid() and columnsplot() draw without recomputing. The plot
 * controls therefore just redraw, while the numerical options wait for the next compute().
 * haveboot must change together with shown, since it tells whether shown.boot may be indexed.
 */
#include "analyses/diversity/diversityUnit.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/numberbox.h"
#include "app/pooltask.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grcontext.h"
#include "graph/grlines.h"
#include "graph/grscale.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

namespace diversityunit {
// Entry f - 1 belongs to figure f, as in the two lists below; the three must keep the order of the
// figure constants (dTaxa, dIndividuals and so on).
const char* const rowlabels[diversityfigures] = {
    "Taxa_S",    "Individuals", "Dominance_D", "Simpson_1-D",    "Shannon_H",    "Evenness_e^H/S",
    "Brillouin", "Menhinick",   "Margalef",    "Equitability_J", "Fisher_alpha", "Berger-Parker",
    "Chao-1",    "iChao-1",     "ACE",         "Squares"};
}  // namespace diversityunit

// The position in the index box plus 1 is the figure number that columnsplot() uses, so items
// cannot be reordered here alone.
const char* const indexitems[diversityfigures] = {
    "Taxa S",    "Individuals", "Dominance D", "Simpson 1-D", "Shannon H",      "Evenness",
    "Brillouin", "Menhinick",   "Margalef",    "Equitabiliy", "Fisher's alpha", "Berger-Parker",
    "Chao-1",    "iChao-1",     "ACE",         "Squares"};

const char* const axislabels[diversityfigures] = {
    "S",        "N", "D",     "1-D",    "H",      "exp(H)/S", "Brillouin", "Menhinick",
    "Margalef", "J", "alpha", "Berger", "Chao-1", "iChao-1",  "ACE",       "Squares"};

namespace diversityunit {
// A figure that divided by zero shows as an empty cell.
QString g4(double x) { return std::isfinite(x) ? QString::fromStdString(formatg(x, 4, 2)) : QString(); }
}  // namespace diversityunit
// Cuts the fraction off rather than rounding: 12.9 shows as 12. It serves the taxa and individuals
// rows, their limits included; a value that is not finite gives an empty cell.
QString whole(double x) {
  return std::isfinite(x) ? QString::number(static_cast<qint64>(std::trunc(x))) : QString();
}

// True for the two interval types that need replicates; the analytic limits come with the figures
// themselves.
bool booted(int ci) { return ci == TdiversityForm::cipercentiles || ci == TdiversityForm::cicentered; }

// The value of figure f as the table shows it (plot false) or as the plot draws it: the plot's
// evenness is always over S, its Menhinick and Berger-Parker over the integer total, and where the
// table leaves a cell empty or writes "0" it draws 0.
double figurevalue(const Tdiversityindices& r, int f, const Tdiversityoptions& o, bool log2, bool plot) {
  const Tcountsummary& c = r.counts;
  const double S = c.S, N = static_cast<double>(c.N), total = plot ? N : c.X;
  switch (f) {
  case dTaxa:
    return S;
  case dIndividuals:
    return N;
  case dDominance:
    return r.D;
  case dSimpson:
    return 1 - r.D;
  // Dividing by ln 2 turns natural units into bits: H = 0.6931 becomes 1.
  case dShannon:
    return log2 ? r.H / std::log(2.0) : r.H;
  case dEvenness:
    // The exponential needs H in natural units, so r.H is used here whatever log2 says. With H =
    // 1.3863 and S = 4 this is 4 / 4 = 1.
    return std::exp(r.H) / (o.aceforS && !plot ? r.ace : S);
  case dBrillouin:
    return r.brillouin;
  case dMenhinick:
    return S / std::sqrt(total);
  case dMargalef:
    // ln 1 is 0, so a total below 2 gives 0 instead of a division by zero, in the table as well as
    // in the plot.
    return c.N >= 2 ? (S - 1) / std::log(N) : 0;
  case dEquitability:
    // A single taxon would divide by ln 1 = 0. The NaN becomes an empty cell in g4(), while the
    // plot gets a point at 0.
    return c.S >= 2 ? r.H / std::log(S) : (plot ? 0 : std::nan(""));
  case dFisher:
    return r.alpha;
  case dBerger:
    return c.nmax / total;
  case dChao1:
    return r.chao1;
  case diChao1:
    return r.ichao1;
  case dACE:
    return r.ace;
  default:
    return r.squares;
  }
}

// The analytic limits of figure f; false for the figures that have none (or none that exist).
bool analyticlimits(const Tdiversityindices& r, int f, bool log2, double& lo, double& hi) {
  // About 1.4427 for log2. The Shannon limits leave here already scaled, unlike the bootstrap
  // limits, which the callers convert themselves.
  const double scale = log2 ? 1 / std::log(2.0) : 1;
  switch (f) {
  case dDominance:
    lo = r.Dlo, hi = r.Dhi;
    return true;
  case dSimpson:
    // The complement swaps the ends: dominance limits of 0.2 and 0.3 become 0.7 and 0.8.
    lo = 1 - r.Dhi, hi = 1 - r.Dlo;
    return true;
  case dShannon:
    lo = r.Hlo * scale, hi = r.Hhi * scale;
    return true;
  case dFisher:
    lo = r.alphalo, hi = r.alphahi;
    return true;
  case dChao1:
    lo = r.chao1lo, hi = r.chao1hi;
    return true;
  case diChao1:
    lo = r.ichao1lo, hi = r.ichao1hi;
    // A negative lower limit marks limits that do not exist. lo and hi have been written by then,
    // so a caller must heed the result before using them.
    return r.ichao1lo >= 0;
  default:
    return false;
  }
}

// The sample's counts: its cells that are known and above 0, in row order. False for a column
// without any, a column of texts included.
bool samplecounts(const Tcolumn& column, TarrayD& counts) {
  // Two passes, one to count and one to fill, because the array is sized before it is filled.
  // Cells 3, 0, missing, 5 give k = 2 with counts[1] = 3 and counts[2] = 5; element 0 is unused.
  int k = 0;
  for (int i = 1; i < column.vec.length(); ++i)
    if (!ismissing(column.vec[i]) && column.vec[i] > 0) ++k;
  // counts is left untouched when the column has no usable cell.
  if (k == 0) return false;
  counts = TarrayD(k + 1);
  for (int i = 1, to = 1; i < column.vec.length(); ++i)
    if (!ismissing(column.vec[i]) && column.vec[i] > 0) counts[to++] = column.vec[i];
  return true;
}

}  // namespace

TdiversityForm::TdiversityForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("diversityForm"), QStringLiteral("Alpha diversity indices"), 640,
                     430);
  auto* content = new QWidget(this);
  content->setObjectName(QStringLiteral("Layout1"));
  TabControl1 = addtabcontrol(content);

  auto* numbers = new QWidget(TabControl1);
  numbers->setObjectName(QStringLiteral("TabItemSummary"));
  divGrid = new Tresultgrid(numbers);
  divGrid->setObjectName(QStringLiteral("divGrid"));
  divGrid->setSelectionMode(QAbstractItemView::NoSelection);
  divGrid->setdefaultcolwidth(100);
  divGrid->setdefaultrowheight(20);
  divGrid->setsize(2, diversityfigures + 1);
  divGrid->setfixedrows(1);
  divGrid->setfixedcols(1);
  for (int r = 1; r <= diversityfigures; ++r)
    divGrid->Cells(0, r) = QString::fromLatin1(diversityunit::rowlabels[r - 1]);

  auto* options = new QWidget(numbers);
  options->setObjectName(QStringLiteral("optionPanel"));
  options->setFixedWidth(150);
  bootEdit = new Tnumberbox(0, 99999, 0, options);
  bootEdit->setObjectName(QStringLiteral("bootEdit"));
  bootCombo = new QComboBox(options);
  bootCombo->setObjectName(QStringLiteral("bootCombo"));
  // The item positions are the values of citype: compute() takes the current index directly as the
  // interval type.
  bootCombo->addItems({QStringLiteral("None"), QStringLiteral("Boot, percentiles"),
                       QStringLiteral("Boot, centered"), QStringLiteral("Analytic")});
  computeButton = new QPushButton(QStringLiteral("Recompute"), options);
  computeButton->setObjectName(QStringLiteral("computeButton"));
  computeButton->setAutoDefault(false);
  unbiasCheck = new QCheckBox(QStringLiteral("Unbiased versions"), options);
  unbiasCheck->setObjectName(QStringLiteral("unbiasCheck"));
  unbiasCheck->setChecked(true);
  chaoShannonCheck = new QCheckBox(QStringLiteral("Use ACE for S"), options);
  chaoShannonCheck->setObjectName(QStringLiteral("chaoShannonCheck"));
  log2Check = new QCheckBox(QStringLiteral("log2"), options);
  log2Check->setObjectName(QStringLiteral("log2Check"));
  auto* ol = new QVBoxLayout(options);
  ol->setContentsMargins(6, 6, 6, 6);
  ol->addWidget(new QLabel(QStringLiteral("Bootstrap N:"), options));
  ol->addWidget(bootEdit);
  ol->addWidget(new QLabel(QStringLiteral("CI type:"), options));
  ol->addWidget(bootCombo);
  ol->addWidget(computeButton);
  ol->addWidget(unbiasCheck);
  ol->addWidget(new QLabel(QStringLiteral("Shannon settings:"), options));
  ol->addWidget(chaoShannonCheck);
  ol->addWidget(log2Check);
  ol->addStretch(1);
  auto* nl = new QHBoxLayout(numbers);
  nl->setContentsMargins(0, 0, 0, 0);
  nl->addWidget(divGrid, 1);
  nl->addWidget(options);
  TabControl1->addTab(numbers, QStringLiteral("Numbers"));

  indexCombo = new QComboBox;
  indexCombo->setObjectName(QStringLiteral("indexCombo"));
  for (const char* item : indexitems)
    indexCombo->addItem(QString::fromUtf8(item));
  // Set before the signals are connected below, so that the choice of a starting figure does not
  // call columnsplot().
  indexCombo->setCurrentIndex(dDominance - 1);
  errorCheck = new QCheckBox(QStringLiteral("Error bars"));
  errorCheck->setObjectName(QStringLiteral("errorCheck"));
  errorCheck->setChecked(true);
  fenceCheck = new QCheckBox(QStringLiteral("Connecting line"));
  fenceCheck->setObjectName(QStringLiteral("fenceCheck"));
  flipCheck = new QCheckBox(QStringLiteral("Flip axes"));
  flipCheck->setObjectName(QStringLiteral("flipCheck"));
  PaintBox1 = addgraphtab(
      TabControl1, this, QStringLiteral("PaintBox1"), QStringLiteral("Plot"),
      {new QLabel(QStringLiteral("Index")), indexCombo, errorCheck, fenceCheck, flipCheck}, graphsetButton);
  PaintBox1->parentWidget()->setObjectName(QStringLiteral("TabItemScatter"));
  // Before the first plot there is no graph to set.
  disconnect(graphsetButton, &QPushButton::clicked, nullptr, nullptr);

  bottomPanel = new Tbottompanel(this, content, QStringLiteral("diversity.html"));
  TMSFMXProgressBar1 = bottomPanel->progressbar(QStringLiteral("TMSFMXProgressBar1"));
  bottomPanel->copyhandler = [this] { copyButtonClick(); };
  placecontent(this, content, bottomPanel);
  // Built after the bottom panel, because the task takes the panel's progress bar.
  task_ = std::make_unique<Tpooltask>(this, processing, TMSFMXProgressBar1);
  task_->addstopbutton();

  grc = PaintBox1->graph();
  grc->bitmap = QImage(378, 336, QImage::Format_ARGB32_Premultiplied);
  grc->bitmap.fill(Qt::white);
  grc->axes = true;
  grc->plotcallback = [this] { columnsplot(); };

  // Only whole numbers of replicates.
  connect(bootEdit, &Tnumberbox::changed, this,
          [this] { bootEdit->setvalue(std::trunc(bootEdit->value())); });
  // The interval type, the number of replicates and the three option boxes have no connection to
  // compute(); they are read when this button is pressed or execute() runs.
  connect(computeButton, &QPushButton::clicked, this, &TdiversityForm::compute);
  connect(indexCombo, &QComboBox::currentIndexChanged, this, &TdiversityForm::columnsplot);
  for (QCheckBox* c : {errorCheck, fenceCheck, flipCheck})
    connect(c, &QCheckBox::toggled, this, &TdiversityForm::columnsplot);
  connect(graphsetButton, &QPushButton::clicked, this, &TdiversityForm::graphsetButtonClick);
}

TdiversityForm::~TdiversityForm() {
  // Ends the task before the members that its completion handler writes to are destroyed.
  task_.reset();
  // The callback holds this, and the graph belongs to a child widget that outlives this
  // destructor's body, so it is detached here.
  grc->plotcallback = nullptr;
  if (columns && mainForm()) mainForm()->freecolumns(columns);
}

void TdiversityForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  TcolumnsP copy;
  if (!m->getcolumns(copy)) return;
  // Fractional counts bring up a message but do not stop the computation. Missing cells are passed
  // over, and the search ends at the first fraction found.
  bool whole = true;
  for (const TcolumnP& column : copy->columnlist)
    for (int i = 1; i < column->vec.length() && whole; ++i)
      if (!ismissing(column->vec[i]) && column->vec[i] != std::trunc(column->vec[i])) whole = false;
  if (!whole) platform::showerror(QStringLiteral("Noninteger species counts - bootstrapping invalidated"));
  // The previous columns are given back only after a new copy has arrived; a failed getcolumns()
  // leaves the old selection and results in place.
  m->freecolumns(columns);
  columns = std::move(copy);
  ncols = static_cast<int>(columns->columnlist.size());
  show();
  bringtofront(this);
  compute();
}

// Works in two stages: the figures of all samples are computed directly, then the replicates, if
// wanted, as the task. Each failure on the way returns before present(), so shown keeps the last
// complete result.
void TdiversityForm::compute() {
  if (!columns) return;
  // The options of this run; changes made while the bootstrap runs count from the next.
  const int ci = bootCombo->currentIndex();
  const Tdiversityoptions options{unbiasCheck->isChecked(), chaoShannonCheck->isChecked()};
  const bool log2 = log2Check->isChecked();
  const bool boot = booted(ci);
  if (boot) {
    BOOTREP = static_cast<int>(bootEdit->value());
    // A bootstrap type with fewer than 1 replicate ends here, before any figure is computed. For
    // the other interval types the number is not looked at.
    if (BOOTREP < 1 || BOOTREP > 100000000) {
      platform::showerror(QStringLiteral("Illegal value for bootstrap N"));
      return;
    }
  }
  // Results gather in this separate record, shared by the lambdas below, so that the table and
  // plot can still be redrawn from shown during a bootstrap.
  auto next = std::make_shared<Tshown>();
  next->options = options;
  next->log2 = log2;
  next->ci = ci;
  // The bootstrap works from these copies and not from columns, which a later execute() may
  // release.
  auto counts = std::make_shared<std::vector<TarrayD>>();
  // The figures rely on IEEE arithmetic: a division by zero is an empty cell, not an error.
  bool complete = false;
  // A return inside the lambda leaves the lambda alone, not compute(); complete tells the code
  // after it whether the loop reached its end.
  runguarded(
      [&] {
        for (int c = 1; c <= ncols; ++c) {
          const Tcolumn& column = *columns->columnlist.at(c - 1);
          TarrayD sample;
          // One unusable column abandons the whole run, the columns already done included.
          if (!samplecounts(column, sample)) {
            platform::showerror(QStringLiteral("A column contains all zero or negative values"));
            return;
          }
          next->names.append(column.name);
          next->figures.push_back(diversityindices(sample, options));
          // Moved only after diversityindices() has read it. The samples go in the same order as
          // the figures, so index k means the same column in both lists.
          if (boot) counts->push_back(std::move(sample));
        }
        complete = true;
      },
      {}, fpcheck::off);
  if (!complete) return;
  auto present = [this, next, boot] {
    runguarded(
        [&] {
          // This empties next, so present() is good for one call. shown and haveboot are set
          // before the box below is changed, because its toggled signal redraws the plot from
          // them.
          shown = std::move(*next);
          haveboot = boot;
          errorCheck->setEnabled(shown.ci != cinone);
          // Each new result resets the box: ticked when the run has an interval type, otherwise
          // unticked and disabled.
          errorCheck->setChecked(shown.ci != cinone);
          fillgrid();
          columnsplot();
        },
        {}, fpcheck::off);
  };
  if (!boot) {
    present();
    return;
  }
  // The replicates of every sample, the long part, run as the task, with one bar over them all.
  task_->start(
      {bottomPanel->closeButton, computeButton},
      [next, counts, options, B = BOOTREP, centered = ci == cicentered](Ttaskcontrol& control) {
        // The bar counts replicates over all samples. With B = 1000 and three samples the total is
        // 3000, and replicate r = 1 of the third sample (k = 2) reports 2000.
        const double total = static_cast<double>(B) * static_cast<double>(counts->size());
        for (std::size_t k = 0; k < counts->size(); ++k) {
          const double offset = static_cast<double>(B) * static_cast<double>(k);
          // Appended in sample order, so shown.boot[k] later matches shown.figures[k].
          next->boot.push_back(diversitybootstrap((*counts)[k], next->figures[k], options, B, centered,
                                                  [&](std::int32_t r) { control.step(offset + (r - 1), total); }));
        }
      },
      [present](bool completed) {
        if (completed) present();
      });
}

void TdiversityForm::fillgrid() {
  const int n = static_cast<int>(shown.figures.size());
  const bool withlimits = shown.ci != cinone;
  Tresultgrid& grid = *divGrid;
  Tresultupdate bracket(grid);
  grid.clearcells();
  // With limits a sample takes three columns, otherwise one; the extra column holds the row labels
  // and the extra row the headings.
  grid.setsize(withlimits ? 3 * n + 1 : n + 1, diversityfigures + 1);
  for (int r = 1; r <= diversityfigures; ++r)
    grid.Cells(0, r) = QString::fromLatin1(diversityunit::rowlabels[r - 1]);
  // The loop above has just restored the plain label, so the name with log2 disappears again after
  // a run without that option.
  if (shown.log2) grid.Cells(0, dShannon) = QStringLiteral("ShannonH_log2");
  const double scale = shown.log2 ? 1 / std::log(2.0) : 1;

  for (int k = 1; k <= n; ++k) {
    const Tdiversityindices& r = shown.figures[k - 1];
    // First column of sample k: with limits, k = 1 starts at 1 and k = 2 at 4, each followed by
    // its lower and upper limit.
    const int c = withlimits ? 3 * k - 2 : k;
    grid.Cells(c, 0) = shown.names.value(k - 1);
    for (int f = 1; f <= diversityfigures; ++f) {
      const double v = figurevalue(r, f, shown.options, shown.log2, false);
      grid.Cells(c, f) = f == dTaxa || f == dIndividuals ? whole(v) : diversityunit::g4(v);
    }
    if (!withlimits) continue;
    grid.Cells(c + 1, 0) = QStringLiteral("95% Lower");
    grid.Cells(c + 2, 0) = QStringLiteral("95% Upper");
    for (int f = 1; f <= diversityfigures; ++f) {
      double lo = 0, hi = 0;
      // haveboot is tested before shown.boot is indexed, as that list is empty after a run without
      // replicates. Bootstrap limits of Shannon are scaled here; analyticlimits() scales its own.
      if (haveboot) {
        const Tdiversitylimits& L = shown.boot[k - 1];
        lo = L.lo[f];
        hi = L.hi[f];
        if (f == dShannon) {
          lo *= scale;
          hi *= scale;
        }
      } else if (!analyticlimits(r, f, shown.log2, lo, hi)) {
        // Figures without analytic limits keep the empty cells left by clearcells() above.
        continue;
      }
      const bool integral = f == dTaxa || f == dIndividuals;
      grid.Cells(c + 1, f) = integral ? whole(lo) : diversityunit::g4(lo);
      grid.Cells(c + 2, f) = integral ? whole(hi) : diversityunit::g4(hi);
    }
  }
}

void TdiversityForm::columnsplot() {
  const int n = static_cast<int>(shown.figures.size());
  // The boxes can be changed before the first result, when there is nothing to draw.
  if (n == 0) return;
  plotted_ = true;
  const int f = indexCombo->currentIndex() + 1;
  const bool flip = flipCheck->isChecked();
  // The graph is rebuilt from nothing on each call, so the axis direction, labels and series below
  // have to be set again every time.
  cleargraph(grc);
  grc->flipaxes = flip;
  grc->xlabels = true;
  // Created on the first plot and refilled with the current sample names afterwards.
  if (!grc->xlabelstringlist) grc->xlabelstringlist = std::make_unique<QStringList>();
  *grc->xlabelstringlist = shown.names;
  grc->M = n;

  QString label = QString::fromUtf8(axislabels[f - 1]);
  if (f == dShannon && shown.log2) label = QStringLiteral("H (log2)");
  (flip ? grc->xlabeltext : grc->ylabeltext) = label;
  (flip ? grc->ylabeltext : grc->xlabeltext) = QString();

  TarrayD values(n + 1);
  for (int c = 1; c <= n; ++c) {
    const double v = figurevalue(shown.figures[c - 1], f, shown.options, shown.log2, true);
    // Values that are not finite are passed on as missing, for instance Squares if it came out as
    // a division by zero.
    values[c] = std::isfinite(v) ? v : missingvalue;
  }
  adddotseries(grc, values, 1, opaqueblack, flip);
  if (fenceCheck->isChecked()) addlineseries(grc, values, 1, opaqueblack, Tstrokedash::solid, flip);

  // Individuals never get bars here, although the table shows limits for that row when a bootstrap
  // was run.
  if (errorCheck->isChecked() && f != dIndividuals)
    for (int c = 1; c <= n; ++c) {
      double lo = 0, hi = 0;
      // As in fillgrid(), bootstrap limits of Shannon are in natural units and are converted for
      // log2; analyticlimits() returns them converted.
      if (haveboot) {
        lo = shown.boot[c - 1].lo[f];
        hi = shown.boot[c - 1].hi[f];
        if (f == dShannon && shown.log2) {
          lo /= std::log(2.0);
          hi /= std::log(2.0);
        }
      } else if (shown.ci != cianalytic || !analyticlimits(shown.figures[c - 1], f, shown.log2, lo, hi)) {
        continue;
      }
      // An interval with an end that is not finite, or with no length, draws no bar; the point
      // itself stays.
      if (!std::isfinite(lo) || !std::isfinite(hi) || lo == hi) continue;
      if (flip)
        addhoribarline(grc, lo, hi, c, 1, opaqueblack, Tstrokedash::solid);
      else
        addvertbarline(grc, lo, hi, c, 1, opaqueblack, Tstrokedash::solid);
    }

  // Must come before the fixed range below, which then replaces the automatic one on the sample
  // axis. Three samples give a range of 0 to 4, one unit of room beyond the first and the last;
  // the figure's axis keeps its automatic scale.
  autoscale(grc, true, true);
  if (flip) {
    grc->yscalestart = 0;
    grc->yscaleend = n + 1;
  } else {
    grc->xscalestart = 0;
    grc->xscaleend = n + 1;
  }
  PaintBox1->replot();
}

void TdiversityForm::graphsetButtonClick() {
  // plotted_ is set in columnsplot(), so the button does nothing until there has been a result to
  // draw.
  if (plotted_) PaintBox1->graphsettingsButtonClick();
}

void TdiversityForm::copyButtonClick() {
  // Tab 1 is the plot, added after the numbers; on the numbers tab the table goes to the clipboard
  // as text.
  if (TabControl1->currentIndex() == 1) {
    PaintBox1->copybitmap();
    return;
  }
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(gridtotext(*divGrid));
}

}  // namespace lumo
