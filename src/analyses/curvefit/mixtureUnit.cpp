/*
 * Fits a mixture of one to eight normal, exponential, Poisson or lognormal groups to one column,
 * and shows the group curves over a histogram with two grids of numbers. execute() takes the
 * column and compute() sorts its values and starts the fit as a background task, whose completion
 * handler stores the result before it calls fillgrid() and columnsplot(). Changing the model or
 * the number of groups fits again; bins, range, kernel density and flipping only redraw. vec holds
 * the sorted values for fit and histogram, while vecorg keeps the column's order for the
 * assignments grid.
 */
#include "analyses/curvefit/mixtureUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

#include "analyses/common/plotframe.h"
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
#include "graph/grhistogram.h"
#include "graph/grscale.h"
#include "numlib/descriptivestats.h"
#include "numlib/distributions.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {
namespace mixtureunit {
constexpr int curvepoints = 100;

QLabel* optionlabel(QWidget* parent, QVBoxLayout* layout, const char* name, const char* caption) {
  auto* label = withname(new QLabel(QLatin1String(caption), parent), name);
  layout->addWidget(label);
  return label;
}
}  // namespace mixtureunit

QSpinBox* optionspin(QWidget* parent, QVBoxLayout* layout, const char* name, int lo, int hi, int value) {
  auto* spin = withname(new QSpinBox(parent), name);
  // The range is set before the value because QSpinBox clamps a value to the range in force, which
  // is 0 to 99 by default.
  spin->setRange(lo, hi);
  spin->setValue(value);
  layout->addWidget(spin);
  return spin;
}

// Text that does not parse gives false, and the range handlers then skip the redraw.
bool readnumber(const QLineEdit* edit, double& v) {
  return strictstrtofloat(edit->text().trimmed().toStdString(), decimalseparator(), v);
}

}  // namespace

