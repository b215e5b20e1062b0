/*
 * Draws the samples of a selection side by side as bars, boxes, whiskered means, jittered points
 * or violins. execute takes the selection into columns2 and makes the samples, columns, from it: a
 * single column is split by its groups, several columns are taken as they are. Option changes go
 * through redraw to columnsplot, which clears the graph, gives the samples their places on the
 * category axis, lets drawsample draw them and then scales the axes. Positions are worked out as
 * (category, value) pairs and turned into x and y by Tplace at the moment of drawing. The value
 * arrays count from 1, with slot 0 as filler.
 */
#include "analyses/plot/boxplotUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <vector>

#include "app/mainUnit.h"
#include "graph/graphbox.h"
#include "graph/grareas.h"
#include "graph/grboxplot.h"
#include "graph/grbuilders.h"
#include "graph/grhistogram.h"
#include "graph/grlines.h"
#include "graph/grpalette.h"
#include "graph/grscale.h"
#include "numlib/descriptivestats.h"
#include "numlib/randomgenerators.h"

namespace lumo {

namespace {

// The order must match the items put into typeComboBox, since its current index is compared with
// these values directly.
enum plottype { barchart, boxplot, meanwhisker, jitterplot, boxjitter, violin, violinbox };
constexpr int violinpoints = 200;

// Radio buttons exclude each other within one parent, so each pair needs a group box of its own as
// parent; with a shared parent, choosing a whisker length would clear the quartile method.
QRadioButton* addradio(QWidget* parent, QVBoxLayout* layout, const char* name, const char* caption, bool on) {
  auto* b = new QRadioButton(QString::fromLatin1(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setChecked(on);
  layout->addWidget(b);
  return b;
}

// Hands the layout inside the new box back through inner. The constructor reuses one variable for
// this, so a group's buttons must be added before the next group is made.
QGroupBox* addgroup(QWidget* parent, QVBoxLayout* layout, const char* name, const char* caption,
                    QVBoxLayout*& inner) {
  auto* g = new QGroupBox(QString::fromLatin1(caption), parent);
  g->setObjectName(QString::fromLatin1(name));
  inner = new QVBoxLayout(g);
  layout->addWidget(g);
  return g;
}

// The label is created empty and returned through label; columnsplot writes its text with the
// current percentage at each drawing.
QSlider* addtrack(QWidget* parent, QVBoxLayout* layout, const char* name, const char* labelname,
                  QLabel*& label, int lo, int hi, int value) {
  label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(labelname));
  layout->addWidget(label);
  auto* t = new QSlider(Qt::Horizontal, parent);
  t->setObjectName(QString::fromLatin1(name));
  t->setRange(lo, hi);
  t->setValue(value);
  layout->addWidget(t);
  return t;
}

// The known values of column from value first on.
int knowncount(const Tcolumn& column, int first) {
  int m = 0;
  // vec counts from 1 and nall is its last index, so a first beyond nall gives 0.
  for (int k = first; k <= column.nall; ++k)
    m += !ismissing(column.vec[k]);
  return m;
}

// Copies slot by slot without shifting. Callers start their vectors with a filler element, which
// makes the result count from 1 like the other arrays.
template <class T>
Tarray<T> toarray(const std::vector<T>& v) {
  Tarray<T> a(static_cast<std::ptrdiff_t>(v.size()));
  std::copy(v.begin(), v.end(), a.begin());
  return a;
}

// (a, b) as drawn: the position along the category axis, the value along the other.
struct Tplace {
  // With flip set, the pair (2, 7.5) is drawn at x = 7.5, y = 2; without it at x = 2, y = 7.5.
  bool flip;
  double x(double a, double b) const { return flip ? b : a; }
  double y(double a, double b) const { return flip ? a : b; }
};

}  // namespace

// The widgets get their starting states before the signals are connected, so building the form
// triggers no redraw. The whisker length and quartile pairs need only one connection each, because
// the buttons of a pair switch together.
TboxplotForm::TboxplotForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  Tplotframe f = makeplotframe(this, QStringLiteral("boxplotForm"), QStringLiteral("Box plot"), 676, 555,
                               QStringLiteral("boxplot.html"));
  PaintBox1 = f.PaintBox1;
  bottomPanel = f.bottomPanel;
  graphsetButton = f.graphsetButton;
  QWidget* panel = f.optionPanel;
  QVBoxLayout* o = f.options;

