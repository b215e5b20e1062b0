/*
 * Regresses each column after the first on the first one and shows a plot, a table and a report of
 * the result. A run fits all variates once into fit; changing a combo box or the label option
 * afterwards only redraws from it. Two forms of the data are kept: orgarr as selected, and arr
 * with missing variate values filled in but missing x values still missing. The flag computed ties
 * these together: it is false while they are being replaced, and the controls do nothing until it
 * is true again.
 */
#include "analyses/linear/linmultivarUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "analyses/common/multivarregression.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/reporttext.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grlines.h"
#include "graph/grscale.h"
#include "numlib/descriptivestats.h"
#include "numlib/mathfunctions.h"
#include "platform/dialogs.h"

namespace lumo {

TlinmultivarForm::TlinmultivarForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("linmultivarForm"),
                     QStringLiteral("Multivariate linear regression (1 independent, n dependent)"), 570, 445);
  Layout1 = withname(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(Layout1);

  const Tregressionpages pages = addregressionpages(
      TabControl1, this,
      {"slopeLabel", "interceptLabel", "errslopeLabel", "errinterceptLabel", "rLabel", "pLabel"});
  PaintBox1 = pages.PaintBox1;
  varCombo = pages.varCombo;
  labelsCheck = pages.labelsCheck;
  graphsetButton = pages.graphsetButton;
  // The controls are matched by position, so this order must follow the names given to
  // addregressionpages above.
  QLabel** captionlabels[] = {&Label1, &Label2, &Label3, &Label4, &Label5, &Label6};
  QLabel** valuelabels[] = {&slopeLabel,        &interceptLabel, &errslopeLabel,
                            &errinterceptLabel, &rLabel,         &pLabel};
  for (int k = 0; k < 6; ++k) {
    *captionlabels[k] = pages.captions[k];
    *valuelabels[k] = pages.values[k];
  }
  stat_HTMLText = pages.stat_HTMLText;
  gridCombo = pages.gridCombo;
  TMSFMXGrid1 = pages.TMSFMXGrid1;
  TabControl1->setCurrentIndex(0);

  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("linearmod-1indep.html"));
  bottomPanel->copyhandler = [this] { copyshownresult(Layout1, {PaintBox1}); };
  placecontent(this, Layout1, bottomPanel);

  connect(varCombo, &QComboBox::currentIndexChanged, this, &TlinmultivarForm::varComboChange);
  connect(labelsCheck, &QCheckBox::toggled, this, &TlinmultivarForm::labelsCheckChange);
  connect(gridCombo, &QComboBox::currentIndexChanged, this, &TlinmultivarForm::gridComboChange);
}

TlinmultivarForm::~TlinmultivarForm() {
  if (orgarr && mainForm()) mainForm()->freearray(orgarr);
}

void TlinmultivarForm::varComboChange() {
  if (computed) runguarded([this] { columnsplot(); }, {}, fpcheck::off);
}

// Redraws the whole plot, since the row labels are part of the drawing.
void TlinmultivarForm::labelsCheckChange() { varComboChange(); }

void TlinmultivarForm::gridComboChange() {
  if (computed) runguarded([this] { filltable(); }, {}, fpcheck::off);
}

// Row numbers with an x value, from index 1. With x missing in row 2 of 5, Mnonmiss is 4 and the
// result holds 1, 3, 4, 5. It relies on column 1 of arr keeping its gaps.
TarrayI TlinmultivarForm::presentrows() const {
  TarrayI rows(Mnonmiss + 1);
  for (int r = 1, k = 0; r <= M && k < Mnonmiss; ++r)
    if (!ismissing(arr[r][1])) rows[++k] = r;
  return rows;
}

void TlinmultivarForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  TmyarrayP copy;
  if (!m->getarray(copy, false)) return;
  // The new selection is checked in full before it replaces the data a shown window redraws from,
  // so a refused run leaves that window as it was.
  auto refuse = [&](const char* message) {
    // Hands the copy back, so a caller must return at once and not touch it again.
    platform::showerror(QLatin1String(message));
    m->freearray(copy);
  };
  const int rows = copy->numrows, cols = copy->numcolumns;
  TarrayD x(rows + 1);
  int present = 0;
  for (int r = 1; r <= rows; ++r)
    if (!ismissing(copy->arr[r][1])) x[++present] = copy->arr[r][1];
  if (present < 3 || cols < 2) return refuse("At least 3 rows and 2 columns required");
  // Cut to the values actually stored, or the unused tail would count in the standard deviation.
  x.setlength(present + 1);
  if (stdev(x) == 0) return refuse("Zero variance on X");

  // A missing variate value counts as its column's mean over all rows, also those without x.
  TarrayDD work = copy->arr;
  meansubstitute(work);
  // Puts the gaps in x back: presentrows and the table recognise a row without x by them, and a
  // mean in their place would enter the fit as an observation.
  for (int r = 1; r <= rows; ++r)
    work[r][1] = copy->arr[r][1];

  computed = false;
  TMSFMXGrid1->setsize(0, 0);  // its cells may be computed from the data replaced here
  m->freearray(orgarr);
  orgarr = std::move(copy);
  arr = std::move(work);
  M = rows;
  N = cols;
  Mnonmiss = present;
  {
    // Refilling the list would otherwise fire varComboChange for each change of the current index.
    QSignalBlocker block(varCombo);
    varCombo->clear();
    // Item 0 is data column 2, whose name is at index 1 because names count from 0.
    for (int j = 2; j <= N; ++j)
      varCombo->addItem(orgarr->colnames.value(j - 1));
    varCombo->setCurrentIndex(0);
  }
  const bool ran = runguarded([this] { compute(); }, {}, fpcheck::off);
  if (!ran || error == 1) return;
  show();
  bringtofront(this);
}

// Sets computed last, so that a failed fit or an exception in one of the displays leaves the
// controls inactive.
void TlinmultivarForm::compute() {
  error = 0;
  if (!multivarregression(arr, presentrows(), Mnonmiss, N - 1, fit)) {
    error = 1;
    return;
  }
  columnsplot();
  filltable();
  stat_HTMLText->settext(fit.report);
  TabControl1->update();
  computed = true;
}

void TlinmultivarForm::columnsplot() {
  // Variates count from 1 to N - 1. An empty combo box has index -1, which gives 0 and draws
  // nothing.
  const int j = varCombo->currentIndex() + 1;
  if (j < 1 || j > N - 1) return;
  // The graph is created at the first drawing and reused by later ones.
  if (!grc) grc = PaintBox1->renewgraph();
  showregressionlabels({slopeLabel, interceptLabel, errslopeLabel, errinterceptLabel, rLabel, pLabel}, fit,
                       j);
  drawregressionscatter(grc, arr, presentrows(), Mnonmiss, j, *orgarr, fit, labelsCheck->isChecked());
  PaintBox1->replot();
}

// Passes all M rows, not just those fitted; the function given last tells which of them have no x.
void TlinmultivarForm::filltable() {
  fillregressiontable(*TMSFMXGrid1, gridCombo->currentIndex(), arr, M, fit, orgarr->colnames,
                      [this](int r) { return ismissing(arr[r][1]); });
}

}  // namespace lumo