TmixtureForm::TmixtureForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  Tplotframe f = maketabbedplotframe(this, QStringLiteral("mixtureForm"), QStringLiteral("Mixture analysis"),
                                     570, 433, QStringLiteral("Plot"), QStringLiteral("mixture.html"));
  TabControl1 = f.tabs;
  PaintBox1 = f.PaintBox1;
  bottomPanel = f.bottomPanel;
  QWidget* panel = f.optionPanel;
  QVBoxLayout* options = f.options;

  mixtureunit::optionlabel(panel, options, "Label1", "Distributions");
  modelCombo = withname(new QComboBox(panel), "modelCombo");
  // The order of these items matters: model() turns the index into a Tmixturemodel by adding 1.
  modelCombo->addItems({QStringLiteral("Normal"), QStringLiteral("Exponential"), QStringLiteral("Poisson"),
                        QStringLiteral("Lognormal")});
  options->addWidget(modelCombo);
  auto* fitlabels = new QGridLayout;
  fitlabels->addWidget(withname(new QLabel(QStringLiteral("Log lk.hood:"), panel), "Label2"), 0, 0);
  lhoodLabel = withname(new QLabel(panel), "lhoodLabel");
  fitlabels->addWidget(lhoodLabel, 0, 1);
  fitlabels->addWidget(withname(new QLabel(QStringLiteral("Akaike IC:"), panel), "Label3"), 1, 0);
  akaLabel = withname(new QLabel(panel), "akaLabel");
  fitlabels->addWidget(akaLabel, 1, 1);
  options->addLayout(fitlabels);
  mixtureunit::optionlabel(panel, options, "Label4", "Groups:");
  groupSpin = optionspin(panel, options, "groupSpin", 1, 8, 2);
  mixtureunit::optionlabel(panel, options, "Label5", "Bins:");
  binsSpin = optionspin(panel, options, "binsSpin", 1, 1000, 1);
  mixtureunit::optionlabel(panel, options, "Label6", "Start:");
  startEdit = withname(new QLineEdit(panel), "startEdit");
  options->addWidget(startEdit);
  mixtureunit::optionlabel(panel, options, "Label7", "End:");
  endEdit = withname(new QLineEdit(panel), "endEdit");
  options->addWidget(endEdit);
  kdeCheck = addoptioncheck(panel, options, "kdeCheck", "Kernel density", false);
  flipCheck = addoptioncheck(panel, options, "flipCheck", "Flip axes", false);
  graphsetButton = f.graphsetButton;
  options->addWidget(graphsetButton);
  finishoptions(f);

  TMSFMXGrid1 = addgridtab(TabControl1, QStringLiteral("TMSFMXGrid1"), QStringLiteral("Numbers"));
  TMSFMXGrid1->setsize(3, 1);
  TMSFMXGrid1->setfixedrows(1);
  TMSFMXGrid1->setdefaultcolwidth(120);
  TMSFMXGrid2 = addgridtab(TabControl1, QStringLiteral("TMSFMXGrid2"), QStringLiteral("Assignments"));
  TMSFMXGrid2->setsize(3, 1);
  TMSFMXGrid2->setfixedrows(1);
  TMSFMXGrid2->setfixedcols(1);
  TMSFMXGrid2->setdefaultcolwidth(80);
  TabControl1->setCurrentIndex(0);

  ProgressBar1 = bottomPanel->progressbar(QStringLiteral("ProgressBar1"));
  task_ = std::make_unique<Tpooltask>(this, processing, ProgressBar1);
  task_->addstopbutton();

  grcontextP grc = PaintBox1->graph();
  grc->bitmap = QImage(390, 343, QImage::Format_ARGB32_Premultiplied);
  grc->bitmap.fill(Qt::white);

  // Connected after the boxes have their first values, so that filling them starts no fit and no
  // plot.
  connect(modelCombo, &QComboBox::currentIndexChanged, this, &TmixtureForm::modelComboChange);
  connect(groupSpin, &QSpinBox::valueChanged, this, &TmixtureForm::groupSpinChange);
  connect(binsSpin, &QSpinBox::valueChanged, this, &TmixtureForm::binsSpinChange);
  // The range acts when editing is finished: the plot writes the edges back into the boxes.
  connect(startEdit, &QLineEdit::editingFinished, this, &TmixtureForm::startEditChange);
  connect(endEdit, &QLineEdit::editingFinished, this, &TmixtureForm::endEditChange);
  connect(kdeCheck, &QCheckBox::toggled, this, &TmixtureForm::kdeCheckChange);
  connect(flipCheck, &QCheckBox::toggled, this, &TmixtureForm::flipCheckChange);
}

TmixtureForm::~TmixtureForm() {
  // The task goes before anything else, because its completion handler writes to the labels, grids
  // and plot of this window.
  task_.reset();
  PaintBox1->graph()->plotcallback = nullptr;
  if (columns && mainForm()) mainForm()->freecolumns(columns);
}

Tmixturemodel TmixtureForm::model() const {
  // The enumeration has to count from 1 in the order of the combo box: index 0, Normal, becomes 1
  // and index 3, Lognormal, becomes 4.
  return static_cast<Tmixturemodel>(modelCombo->currentIndex() + 1);
}

void TmixtureForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  TcolumnsP copy;
  if (!m->getcolumns(copy)) return;
  // A refused run keeps what the window shows of the last one, but its options rest until the next.
  auto refuse = [&](const char* message) {
    platform::showerror(QLatin1String(message));
    m->freecolumns(copy);
    m->freecolumns(columns);
    sample_size = 0;
  };
  if (copy->columnlist.size() != 1) return refuse("One column must be selected");
  const Tcolumn& column = *copy->columnlist[0];
  if (column.n <= 4) return refuse("More than 4 values must be given");
  // Equal values are no mixture of anything: every start of the fit fails on them, and the
  // histogram has no range.
  {
    // Known values start at index 1, so the comparison with the first begins at 2 and stops at the
    // first that differs. A column with one known value or none never enters the loop and is
    // refused as well.
    const TarrayD known = knownvalues(column);
    bool spread = false;
    for (std::ptrdiff_t i = 2; i < known.length() && !spread; ++i)
      spread = known[i] != known[1];
    if (!spread) return refuse("No spread in data");
  }

  m->freecolumns(columns);
  columns = std::move(copy);
  TarrayI index;
  vecorg = knownvalues(*columns->columnlist[0], &index);
  sample_size = static_cast<int>(vecorg.length() - 1);
  // compute() sorts vec. vecorg has to keep the column's order, because valuenames is matched to
  // it by position.
  vec = vecorg;
  // The column may start below the top of the block, while row names are listed for the whole
  // block. With the column at row 5 and the block at row 2 the offset is 3, so a value with index
  // 1 takes entry 3 of the list that counts from 0.
  const int offset = columns->columnlist[0]->firstrow - columns->firstrow;
  valuenames.clear();
  for (int r = 1; r <= sample_size; ++r)
    valuenames << columns->rownames.value(offset + index[r] - 1);

  // A fit started plots when it has ended.
  const bool started = compute();
  numbins = histogrambins(vec);
  // The range typed for the last column must not cut the new values, so both edges are cleared.
  startbin = endbin = missingvalue;
  if (!started) columnsplot();
  show();
  bringtofront(this);
}

namespace {

// What one fit reads and makes, held by the task so that nothing of the window is touched from it.
struct mixturetask {
  TarrayD vec;
  Tmixturefit fit;
};

}  // namespace

// Returns true when a task was started, which will draw when it completes. On false nothing has
// been drawn, and execute() has to plot by itself.
bool TmixtureForm::compute() {
  if (!active()) return false;
  const std::string refused = mixtureinputerror(model(), vec, sample_size);
  if (!refused.empty()) {
    platform::showerror(QString::fromStdString(refused));
    return false;
  }
  // The fit sorts its values first; sorting them here already leaves the window's values as the
  // fit leaves them, whether or not the task runs to its end.
  sortvector(sample_size, vec);
  // Group count, model and sample size are captured by value, so the task reads no widget and the
  // boxes may change while it runs.
  const int K = groupSpin->value();
  const Tmixturemodel mm = model();
  const int n = sample_size;
  auto run = std::make_shared<mixturetask>();
  run->vec = vec;
  run->fit = fit;  // entries not overwritten by an accepted start stay
  // Logarithms of values near 0 and terms that underflow are part of a fit's course: a start that
  // runs into them is simply not the best one. The task runs without the floating-point check.
  task_->start(
      {},
      [run, mm, K, n](Ttaskcontrol& control) {
        // One bar over the ten starts, each counted at its iteration cap.
        constexpr double perstart = mixturemaxiterations;
        mixturefit(mm, K, run->vec, n, run->fit, [&](int start, std::int32_t iteration) {
          // Starts and iterations count from 1: iteration 11 of start 3 stands at two full caps
          // plus 10. A start that ends early makes the bar jump to the next tenth.
          control.step((start - 1) * perstart + (iteration - 1), 10 * perstart);
        });
      },
      [this, run, K, mm](bool completed) {
        // A stopped run leaves the earlier fit, its group count and its labels as they are.
        if (!completed) return;
        // Grids and curves index the fit's arrays up to groups, so it follows the fit that
        // completed and not the spin box, which may have moved on.
        groups = K;
        fit = std::move(run->fit);
        if (fit.failed) {
          platform::showerror(QStringLiteral("Mixture analysis failed - distribution is too far from model"));
          lhoodLabel->setText(QStringLiteral("-"));
          akaLabel->setText(QStringLiteral("-"));
        } else {
          if (fit.capped)
            platform::showwarning(
                QStringLiteral("Mixture analysis did not converge in %1 iterations: the best start is shown")
                    .arg(mixturemaxiterations));
          lhoodLabel->setText(formatnumber(fit.logl, 4));
          const double aicc = mixtureaicc(fit.logl, mixtureparamcount(mm, K), sample_size);
          // A criterion that comes out as NaN is shown as NA.
          akaLabel->setText(std::isnan(aicc) ? QStringLiteral("NA") : formatnumber(aicc, 4));
        }
        fillgrid();
        columnsplot();
      });
  return true;
}

