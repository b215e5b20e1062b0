/*
 * Draws a radar chart: K spokes at equal angles, with each value marked off along its spoke and
 * joined into a polygon. With three or more columns each row is a polygon over the columns; a
 * single column makes one polygon over the rows. execute fetches the array and refuses two
 * columns, and columnsplot rebuilds everything from it, also when redraw reacts to an option. All
 * lengths are multiples of c, the largest value, so that rings, spokes, labels and view stay in
 * proportion.
 */
#include "analyses/plot/radarUnit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "graph/graphbox.h"
#include "graph/graxes.h"
#include "graph/grbuilders.h"
#include "graph/grellipse.h"
#include "graph/grlines.h"
#include "graph/groverlays.h"
#include "graph/grtext.h"
#include "numlib/mathfunctions.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

// Spoke j (1-based) of K, counter-clockwise from the positive x axis.
double spokeangle(int j, int K) { return 2 * pi * (j - 1) / K; }

}  // namespace

TradarForm::TradarForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  Tplotframe f = makeplotframe(this, QStringLiteral("radarForm"), QStringLiteral("Radar chart"), 529, 420,
                               QStringLiteral("radar.html"));
  PaintBox1 = f.PaintBox1;
  bottomPanel = f.bottomPanel;
  graphsetButton = f.graphsetButton;

  QWidget* p = f.optionPanel;
  QVBoxLayout* l = f.options;
  // Fills in the member through the reference, so a box exists before radio puts buttons into it.
  auto group = [&](QGroupBox*& box, const char* name, const char* caption) {
    box = new QGroupBox(QLatin1String(caption), p);
    box->setObjectName(QLatin1String(name));
    new QVBoxLayout(box);
    l->addWidget(box);
  };
  // The buttons get their box as parent, so grid type and grid density each keep a choice of their
  // own.
  auto radio = [&](QGroupBox* box, const char* name, const char* caption) {
    auto* b = new QRadioButton(QLatin1String(caption), box);
    b->setObjectName(QLatin1String(name));
    box->layout()->addWidget(b);
    // The button that loses its check stays quiet: one change, one redraw.
    connect(b, &QRadioButton::toggled, this, [this](bool on) {
      if (on) redraw();
    });
    return b;
  };
  group(typeBox, "typeBox", "Grid type");
  typeNonebutton = radio(typeBox, "typeNonebutton", "None");
  typeRadarbutton = radio(typeBox, "typeRadarbutton", "Radar");
  typePolarbutton = radio(typeBox, "typePolarbutton", "Polar");
  // Fires redraw before grc is set; with no array held yet, redraw returns at once.
  typeRadarbutton->setChecked(true);
  group(densityBox, "densityBox", "Grid density");
  densityCoarsebutton = radio(densityBox, "densityCoarsebutton", "Coarse");
  densityFinebutton = radio(densityBox, "densityFinebutton", "Fine");
  densityCoarsebutton->setChecked(true);
  pointsCheck = addoptioncheck(p, l, "pointsCheck", "Show points", false);
  finishoptions(f);
  // "Graph settings" stands with the options, not on the bottom bar.
  bottomPanel->row()->removeWidget(graphsetButton);
  l->addWidget(graphsetButton);

  // The same graph serves every run, so these settings are made once here.
  grc = PaintBox1->graph();
  grc->axes = false;
  grc->frame = false;
  grc->filledpoly = true;
  grc->plotcallback = [this] { redraw(); };
  connect(pointsCheck, &QCheckBox::toggled, this, &TradarForm::redraw);
}

TradarForm::~TradarForm() {
  if (TmainForm* m = mainForm()) m->freearray(arr);
}

// Replaces the held array and plots it. If no array can be had, or it has two columns, the window
// is hidden; in the second case the array is given back as well.
void TradarForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  m->freearray(arr);
  // A block without a single number is drawn as well: its polygons lie at the centre.
  if (!m->getarray(arr, true)) {
    hide();
    return;
  }
  M = arr->numrows;
  N = arr->numcolumns;
  if (N == 2) {
    platform::showerror(QStringLiteral("Either one, or at least three, columns must be given"));
    m->freearray(arr);
    hide();
    return;
  }
  showplotted(this, [this] { columnsplot(); });
}

// Without an array there is nothing to draw, as when the constructor sets the first choices.
void TradarForm::redraw() {
  if (!arr) return;
  runplot([this] { columnsplot(); });
}

