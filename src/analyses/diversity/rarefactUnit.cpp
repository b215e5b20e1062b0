/*
 * Computes rarefaction curves for the sample columns of a count table and shows them as a plot and
 * a table. The window's execute checks the selection and calls compute, whose task fills a
 * Trarefactrun of its own through rarefyall; the hand-over moves those arrays into the window,
 * sets computed and draws. Later changes of sample, index or confidence only redraw from the
 * stored arrays through value and deviation, while a change of the step runs the task again. Step
 * row r stands for the same subsample size nv[r] in all samples, but sample i has values only in
 * rows 1..veclens[i].
 */
#include "analyses/diversity/rarefactUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QTabWidget>
#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "analyses/diversity/curvetabs.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/reporttext.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grcontext.h"
#include "graph/grlines.h"
#include "graph/grpalette.h"
#include "graph/grscale.h"
#include "graph/grtext.h"
#include "numlib/rarefaction.h"
#include "platform/dialogs.h"

namespace lumo {

namespace rarefactunit {
// The largest count of a cell.
constexpr double maxrarefactioncount = 1e15;
}  // namespace rarefactunit
using rarefactunit::maxrarefactioncount;

namespace {

// The enumerators are compared with the current index of indexCombo, confCombo and gridCombo, so
// their order must match the order of the items in those boxes.
enum { richness, shannonexp, simpsoninv, shannonH };
enum { confnone, confconditional, confunconditional };
enum { onesigma, twosigma, nosigma };

// Counts are truncated to whole individuals: a selection in which no cell reaches 1 has no curve to
// show, which the message says with the largest count. Empty when some cell counts.
QString noindividuals(const Tmyarray& a) {
  // Starting at 0 keeps zero and negative cells from becoming the largest. Row and col stay 0 only
  // when no count is above 0, and that case returns before they are used.
  double largest = 0;
  int row = 0, col = 0;
  for (int j = 1; j <= a.numrows; ++j)
    for (int i = 1; i <= a.numcolumns; ++i) {
      const double v = a.arr.at(j, i);
      // Only a strictly larger value replaces the last one, so of 0.2, 0.7 and 0.7 the first 0.7
      // is named. A value of 1 or more ends the search with the empty answer.
      if (ismissing(v) || !(v > largest)) continue;
      if (v >= 1) return {};
      largest = v, row = j, col = i;
    }
  if (largest == 0) return QStringLiteral("No sample holds an individual: no count is above 0");
  // The name lists are 0-based while the cells are 1-based. A row without a name is given by its
  // number in the message.
  const QString rowname = a.rownames.value(row - 1).trimmed();
  // The three texts go into one arg call, which fills the places in a single pass; in chained
  // calls a name holding something like %3 would itself be filled.
  return QStringLiteral(
             "No sample holds an individual: counts are truncated to whole numbers, and the largest, %1 "
             "(column \"%2\", row %3), is below 1")
      .arg(formatnumber(largest, 15), a.colnames.value(col - 1),
           rowname.isEmpty() ? QString::number(row) : rowname);
}

}  // namespace

TrarefactForm::TrarefactForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("rarefactForm"), QStringLiteral("Individual rarefaction"), 560,
                     420);
  auto* content = new QWidget(this);
  content->setObjectName(QStringLiteral("Layout1"));
  TabControl1 = addtabcontrol(content);

  sampleCombo = new QComboBox;
  sampleCombo->setObjectName(QStringLiteral("sampleCombo"));
  sampleCombo->addItem(QStringLiteral("All"));
  indexCombo = new QComboBox;
  indexCombo->setObjectName(QStringLiteral("indexCombo"));
  indexCombo->addItems({QStringLiteral("Richness S"), QStringLiteral("Shannon exp(H)"),
                        QStringLiteral("Simpson 1/D"), QStringLiteral("Shannon H")});
  confCombo = new QComboBox;
  confCombo->setObjectName(QStringLiteral("confCombo"));
  confCombo->addItems(
      {QStringLiteral("None"), QStringLiteral("Conditional"), QStringLiteral("Unconditional")});
  // Set before the signals are connected below, so that no handler runs on a window that is still
  // being built.
  confCombo->setCurrentIndex(confconditional);
  oneNCheck = new QCheckBox(QStringLiteral("Plot for smallest N"));
  oneNCheck->setObjectName(QStringLiteral("oneNCheck"));
  CheckBox1 = new QCheckBox(QStringLiteral("Step by one"));
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  PaintBox1 =
      addgraphtab(TabControl1, this, QStringLiteral("PaintBox1"), QStringLiteral("Plot"),
                  {new QLabel(QStringLiteral("Sample")), sampleCombo, new QLabel(QStringLiteral("Index")),
                   indexCombo, new QLabel(QStringLiteral("95% confidence")), confCombo, oneNCheck, CheckBox1},
                  graphsetButton);

  TMSFMXGrid1 = addsigmatab(TabControl1, gridCombo);

  bottomPanel = new Tbottompanel(this, content, QStringLiteral("rarefaction.html"));
  bottomPanel->copyhandler = [this] { copyButtonClick(); };
  ProgressBar1 = bottomPanel->progressbar(QStringLiteral("ProgressBar1"));
  placecontent(this, content, bottomPanel);
  task_ = std::make_unique<Tpooltask>(this, processing, ProgressBar1);
  task_->addstopbutton();

  grc = setupcurvegraph(PaintBox1);
  // The graph can ask for a redraw at any time; columnsplot does nothing until a first run has
  // been handed over.
  grc->plotcallback = [this] { runguarded([this] { columnsplot(); }, {}, fpcheck::off); };

  // Only the plot depends on the chosen sample, since the table lists all of them. The confidence
  // setting below redraws both, because it also decides on the error columns.
  connect(sampleCombo, &QComboBox::currentIndexChanged, this, [this] {
    if (computed) runguarded([this] { columnsplot(); }, {}, fpcheck::off);
  });
  connect(indexCombo, &QComboBox::currentIndexChanged, this, &TrarefactForm::indexComboChange);
  connect(confCombo, &QComboBox::currentIndexChanged, this, [this] {
    if (computed) runguarded([this] { columnsplot(), fillgrid(); }, {}, fpcheck::off);
  });
  connect(oneNCheck, &QCheckBox::toggled, this, &TrarefactForm::oneNCheckChange);
  // The step changes the subsample sizes themselves, so the curves must be computed anew. Passing
  // arr back lets the hand-over see that the table is the same and keep the chosen sample.
  connect(CheckBox1, &QCheckBox::toggled, this, [this] {
    if (arr) compute(arr);
  });
  connect(gridCombo, &QComboBox::currentIndexChanged, this, [this] {
    if (computed) runguarded([this] { fillgrid(); }, {}, fpcheck::off);
  });
}

