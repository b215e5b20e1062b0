/*
 * Draws the rows of a copied data block as stacked bars or stacked bands and draws them again when
 * an option changes. execute() takes a fresh graph and a new copy of the selection, then shows the
 * window with its first drawing. The option controls lead through redraw() to the same
 * columnsplot(), which works from the kept copy and reads the options anew on each call. It picks
 * the rows that have a position, stacks the series from zero and sets the scale last, once the
 * shapes are in the graph.
 */
#include "analyses/plot/stackedchartUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>
#include <vector>

#include "app/mainUnit.h"
#include "graph/graphbox.h"
#include "graph/grareas.h"
#include "graph/grpalette.h"
#include "graph/grscale.h"

namespace lumo {

namespace {

constexpr int stackedbar = 0;
constexpr double barshare = 0.6;  // of the distance between neighbouring rows

}  // namespace

TstackedchartForm::TstackedchartForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  Tplotframe f = makeplotframe(this, QStringLiteral("stackedchartForm"), QStringLiteral("Stacked chart"), 566,
                               405, QStringLiteral("stackedchart.html"));
  PaintBox1 = f.PaintBox1;
  bottomPanel = f.bottomPanel;
  graphsetButton = f.graphsetButton;

  QWidget* p = f.optionPanel;
  QVBoxLayout* l = f.options;
  typeLabel = new QLabel(QStringLiteral("Graph style"), p);
  typeLabel->setObjectName(QStringLiteral("typeLabel"));
  l->addWidget(typeLabel);
  typeComboBox = new QComboBox(p);
  typeComboBox->setObjectName(QStringLiteral("typeComboBox"));
  typeComboBox->addItems({QStringLiteral("Stacked bar"), QStringLiteral("Stacked area")});
  l->addWidget(typeComboBox);
  flipCheck = addoptioncheck(p, l, "flipCheck", "Flip axes", false);
  percCheck = addoptioncheck(p, l, "percCheck", "Percentages", false);
  xvaluesCheck = addoptioncheck(p, l, "xvaluesCheck", "First col. x vals", false);
  finishoptions(f);

  grc = PaintBox1->graph();
  connect(typeComboBox, &QComboBox::currentIndexChanged, this, &TstackedchartForm::redraw);
  for (QCheckBox* box : {flipCheck, percCheck, xvaluesCheck})
    connect(box, &QCheckBox::toggled, this, &TstackedchartForm::redraw);
}

TstackedchartForm::~TstackedchartForm() {
  if (TmainForm* m = mainForm()) m->freearray(arr);
}

void TstackedchartForm::execute() {
  // The graph is renewed before the data is taken, so grc already points at the new one when
  // columnsplot() draws.
  grc = freshplotgraph(PaintBox1, [this] { redraw(); });
  grc->axes = true;
  grc->xlabels = false;
  if (!takedatamatrix(arr, [](int) { return true; }, {})) {
    hide();
    return;
  }
  showplotted(this, [this] { columnsplot(); });
}

void TstackedchartForm::redraw() {
  if (!arr) return;
  runplot([this] { columnsplot(); });
}

