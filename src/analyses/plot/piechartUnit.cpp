#include "analyses/plot/piechartUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <cmath>
#include <numbers>

#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "graph/graphbox.h"
#include "graph/grareas.h"
#include "graph/grlines.h"
#include "graph/grpalette.h"
#include "graph/grtext.h"
#include "numlib/mathfunctions.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {
constexpr double piespacing = 400;  // between the centres of neighbouring pies
constexpr double radius = 100;
constexpr int maxpies = 5;

}  // namespace

TpiechartForm::TpiechartForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  Tplotframe f = makeplotframe(this, QStringLiteral("piechartForm"), QStringLiteral("Pie chart"), 566, 405,
                               QStringLiteral("piechart.html"));
  PaintBox1 = f.PaintBox1;
  bottomPanel = f.bottomPanel;
  graphsetButton = f.graphsetButton;
  f.optionPanel->setFixedWidth(181);
  if (auto* row = qobject_cast<QHBoxLayout*>(PaintBox1->parentWidget()->layout())) {
    row->setSpacing(0);
    // The pies' height follows the width (FormResize); room to spare stays below the graph.
    row->setAlignment(PaintBox1, Qt::AlignTop);
  }

  QWidget* p = f.optionPanel;
  QVBoxLayout* l = f.options;
  rowlabelsCheck = addoptioncheck(p, l, "rowlabelsCheck", "Row labels", false);
  doughCheck = addoptioncheck(p, l, "doughCheck", "Doughnut", false);
  explodeCheck = addoptioncheck(p, l, "explodeCheck", "Explode all", false);
  explodeLabel = new QLabel(QStringLiteral("Explode one"), p);
  explodeLabel->setObjectName(QStringLiteral("explodeLabel"));
  l->addWidget(explodeLabel);
  explodeCombo = new QComboBox(p);
  explodeCombo->setObjectName(QStringLiteral("explodeCombo"));
  explodeCombo->addItem(QStringLiteral("None"));
  l->addWidget(explodeCombo);
  legendCheck = addoptioncheck(p, l, "legendCheck", "Legend", true);
  finishoptions(f);
  // The buttons stand at the foot of the option column; the window has no bottom bar.
  for (QPushButton* b :
       {graphsetButton, bottomPanel->copyButton, bottomPanel->printButton, bottomPanel->closeButton}) {
    bottomPanel->row()->removeWidget(b);
    l->addWidget(b);
  }
  bottomPanel->hide();

  PaintBox1->installEventFilter(this);
  grc = PaintBox1->graph();
  grc->axes = false;
  grc->frame = false;
  grc->plotcallback = [this] { redraw(); };
  for (QCheckBox* box : {rowlabelsCheck, doughCheck, explodeCheck, legendCheck})
    connect(box, &QCheckBox::toggled, this, &TpiechartForm::redraw);
  connect(explodeCombo, &QComboBox::currentIndexChanged, this, &TpiechartForm::redraw);
}

TpiechartForm::~TpiechartForm() {
  if (TmainForm* m = mainForm()) m->freecolumns(columns);
}

void TpiechartForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  m->freecolumns(columns);
  if (!takedatacolumns(columns)) {
    hide();
    return;
  }
  if (columns->numcolumns > maxpies) {
    platform::showerror(QStringLiteral("Max 5 columns"));
    m->freecolumns(columns);
    hide();
    return;
  }
  {
    // Item j stands for block row j, the row whose slices it pulls out.
    const QSignalBlocker quiet(explodeCombo);
    QStringList items{QStringLiteral("None")};
    for (int r = 1; r <= columns->numrows; ++r)
      items << columns->rownames.value(r - 1);
    explodeCombo->clear();
    explodeCombo->addItems(items);
    explodeCombo->setCurrentIndex(0);
  }
  FormResize();
  showplotted(this, [this] { columnsplot(); });
}

void TpiechartForm::redraw() {
  if (!columns) return;
  runplot([this] { columnsplot(); });
}