// The task goes first, so that it cannot hand over to a window being torn down. The callback is
// cleared because it holds this, while PaintBox1 with its graph is destroyed only later, by the
// QWidget base.
TrarefactForm::~TrarefactForm() {
  task_.reset();
  grc->plotcallback = nullptr;
}

void TrarefactForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  TmyarrayP copy;
  if (!m->getarray(copy, false)) return;
  if (copy->numrows < 3) {
    platform::showerror(QStringLiteral("More than two rows must be given"));
    hide();
    return;
  }
  // Checked before compute, so that at least one sample of the table going into the task holds an
  // individual.
  if (const QString none = noindividuals(*copy); !none.isEmpty()) {
    platform::showerror(none);
    hide();
    return;
  }
  compute(std::move(copy));
  show();
  bringtofront(this);
}

namespace {

// What a run of the window computes: [step row][sample] as the window holds them.
struct Trarefactrun {
  TarrayDD rfv, sdv, sdvopen, hrfv, drfv;
  TarrayI nv, veclens;
  // Starts at the largest int so that the first sample's row count replaces it in the minimum.
  int smallestindx = INT_MAX;
};

// Every sample of the columns of a[1..rows], subsamples growing by one or by the step that keeps
// the curves short.
void rarefyall(const TarrayDD& a, int rows, int M, bool byone, Trarefactrun& r, Ttaskcontrol& control) {
  // Two passes are needed: the step depends on the largest total of all samples, and only then can
  // the common arrays be sized and the samples rarefied.
  std::vector<TarrayD> samples(M + 1);
  std::int64_t Nmax = 0;
  for (int i = 1; i <= M; ++i) {
    TarrayD& c = samples[i];
    c = TarrayD(rows + 1);
    std::int64_t N = 0;
    for (int j = 1; j <= rows; ++j) {
      const double v = a.at(j, i);
      // Counts stay whole numbers that a double holds exactly and their sums fit 64 bits.
      if (!ismissing(v) && v > maxrarefactioncount) throw std::runtime_error("Counts must be at most 1E15");
      // A missing or negative cell is no individual.
      c[j] = ismissing(v) || !(v > 0) ? 0 : std::trunc(v);
      // Truncation turns 2.9 into 2 before summing. With cells of at most 1E15, below 2^53 (about
      // 9.0E15), the conversion is exact, and a 64-bit sum has room for over 9000 such cells.
      N += static_cast<std::int64_t>(c[j]);
    }
    Nmax = std::max(Nmax, N);
  }
  const std::int32_t step = byone ? 1 : rarefactionstep(Nmax);
  // One slot more than the number of steps, for the unused row 0: Nmax = 1000 with step 10 gives
  // length 101 and rows 1..100. No sample may return more than Nmax / step rows, or the writes
  // below leave the arrays.
  const auto length = static_cast<std::ptrdiff_t>(Nmax / step + 1);
  for (TarrayDD* t : {&r.rfv, &r.sdv, &r.sdvopen, &r.hrfv, &r.drfv})
    *t = TarrayDD(length, M + 1);
  r.nv = TarrayI(length);
  r.veclens = TarrayI(M + 1);
  for (int i = 1; i <= M; ++i) {
    // Progress counts finished samples plus the done share of the current one: halfway through
    // sample 3 of 4 it reports 2.5 of 4.
    const Trarefied f = rarefysample(
        samples[i], step, [&](double done, double total) { control.step(i - 1 + done / total, M); });
    r.veclens[i] = f.L;
    for (std::int32_t l = 1; l <= f.L; ++l) {
      // Sizes begin at one individual: with step 10, rows 1, 2 and 3 stand for n = 1, 11 and 21.
      // Samples that share a row write the same number, so the order of the samples does not
      // matter.
      r.nv.at(l) = (l - 1) * step + 1;
      r.rfv.at(l, i) = f.richness[l];
      r.sdv.at(l, i) = f.sd[l];
      r.sdvopen.at(l, i) = f.sdopen[l];
      r.hrfv.at(l, i) = f.expH[l];
      r.drfv.at(l, i) = f.invD[l];
    }
    // The shortest curve sets the last row that every sample has, where the plot for the smallest
    // N compares them.
    r.smallestindx = std::min(r.smallestindx, f.L);
  }
}

}  // namespace

