#include "analyses/plot/mosaicUnit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>
#include <array>
#include <map>

#include "app/mainUnit.h"
#include "graph/graphbox.h"
#include "graph/grareas.h"
#include "graph/grpalette.h"
#include "graph/grtext.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

using Tlabels = std::array<int, 3>;

// The label numbers of a block row in the first dims Group columns (the others 0); false when one
// of them is "?", a row that belongs to no cell.
bool rowlabels(const Tmyarray& a, int row, int dims, Tlabels& key) {
  const TarrayI* nums[3] = {&a.group1nums, &a.group2nums, &a.group3nums};
  key = {0, 0, 0};
  for (int d = 0; d < dims; ++d) {
    const int g = nums[d]->at(row);
    if (g == missinggroup) return false;
    key[d] = g;
  }
  return true;
}

// The block row of each combination of labels present.
std::map<Tlabels, int> cellrows(const Tmyarray& a, int dims) {
  std::map<Tlabels, int> rows;
  Tlabels key;
  for (int i = 1; i <= a.numrows; ++i)
    if (rowlabels(a, i, dims, key)) rows.emplace(key, i);
  return rows;
}

}  // namespace

TmosaicForm::TmosaicForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  Tplotframe f = makeplotframe(this, QStringLiteral("mosaicForm"), QStringLiteral("Mosaic plot"), 552, 415,
                               QStringLiteral("mosaic.html"));
  PaintBox1 = f.PaintBox1;
  bottomPanel = f.bottomPanel;
  graphsetButton = f.graphsetButton;

  QWidget* p = f.optionPanel;
  QVBoxLayout* l = f.options;
  Label1 = new QLabel(QStringLiteral("Spacing: 2"), p);
  Label1->setObjectName(QStringLiteral("Label1"));
  l->addWidget(Label1);
  spacingTrack = new QSlider(Qt::Horizontal, p);
  spacingTrack->setObjectName(QStringLiteral("spacingTrack"));
  spacingTrack->setRange(0, 5);
  spacingTrack->setValue(2);
  l->addWidget(spacingTrack);
  annotationBox = new QGroupBox(QStringLiteral("Annotation"), p);
  annotationBox->setObjectName(QStringLiteral("annotationBox"));
  auto* radios = new QVBoxLayout(annotationBox);
  auto radio = [&](const char* name, const char* caption) {
    auto* b = new QRadioButton(QLatin1String(caption), annotationBox);
    b->setObjectName(QLatin1String(name));
    radios->addWidget(b);
    // Only the button that becomes checked redraws: one change, one redraw.
    connect(b, &QRadioButton::toggled, this, [this](bool on) {
      if (on) redraw();
    });
    return b;
  };
  noneRadio = radio("noneRadio", "None");
  givenRadio = radio("givenRadio", "Given values");
  percentRadio = radio("percentRadio", "Percentages");
  noneRadio->setChecked(true);
  l->addWidget(annotationBox);
  hidezeroCheck = addoptioncheck(p, l, "hidezeroCheck", "Hide zero cells", false);
  finishoptions(f);

  grc = PaintBox1->graph();
  connect(spacingTrack, &QSlider::valueChanged, this, &TmosaicForm::redraw);
  connect(hidezeroCheck, &QCheckBox::toggled, this, &TmosaicForm::redraw);
}

TmosaicForm::~TmosaicForm() {
  if (TmainForm* m = mainForm()) m->freearray(arr);
}

QString TmosaicForm::tableproblem() {
  if (arr->numcolumns >= 3) return QStringLiteral("Too many columns - must be either 2, or 1 with groups");
  if (arr->numcolumns == 2) {
    dims = 2;
    N1 = arr->numrows;
    N2 = 2;
    return {};
  }
  dims = arr->numgroups;
  if (dims != 2 && dims != 3) return QStringLiteral("Must have either 2 or 3 group columns");
  N1 = arr->numgroups1;
  N2 = arr->numgroups2;
  N3 = dims == 3 ? arr->numgroups3 : 0;
  std::map<Tlabels, int> seen;
  Tlabels key;
  for (int i = 1; i <= arr->numrows; ++i)
    if (rowlabels(*arr, i, dims, key) && !seen.emplace(key, i).second)
      return QStringLiteral("Duplicate group assignments - must be unique");
  return {};
}

