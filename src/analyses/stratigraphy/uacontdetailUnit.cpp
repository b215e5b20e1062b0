/*
 * Shows one contradiction between two cliques in a window of its own, as a line graph and as a
 * table of the same taxon pairs. execute copies the contradiction and the names into the members
 * first; graphplot and fillgrid then read only these copies, so both views agree. graphplot runs
 * again when a checkbox is toggled or the graph calls back, while the table is filled from
 * execute. Copy takes whichever of the two tabs is in front. The sign of a pair's weight gives the
 * direction of the superposition and its magnitude the reproducibility.
 */
#include "analyses/stratigraphy/uacontdetailUnit.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>

#include "app/bottompanel.h"
#include "app/resultgrid.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grlines.h"
#include "graph/grtext.h"

namespace lumo {

namespace {

// The distinct values, ascending.
std::vector<std::int32_t> distinct(std::vector<std::int32_t> v) {
  // unique drops only neighbouring duplicates, so the sort must come first: 5, 2, 5 becomes 2, 5,
  // 5 and then 2, 5.
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
  return v;
}

// Position 1.. of t in the ascending list.
std::ptrdiff_t position(const std::vector<std::int32_t>& list, std::int32_t t) {
  // A binary search, so list must be ascending and hold t: in 3, 7, 9 the value 7 gives 2. A value
  // not in the list would get the place of the next greater one.
  return std::lower_bound(list.begin(), list.end(), t) - list.begin() + 1;
}

QString cliquetext(std::int32_t cliq, const QString& label) {
  return QString::number(cliq) + QStringLiteral(": ") + label;
}

// llabs widens to 64 bits, so even the smallest 32-bit weight has a magnitude.
QString magnitude(std::int32_t weight) { return QString::number(std::llabs(weight)); }

}  // namespace

TuacontdetailForm::TuacontdetailForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("uacontdetailForm"), QStringLiteral("Contradiction details"), 541,
                     409);
  Layout1 = withname(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(Layout1);
  overclique = withname(new QLabel, "overclique");
  underclique = withname(new QLabel, "underclique");
  codeCheck = namedcheckbox("codeCheck", "Use taxon labels");
  reproCheck = namedcheckbox("reproCheck", "Reproducibilities");
  PaintBox1 = addgraphtab(TabControl1, this, QStringLiteral("PaintBox1"), QStringLiteral("Graph"),
                          {overclique, underclique, codeCheck, reproCheck}, graphsetButton);
  graphsetButton->parentWidget()->setFixedWidth(160);
  PaintBox1->graph()->bitmap = QImage(381, 345, QImage::Format_ARGB32_Premultiplied);
  PaintBox1->graph()->bitmap.fill(Qt::white);
  contGrid = addgridtab(TabControl1, QStringLiteral("contGrid"), QStringLiteral("Table"));
  contGrid->setdefaultcolwidth(120);
  contGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);

  bottomPanel =
      new Tbottompanel(this, Layout1, QString(), Tbottompanel::closebutton | Tbottompanel::copybutton);
  bottomPanel->copyhandler = [this] { copyButtonClick(); };
  placecontent(this, Layout1, bottomPanel);

  for (QCheckBox* c : {codeCheck, reproCheck})
    connect(c, &QCheckBox::toggled, this, [this] { graphplot(); });
}

void TuacontdetailForm::execute(const contraT& contra2, const QStringList& colnames2) {
  contra = contra2;
  colnames = colnames2;
  underclique->setText(cliquetext(contra.cliq1, contra.levelabel1));
  overclique->setText(cliquetext(contra.cliq2, contra.levelabel2));
  graphplot();
  fillgrid();
  show();
}

