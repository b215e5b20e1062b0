/*
 * Tests whether the points of two columns lie at random, by comparing the mean distance to the
 * nearest neighbour with the mean expected of a random pattern. execute takes the points and
 * compute does the work, filling the report and the table and ending with columnsplot. A change of
 * area or edge correction runs compute again, while a change of bins only redraws from the nndists
 * and delta kept by the last computation. The computed flag guards that redraw. The point arrays
 * are read from index 1 up.
 */
#include "analyses/spatial/neighbourUnit.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "analyses/common/plotframe.h"
#include "analyses/common/columnpairs.h"
#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/reporttext.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grhistogram.h"
#include "graph/grscale.h"
#include "numlib/distributions.h"
#include "numlib/mathfunctions.h"
#include "numlib/matrixhelpers.h"
#include "numlib/pointtree.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

// The search for a point's nearest neighbour starts unbounded: coordinates in small units (mean
// distances of 1e9 and more) must find their neighbours as any others do.
constexpr double farthest = std::numeric_limits<double>::infinity();

QString g5(double x) { return formatnumber(x, 5); }

QLabel* caption(QWidget* parent, QVBoxLayout* layout, const char* text) {
  auto* label = new QLabel(QStringLiteral("<b>") + QLatin1String(text) + QStringLiteral("</b>"), parent);
  layout->addWidget(label);
  return label;
}

QComboBox* combo(QWidget* parent, QVBoxLayout* layout, const char* name, const QStringList& items,
                 int selected) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QLatin1String(name));
  box->addItems(items);
  box->setCurrentIndex(selected);
  layout->addWidget(box);
  return box;
}

}  // namespace

TneighbourForm::TneighbourForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  Tplotframe f = maketabbedplotframe(this, QStringLiteral("neighbourForm"),
                                     QStringLiteral("Nearest neighbours analysis"), 540, 470,
                                     QStringLiteral("Plot"), QStringLiteral("neighbour.html"));
  Layout1 = findChild<QWidget*>(QStringLiteral("Layout1"));
  TabControl1 = f.tabs;
  PaintBox1 = f.PaintBox1;
  bottomPanel = f.bottomPanel;
  graphsetButton = f.graphsetButton;
  graphsetButton->setObjectName(QStringLiteral("graphsetButton"));

  caption(f.optionPanel, f.options, "Area estimation");
  areaCombo = combo(f.optionPanel, f.options, "areaCombo", {"Convex hull", "Smallest rectangle"}, 0);
  caption(f.optionPanel, f.options, "Edge correction");
  // compute reads the index as 0, 1 or 2 and also looks up the name in edgenames with it, so the
  // order of the items is fixed.
  edgeCombo = combo(f.optionPanel, f.options, "edgeCombo", {"None", "Wrap-around", "Donnelly"}, 1);
  caption(f.optionPanel, f.options, "Bins:");
  binsSpin = new QSpinBox(f.optionPanel);
  binsSpin->setObjectName(QStringLiteral("binsSpin"));
  // At least one bin, because columnsplot divides by this number.
  binsSpin->setRange(1, 1000);
  binsSpin->setValue(1);
  f.options->addWidget(binsSpin);
  finishoptions(f);

  TMSFMXHTMLText1 =
      addreporttab(TabControl1, QStringLiteral("TMSFMXHTMLText1"), QStringLiteral("Statistics"));
  TMSFMXGrid1 =
      addgridtab(TabControl1, QStringLiteral("TMSFMXGrid1"), QStringLiteral("Distances/directions"));
  TMSFMXGrid1->setsize(2, 1);
  TabItemRose = TabControl1->widget(0);
  TabItemRose->setObjectName(QStringLiteral("TabItemRose"));
  TabItemStats = TabControl1->widget(1);
  TabItemStats->setObjectName(QStringLiteral("TabItemStats"));
  TabItemDist = TabControl1->widget(2);
  TabItemDist->setObjectName(QStringLiteral("TabItemDist"));
  TabControl1->setCurrentIndex(0);

  grcontextP grc = PaintBox1->graph();
  grc->xlabeltext = QStringLiteral("Distance");
  grc->ylabeltext = QStringLiteral("Frequency");
  grc->title = QStringLiteral("Observed and expected nearest neighbour distances");
  grc->plotcallback = [this] { columnsplot(); };

  // Connected last, so that the starting values set above do not start a computation.
  connect(areaCombo, &QComboBox::currentIndexChanged, this, &TneighbourForm::areaComboChange);
  connect(edgeCombo, &QComboBox::currentIndexChanged, this, &TneighbourForm::edgeComboChange);
  connect(binsSpin, &QSpinBox::valueChanged, this, &TneighbourForm::binsSpinChange);
}