void TstackedchartForm::columnsplot() {
  const int n = arr->numrows, C = arr->numcolumns;
  const bool xvalues = xvaluesCheck->isChecked();
  const int first = xvalues ? 2 : 1;  // the first series' column
  // Three columns give three series, or two when the first column holds the positions; a single
  // column used for positions leaves none.
  const int series = C - first + 1;
  // Nothing to stack: the picture stays as it was.
  if (series < 1) return;
  cleargraph(grc);
  const bool flip = flipCheck->isChecked();
  grc->flipaxes = flip;

  // The rows that have a position: all of them, or those with a value in the first column.
  std::vector<int> rows;
  std::vector<double> at;
  // rows and at stay parallel: entry q of one is a row number counted from 1, entry q of the other
  // its position. Only a missing value in the first column can drop a row, since a row number is
  // never missing.
  for (int i = 1; i <= n; ++i) {
    const double p = xvalues ? arr->arr.at(i, 1) : i;
    if (ismissing(p)) continue;
    rows.push_back(i);
    at.push_back(p);
  }
  QStringList names;
  for (int i = 1; i <= n; ++i)
    names << arr->rownames.value(i - 1);
  setpositionlabels(grc, !xvalues, names);

  TarrayCol palette;
  makepalette(palette, series, grc->discretecolorscheme);
  QStringList seriesnames;
  // Columns count from 1 but colnames from 0, hence the 2: with positions in column 1, series 1 is
  // column 2 and takes colnames[1].
  for (int k = 1; k <= series; ++k)
    seriesnames << arr->colnames.value(first + k - 2);
  grc->legend = series > 1;
  if (series == 1) grc->title = seriesnames[0];
  setserieslegend(grc, seriesnames, palette);

  // The plotted value of row i, series k: as it is, or its share of the row's known values.
  const bool percent = percCheck->isChecked();
  // Callers test for a missing value first, as this would scale it like a number.
  auto height = [&](int i, int k, double total) {
    const double v = arr->arr.at(i, first + k - 1);
    return percent ? 100 * v / total : v;
  };
  // A total of zero becomes 1, so a row of zeros gets heights of 0 instead of a division by zero.
  auto rowtotal = [&](int i) {
    if (!percent) return 1.0;
    double t = 0;
    for (int k = 1; k <= series; ++k)
      if (const double v = arr->arr.at(i, first + k - 1); !ismissing(v)) t += v;
    return t == 0 ? 1.0 : t;
  };
  const auto m = static_cast<int>(rows.size());

  if (typeComboBox->currentIndex() == stackedbar) {
    for (int q = 0; q < m; ++q) {
      const int i = rows[q];
      const double p = at[q];
      // With positions from the first column the bar width follows the gaps to the neighbours.
      // Positions 1, 2 and 4 give widths 0.6 * 1 = 0.6, 0.6 * (4 - 1) / 2 = 0.9 and 0.6 * 2 = 1.2.
      // A lone row, or rows evenly spaced at 1, keep 0.6.
      double e = barshare;
      if (xvalues && m > 1) {
        if (q == 0)
          e = barshare * (at[1] - at[0]);
        else if (q == m - 1)
          e = barshare * (at[q] - at[q - 1]);
        else
          e = barshare * (at[q + 1] - at[q - 1]) / 2;
      }
      const double total = rowtotal(i);
      // s is where the next piece of the bar starts: values 2 and 3 give pieces from 0 to 2 and
      // from 2 to 5. A missing value leaves s alone, so the next piece closes the gap.
      double s = 0;
      for (int k = 1; k <= series; ++k) {
        if (ismissing(arr->arr.at(i, first + k - 1))) continue;
        const double h = height(i, k, total);
        if (flip)
          addrect(grc, s, p - e / 2, s + h, p + e / 2, 1, palette.at(k - 1), false, false);
        else
          addrect(grc, p - e / 2, s, p + e / 2, s + h, 1, palette.at(k - 1), false, false);
        s += h;
      }
    }
  } else {
    // Level k of row q: the top of series k's band there, a missing value adding nothing.
    std::vector<double> below(m, 0.0), totals(m);
    for (int q = 0; q < m; ++q)
      totals[q] = rowtotal(rows[q]);
    for (int k = 1; k <= series; ++k) {
      // Starting from a copy of below leaves the band without thickness at a row where this series
      // is missing.
      std::vector<double> top(below);
      for (int q = 0; q < m; ++q)
        if (!ismissing(arr->arr.at(rows[q], first + k - 1))) top[q] += height(rows[q], k, totals[q]);
      grobject* poly = addobject(grc, otype::Polygon, 0, 0, 0, 0, 0, palette.at(k - 1));
      poly->fillColor = palette.at(k - 1);
      poly->style = Tstrokedash::solid;
      // The polygon takes plain x and y, so flipping the axes means swapping them here, as the
      // bars do with their corners.
      auto put = [&](double p, double level) {
        poly->pointlistx.push_back(flip ? level : p);
        poly->pointlisty.push_back(flip ? p : level);
      };
      // The outline runs forward along the band's lower edge, then back along its upper edge;
      // going forward twice would make the sides cross.
      for (int q = 0; q < m; ++q)
        put(at[q], below[q]);
      for (int q = m - 1; q >= 0; --q)
        put(at[q], top[q]);
      // Closes the outline at its first point, which does not exist when no row has a position.
      if (m > 0) put(at[0], below[0]);
      below = std::move(top);
    }
  }

  autoscale(grc, flip, !flip);
  // The value axis, x when flipped and y otherwise, ends just above 100 whatever autoscale()
  // chose, so this has to follow that call.
  if (percent) {
    (flip ? grc->xscaleend : grc->yscaleend) = 100.01;
    setscale(grc);
  }
  PaintBox1->replot();
}

}  // namespace lumo
