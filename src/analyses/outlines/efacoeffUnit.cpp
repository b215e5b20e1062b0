/*
 * Tabulates the elliptic Fourier coefficients of the selected outlines and draws one of them as a
 * filled shape. execute takes the selection, has filltable compute the table, fills the shape list
 * and then draws. The grid is also the store of the coefficients: drawshape parses its cells, so
 * filltable has to run before it, and rotCheckChange calls them in that order.
 */
#include "analyses/outlines/efacoeffUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/optionrows.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

// drawshape reads these texts back with the same decimalseparator(), so the two have to agree.
QString num6(double x) { return QString::fromStdString(formatgeneral(x, 6, 2, decimalseparator())); }

}  // namespace

TefacoeffForm::TefacoeffForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("efacoeffForm"),
                     QStringLiteral("Elliptic Fourier shape coefficients"), 640, 470);
  Layout1 = withname(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(Layout1);

  auto* coefftab = new QWidget;
  auto* cl = new QVBoxLayout(coefftab);
  rotCheck = namedcheckbox("rotCheck", "Invariant to rotation+start");
  coeffGrid = withname(new Tresultgrid(coefftab), "coeffGrid");
  coeffGrid->setdefaultcolwidth(80);
  cl->addWidget(rotCheck);
  cl->addWidget(coeffGrid, 1);
  TabControl1->addTab(coefftab, QStringLiteral("Coefficients"));

  shapeCombo = withname(new QComboBox, "shapeCombo");
  modesSpin = withname(new QSpinBox, "modesSpin");
  // The table holds this many harmonics, so more modes than that could not be drawn.
  modesSpin->setRange(1, harmonics);
  modesSpin->setValue(5);
  PaintBox1 = addgraphtab(
      TabControl1, this, QStringLiteral("PaintBox1"), QStringLiteral("Shapes"),
      {captionedrow(QStringLiteral("Shape:"), shapeCombo), captionedrow(QStringLiteral("Modes:"), modesSpin)},
      graphsetButton);
  graphsetButton->setObjectName(QStringLiteral("graphsetButton"));
  PaintBox1->setMinimumSize(381, 346);
  TabControl1->setCurrentIndex(0);

  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("efacoeff.html"));
  bottomPanel->copyhandler = [this] { copyshownresult(Layout1, {PaintBox1}); };
  placecontent(this, Layout1, bottomPanel);

  grcontextP grc = PaintBox1->graph();
  grc->axes = false;
  grc->filledpoly = true;
  grc->plotcallback = [this] { drawshape(); };

  connect(rotCheck, &QCheckBox::toggled, this, &TefacoeffForm::rotCheckChange);
  connect(modesSpin, &QSpinBox::valueChanged, this, &TefacoeffForm::drawshape);
  connect(shapeCombo, &QComboBox::currentIndexChanged, this, &TefacoeffForm::drawshape);
}

TefacoeffForm::~TefacoeffForm() {
  if (arr && mainForm()) mainForm()->freearray(arr);
}

void TefacoeffForm::execute() {
  TmainForm* m = mainForm();
  if (!m->replacearray(arr, false)) {
    hide();
    return;
  }
  M = arr->numrows;
  N2 = arr->numcolumns / 2;
  // Leaves the window hidden and the selection released. An empty message shows no box, as when
  // filltable fails.
  auto fail = [&](const QString& message) {
    if (!message.isEmpty()) platform::showerror(message);
    m->freearray(arr);
    hide();
  };
  if (const QString problem = efaselectionproblem(*arr, false); !problem.isEmpty()) return fail(problem);
  if (!filltable()) return fail(QString());
  {
    // clear and addItems move the current entry, and each move would call drawshape.
    const QSignalBlocker quiet(shapeCombo);
    shapeCombo->clear();
    shapeCombo->addItems(arr->rownames.mid(0, M));
    shapeCombo->setCurrentIndex(0);
  }
  drawshape();
  show();
  bringtofront(this);
}

bool TefacoeffForm::filltable() {
  err = 0;
  coeffGrid->beginupdate();
  coeffGrid->clearcells();
  // Two columns for name and size, then four to a harmonic: k = 1 fills columns 2 to 5 and k = 2
  // columns 6 to 9. Row 0 is the header, so outline i is row i.
  coeffGrid->setsize(2 + 4 * harmonics, M + 1);
  coeffGrid->setfixedrows(1);
  coeffGrid->setfixedcols(1);
  coeffGrid->Cells(1, 0) = QStringLiteral("Size");
  const QStringList names = efacoefficientnames(harmonics);
  for (int j = 0; j < names.size(); ++j)
    coeffGrid->Cells(2 + j, 0) = names[j];
  const bool rotinv = rotCheck->isChecked();
  Tefaoutline o;
  for (int i = 1; i <= M; ++i) {
    coeffGrid->Cells(0, i) = arr->rownames.value(i - 1);
    if (!computefourier(arr->arr, i, N2, harmonics, rotinv, o)) {
      err = 1;
      // Leaves by break and not by return, so that endupdate still pairs with beginupdate; the
      // values of this row and the later ones stay blank.
      break;
    }
    ea0 = o.A0;
    ec0 = o.C0;
    coeffGrid->Cells(1, i) = num6(o.size);
    for (int k = 1; k <= harmonics; ++k) {
      coeffGrid->Cells(4 * k - 2, i) = num6(o.a[k]);
      coeffGrid->Cells(4 * k - 1, i) = num6(o.b[k]);
      coeffGrid->Cells(4 * k, i) = num6(o.c[k]);
      coeffGrid->Cells(4 * k + 1, i) = num6(o.d[k]);
    }
  }
  coeffGrid->endupdate();
  return err == 0;
}

void TefacoeffForm::rotCheckChange() {
  if (!arr) return;
  // The shape list is not refilled, so the chosen shape stays.
  filltable();
  drawshape();
}

void TefacoeffForm::drawshape() {
  if (!arr || M < 1) return;
  // With no entry chosen the index is -1, which gives row 1.
  const int r = std::max(0, shapeCombo->currentIndex()) + 1;
  // The shape is drawn from the coefficients as the table shows them.
  Tefaoutline shape;
  shape.nh = harmonics;
  shape.a = TarrayD(harmonics + 1);
  shape.b = TarrayD(harmonics + 1);
  shape.c = TarrayD(harmonics + 1);
  shape.d = TarrayD(harmonics + 1);
  shape.A0 = ea0;
  shape.C0 = ec0;
  // Must keep the order of the columns: for k = 2 and p = 3 the cell is in column 9, the d of the
  // second harmonic.
  TarrayD* parts[4] = {&shape.a, &shape.b, &shape.c, &shape.d};
  for (int k = 1; k <= harmonics; ++k)
    for (int p = 0; p < 4; ++p) {
      double v = 0;
      // An empty or unreadable cell counts as 0, so that its term drops out.
      if (!strictstrtofloat(coeffGrid->cell(4 * k - 2 + p, r).toStdString(), decimalseparator(), v)) v = 0;
      (*parts[p])[k] = v;
    }
  // modesSpin sets how many harmonics are drawn; the full set is loaded whatever its value.
  drawefaoutline(PaintBox1->graph(), shape, modesSpin->value());
  PaintBox1->replot();
}

}  // namespace lumo