void TuacontdetailForm::graphplot() {
  grcontextP grc = PaintBox1->graph();
  cleargraph(grc);
  // Only the first draw turns the axes off and sets the callback, so later draws leave the axes
  // setting as they find it.
  if (!drawn_) {
    drawn_ = true;
    grc->axes = false;
    grc->plotcallback = [this] { graphplot(); };
  }
  std::vector<std::int32_t> lower, upper;
  for (const contraarcT& a : contra.arcs) {
    lower.push_back(a.tax1);
    upper.push_back(a.tax2);
  }
  taxlist1 = distinct(std::move(lower));
  taxlist2 = distinct(std::move(upper));
  const auto L1 = static_cast<double>(taxlist1.size()), L2 = static_cast<double>(taxlist2.size());
  const bool names = codeCheck->isChecked();
  // Spreads a row over the width at the middle of equal slots: four taxa stand at 0.125, 0.375,
  // 0.625 and 0.875. Odd and even places get different heights, which keeps neighbouring labels
  // apart. An empty list skips the loop, so its zero length is not divided by.
  auto row = [&](const std::vector<std::int32_t>& list, double length, double odd, double even) {
    for (std::size_t k = 1; k <= list.size(); ++k) {
      const std::int32_t t = list[k - 1];
      addtext(grc, (static_cast<double>(k) - 0.5) / length, k % 2 == 1 ? odd : even, 1, black,
              names ? colnames.value(t - 1) : QString::number(t), true);
    }
  };
  row(taxlist1, L1, 0.07, 0.02);
  row(taxlist2, L2, 1.03, 0.98);
  for (const contraarcT& a : contra.arcs) {
    // The same slot formula as in row, so that a line ends at the label of its taxon.
    const double x1 = (static_cast<double>(position(taxlist1, a.tax1)) - 0.5) / L1;
    const double x2 = (static_cast<double>(position(taxlist2, a.tax2)) - 0.5) / L2;
    const double xm = (x1 + x2) / 2;
    // The dotted half starts at the lower taxon of the superposition.
    const Tstrokedash below = a.weight > 0 ? Tstrokedash::dot : Tstrokedash::dash;
    const Tstrokedash above = a.weight > 0 ? Tstrokedash::dash : Tstrokedash::dot;
    addline(grc, x1, 0.1, xm, 0.5, 0, blue, below, -1);
    addline(grc, xm, 0.5, x2, 0.9, 0, blue, above, -1);
    if (reproCheck->isChecked()) addtext(grc, xm, 0.5, 2, red, magnitude(a.weight), true);
  }
  grc->xscalestart = grc->yscalestart = -0.2;
  grc->xscaleend = grc->yscaleend = 1.2;
  PaintBox1->replot();
}

void TuacontdetailForm::fillgrid() {
  Tresultupdate update(*contGrid);
  // One row more than there are pairs, for the header.
  contGrid->setsize(4, static_cast<int>(contra.arcs.size()) + 1);
  contGrid->setfixedrows(1);
  contGrid->clearcells();
  contGrid->setcell(0, 0, cliquetext(contra.cliq1, contra.levelabel1));
  contGrid->setcell(1, 0, cliquetext(contra.cliq2, contra.levelabel2));
  contGrid->setcell(2, 0, QStringLiteral("Over/under"));
  contGrid->setcell(3, 0, QStringLiteral("Reproducibility"));
  int r = 0;
  for (const contraarcT& a : contra.arcs) {
    ++r;
    // value gives an empty string for a taxon number outside the names, where plain indexing would
    // fail.
    contGrid->setcell(0, r, colnames.value(a.tax1 - 1));
    contGrid->setcell(1, r, colnames.value(a.tax2 - 1));
    contGrid->setcell(2, r, a.weight < 0 ? QStringLiteral("over") : QStringLiteral("under"));
    contGrid->setcell(3, r, magnitude(a.weight));
  }
}

void TuacontdetailForm::copyButtonClick() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return;
  if (TabControl1->currentIndex() == 0)
    PaintBox1->copybitmap();
  else
    clipboard->setText(gridtotext(*contGrid));
}

}  // namespace lumo
