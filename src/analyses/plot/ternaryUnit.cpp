#include "analyses/plot/ternaryUnit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <unordered_map>

#include "analyses/common/combotrack.h"
#include "app/mainUnit.h"
#include "graph/graphbox.h"
#include "graph/grareas.h"
#include "graph/grbuilders.h"
#include "graph/grlines.h"
#include "graph/groverlays.h"
#include "graph/grraster.h"
#include "graph/grtext.h"
#include "numlib/descriptivestats.h"
#include "numlib/linearsystems.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {
constexpr double h = std::numbers::sqrt3 / 2;
namespace ternaryunit {
// the triangle's height
constexpr int optionwidth = 181;
}  // namespace ternaryunit
// The density map's kernel bandwidth, in plot units.
constexpr double bandwidth = 0.08;
// How far the view reaches below the base: beyond the grid's labels there, at -0.005.
constexpr double baselabelroom = 0.01;

// Grid node [i][j] of an MM x N grid over the triangle's bounding box, row 1 at the top.
double nodex(int j, int N) { return (j - 1.0) / (N - 1); }
double nodey(int i, int MM) { return (MM - i) * h / (MM - 1); }

// A point's position as a key of the coinciding-points merge: equal coordinates give equal keys
// (the zero's sign does not count, as it does not for the comparison).
struct pointkey {
  std::uint64_t x, y;
  bool operator==(const pointkey&) const = default;
};
struct pointkeyhash {
  std::size_t operator()(const pointkey& k) const {
    return std::hash<std::uint64_t>()(k.x * 0x9E3779B97F4A7C15ULL ^ k.y);
  }
};
pointkey keyof(double x, double y) {
  pointkey k;
  x += 0.0;
  y += 0.0;
  std::memcpy(&k.x, &x, sizeof x);
  std::memcpy(&k.y, &y, sizeof y);
  return k;
}

}  // namespace

bool ternarypoint(double a, double b, double c, double& x, double& y) {
  if (ismissing(a) || ismissing(b) || ismissing(c)) return false;
  const double s = a + b + c;
  if (s == 0) return false;
  x = (0.5 * a + c) / s;
  y = h * (a / s);
  return true;
}

TternaryForm::TternaryForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  Tplotframe f = makeplotframe(this, QStringLiteral("ternaryForm"), QStringLiteral("Ternary plot"), 541, 420,
                               QStringLiteral("ternary.html"));
  PaintBox1 = f.PaintBox1;
  bottomPanel = f.bottomPanel;
  graphsetButton = f.graphsetButton;
  // The graph takes all of the window's width but the option column.
  setoptionwidth(f, ternaryunit::optionwidth);

  QWidget* p = f.optionPanel;
  QVBoxLayout* l = f.options;
  finegridCheck = addoptioncheck(p, l, "finegridCheck", "Fine grid", false);
  labelsCheck = addoptioncheck(p, l, "labelsCheck", "Row labels", false);
  grouplabelsCheck = addoptioncheck(p, l, "grouplabelsCheck", "Group labels", false);
  convexCheck = addoptioncheck(p, l, "convexCheck", "Convex hulls", false);
  densityCheck = addoptioncheck(p, l, "densityCheck", "Density map", false);
  GroupBox1 = new QGroupBox(QStringLiteral("Fourth column as"), p);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  auto* choices = new QVBoxLayout(GroupBox1);
  bubblesRadio = new QRadioButton(QStringLiteral("Bubbles"), GroupBox1);
  bubblesRadio->setObjectName(QStringLiteral("bubblesRadio"));
  bubblesRadio->setChecked(true);
  mapRadio = new QRadioButton(QStringLiteral("Gridded map"), GroupBox1);
  mapRadio->setObjectName(QStringLiteral("mapRadio"));
  choices->addWidget(bubblesRadio);
  choices->addWidget(mapRadio);
  l->addWidget(GroupBox1);
  bubbleComboTrackBar = addbubblesize(p, l, "Label1", Label1);
  subtractCheck = addoptioncheck(p, l, "subtractCheck", "Subtract minimum", false);
  finishoptions(f);

  grc = PaintBox1->graph();
  for (QCheckBox* box :
       {finegridCheck, labelsCheck, grouplabelsCheck, convexCheck, densityCheck, subtractCheck})
    connect(box, &QCheckBox::toggled, this, &TternaryForm::redraw);
  // The "Bubbles" button changes state whichever of the two is chosen: one redraw per choice.
  connect(bubblesRadio, &QRadioButton::toggled, this, &TternaryForm::redraw);
  connect(bubbleComboTrackBar, &Tcombotrack::changed, this, &TternaryForm::redraw);
}