void TmixtureForm::fillgrid() {
  const Tmixturemodel mm = model();
  const int K = groups;
  // Exponential and Poisson groups are shown without a standard deviation, so their grid has two
  // columns instead of three. For the lognormal model mean and deviation are those of the
  // logarithms, as the headings say.
  const bool spread = mm == Tmixturemodel::normal || mm == Tmixturemodel::lognormal;
  {
    Tresultgrid& grid = *TMSFMXGrid1;
    const Tresultupdate update(grid);
    grid.setsize(spread ? 3 : 2, K + 1);
    grid.clearcells();
    grid.setcell(0, 0, QStringLiteral("Prob"));
    grid.setcell(1, 0, mm == Tmixturemodel::lognormal ? QStringLiteral("Mean ln") : QStringLiteral("Mean"));
    if (spread)
      grid.setcell(2, 0,
                   mm == Tmixturemodel::lognormal ? QStringLiteral("Stdev ln") : QStringLiteral("Stdev"));
    for (int j = 1; j <= K; ++j) {
      grid.setcell(0, j, formatnumber(fit.pk[j], 5));
      grid.setcell(1, j, formatnumber(fit.mk[j], 5));
      if (spread) grid.setcell(2, j, formatnumber(fit.sk[j], 5));
    }
  }

  // One row per value: its texts are made when read, from the parameters of this fit.
  const TarrayD p = fit.pk, m = fit.mk, s = fit.sk;
  auto density = [mm, p, m, s](double v, int j) { return mixtureweighteddensity(mm, p[j], m[j], s[j], v); };
  // The columns are the value's name, one density per group and the group with the largest: for
  // two groups 0, 1 to 2 and 3. Row 0 holds the headings, so row r shows values[r] but entry r - 1
  // of the names. The function captures no pointer to the window.
  TMSFMXGrid2->setcellsource(
      K + 2, sample_size + 1, [K, density, values = vecorg, names = valuenames](int c, int r) -> QString {
        if (r == 0) {
          if (c == 0) return {};
          return c <= K ? QStringLiteral("Group %1").arg(c) : QStringLiteral("Max group");
        }
        if (c == 0) return names.value(r - 1);
        const double v = values[r];
        if (c <= K) return formatnumber(density(v, c), 4);
        // Equal densities go to the lower group.
        int best = 1;
        // Densities 0.2, 0.5 and 0.5 give group 2, since the third is not greater than the top so
        // far.
        double top = density(v, 1);
        for (int j = 2; j <= K; ++j)
          if (const double d = density(v, j); d > top) {
            top = d;
            best = j;
          }
        return QString::number(best);
      });
}

// The result is not needed here: when the input is refused, the plot, grids and labels simply
// stay.
void TmixtureForm::modelComboChange() { compute(); }
void TmixtureForm::groupSpinChange() { compute(); }

void TmixtureForm::binsSpinChange() {
  if (!active()) return;
  // Only the bin count changes. The edges in startbin and endbin stay in force, and so does the
  // fit.
  numbins = binsSpin->value();
  columnsplot();
}

void TmixtureForm::startEditChange() {
  // The number goes straight into startbin. The range affects the drawing alone, as the fit uses
  // the values in vec whatever the edges are.
  if (active() && readnumber(startEdit, startbin)) columnsplot();
}

void TmixtureForm::endEditChange() {
  if (active() && readnumber(endEdit, endbin)) columnsplot();
}

// No test of active() is needed in these two, because columnsplot() makes it.
void TmixtureForm::kdeCheckChange() { columnsplot(); }
void TmixtureForm::flipCheckChange() { columnsplot(); }

void TmixtureForm::columnsplot() {
  if (!active()) return;
  // Densities far out in the tails underflow, and a curve may overflow at the axis ends.
  runguarded([this] { plot(); }, {}, fpcheck::off);
}