  auto* typeLabel = new QLabel(QStringLiteral("Plot type"), panel);
  o->addWidget(typeLabel);
  typeComboBox = new QComboBox(panel);
  typeComboBox->setObjectName(QStringLiteral("typeComboBox"));
  typeComboBox->addItems({"Bar chart", "Box plot", "Mean and whisker", "Jitter plot", "Box and jitter",
                          "Violin plot", "Violin and box"});
  typeComboBox->setCurrentIndex(boxplot);
  o->addWidget(typeComboBox);

  QVBoxLayout* inner = nullptr;
  whiskertypeGroup = addgroup(panel, o, "whiskertypeGroup", "Whisker type", inner);
  stderrCheck = addoptioncheck(whiskertypeGroup, inner, "stderrCheck", "Standard error", true);
  stdevCheck = addoptioncheck(whiskertypeGroup, inner, "stdevCheck", "Standard devi.", false);
  whiskerlengthGroup = addgroup(panel, o, "whiskerlengthGroup", "Whisker length", inner);
  onesigmaRadio = addradio(whiskerlengthGroup, inner, "onesigmaRadio", "One sigma", true);
  conf95Radio = addradio(whiskerlengthGroup, inner, "conf95Radio", "95% interval", false);
  notchCheck = addoptioncheck(panel, o, "notchCheck", "Notches", false);
  outlierCheck = addoptioncheck(panel, o, "outlierCheck", "Outliers", false);
  quartileGroup = addgroup(panel, o, "quartileGroup", "Quartile method", inner);
  roundingButton = addradio(quartileGroup, inner, "roundingButton", "Rounding", false);
  interpolButton = addradio(quartileGroup, inner, "interpolButton", "Interpolation", true);
  jitterTrack = addtrack(panel, o, "jitterTrack", "jitterLabel", jitterLabel, 0, 100, 0);
  widthTrack = addtrack(panel, o, "widthTrack", "widthLabel", widthLabel, 1, 200, 100);
  wScaleCheck = addoptioncheck(panel, o, "wScaleCheck", "Width~sqrt(N)", false);
  flipCheck = addoptioncheck(panel, o, "flipCheck", "Flip axes", false);
  xposCheck = addoptioncheck(panel, o, "xposCheck", "First row is x pos", false);
  connectCheck = addoptioncheck(panel, o, "connectCheck", "Connecting line", false);
  finishoptions(f);

  grc = PaintBox1->graph();
  connect(typeComboBox, &QComboBox::currentIndexChanged, this, &TboxplotForm::redraw);
  for (QCheckBox* c :
       {stderrCheck, stdevCheck, notchCheck, outlierCheck, wScaleCheck, flipCheck, xposCheck, connectCheck})
    connect(c, &QCheckBox::toggled, this, &TboxplotForm::redraw);
  // Each pair changes the state of its first button with either choice.
  connect(onesigmaRadio, &QRadioButton::toggled, this, &TboxplotForm::redraw);
  connect(roundingButton, &QRadioButton::toggled, this, &TboxplotForm::redraw);
  connect(jitterTrack, &QSlider::valueChanged, this, &TboxplotForm::redraw);
  connect(widthTrack, &QSlider::valueChanged, this, &TboxplotForm::redraw);
}

TboxplotForm::~TboxplotForm() { release(); }

// Gives both column sets back to the main form, which is why nothing can be freed once that form
// is gone. It runs before each new selection, when execute fails to get the samples, and on
// destruction.
void TboxplotForm::release() {
  TmainForm* m = mainForm();
  if (!m) return;
  m->freecolumns(columns);
  m->freecolumns(columns2);
}

// Order matters here: the old columns are released first, then the selection is taken, then the
// samples are made from it, and only then are the group counts and check boxes set that
// columnsplot relies on.
void TboxplotForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  release();
  grc = freshplotgraph(PaintBox1, [this] { redraw(); });
  grc->xlabels = true;
  grc->filledpoly = true;
  grc->discretecolorscheme = 1;  // "Pastels"
  if (!takedatacolumns(columns2)) {
    hide();
    return;
  }
  // One column may hold groups to split by; two or more columns are samples already.
  groupdata = columns2->numcolumns < 2;
  if (groupdata) {
    m->getgroups_ascolumns(columns2, columns);
    // A split into one sample is no split: the sample keeps the column's own name.
    if (columns->columnlist.size() == 1) {
      m->freecolumns(columns);
      groupdata = false;
    }
  }
  // Reached for several columns and also for a single column whose split was just undone. On
  // failure columns2 is held already, so both sets are released before hiding.
  if (!groupdata && !m->getcolumns(columns)) {
    release();
    hide();
    return;
  }
  // Needs the final value of groupdata, which the single-sample case above may have reset.
  twogroupcolumns = columns2->numgroups >= 2 && groupdata;
  if (twogroupcolumns) {
    // Unblocked, clearing the check would redraw at once from the new samples while numberofgroups
    // and numberof2groups still belong to the previous selection.
    const QSignalBlocker b(xposCheck);
    xposCheck->setChecked(false);
  }
  xposCheck->setEnabled(!twogroupcolumns);
  numberofgroups = columns2->numgroups1;
  numberof2groups = columns2->numgroups2;
  connectCheck->setEnabled(columns->columnlist.size() > 1);
  showplotted(this, [this] { columnsplot(); });
}