TternaryForm::~TternaryForm() {
  if (TmainForm* m = mainForm()) m->freearray(arr);
}

void TternaryForm::execute() {
  grc = PaintBox1->renewgraph();
  // The engine draws the three corner titles in place of the axes.
  grc->axes = true;
  grc->ternary = true;
  grc->frame = false;
  if (!takedatamatrix(
          arr, [](int n) { return n == 3 || n == 4; }, QStringLiteral("3 or 4 columns required"))) {
    hide();
    return;
  }
  const bool four = arr->numcolumns == 4;
  GroupBox1->setVisible(four);
  showbubblecontrols(four);
  showplotted(this, [this] { columnsplot(); });
}

void TternaryForm::redraw() {
  if (!arr) return;
  runplot([this] { columnsplot(); });
}

void TternaryForm::showbubblecontrols(bool on) {
  Label1->setVisible(on);
  bubbleComboTrackBar->setVisible(on);
  subtractCheck->setVisible(on);
}

void TternaryForm::addternarygrid(bool fine) {
  if (fine) {
    for (int i = 1; i <= 9; ++i) {
      addline(grc, 0.05 * i, 0.1 * i * h, 0.1 * i, 0, 1, grey, Tstrokedash::solid, -1);
      addline(grc, 0.05 * i, 0.1 * i * h, 1 - 0.05 * i, 0.1 * i * h, 1, grey, Tstrokedash::solid, -1);
      addline(grc, 0.1 * i, 0, 0.5 + 0.05 * i, 0.1 * (10 - i) * h, 1, grey, Tstrokedash::solid, -1);
      if (i % 2 != 0) continue;
      const QString label = QString::number(10 * i);
      addtext(grc, (10 - i) / 10.0 - 0.01, -0.005, 2, black, label, true);
      addtext(grc, 0.05 * i - 0.075, 0.1 * i * h + 0.02, 2, black, label, true);
      addtext(grc, 0.05 * i + 0.51, 0.1 * (10 - i) * h + 0.02, 2, black, label, true);
    }
    return;
  }
  const QString half = QStringLiteral("50");
  addtext(grc, 0.48, -0.005, 2, black, half, true);
  addtext(grc, 0.15, h / 2 + 0.02, 2, black, half, true);
  addtext(grc, 0.76, h / 2 + 0.02, 2, black, half, true);
  addline(grc, 0.25, h / 2, 0.75, h / 2, 1, grey, Tstrokedash::solid, -1);
  addline(grc, 0.25, h / 2, 0.5, 0, 1, grey, Tstrokedash::solid, -1);
  addline(grc, 0.5, 0, 0.75, h / 2, 1, grey, Tstrokedash::solid, -1);
}