TneighbourForm::~TneighbourForm() {
  if (columns && mainForm()) mainForm()->freecolumns(columns);
}

void TneighbourForm::execute() {
  TarrayD x, y;
  if (!takepointcolumns(columns, x, y, this)) return;
  vec1 = std::move(x);
  vec2 = std::move(y);
  N = static_cast<int>(vec1.length() - 1);
  // The results of an earlier selection are not those of this one.
  computed = false;
  // If it stops early, on fewer than two points or a zero area, computed stays false and
  // columnsplot returns at once instead of drawing old distances.
  compute();
  show();
  bringtofront(this);
}

void TneighbourForm::areaComboChange() { compute(); }
void TneighbourForm::edgeComboChange() { compute(); }
void TneighbourForm::binsSpinChange() { columnsplot(); }

double TneighbourForm::convexarea(const TarrayD& x1, const TarrayD& y1) { return convexhullarea(x1, y1); }

void TneighbourForm::compute() {
  if (!columns || N < 2) return;
  double xmin = vec1[1], xmax = vec1[1], ymin = vec2[1], ymax = vec2[1];
  for (int i = 2; i <= N; ++i) {
    xmin = std::min(xmin, vec1[i]);
    xmax = std::max(xmax, vec1[i]);
    ymin = std::min(ymin, vec2[i]);
    ymax = std::max(ymax, vec2[i]);
  }
  const double w = std::fabs(xmax - xmin), h = std::fabs(ymax - ymin);
  const bool hull = areaCombo->currentIndex() == 0;
  const double A = hull ? convexarea(vec1, vec2) : w * h;
  // Points on a slanting line have a hull of 0 but a rectangle that is not. Without an edge
  // correction a zero area would make delta and se 0, and both are divisors below.
  if (A <= 0) {
    platform::showerror(QStringLiteral("Zero area"));
    return;
  }
  const int edge = edgeCombo->currentIndex();  // 0 none, 1 wrap-around, 2 Donnelly
  const double n = N;
  double se;
  if (edge == 2) {
    // The perimeter is that of the bounding rectangle, even when A is the hull. With n = 100, A =
    // 100 and P = 40 the expected distance rises from 0.5 to about 0.522 and se from about 0.026
    // to 0.029.
    const double P = 2 * (w + h);
    delta = 0.5 * std::sqrt(A / n) + (0.0514 + 0.0412 / std::sqrt(n)) * P / n;
    se = std::sqrt(0.07 * A / (n * n) + 0.037 * P * std::sqrt(A / std::pow(n, 5)));
  } else {
    delta = 0.5 * std::sqrt(A / n);
    se = std::sqrt(0.8584073464102068 * A / (12.566370614359172 * n * n));
  }

  // The torus is one mean spacing longer than the points' extent on each axis, so that the points
  // on opposite edges are neighbours at that spacing, not at the same place.
  double px = 0, py = 0;
  if (edge == 1) {
    // With A = 100, n = 25 and w = 10 the spacing a is 2; points at x = 0 and x = 10 then lie 2
    // apart round a period of 12.
    const double a = std::sqrt(A / n);
    px = w + a;
    py = h + a;
  }
  const Tpointtree tree(vec1, vec2);
  nndists = TarrayD(N + 1);
  TarrayD directions(N + 1);
  double direction = 0, sum = 0;
  for (int i = 1; i <= N; ++i) {
    const Tpointtree::Tnearest best = tree.nearest(i, farthest, px, py);
    // Half the angle of the vector from the neighbour to the point, from the unwrapped differences;
    // a point without a neighbour keeps the direction of the one before.
    if (best.index != 0)
      direction = std::atan2(vec2[i] - vec2[best.index], vec1[i] - vec1[best.index]) * 90 / pi;
    // Half angles run from -90 to 90 degrees, and the negative ones are moved up by 180: a
    // neighbour straight above its point gives -45, listed as 135.
    while (direction > 180)
      direction -= 180;
    while (direction < 0)
      direction += 180;
    nndists[i] = best.distance;
    directions[i] = direction;
    sum += best.distance;
  }
  dmean = sum / n;
  // Z counts standard errors, R is the ratio to the expectation. A mean of 0.4 against 0.5 with se
  // 0.026 gives R = 0.8 and Z of about -3.8.
  const double Z = (dmean - delta) / se, R = dmean / delta;
  // Two-sided tail of the normal distribution: the sign of Z is dropped, and a Z of 1.96 or -1.96
  // gives p of about 0.05.
  const double p = erfc(std::fabs(Z) / std::sqrt(2.0));
  computed = true;
  {
    // Unblocked, a changed value would run binsSpinChange and draw the plot here as well as at the
    // end. A computation replaces the number of bins the user chose.
    const QSignalBlocker blocker(binsSpin);
    binsSpin->setValue(histogrambins(nndists));
  }

  static const char* const edgenames[] = {"no", "wrap-around", "Donnelly\u00B4s"};
  const QString tab = QStringLiteral("<ind x=\"130\">");
  QString s;
  s += "<b>Number of points:</b>" + tab + formatnumber(N, 15) + "<br>";
  s += "<b>Area:</b>" + tab + g5(A) + "<br>";
  s += "<b>Mean density:</b>" + tab + g5(n / A) + "<br><br>";
  s += "<b>Nearest neighbours analysis with " + QString::fromUtf8(edgenames[edge]) +
       " edge correction</b><br>";
  s += "<b>Mean distance:</b>" + tab + g5(dmean) + "<br>";
  s += "<b>Expected distance:</b>" + tab + g5(delta) + "<br>";
  s += "<b><i>R</i> :</b>" + tab + g5(R) + "<br>";
  s += "<b><i>Z</i> :</b>" + tab + g5(Z) + "<ind x=\"260\"><b><i>p</i> (random):</b><ind x=\"390\">" + g5(p) +
       "<br><br>";
  // p does not tell the direction of the departure, so R does: below 1 the neighbours are closer
  // than at random.
  if (p < 0.05)
    s += R < 1 ? "There is statistically significant clustering<br>"
               : "There is statistically significant overdispersion<br>";
  else
    s += "The null hypothesis of a random pattern (Poisson process)<br>can not be rejected at "
         "<i>p</i>&lt;0.05<br>";
  TMSFMXHTMLText1->settext(s);

  {
    Tresultupdate update(*TMSFMXGrid1);
    TMSFMXGrid1->setsize(2, N + 1);
    TMSFMXGrid1->setcell(0, 0, QStringLiteral("Direction"));
    TMSFMXGrid1->setcell(1, 0, QStringLiteral("Distance"));
    for (int i = 1; i <= N; ++i) {
      TMSFMXGrid1->setcell(0, i, formatnumber(directions[i], 6));
      TMSFMXGrid1->setcell(1, i, formatnumber(nndists[i], 6));
    }
  }
  columnsplot();
}

