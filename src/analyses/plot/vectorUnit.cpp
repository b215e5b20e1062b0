/*
 * Draws one arrow for each row whose first four cells are present, in a window whose option
 * controls each trigger a new plot. execute() takes the copy of the selected columns and records
 * its size; columnsplot() then rebuilds the whole graph from that copy and the current control
 * settings. Control changes and the graph's own callback both arrive through redraw(), which does
 * nothing until a copy exists. The graph context belongs to the paint box and is cleared, not
 * replaced, between plots.
 */
#include "analyses/plot/vectorUnit.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <numbers>

#include "analyses/common/combotrack.h"
#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "graph/graphbox.h"
#include "graph/grlines.h"
#include "graph/grscale.h"
#include "graph/grtext.h"

namespace lumo {

TvectorForm::TvectorForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  Tplotframe f = makeplotframe(this, QStringLiteral("vectorForm"), QStringLiteral("Vector plot"), 540, 400,
                               QStringLiteral("vectorplot.html"));
  PaintBox1 = f.PaintBox1;
  bottomPanel = f.bottomPanel;
  graphsetButton = f.graphsetButton;

  QWidget* p = f.optionPanel;
  QVBoxLayout* l = f.options;
  // Sets the caller's label pointer through the reference and returns the slider, already
  // connected to redraw(), so a slider added this way needs no further wiring.
  auto track = [&](QLabel*& label, const char* caption, const char* name, double lo, double hi, double start,
                   int decimals) {
    label = new QLabel(QLatin1String(caption), p);
    l->addWidget(label);
    auto* t = new Tcombotrack(lo, hi, start, decimals, p);
    t->setObjectName(QLatin1String(name));
    l->addWidget(t);
    connect(t, &Tcombotrack::changed, this, &TvectorForm::redraw);
    return t;
  };
  headComboTrack = track(headLabel, "Head size:", "headComboTrack", 0, 12, 6, 0);
  headLabel->setObjectName(QStringLiteral("headLabel"));
  scaleComboTrack = track(scaleLabel, "Scale:", "scaleComboTrack", -1, 1, 0, 2);
  scaleLabel->setObjectName(QStringLiteral("scaleLabel"));
  filledCheck = addoptioncheck(p, l, "filledCheck", "Filled heads", false);
  labelsCheck = addoptioncheck(p, l, "labelsCheck", "Labels", false);
  anglesCheck = addoptioncheck(p, l, "anglesCheck", "Angles+lengths", false);
  finishoptions(f);
  // This window keeps "Graph settings" at the foot of its options rather than on the bottom bar.
  bottomPanel->row()->removeWidget(graphsetButton);
  l->addWidget(graphsetButton);

  grc = PaintBox1->graph();
  grc->axes = true;
  grc->xlabels = false;
  grc->plotcallback = [this] { redraw(); };
  for (QCheckBox* box : {filledCheck, labelsCheck, anglesCheck})
    connect(box, &QCheckBox::toggled, this, &TvectorForm::redraw);
}

TvectorForm::~TvectorForm() {
  if (TmainForm* m = mainForm()) m->freearray(arr);
}

void TvectorForm::execute() {
  if (!takedatamatrix(
          arr, [](int n) { return n == 4 || n == 5; },
          QStringLiteral("Four or five columns must be selected"))) {
    hide();
    return;
  }
  M = arr->numrows;
  N = arr->numcolumns;
  showplotted(this, [this] { columnsplot(); });
}

void TvectorForm::redraw() {
  // The controls are live from construction on, so a change can arrive before execute() has taken
  // any data.
  if (!arr) return;
  runplot([this] { columnsplot(); });
}

void TvectorForm::columnsplot() {
  cleargraph(grc);
  setscale(grc);
  const std::int32_t headkind = filledCheck->isChecked() ? 1 : 0;
  // The slider holds a power of ten: 0 leaves the vectors as given, 0.5 lengthens them about 3.16
  // times and -1 shortens them to a tenth.
  const double s = std::pow(10.0, scaleComboTrack->value());
  const double head = headComboTrack->value();
  const bool angles = anglesCheck->isChecked();
  for (int i = 1; i <= M; ++i) {
    const double x = arr->arr.at(i, 1), y = arr->arr.at(i, 2);
    const double c3 = arr->arr.at(i, 3), c4 = arr->arr.at(i, 4);
    if (ismissing(x) || ismissing(y) || ismissing(c3) || ismissing(c4)) continue;
    double dx = c3, dy = c4;
    // Column 3 is then a direction in degrees, turning from the x axis towards the y axis, and
    // column 4 the length: 90 and 2 give dx 0 and dy 2.
    if (angles) {
      const double a = c3 * std::numbers::pi / 180;
      dx = std::cos(a) * c4;
      dy = std::sin(a) * c4;
    }
    const double ex = x + dx * s, ey = y + dy * s;
    // A missing width draws with the graph's pen, never with the missing value as pixels.
    double width = -1;
    // The fifth column may be missing without losing the arrow, unlike the four before it.
    if (N == 5 && !ismissing(arr->arr.at(i, 5))) width = arr->arr.at(i, 5);
    const Talphacolor colour = arr->rowcolors.at(i);
    addarrow(grc, x, y, ex, ey, 2, colour, head, width, headkind);
    if (labelsCheck->isChecked())
      addtext(grc, (x + ex) / 2, (y + ey) / 2, 3, colour, arr->rownames.value(i - 1), true);
  }
  autoscale(grc, true, true);
  PaintBox1->replot();
}

}  // namespace lumo