void TternaryForm::columnsplot() {
  cleargraph(grc);
  const TarrayDD& data = arr->arr;
  const int n = arr->numrows;
  const bool four = arr->numcolumns == 4;
  const bool gridded = four && mapRadio->isChecked();
  const bool bubbles = four && !gridded;
  grc->colorscale = densityCheck->isChecked();
  if (four) {
    grc->colorscale = gridded;
    showbubblecontrols(!gridded);
  }
  grc->ternarylabel1 = arr->colnames.value(0);
  grc->ternarylabel2 = arr->colnames.value(1);
  grc->ternarylabel3 = arr->colnames.value(2);

  addline(grc, 0, 0, 0.5, h, 1, black, Tstrokedash::solid, -1);
  addline(grc, 0.5, h, 1, 0, 1, black, Tstrokedash::solid, -1);
  addline(grc, 0, 0, 1, 0, 1, black, Tstrokedash::solid, -1);
  addternarygrid(finegridCheck->isChecked());

  // Bubbles from the largest value to the smallest, so that the later, smaller ones stay in sight
  // on top; rows without a value come first and get none.
  TarrayD order(n + 1);
  double m = 0, factor = 0;
  for (int i = 1; i <= n; ++i)
    order[i] = i;
  if (bubbles) {
    TarrayD key(n + 1);
    for (int i = 1; i <= n; ++i)
      key[i] = -data.at(i, 4);
    if (n > 0) sortpair(n, key, order);
    if (subtractCheck->isChecked()) {
      m = missingvalue;
      for (int i = 1; i <= n; ++i)
        m = std::min(m, data.at(i, 4));
    }
    factor = std::pow(10.0, (bubbleComboTrackBar->value() - 50) / 25) / 1000;
  }

  TarrayD x(n + 1, missingvalue), y(n + 1, missingvalue);
  for (int k = 1; k <= n; ++k) {
    const int i = static_cast<int>(order[k]);
    const double a = data.at(i, 1), b = data.at(i, 2), c = data.at(i, 3);
    if (a == 0 && b == 0 && c == 0) {
      platform::showerror(QStringLiteral("A row contains all zeros"));
      return;
    }
    if (!ternarypoint(a, b, c, x[i], y[i])) continue;
    const QString name = arr->rownames.value(i - 1);
    const Talphacolor colour = arr->rowcolors.at(i);
    if (bubbles) {
      const double v = data.at(i, 4);
      if (!ismissing(v)) addbubble(grc, x[i], y[i], (v - m) * factor, colour, 0, false, 0, 1, true);
    } else {
      addsymbol(grc, x[i], y[i], 2, arr->rowsymbols.value(i - 1), name, colour);
    }
    addtext(grc, x[i], y[i], 2, black, name, labelsCheck->isChecked());
  }

  if (!bubbles) addgroupkey(grc, arr->group1nums, arr->group1names, arr->rowsymbols, arr->rowcolors);
  if (densityCheck->isChecked())
    tridensity(data);
  else if (gridded)
    trigrid(data);
  if (convexCheck->isChecked())
    addgrouphulls(grc, x, y, arr->group1nums, arr->numgroups1, arr->rowcolors, false);
  if (grouplabelsCheck->isChecked()) addgrouplabels(grc, x, y, arr->group1nums, arr->group1names, false);

  // The unit square, with a hair more below the base, where the grid's labels stand (in a square
  // plot area no widening for the triangle's shape makes room for them), and as much above, so
  // that the view stays centred on the square.
  grc->xscalestart = 0;
  grc->xscaleend = 1;
  grc->yscalestart = -baselabelroom;
  grc->yscaleend = 1 + baselabelroom;
  PaintBox1->replot();
}

void TternaryForm::addtrianglemap(const TarrayDD& grid, double lo, double hi) {
  addmatrix(grc, grid, 0, 0, 1, h, 0, rastertriangle, true);
  grc->colorscalemin = lo;
  grc->colorscalemax = hi;
}

void TternaryForm::trigrid(const TarrayDD& data) {
  const int n = static_cast<int>(data.length()) - 1;
  TarrayD px(n + 1), py(n + 1), pz(n + 1);
  int k = 0;
  double zmin = missingvalue, zmax = -missingvalue;
  for (int i = 1; i <= n; ++i) {
    const double z = data.at(i, 4);
    if (ismissing(z) || !ternarypoint(data.at(i, 1), data.at(i, 2), data.at(i, 3), px[k + 1], py[k + 1]))
      continue;
    pz[++k] = z;
    zmin = std::min(zmin, z);
    zmax = std::max(zmax, z);
  }

  // Points on exactly one position count as one, of the mean of their values, taken in row order.
  std::unordered_map<pointkey, int, pointkeyhash> first;
  first.reserve(static_cast<std::size_t>(k));
  TarrayD sum(k + 1);
  TarrayI count(k + 1), owner(k + 1);
  M2 = 0;
  for (int i = 1; i <= k; ++i) {
    const auto [at, isnew] = first.try_emplace(keyof(px[i], py[i]), i);
    const int o = at->second;
    owner[i] = o;
    if (isnew) {
      ++M2;
      sum[i] = pz[i];
    } else {
      sum[o] += pz[i];
    }
    ++count[o];
  }
  if (M2 < 3) {
    platform::showerror(QStringLiteral("Need at least 3 unique points for gridding"));
    return;
  }
  TarrayD x(M2 + 1), y(M2 + 1), z(M2 + 1);
  for (int i = 1, j = 0; i <= k; ++i) {
    if (owner[i] != i) continue;
    ++j;
    x[j] = px[i];
    y[j] = py[i];
    z[j] = sum[i] / count[i];
  }

  TarrayDD grid(ternarygridrows + 1, ternarygridcolumns + 1);
  // A system the solver could not solve has shown its message: no map then, and the colour scale
  // keeps its range.
  if (!gridspline(grid, x, y, z, ternarygridrows, ternarygridcolumns)) return;
  for (int i = 1; i <= ternarygridrows; ++i)
    for (int j = 1; j <= ternarygridcolumns; ++j)
      grid[i][j] = std::clamp(grid[i][j], zmin, zmax);
  addtrianglemap(grid, zmin, zmax);
}