bool TpiechartForm::eventFilter(QObject* watched, QEvent* event) {
  // The graph's width is known once the window's layout has placed it. Its height is set after
  // this resize has reached the graph: set from here, the graph would take the new height first and
  // then the old one of this event, and keep a picture too low to show or export.
  if (watched == PaintBox1 && event->type() == QEvent::Resize)
    QMetaObject::invokeMethod(this, &TpiechartForm::FormResize, Qt::QueuedConnection);
  return QWidget::eventFilter(watched, event);
}

void TpiechartForm::FormResize() {
  if (!columns) return;
  const int k = columns->numcolumns;
  if (k < 1 || k > maxpies) return;
  // The extra height makes room for the column names above the pies and the legend.
  static constexpr int extra[maxpies] = {20, 81, 103, 111, 115};
  const int h = PaintBox1->width() * 360 / (400 * k - 40) + extra[k - 1];
  if (PaintBox1->height() != h) PaintBox1->setFixedHeight(h);
}

void TpiechartForm::addpie(int c, const Tcolumn& column, const TarrayCol& palette) {
  const double cx = piespacing * (c - 1);
  if (columns->numcolumns > 1) addtextcenter(grc, cx, 165, 1, black, column.name, true);
  // A negative value is no share of a whole: it would sweep backwards over its neighbours and shrink
  // the others' shares, so it takes no part, like a missing one.
  const auto share = [&](int i) {
    const double v = column.vec.at(i);
    return !ismissing(v) && v >= 0;
  };
  double sum = 0;
  for (int i = 1; i <= column.nall; ++i)
    if (share(i)) sum += column.vec.at(i);
  if (!(sum > 0)) return;
  const TarrayI rows = valuerows(*columns, column);
  const int exploded = explodeCombo->currentIndex();
  double f = 90;
  for (int i = 1; i <= column.nall; ++i) {
    if (!share(i)) continue;
    const double v = column.vec.at(i);
    const int row = rows[i];
    const double sweep = 360 * v / sum;
    double o = (f - sweep / 2) * pi / 180;
    if (o < 0) o += 2 * pi;
    if (o > 2 * pi) o -= 2 * pi;
    double dx = 0, dy = 0;
    if (explodeCheck->isChecked() || exploded == row) {
      dx = 15 * std::cos(o);
      dy = 15 * std::sin(o);
    }
    addsector(grc, f - sweep, f, radius, cx + dx, dy, 1, palette.at(row - 1), Tstrokedash::solid, false,
              false);
    if (rowlabelsCheck->isChecked()) {
      const QString name = columns->rownames.value(row - 1);
      const double lx = cx + dx + 120 * std::cos(o), ly = dy + 120 * std::sin(o);
      if (o < pi / 2 || o > 3 * pi / 2)
        addtext(grc, lx, ly, 1, black, QStringLiteral(" ") + name, true);
      else
        addtextright(grc, lx, ly, 1, black, name + QStringLiteral("  "), true);
      addline(grc, cx + dx + 105 * std::cos(o), dy + 105 * std::sin(o), lx, ly, 1, black, Tstrokedash::solid,
              -1);
    }
    f -= sweep;
  }
  // The hole stays in the middle when the slices are pulled out.
  if (doughCheck->isChecked()) addbubble(grc, cx, 0, 50, black, white, false, 0, 1, true);
}

void TpiechartForm::columnsplot() {
  cleargraph(grc);
  const int k = columns->numcolumns;
  grc->xscalestart = -180;
  grc->xscaleend = piespacing * (k - 1) + 180;
  grc->yscalestart = -180;
  grc->yscaleend = 180;
  // One colour per row of the selection, so that a row wears the same colour in every pie and in
  // the legend even where a column starts below the block's first row.
  TarrayCol palette;
  makepalette(palette, columns->numrows, grc->discretecolorscheme);
  grc->legend = legendCheck->isChecked();
  QStringList names;
  for (int r = 1; r <= columns->numrows; ++r)
    names << columns->rownames.value(r - 1);
  setserieslegend(grc, names, palette);
  for (int c = 1; c <= k; ++c)
    addpie(c, *columns->columnlist[c - 1], palette);
  PaintBox1->replot();
}

}  // namespace lumo