void TrarefactForm::compute(std::shared_ptr<const Tmyarray> next) {
  // The curves are the task's; the window shows the last ones until the hand-over. The sums rely
  // on IEEE arithmetic (an underflowing term is 0), not on the floating-point check.
  auto run = std::make_shared<Trarefactrun>();
  // The checkbox is read here, before the task starts, so that the work itself touches no widget.
  // It writes only to run, and the shared pointers keep run and the table alive until the
  // hand-over.
  task_->start(
      {CheckBox1},
      [next, run, byone = CheckBox1->isChecked()](Ttaskcontrol& control) {
        rarefyall(next->arr, next->numrows, next->numcolumns, byone, *run, control);
      },
      [this, next, run](bool completed) {
        // A stopped run changes nothing: the window keeps its table, curves and sample list, which
        // still belong together.
        if (!completed) return;
        // Differs only for a new selection; a change of the step passes arr itself and skips the
        // reset of the sample list.
        if (next != arr) {
          arr = next;
          M = arr->numcolumns;
          countsn = arr->numrows;
          // Refilling the list changes its current index, and computed may still be true from an
          // earlier run. Unblocked, the handlers would draw the old curves with the new table's
          // names and M.
          const QSignalBlocker blocksample(sampleCombo), blockone(oneNCheck);
          sampleCombo->clear();
          sampleCombo->addItem(QStringLiteral("All"));
          sampleCombo->addItems(arr->colnames.mid(0, M));
          sampleCombo->setCurrentIndex(0);
          // With one sample there is nothing to compare at a common size. As the box's signal is
          // blocked, its handler does not run, and sampleCombo has to be enabled or disabled by
          // hand below.
          if (M == 1) oneNCheck->setChecked(false);
          oneNCheck->setEnabled(M != 1);
          sampleCombo->setEnabled(!oneNCheck->isChecked());
        }
        rfv = std::move(run->rfv);
        sdv = std::move(run->sdv);
        sdvopen = std::move(run->sdvopen);
        hrfv = std::move(run->hrfv);
        drfv = std::move(run->drfv);
        nv = std::move(run->nv);
        veclens = std::move(run->veclens);
        smallestindx = run->smallestindx;
        computed = true;
        runguarded([this] { columnsplot(), fillgrid(); }, {}, fpcheck::off);
      });
}