bool TternaryForm::gridspline(TarrayDD& grd, const TarrayD& arrx, const TarrayD& arry, const TarrayD& arrz,
                              int MM, int N) {
  const int n = M2;
  const int size = n + 3;
  TarrayDD A(size + 1, size + 1);
  TarrayDD b(size + 1, 2);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j < i; ++j) {
      const double dx = arrx[i] - arrx[j], dy = arry[i] - arry[j];
      const double d = std::sqrt(dx * dx + dy * dy);
      A[i][j] = d;
      A[j][i] = d;
    }
    A[n + 1][i] = A[i][n + 1] = 1;
    A[n + 2][i] = A[i][n + 2] = arrx[i];
    A[n + 3][i] = A[i][n + 3] = arry[i];
    b[i][1] = arrz[i];
  }
  std::int32_t err = 0;
  Gauss(A, size, b, 1, err, false);
  if (err != 0) return false;

  const double c0 = b[n + 1][1], cx = b[n + 2][1], cy = b[n + 3][1];
  TarrayD w(n + 1);
  for (int k = 1; k <= n; ++k)
    w[k] = b[k][1];
  for (int i = 1; i <= MM; ++i) {
    const double gy = nodey(i, MM);
    for (int j = 1; j <= N; ++j) {
      const double gx = nodex(j, N);
      // Inside the triangle, or less than 0.03 above one of its upper sides, so that the clipped
      // raster's smoothing along the sides has values to blend with.
      if (gy > (0.5 - std::fabs(gx - 0.5)) * std::numbers::sqrt3 + 0.03) {
        grd[i][j] = 0;
        continue;
      }
      double v = c0 + cx * gx + cy * gy;
      for (int k = 1; k <= n; ++k) {
        const double dx = gx - arrx[k], dy = gy - arry[k];
        v += w[k] * std::sqrt(dx * dx + dy * dy);
      }
      grd[i][j] = v;
    }
  }
  return true;
}

void TternaryForm::tridensity(const TarrayDD& data) {
  const int MM = ternarygridrows, N = ternarygridcolumns;
  TarrayDD grid(MM + 1, N + 1);
  // The Gaussian kernel of a point at a node is the product of its kernels across and up: a row and
  // a column of exponentials per point instead of one per node.
  std::vector<double> across(N + 1), up(MM + 1);
  const double twohh = 2 * bandwidth * bandwidth;
  for (int r = 1; r < data.length(); ++r) {
    double px, py;
    if (!ternarypoint(data.at(r, 1), data.at(r, 2), data.at(r, 3), px, py)) continue;
    for (int j = 1; j <= N; ++j) {
      const double d = nodex(j, N) - px;
      across[j] = std::exp(-d * d / twohh);
    }
    for (int i = 1; i <= MM; ++i) {
      const double d = nodey(i, MM) - py;
      up[i] = std::exp(-d * d / twohh);
    }
    for (int i = 1; i <= MM; ++i) {
      const double u = up[i];
      if (u == 0) continue;
      double* row = grid[i];
      for (int j = 1; j <= N; ++j)
        row[j] += u * across[j];
    }
  }
  double zmin = missingvalue, zmax = -missingvalue;
  const double area = std::numbers::pi * bandwidth * bandwidth;
  for (int i = 1; i <= MM; ++i)
    for (int j = 1; j <= N; ++j) {
      grid[i][j] /= area;
      zmin = std::min(zmin, grid[i][j]);
      zmax = std::max(zmax, grid[i][j]);
    }
  addtrianglemap(grid, zmin, zmax);
}

}  // namespace lumo