void TmixtureForm::plot() {
  grcontextP grc = PaintBox1->graph();
  // The axis settings and the callback are set at the first plot only; later redraws leave them
  // alone.
  if (!grc->plotcallback) {
    grc->axes = true;
    grc->xlabels = false;
    grc->plotcallback = [this] { columnsplot(); };
  }
  cleargraph(grc);
  const bool flip = flipCheck->isChecked();
  grc->xlabeltext = flip ? QStringLiteral("Frequency") : QString();
  grc->ylabeltext = flip ? QString() : QStringLiteral("Frequency");
  setscale(grc);
  addhistogram(grc, vec, 0, 1, 0, numbins, startbin, endbin, false, kdeCheck->isChecked(), flip, false,
               false);
  // This has to come before the curves, which run over the axis limits read below.
  autoscale(grc, true, true);

  // The curves are scaled to the values that the bins count.
  const double S = startbin, E = endbin;
  const int B = numbins;
  // Without a positive range there is no bin width to scale by, and no curve is drawn.
  if (E > S) {
    // Number of values counted times bin width, which turns a density into an expected count per
    // bin. For 200 values in 10 bins from 0 to 50 the factor is 200 * 5 = 1000, and a density of
    // 0.02 is drawn at height 20.
    const double A = static_cast<double>(histogramcount(vec, B, S, E)) * (E - S) / B;
    // The values lie along y when the axes are flipped, so the limits come from that axis.
    double L = flip ? grc->yscalestart : grc->xscalestart;
    const double U = flip ? grc->yscaleend : grc->xscaleend;
    const Tmixturemodel mm = model();
    for (int j = 1; j <= groups; ++j) {
      const double p = fit.pk[j], m = fit.mk[j], s = fit.sk[j];
      const bool spread = mm == Tmixturemodel::normal || mm == Tmixturemodel::lognormal;
      // Written as a negation so that NaN is skipped along with 0, and also a deviation so small
      // that its square underflows.
      if (spread && !(s * s > 0)) continue;
      // A lognormal density needs a positive argument. An axis from -5 to 50 is therefore followed
      // from 0.0001, and the raised start holds for the remaining groups too.
      if (mm == Tmixturemodel::lognormal && L <= 0) L = 0.0001;
      TarrayD t(mixtureunit::curvepoints + 1), h(mixtureunit::curvepoints + 1);
      int k = 0;
      for (int i = 1; i <= mixtureunit::curvepoints; ++i) {
        // The first point is at the start of the axis and the last one step short of its end: from
        // 0 to 50 they run 0, 0.5 and so on to 49.5.
        const double ti = L + (U - L) * (i - 1) / mixtureunit::curvepoints;
        // lnGamma(t + 1) has no value from t = -1 down.
        if (mm == Tmixturemodel::poisson && ti <= -1) continue;
        double d = mixtureweighteddensity(mm, p, m, s, ti);
        // The derivative of ln t is 1/t, so this turns a density over ln t into one over t, the
        // scale of the histogram. The assignments grid leaves the factor out; it is the same for
        // each group and does not change which is largest.
        if (mm == Tmixturemodel::lognormal) d /= ti;
        ++k;
        t[k] = ti;
        h[k] = A * d;
      }
      // Skipped Poisson points leave no gap, since k counts only those kept. On an axis from -2 to
      // 18 the first six, -2 to -1, drop out and 94 remain; the length is one more because element
      // 0 is unused.
      t.setlength(k + 1);
      h.setlength(k + 1);
      // k is 0 when the whole axis lies at or below -1 for a Poisson group, which then has no
      // curve.
      if (k > 0) addpolyline(grc, t, h, 1, red, Tstrokedash::solid, flip, -1);
    }
  }
  autoscale(grc, false, false);
  PaintBox1->replot();

  // Without the blocker setValue would run binsSpinChange() and start another plot from inside
  // this one. The two edit boxes need none, because setText does not emit editingFinished.
  const QSignalBlocker quiet(binsSpin);
  binsSpin->setValue(numbins);
  startEdit->setText(formatnumber(startbin, 4));
  endEdit->setText(formatnumber(endbin, 4));
}

}  // namespace lumo