double TrarefactForm::value(int r, int i) const {
  switch (indexCombo->currentIndex()) {
  case shannonexp:
    return hrfv.at(r, i);
  case simpsoninv:
    return drfv.at(r, i);
  case shannonH:
    // Shannon H has no array of its own; it is the logarithm of the stored exp(H) figure.
    return std::log(hrfv.at(r, i));
  default:
    return rfv.at(r, i);
  }
}

double TrarefactForm::deviation(int r, int i) const {
  // Returns the unconditional deviation for the setting None as well, so callers must check for
  // None first. Both arrays belong to the richness and fit no other index.
  return confCombo->currentIndex() == confconditional ? sdv.at(r, i) : sdvopen.at(r, i);
}

void TrarefactForm::columnsplot() {
  if (!computed) return;
  cleargraph(grc);
  const int index = indexCombo->currentIndex();
  // Limits are drawn for the richness alone, the only index with stored deviations.
  const bool limits = index == richness && confCombo->currentIndex() != confnone;
  static const char* const indextitles[] = {"", "Shannon exp(H)", "Simpson 1/D", "Shannon H"};
  grc->ylabeltext = index != richness                       ? QString::fromLatin1(indextitles[index])
                    : confCombo->currentIndex() == confnone ? QStringLiteral("Taxa S")
                                                            : QStringLiteral("Taxa S (95% confidence)");
  setscale(grc);

  if (oneNCheck->isChecked()) {
    // This size is the last step row common to the samples, so with a step above 1 it can lie
    // below the smallest total.
    grc->title = QStringLiteral("Rarefaction to N=") + QString::number(nv.at(smallestindx));
    grc->xlabels = true;
    grc->xlabeltext = QString();
    if (!grc->xlabelstringlist) grc->xlabelstringlist = std::make_unique<QStringList>();
    *grc->xlabelstringlist = arr->colnames.mid(0, M);
    grc->M = M;
    TarrayD values(M + 1);
    for (int i = 1; i <= M; ++i) {
      values[i] = value(smallestindx, i);
      if (!limits) continue;
      // 1.96 deviations to either side: a richness of 12 with deviation 2 gets a bar from 8.08 to
      // 15.92. A deviation of 0 has no bar to draw.
      const double sd = 1.96 * deviation(smallestindx, i);
      if (sd != 0) addvertbarline(grc, values[i] - sd, values[i] + sd, i, 0, opaqueblack, Tstrokedash::solid);
    }
    adddotseries(grc, values, 1, opaqueblack, false);
    addlineseries(grc, values, 1, opaqueblack, Tstrokedash::solid, false);
    autoscale(grc, true, true);
    // The samples sit at x = 1..M, so one unit is left free at either end: three samples get an
    // axis from 0 to 4.
    grc->xscalestart = 0;
    grc->xscaleend = M + 1;
  } else {
    // Undoes the sample names and count that the other kind of plot leaves in the same graph.
    grc->xlabels = false;
    grc->M = 0;
    grc->xlabeltext = QStringLiteral("Specimens");
    const int chosen = sampleCombo->currentIndex();
    // Item 0 is "All", so the index of a later item is the sample's own number: item 2 gives first
    // = last = 2, and "All" gives 1..M.
    const int first = chosen > 0 ? chosen : 1, last = chosen > 0 ? chosen : M;
    grc->title = chosen > 0 ? sampleCombo->currentText() : QString();
    TarrayCol colours;
    // The palette covers all M samples, and a lone curve takes fixed colours instead, with its
    // limits set apart from it. With several samples the limits share their curve's colour.
    makepalette(colours, M, grc->discretecolorscheme);
    const bool single = first == last;
    for (int i = first; i <= last; ++i) {
      const Talphacolor curve = single ? curvered : colours[i - 1], band = single ? limitblue : curve;
      const int L = veclens[i];
      TarrayD x(L + 1), y(L + 1), lo(L + 1), hi(L + 1);
      for (int r = 1; r <= L; ++r) {
        x[r] = nv.at(r);
        y[r] = value(r, i);
        if (!limits) continue;
        const double sd = 1.96 * deviation(r, i);
        lo[r] = y[r] - sd;
        hi[r] = y[r] + sd;
      }
      addpolyline(grc, x, y, 2, curve, Tstrokedash::solid, false, -1);
      if (limits) {
        addpolyline(grc, x, lo, 2, band, Tstrokedash::solid, false, -1);
        addpolyline(grc, x, hi, 2, band, Tstrokedash::solid, false, -1);
      }
      // The name goes at the end of the curve and needs a last point, hence the check of L. A lone
      // curve gets no label.
      if (!single && L > 0) addtext(grc, x[L] - 1, y[L], 1, limitblue, arr->colnames.value(i - 1), true);
    }
    autoscale(grc, false, true);
  }
  PaintBox1->replot();
}