// Options can be changed while no samples are held, for instance before the first execute; there
// is nothing to draw then.
void TboxplotForm::redraw() {
  if (!columns) return;
  runplot([this] { columnsplot(); });
}

// Packs the known values together and then runs the steps the plot type asks for; the combined
// types pass through two of them. The box step must come before the jitter step, which uses the
// sorted order and the flags it leaves. level becomes the mean for bars, whiskered means and both
// jitter types, and the median for the others.
bool TboxplotForm::drawsample(const Tcolumn& column, int first, double p, double w, Talphacolor c,
                              double& level) {
  const int type = typeComboBox->currentIndex();
  const bool flip = flipCheck->isChecked();
  const Tplace at{flip};
  // The known values from the first row on, each with the number of the value it is.
  const int m = knowncount(column, first);
  // Slot i of number holds the index in column.vec that values[i] came from, so a point can be
  // traced to its row after missing values are dropped and the rest sorted.
  TarrayD values(m + 1, 0.0), number(m + 1, 0.0);
  for (int k = first, i = 0; k <= column.nall; ++k)
    if (!ismissing(column.vec[k])) {
      values[++i] = column.vec[k];
      number[i] = k;
    }

  if (type == barchart || type == meanwhisker) {
    const double mu = mean(values), sd = stdev(values);
    // The length chosen applies to both whisker types. With sd = 10, 25 values and the 95%
    // interval, L is 19.6: the deviation whisker reaches 19.6 either side of the mean, the
    // standard error whisker 19.6 / 5 = 3.92.
    const double L = conf95Radio->isChecked() ? 1.96 * sd : sd;
    if (type == barchart)
      addrect(grc, at.x(p - 0.25 * w, 0), at.y(p - 0.25 * w, 0), at.x(p + 0.25 * w, mu),
              at.y(p + 0.25 * w, mu), 1, c, false, false);
    else
      adddot(grc, at.x(p, mu), at.y(p, mu), 1, black);
    // Draws a cap at mu + l, a cap at mu - l and the stem between them. With both checks on, the
    // two whiskers lie over each other on the same stem.
    auto whisker = [&](double l) {
      auto line = [&](double a1, double b1, double a2, double b2) {
        addline(grc, at.x(a1, b1), at.y(a1, b1), at.x(a2, b2), at.y(a2, b2), 2, black, Tstrokedash::solid,
                -1);
      };
      line(p - 0.1 * w, mu + l, p + 0.1 * w, mu + l);
      line(p - 0.1 * w, mu - l, p + 0.1 * w, mu - l);
      line(p, mu + l, p, mu - l);
    };
    if (stdevCheck->isChecked()) whisker(L);
    // A sample of no value has no whisker length to divide.
    if (stderrCheck->isChecked()) whisker(m > 0 ? L / std::sqrt(static_cast<double>(m)) : 0.0);
    level = mu;
    return true;
  }
  // With no value there is nothing to summarise: the sample draws nothing, its label stays.
  if (m < 1) return false;

  const bool box = type == boxplot || type == boxjitter || type == violinbox;
  // Stays all false for a plain jitter plot, so that every value is drawn there.
  TarrayBool flags(m + 1, false);
  level = median(values);
  if (type == violin || type == violinbox) {
    const double h = kernelbandwidth(values);
    // A bandwidth of zero gives no density curve. The outline is left out, but the sample still
    // counts as drawn and its median can join the connecting line.
    if (h != 0) {
      const auto [lo, hi] = std::minmax_element(values.begin() + 1, values.end());
      // 200 points span 199 steps, so the first lies on the smallest value and the last on the
      // largest; the outline is cut off at the data's range.
      const double step = (*hi - *lo) / (violinpoints - 1);
      TarrayD t(violinpoints + 1, 0.0), d(violinpoints + 1, 0.0);
      gaussiankernelsums(values, h, *lo, step, violinpoints, &d[1]);
      double dmax = 0;
      for (int v = 1; v <= violinpoints; ++v) {
        t[v] = *lo + (v - 1) * step;
        dmax = std::max(dmax, d[v]);
      }
      grobject* poly = addobject(grc, otype::Polygon, 0, 0, 0, 0, 2, c);
      poly->pointlistx.resize(2 * violinpoints);
      poly->pointlisty.resize(2 * violinpoints);
      for (int v = 1; v <= violinpoints; ++v) {
        // Dividing by the peak density gives each violin the same greatest half-width, 0.4 * w,
        // whatever the number of values.
        const double e = 0.4 * w * d[v] / dmax;
        // The polygon runs up the right side in slots 0 to 199 and back down the left in 399 to
        // 200, so neighbouring slots are neighbouring corners. For v = 200 they are 199 and 200,
        // the two top corners.
        const int right = v - 1, left = 2 * violinpoints - v;
        poly->pointlistx[right] = at.x(p + e, t[v]);
        poly->pointlisty[right] = at.y(p + e, t[v]);
        poly->pointlistx[left] = at.x(p - e, t[v]);
        poly->pointlisty[left] = at.y(p - e, t[v]);
      }
    }
  }
  if (box) {
    // The box sorts the values; their value numbers go along, so every jitter point keeps its row.
    sortpair(m, values, number);
    // Inside a violin the box gets a fifth of the width, to fit within an outline that is 0.8 * w
    // across at its widest.
    addboxplot(grc, values, p, type == violinbox ? 0.2 * w : w, interpolButton->isChecked() ? 1 : 0,
               notchCheck->isChecked(), outlierCheck->isChecked(), flip, c, flags);
  }
  if (type == jitterplot || type == boxjitter) {
    level = mean(values);
    const double J = jitterTrack->value();
    std::vector<double> x{0.0}, y{0.0};
    std::vector<int> rows{0};
    // Grouped samples are drawn as plain black dots and need no row lookup; otherwise this maps a
    // value's index in the column to the row that supplies its symbol, name and colour.
    const TarrayI valuerow = groupdata ? TarrayI() : valuerows(*columns, column);
    for (int i = 1; i <= m; ++i) {
      // Every value draws its deviate, so the others keep their places when "Outliers" is switched.
      const double u = secondrandom();
      if (flags[i]) continue;
      // The deviate is centred on the sample's position. With w = 1, a jitter of 50% and u = 0.9
      // the point lies 0.2 beyond p; at 0% all points stand in one line.
      const double a = p + w * (u - 0.5) * J / 100;
      x.push_back(at.x(a, values[i]));
      y.push_back(at.y(a, values[i]));
      if (!groupdata) rows.push_back(valuerow.at(static_cast<std::ptrdiff_t>(number[i])));
    }
    const TarrayD px = toarray(x), py = toarray(y);
    if (groupdata) {
      adddots(grc, px, py, black, false);
    } else {
      const Tvaluerows r = rowattributes(*columns, toarray(rows));
      addpoints(grc, px, py, 2, r.symbols, r.names, r.colors, false);
    }
  }
  return true;
}