void TneighbourForm::columnsplot() {
  if (!computed) return;
  grcontextP grc = PaintBox1->graph();
  cleargraph(grc);
  setscale(grc);
  const int bins = binsSpin->value();
  startbin = 0;
  endbin = missingvalue;  // the largest distance
  // endbin goes in as missingvalue; the lines below rely on the number that stands in it after
  // this call, so the order matters.
  addhistogram(grc, nndists, 0, 1, 0, bins, startbin, endbin, false, false, false, false, false);
  // The Poisson nearest-neighbour density of the expected distance, scaled to counts per bin.
  const double lambda = std::pow(1 / (2 * delta), 2);
  // lambda turns delta = 0.5 / sqrt(density) round, so a delta of 0.5 gives a density of 1; with
  // Donnelly's longer delta it is lower than n / A. The bin width b times N turns the density into
  // counts.
  const double b = (endbin - startbin) / bins;
  TarrayD x(101), y(101);
  // The curve runs nearly a tenth past the last bin: with endbin 2 the last x is 2.178. For N =
  // 100, b = 0.2 and lambda = 1 its height at x = 0.5 is about 29.
  for (int i = 1; i <= 100; ++i) {
    x[i] = (i - 1) * endbin * 1.1 / 100;
    y[i] = N * b * 2 * lambda * pi * x[i] * std::exp(-lambda * pi * x[i] * x[i]);
  }
  addpolyline(grc, x, y, 2, 0xFF000000, Tstrokedash::solid, false, -1);
  autoscale(grc, true, true);
  PaintBox1->replot();
}

}  // namespace lumo