void TrarefactForm::fillgrid() {
  if (!computed) return;
  Tresultgrid& grid = *TMSFMXGrid1;
  Tresultupdate bracket(grid);
  // The length includes slot 0, whose place the header takes, so grid row r is step row r.
  const int rows = static_cast<int>(nv.length());
  const bool errors = gridCombo->currentIndex() != nosigma && confCombo->currentIndex() != confnone;
  const double factor = gridCombo->currentIndex() == twosigma ? 2 : 1;
  grid.clearcells();
  // With error columns three samples need 7 columns, without them 4, the sizes in column 0
  // included. Sample 3 then stands in column 5 with its error in 6, or in column 3.
  grid.setsize(errors ? 2 * M + 1 : M + 1, rows);
  grid.Cells(0, 0) = QStringLiteral("Samp size");
  for (int r = 1; r < rows; ++r)
    grid.Cells(0, r) = QString::number(nv.at(r));
  for (int i = 1; i <= M; ++i) {
    const int c = errors ? 2 * i - 1 : i;
    grid.Cells(c, 0) = arr->colnames.value(i - 1);
    if (errors)
      grid.Cells(c + 1, 0) = factor == 2 ? QStringLiteral("Std.err 2s") : QStringLiteral("Std.err 1s");
    // Rows beyond the sample's own last step stay blank, as clearcells left them.
    for (int r = 1; r <= veclens[i]; ++r) {
      grid.Cells(c, r) = formatnumber(value(r, i), 6);
      if (errors) grid.Cells(c + 1, r) = formatnumber(factor * deviation(r, i), 6);
    }
  }
}

// For an index other than the richness both error settings are turned off and locked, as the
// deviations would not fit it. Turning confCombo to None runs its own handler, which redraws
// without the error columns that the first fillgrid may still have written. Going back to the
// richness unlocks the boxes but leaves them at no errors until the user chooses again.
void TrarefactForm::indexComboChange() {
  if (computed) runguarded([this] { columnsplot(), fillgrid(); }, {}, fpcheck::off);
  const bool richnessshown = indexCombo->currentIndex() == richness;
  if (!richnessshown) {
    confCombo->setCurrentIndex(confnone);
    gridCombo->setCurrentIndex(nosigma);
  }
  confCombo->setEnabled(richnessshown);
  gridCombo->setEnabled(richnessshown);
}

// The plot for the smallest N shows every sample, so the choice of one sample is locked while it
// is on. The table does not depend on this box and is left as it is.
void TrarefactForm::oneNCheckChange() {
  sampleCombo->setEnabled(!oneNCheck->isChecked());
  if (computed) runguarded([this] { columnsplot(); }, {}, fpcheck::off);
}

void TrarefactForm::copyButtonClick() { copyplotortable(TabControl1, PaintBox1, TMSFMXGrid1); }

}  // namespace lumo