void TmosaicForm::execute() {
  grc = freshplotgraph(PaintBox1, [this] { redraw(); });
  grc->axes = false;
  grc->frame = false;
  if (!takedatamatrix(arr, [](int) { return true; }, {})) {
    hide();
    return;
  }
  if (const QString problem = tableproblem(); !problem.isEmpty()) {
    platform::showerror(problem);
    if (TmainForm* m = mainForm()) m->freearray(arr);
    hide();
    return;
  }
  for (int i = 1; i <= arr->numrows; ++i)
    for (int j = 1; j <= arr->numcolumns; ++j)
      if (ismissing(arr->arr.at(i, j))) arr->arr.at(i, j) = 0;
  showplotted(this, [this] { columnsplot(); });
}

void TmosaicForm::redraw() {
  if (!arr) return;
  runplot([this] { columnsplot(); });
}

void TmosaicForm::annotate(double left, double top, double width, double height, double v, double S) {
  QString text;
  if (givenRadio->isChecked())
    text = QString::fromStdString(formatg(v));
  else if (percentRadio->isChecked())
    text = QString::fromStdString(formatg(100 * v / S, 3));
  else
    return;
  addtext(grc, left + width / 2 - 3, top - height / 2 + 1, 2, black, text, true);
}

double TmosaicForm::addcolumn(double x, double top, double width, double span, const Tcells& cells, double S,
                              double b, const TarrayCol& palette, const QStringList* labels,
                              double labelrise) {
  double T = 0;
  for (const auto& [p, v] : cells)
    T += v;
  // A column without counts has no cells: nothing is divided by its total of 0.
  if (!(T > 0)) return top;
  const bool hide = hidezeroCheck->isChecked();
  double y = top;
  for (const auto& [p, v] : cells) {
    const double H = span * v / T;
    if (H > 0 || !hide) {
      addrect(grc, x, y, x + width, y - H, 1, palette.at(p - 1), false, false);
      annotate(x, y, width, H, v, S);
      if (labels) addtextrot(grc, -8, y - H + labelrise, 2, 0, black, labels->value(p - 1));
    }
    y -= H + b;
  }
  return y;
}

void TmosaicForm::plottable(double b) {
  TarrayCol palette;
  makepalette(palette, N1, grc->discretecolorscheme);
  double S = 0;
  for (int p = 1; p <= N1; ++p)
    S += arr->arr.at(p, 1) + arr->arr.at(p, 2);
  double x = 0;
  for (int i = 1; i <= 2; ++i) {
    addtext(grc, x, N1 * b + 107, 1, black, arr->colnames.value(i - 1), true);
    Tcells cells;
    double T = 0;
    for (int p = 1; p <= N1; ++p) {
      cells.emplace_back(p, arr->arr.at(p, i));
      T += arr->arr.at(p, i);
    }
    const double W = S > 0 && T > 0 ? 100 * T / S : 0;
    addcolumn(x, N1 * b + 100, W, 100, cells, S, b, palette, i == 1 ? &arr->rownames : nullptr, 0);
    x += W + b;
  }
  grc->xscalestart = -10;
  grc->xscaleend = N2 * b + 100;
  grc->yscalestart = 0;
  grc->yscaleend = N1 * b + 115;
}