// Places a ring at each round tick value between the centre and a little beyond c, asking
// niceticks for finer steps with "Fine".
void TradarForm::addrings(double c, int K) {
  double first = 0, step = 0, last = 0;
  bool degenerate = false, exponent = false, largerange = false;
  int decimals = 0;
  niceticks(0, c, densityFinebutton->isChecked() ? 9 : 5, first, step, last, degenerate, decimals, exponent,
            largerange);
  // Written as a negation so that a step that is not a number stops here too; a step of 0 would
  // keep the loop below from ending.
  if (!(step > 0)) return;
  const bool polar = typePolarbutton->isChecked();
  // Starts past 0, where a ring would be a mere point, and stops short of 1.15 * c, inside the
  // spokes' 1.2 * c. With c = 10 and a step of 2 the rings are 2, 4, 6, 8 and 10, as 12 exceeds
  // 11.5.
  for (double rho = first == 0 ? step : first; rho < 1.15 * c; rho += step) {
    if (polar) {
      addellipse(grc, 0, 0, rho, rho, 2 * pi, 0, grey, Tstrokedash::solid, 0, true, true);
    } else {
      for (int j = 1; j <= K; ++j) {
        // A radar ring is made of straight pieces from spoke to spoke; the last piece ends at a
        // full turn, the direction of spoke 1, and closes it.
        const double a = spokeangle(j, K), e = j == K ? 2 * pi : spokeangle(j + 1, K);
        addline(grc, rho * std::cos(a), rho * std::sin(a), rho * std::cos(e), rho * std::sin(e), 0, grey,
                Tstrokedash::solid, -1);
      }
    }
    // The value stands just below the horizontal axis, clear of the first spoke.
    addtextcenter(grc, rho, -c / 16, 1, black, QString::fromStdString(formatg(rho)), true);
  }
}

void TradarForm::columnsplot() {
  cleargraph(grc);
  // Without a positive value there is no extent to measure by: the chart keeps unit size.
  double c = -2147483647.0;
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j)
      if (const double v = arr->arr.at(i, j); !ismissing(v)) c = std::max(c, v);
  if (!(c > 0)) c = 1;
  // The spokes are the columns, or the rows when there is one column. An empty array gives K = 0,
  // and the loops below do nothing.
  const int K = N >= 2 ? N : (N == 1 ? M : 0);

  // A legend is wanted only for several polygons. Its names are zero-based, while its colours are
  // one-based and need the extra element.
  grc->legend = M > 1 && N > 1;
  grc->legendstringlist = std::make_unique<QStringList>();
  grc->legendcolors = TarrayCol(M + 1, 0);

  for (int j = 1; j <= K; ++j) {
    const double a = spokeangle(j, K);
    const double x = 1.2 * c * std::cos(a), y = 1.2 * c * std::sin(a);
    addline(grc, 0, 0, x, y, 1, black, Tstrokedash::solid, -1);
    const QString name = N >= 2 ? arr->colnames.value(j - 1) : arr->rownames.value(j - 1);
    // Labels of spokes pointing left end at the spoke, so that they stay clear of the chart.
    if (a > pi / 2 && a < 3 * pi / 2)
      addtextright(grc, x, y, 1, blue, name, true);
    else
      addtext(grc, x, y, 1, blue, name, true);
  }

  // A single column yields one polygon, which takes the name, colour and symbol of the first row.
  const int polygons = N == 1 ? 1 : (N >= 3 ? M : 0);
  for (int i = 1; i <= polygons; ++i) {
    const Talphacolor colour = arr->rowcolors.at(i);
    const QString name = arr->rownames.value(i - 1);
    *grc->legendstringlist << name;
    grc->legendcolors.at(i) = colour;
    grobject* poly = addobject(grc, otype::Polygon, 0, 0, 0, 0, 0, colour);
    poly->style = Tstrokedash::solid;
    for (int j = 1; j <= K; ++j) {
      // A single column is read downwards, otherwise row i is read across. A missing value becomes
      // 0 and pulls its corner to the centre, so each polygon keeps K corners.
      double v = N == 1 ? arr->arr.at(j, 1) : arr->arr.at(i, j);
      if (ismissing(v)) v = 0;
      const double a = spokeangle(j, K);
      poly->pointlistx.push_back(v * std::cos(a));
      poly->pointlisty.push_back(v * std::sin(a));
    }
    if (pointsCheck->isChecked())
      for (std::size_t q = 0; q < poly->pointlistx.size(); ++q)
        addsymbol(grc, poly->pointlistx[q], poly->pointlisty[q], 1, arr->rowsymbols.value(i - 1), name,
                  colour);
  }

  if (!typeNonebutton->isChecked()) addrings(c, K);
  // One polygon a row: rows of a Group column get a key of their groups' colours and symbols.
  if (polygons > 1) addgroupkey(grc, arr->group1nums, arr->group1names, arr->rowsymbols, arr->rowcolors);

  // Both ranges reach beyond the spoke ends at 1.2 * c, where the names stand, with more to spare
  // sideways because the text runs that way.
  grc->xscalestart = -1.4 * c;
  grc->xscaleend = 1.4 * c;
  grc->yscalestart = -1.3 * c;
  grc->yscaleend = 1.3 * c;
  PaintBox1->replot();
}

}  // namespace lumo
