/*
 * Counts for each taxon row how many samples it occurs in, and turns that tally into an
 * expected-richness curve with maotau. execute takes over the selected array, checks its size and
 * runs compute, which stores tau and sigma and then draws the plot and fills the table. The check
 * boxes and the combo afterwards only redraw from those stored vectors, so they wait for the
 * computed flag. The samples are columns and are indexed from 1 throughout.
 */
#include "analyses/diversity/samprarefactUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTabWidget>
#include <cmath>

#include "analyses/diversity/curvetabs.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/reporttext.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grcontext.h"
#include "graph/grscale.h"
#include "numlib/rarefaction.h"
#include "platform/dialogs.h"

namespace lumo {

TsamprarefactForm::TsamprarefactForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("samprarefactForm"), QStringLiteral("Sample rarefaction"), 560,
                     420);
  auto* content = new QWidget(this);
  content->setObjectName(QStringLiteral("Layout1"));
  TabControl1 = addtabcontrol(content);
  confCheck = new QCheckBox(QStringLiteral("95% confidence"));
  confCheck->setObjectName(QStringLiteral("confCheck"));
  confCheck->setChecked(true);
  extraCheck = new QCheckBox(QStringLiteral("Extrapolate"));
  extraCheck->setObjectName(QStringLiteral("extraCheck"));
  PaintBox1 = addgraphtab(TabControl1, this, QStringLiteral("PaintBox1"), QStringLiteral("Plot"),
                          {confCheck, extraCheck}, graphsetButton);
  TMSFMXGrid1 = addsigmatab(TabControl1, gridCombo);
  bottomPanel = new Tbottompanel(this, content, QStringLiteral("samprarefact.html"));
  bottomPanel->copyhandler = [this] { copyButtonClick(); };
  placecontent(this, content, bottomPanel);

  grc = setupcurvegraph(PaintBox1);
  grc->xlabeltext = QStringLiteral("Samples");
  grc->plotcallback = [this] { runguarded([this] { columnsplot(); }, {}, fpcheck::off); };

  // Both boxes change only what is drawn from tau and sigma, so a redraw is enough. Before the
  // first result there is nothing to draw and the toggle is ignored.
  for (QCheckBox* c : {confCheck, extraCheck})
    connect(c, &QCheckBox::toggled, this, [this] {
      if (computed) runguarded([this] { columnsplot(); }, {}, fpcheck::off);
    });
  connect(gridCombo, &QComboBox::currentIndexChanged, this, [this] {
    if (computed) fillgrid();
  });
}

TsamprarefactForm::~TsamprarefactForm() {
  // The plot box is a child widget, destroyed by the QWidget base only after this form's own
  // members are gone. Clearing the callback, which captures this, keeps a late repaint from
  // reading them.
  grc->plotcallback = nullptr;
  if (arr && mainForm()) mainForm()->freearray(arr);
}

void TsamprarefactForm::execute() {
  TmainForm* m = mainForm();
  if (!m || !m->replacearray(arr, false)) return;
  M = arr->numrows;
  bigH = arr->numcolumns;
  if (M < 2 || bigH < 2) {
    platform::showerror(QStringLiteral("Need at least two rows (taxa) and two columns (samples)"));
    m->freearray(arr);
    // M and bigH already describe the refused selection while tau and sigma may still hold an
    // earlier one. With computed cleared, the option handlers cannot combine the two.
    computed = false;
    hide();
    return;
  }
  compute();
  show();
  bringtofront(this);
}

void TsamprarefactForm::compute() {
  runguarded(
      [this] {
        // s[l] is the number of taxa found in exactly l samples, so the index runs to bigH and
        // needs bigH + 1 elements. With three samples, the rows 1 0 1, 4 2 1 and 0 0 0 give s[2] =
        // 1 and s[3] = 1.
        TarrayI s(bigH + 1);
        for (int i = 1; i <= M; ++i) {
          int l = 0;
          for (int h = 1; h <= bigH; ++h) {
            // Counts are reduced to presence here: 1 and 40 both add one occurrence.
            const double v = arr->arr.at(i, h);
            // A missing cell is an absence.
            l += !ismissing(v) && v > 0;
          }
          // A taxon seen in no sample is left out of the tally instead of being counted in s[0].
          if (l > 0) s[l] += 1;
        }
        const Tmaotau t = maotau(s, bigH);
        tau = t.tau;
        sigma = t.sigma;
        // This has to be set before the plot is drawn, because columnsplot returns at once without
        // it.
        computed = true;
        columnsplot();
        fillgrid();
      },
      {}, fpcheck::off);
}

void TsamprarefactForm::columnsplot() {
  if (!computed) return;
  cleargraph(grc);
  const bool conf = confCheck->isChecked();
  grc->ylabeltext = conf ? QStringLiteral("Taxa (95% confidence)") : QStringLiteral("Taxa");
  setscale(grc);
  const bool extrapolate = extraCheck->isChecked();
  // The curve has one point per number of samples: 10 samples give 10 points, or 40 when
  // extrapolated. tau must therefore reach index 4 * bigH.
  const int n = extrapolate ? 4 * bigH : bigH;
  TarrayD x(n + 1), y(n + 1), lo(n + 1), hi(n + 1);
  for (int h = 1; h <= n; ++h) {
    x[h] = h;
    y[h] = tau.at(h);
    // 1.96 standard deviations each side is the two-sided 95% range of a normal distribution: a
    // value of 20 with sigma 2 gives 16.08 to 23.92.
    lo[h] = y[h] - 1.96 * sigma.at(h);
    hi[h] = y[h] + 1.96 * sigma.at(h);
  }
  addpolyline(grc, x, y, 2, curvered, Tstrokedash::solid, false, -1);
  // The extrapolated values have no standard deviation, so the whole curve goes without limits.
  if (conf && !extrapolate) {
    addpolyline(grc, x, lo, 2, limitblue, Tstrokedash::solid, false, -1);
    addpolyline(grc, x, hi, 2, limitblue, Tstrokedash::solid, false, -1);
  }
  autoscale(grc, false, true);
  PaintBox1->replot();
}

void TsamprarefactForm::fillgrid() {
  Tresultgrid& grid = *TMSFMXGrid1;
  Tresultupdate bracket(grid);
  const int choice = gridCombo->currentIndex();
  // Choice 2 drops the error column, choice 1 shows two standard errors, and other values show
  // one.
  const bool errors = choice != 2;
  grid.clearcells();
  grid.setsize(errors ? 3 : 2, 4 * bigH + 1);
  grid.Cells(0, 0) = QStringLiteral("Samples");
  grid.Cells(1, 0) = QStringLiteral("Taxa");
  if (errors) grid.Cells(2, 0) = choice == 1 ? QStringLiteral("Std.err 2s") : QStringLiteral("Std.err 1s");
  // The table lists the extrapolated rows whatever the Extrapolate box says. Past bigH the error
  // cell stays blank. A sigma of 1.5 reads 3 under choice 1.
  for (int h = 1; h <= 4 * bigH; ++h) {
    grid.Cells(0, h) = QString::number(h);
    grid.Cells(1, h) = formatnumber(tau.at(h), 5);
    if (errors && h <= bigH) grid.Cells(2, h) = formatnumber((choice == 1 ? 2 : 1) * sigma.at(h), 5);
  }
}

void TsamprarefactForm::copyButtonClick() { copyplotortable(TabControl1, PaintBox1, TMSFMXGrid1); }

}  // namespace lumo