void TmosaicForm::plottwogroups(double b) {
  TarrayCol palette;
  makepalette(palette, N1, grc->discretecolorscheme);
  // The cells of each column, only the label combinations that have a row: the map's order puts
  // them by first label within a column.
  std::map<int, Tcells> columns;
  double S = 0;
  for (const auto& [key, row] : cellrows(*arr, 2)) {
    const double v = arr->arr.at(row, 1);
    columns[key[1]].emplace_back(key[0], v);
    S += v;
  }
  double x = 0;
  for (int i = 1; i <= N2; ++i) {
    addtext(grc, x, N1 * b + 107, 1, black, arr->group2names.value(i - 1), true);
    const auto it = columns.find(i);
    if (it == columns.end()) {
      x += b;
      continue;
    }
    double T = 0;
    for (const auto& [p, v] : it->second)
      T += v;
    const double W = S > 0 && T > 0 ? 100 * T / S : 0;
    addcolumn(x, N1 * b + 100, W, 100, it->second, S, b, palette, i == 1 ? &arr->group1names : nullptr, 1);
    x += W + b;
  }
  grc->xscalestart = -10;
  grc->xscaleend = N2 * b + 100;
  grc->yscalestart = 0;
  grc->yscaleend = N1 * b + 115;
}

void TmosaicForm::plotthreegroups(double b) {
  TarrayCol palette;
  makepalette(palette, N3, grc->discretecolorscheme);
  // The cells of each band and column, only the combinations that have a row, in drawing order.
  std::map<std::pair<int, int>, Tcells> columns;
  std::vector<double> U(N1 + 1, 0.0);
  double S = 0;
  for (const auto& [key, row] : cellrows(*arr, 3)) {
    const double v = arr->arr.at(row, 1);
    columns[{key[0], key[1]}].emplace_back(key[2], v);
    U[key[0]] += v;
    S += v;
  }
  double t = (N1 - 1) * 2 * b + 100 + (N3 - 1) * N1 * b;
  auto column = columns.begin();
  for (int k = 1; k <= N1; ++k) {
    // A band without counts has no height and no cells, only its label and its gaps.
    const double Q = S > 0 && U[k] > 0 ? 100 * U[k] / S : 0;
    addtextrot(grc, -14, t - Q + 1, 1, 0, black, arr->group1names.value(k - 1));
    if (k == 1) {
      // The headings stand over the first band's columns, an empty column taking only its gap.
      double x = 0;
      auto c = column;
      for (int i = 1; i <= N2; ++i) {
        addtext(grc, x, t + 10, 1, black, arr->group2names.value(i - 1), true);
        double K = 0;
        if (c != columns.end() && c->first == std::make_pair(1, i))
          for (const auto& [p, v] : (c++)->second)
            K += v;
        x += (Q > 0 && K > 0 ? 100 * K / U[k] : 0) + b;
      }
    }
    // The next band starts below this band's last column; a last column without cells leaves it at
    // the band's top.
    double E = t;
    double x = 0;
    int i = 0;  // the column x stands at the left of, less one
    for (; column != columns.end() && column->first.first == k; ++column) {
      x += (column->first.second - i - 1) * b;  // the columns between without a row: gaps only
      i = column->first.second;
      double K = 0;
      for (const auto& [p, v] : column->second)
        K += v;
      const double L = Q > 0 && K > 0 ? 100 * K / U[k] : 0;
      // Within the band a column's cells share the band's height as the column's counts do.
      const double end = Q > 0 ? addcolumn(x, t, L, Q, column->second, S, b, palette,
                                           i == 1 ? &arr->group3names : nullptr, 1)
                               : t;
      E = i == N2 ? end : t;
      x += L + b;
    }
    t = E - b;
  }
  grc->xscalestart = -16;
  grc->xscaleend = N2 * b + 100;
  grc->yscalestart = 0;
  grc->yscaleend = (N1 - 1) * 2 * b + 115 + (N3 - 1) * N1 * b;
}

void TmosaicForm::columnsplot() {
  cleargraph(grc);
  const double b = spacingTrack->value();
  Label1->setText(QStringLiteral("Spacing: ") + QString::fromStdString(formatg(b, 2)));
  if (arr->numcolumns == 2)
    plottable(b);
  else if (dims == 2)
    plottwogroups(b);
  else
    plotthreegroups(b);
  PaintBox1->replot();
}

}  // namespace lumo