// Rebuilds the whole graph from the kept samples, so it can run any number of times. Changing
// enabled states and label texts on the way sends none of the signals connected to redraw, so it
// does not call itself.
void TboxplotForm::columnsplot() {
  cleargraph(grc);
  const bool flip = flipCheck->isChecked();
  grc->flipaxes = flip;
  const int count = static_cast<int>(columns->columnlist.size());
  const int n2 = numberof2groups;

  TarrayCol palette;
  QStringList labels;
  if (twogroupcolumns) {
    makepalette(palette, n2, grc->discretecolorscheme);
    grc->legend = true;
    setserieslegend(grc, columns2->group2names.mid(0, n2), palette);
    labels = columns2->group1names.mid(0, numberofgroups);
  } else {
    // One colour per sample; with two group columns the colours stand for the second group instead
    // and repeat in each cluster, which the legend explains.
    makepalette(palette, count, grc->discretecolorscheme);
    grc->legend = false;
    for (const TcolumnP& c : columns->columnlist)
      labels << c->name;
  }
  setpositionlabels(grc, true, labels);
  grc->xlabelpos = TarrayD(labels.size() + 1, 0.0);

  const int type = typeComboBox->currentIndex();
  const bool whiskers = type == barchart || type == meanwhisker;
  whiskertypeGroup->setEnabled(whiskers);
  whiskerlengthGroup->setEnabled(whiskers);
  const bool box = type == boxplot || type == boxjitter || type == violinbox;
  notchCheck->setEnabled(box);
  outlierCheck->setEnabled(box);
  quartileGroup->setEnabled(box);
  const bool jitter = type == jitterplot || type == boxjitter;
  jitterTrack->setEnabled(jitter);
  jitterLabel->setEnabled(jitter);
  jitterLabel->setText(QStringLiteral("Jitter: %1 %").arg(jitterTrack->value()));
  widthLabel->setText(QStringLiteral("Width: %1 %").arg(widthTrack->value()));

  // The jitter is the same at every redraw and in every run.
  secondrandomseed(100);
  setscale(grc);

  const bool xpos = xposCheck->isChecked();
  // With positions in use, row 1 holds the sample's place on the axis and must not be counted or
  // drawn as a value.
  const int first = xpos ? 2 : 1;
  int nmax = 0;
  for (const TcolumnP& c : columns->columnlist)
    nmax = std::max(nmax, c->n);

  const Tplace at{flip};
  double pmax = 0;
  bool joined = false;  // a level drawn before, for the connecting line
  double lastp = 0, lasty = 0;
  for (int s = 1; s <= count; ++s) {
    const Tcolumn& column = *columns->columnlist[s - 1];
    double p = s;
    int g2 = 0;
    if (xpos) {
      // A sample without a position has no place on the axis.
      if (column.nall < 1 || ismissing(column.vec[1])) continue;
      p = column.vec[1];
    } else if (twogroupcolumns) {
      g2 = column.groupnum2;
      // Clusters are n2 + 2 apart, which leaves two empty places between them. With three second
      // groups, cluster 1 takes places 1 to 3 and cluster 2 places 6 to 8.
      p = (column.groupnum1 - 1) * (n2 + 2) + g2;
    }
    if (!twogroupcolumns) grc->xlabelpos[s] = p;
    double w = widthTrack->value() / 100.0;
    // Width follows the square root of the number of known values: 25 of them against an nmax of
    // 100 give half the width.
    if (wScaleCheck->isChecked() && nmax > 0)
      w *= std::sqrt(static_cast<double>(knowncount(column, first))) / std::sqrt(static_cast<double>(nmax));
    const Talphacolor c = palette.at(twogroupcolumns ? g2 - 1 : s - 1);
    // Taken before drawing, so a sample without values still keeps its room on the axis.
    pmax = std::max(pmax, p);
    double level = 0;
    // Skipping here leaves lastp and lasty at the last sample drawn, so the connecting line
    // bridges the gap to the next one.
    if (!drawsample(column, first, p, w, c, level)) continue;
    if (count > 1 && connectCheck->isChecked() && joined)
      addline(grc, at.x(lastp, lasty), at.y(lastp, lasty), at.x(p, level), at.y(p, level), 2, black,
              Tstrokedash::solid, -1);
    joined = true;
    lastp = p;
    lasty = level;
  }
  if (twogroupcolumns)
    for (int k = 1; k <= numberofgroups; ++k)
      grc->xlabelpos[k] = (k - 1) * (n2 + 2) + (n2 + 1) / 2.0;

  autoscale(grc, true, true);
  // Without given positions the samples stand at whole numbers from 1, and the category axis is
  // set to run from 0 to one past the last: five samples give 0 to 6. This must follow autoscale,
  // which would otherwise replace the limits, and setscale then applies them.
  if (!xpos) {
    if (flip) {
      grc->yscalestart = 0;
      grc->yscaleend = pmax + 1;
    } else {
      grc->xscalestart = 0;
      grc->xscaleend = pmax + 1;
    }
    setscale(grc);
  }
  PaintBox1->replot();
}

}  // namespace lumo
