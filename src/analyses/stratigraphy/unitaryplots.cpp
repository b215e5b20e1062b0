// The graphs of a unitary associations run: the maximal cliques, the associations and the taxa as
// nodes on a circle joined by their relations, and the cumulated first and last appearances of the
// taxa over the sequence of associations. Each is drawn again from the kept run whenever one of its
// options changes.
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QStringList>
#include <cmath>
#include <numbers>
#include <vector>

#include "analyses/stratigraphy/uacontdetailUnit.h"
#include "analyses/stratigraphy/unitaryUnit.h"
#include "app/commandguard.h"
#include "app/getform.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grlines.h"
#include "graph/grscale.h"
#include "graph/grtext.h"

namespace lumo {

namespace {

constexpr Talphacolor purple = 0xFF800080;

// Nodes 1..n evenly on the unit circle, node 1 at (1, 0) and the others counter-clockwise, with
// their labels just outside and the relations between them as lines inside.
class Tcircle {
public:
  Tcircle(grcontextP grc, std::int32_t n)
      : grc_(grc), x_(static_cast<std::size_t>(std::max(n, 0)) + 1), y_(x_.size()) {
    for (std::int32_t k = 1; k <= n; ++k) {
      const double a = 2 * std::numbers::pi * (k - 1) / n;
      x_[static_cast<std::size_t>(k)] = std::cos(a);
      y_[static_cast<std::size_t>(k)] = std::sin(a);
    }
  }
  void label(std::int32_t k, const QString& text) const {
    addtext(grc_, 1.08 * x(k) - 0.03, 1.08 * y(k) + 0.03, 1, black, text, true);
  }
  void chord(std::int32_t a, std::int32_t b, Talphacolor color) const {
    addline(grc_, x(a), y(a), x(b), y(b), 0, color, Tstrokedash::solid, -1);
  }
  // From a to b in two halves, whose styles alone show the direction: no arrow heads.
  void relation(std::int32_t a, std::int32_t b, Talphacolor color, Tstrokedash tail, Tstrokedash head) const {
    const double mx = (x(a) + x(b)) / 2, my = (y(a) + y(b)) / 2;
    addline(grc_, x(a), y(a), mx, my, 0, color, tail, -1);
    addline(grc_, mx, my, x(b), y(b), 0, color, head, -1);
  }

private:
  double x(std::int32_t k) const { return x_[static_cast<std::size_t>(k)]; }
  double y(std::int32_t k) const { return y_[static_cast<std::size_t>(k)]; }
  grcontextP grc_;
  std::vector<double> x_, y_;
};

void setviewport(grcontextP grc, double lo, double hi) {
  grc->xscalestart = grc->yscalestart = lo;
  grc->xscaleend = grc->yscaleend = hi;
}

// Whether a square relation holds the rows and columns 1..n.
bool holds(const TarrayII& a, std::int32_t n) { return a.length() > n && a.width() > n; }

}  // namespace

Tgraphbox* TunitaryForm::graphbox(int k) const {
  Tgraphbox* boxes[] = {PaintBox1, PaintBox2, PaintBox3, PaintBox4};
  return boxes[k - 1];
}

grcontextP TunitaryForm::startplot(int k) {
  Tgraphbox* box = graphbox(k);
  grcontextP grc = box->graph();
  cleargraph(grc);
  if (!graphmade_[k - 1]) {
    graphmade_[k - 1] = true;
    if (k != 4) grc->axes = false;
    void (TunitaryForm::*plots[])() = {&TunitaryForm::graphcliqplot, &TunitaryForm::graphreproplot,
                                       &TunitaryForm::graphbioplot, &TunitaryForm::cumulplot};
    grc->plotcallback = [this, plot = plots[k - 1]] {
      if (!processing) runguarded([this, plot] { (this->*plot)(); }, {}, fpcheck::off);
    };
  }
  return grc;
}

bool TunitaryForm::eventFilter(QObject* watched, QEvent* event) {
  // Until a graph is first drawn its box shows the first bitmap, whatever the box's size.
  if (event->type() == QEvent::Resize)
    for (int k = 1; k <= 4; ++k)
      if (watched == graphbox(k) && !graphmade_[k - 1]) return true;
  return QWidget::eventFilter(watched, event);
}

void TunitaryForm::graphsetButtonClick(int k) {
  if (graphmade_[k - 1]) graphbox(k)->graphsettingsButtonClick();
}

void TunitaryForm::graphcliqplot() {
  if (!BGE) return;
  const auto M = static_cast<std::int32_t>(BGE->size());
  if (!holds(BGF, M)) return;
  grcontextP grc = startplot(1);
  setviewport(grc, -1.2, 1.2);
  const int show = maxcliqCombo->currentIndex();  // item k names clique k; 0 is "All"
  const bool hard = hardCheck->isChecked(), simple = noncontraCheck->isChecked(),
             contra = contraCheck->isChecked(), cycles = cycleCheck->isChecked();
  // The relation's entries change sign with their transpose, so the cliques below and above i are
  // those reached backwards and forwards through its positive entries.
  const std::vector<std::int32_t> group = cycles ? cyclegroups(BGF, M) : std::vector<std::int32_t>{};
  const Tcircle circle(grc, M);
  for (std::int32_t i = 1; i <= M; ++i) {
    circle.label(i, QString::number(i));
    const std::int32_t* row = BGF[i];
    for (std::int32_t l = 1; l <= M; ++l) {
      if (l == i || (show > 0 && show != i && show != l)) continue;
      const std::int32_t v = row[l];
      auto relation = [&](Talphacolor color) {
        circle.relation(i, l, color, Tstrokedash::dash, Tstrokedash::solid);
      };
      if (v == hardsuperpos && hard) relation(black);
      if (v == cleansuperpos && simple) relation(blue);
      if (v > 0 && v < cleansuperpos && contra) relation(red);
      if (v >= 1 && cycles && group[static_cast<std::size_t>(l)] == group[static_cast<std::size_t>(i)])
        relation(green);
    }
  }
  setviewport(grc, -1.2, 1.2);
  graphbox(1)->replot();
}

void TunitaryForm::graphreproplot() {
  if (!computed) return;
  const auto n = static_cast<std::int32_t>(std::max<std::ptrdiff_t>(Bp.length() - 1, 0));
  if (n > 0 && !holds(Bp, n)) return;
  grcontextP grc = startplot(2);
  const bool super = reprosuperCheck->isChecked(), merge = repromergeCheck->isChecked();
  const Tcircle circle(grc, n);
  for (std::int32_t i = 1; i <= n; ++i) {
    circle.label(i, QString::number(i));
    for (std::int32_t j = 1; j <= n; ++j) {
      if (j == i) continue;
      const std::int32_t v = Bp[i][j];
      if ((v == 1 || v == 11) && super) circle.relation(i, j, blue, Tstrokedash::dot, Tstrokedash::dash);
      if (v >= 10 && merge) circle.chord(i, j, red);
    }
  }
  setviewport(grc, -1.2, 1.2);
  graphbox(2)->replot();
}

void TunitaryForm::graphbioplot() {
  if (!computed) return;
  const std::int32_t N = numspecies;
  if (!holds(BGD, N)) return;
  grcontextP grc = startplot(3);
  const int show = biostratCombo->currentIndex();  // item k names taxon k; 0 is "All"
  const bool names = biostratlabelCheck->isChecked(), edges = biostratedgeCheck->isChecked(),
             arcs = biostratarcCheck->isChecked(), cycles = biostratcycleCheck->isChecked(),
             s3 = biostrats3Check->isChecked();
  const std::vector<std::int32_t> group = cycles ? cyclegroups(BGD, N) : std::vector<std::int32_t>{};
  const Tcircle circle(grc, N);
  // Every object goes into the graph in this one pass; the graph is drawn once, at the end.
  for (std::int32_t i = 1; i <= N; ++i) {
    circle.label(i, names && arr ? arr->colnames.value(i - 1) : QString::number(i));
    const std::int32_t* row = BGD[i];
    for (std::int32_t j = 1; j <= N; ++j) {
      if (j == i || (show > 0 && show != i && show != j)) continue;
      const std::int32_t v = row[j];
      // A co-occurrence is met from both taxa; it is drawn from the later one.
      const bool together = v == -1 && j < i;
      if (together && edges) circle.chord(i, j, blue);
      if (v > 0 && arcs) circle.relation(i, j, red, Tstrokedash::dot, Tstrokedash::dash);
      if (v > 0 && cycles && group[static_cast<std::size_t>(j)] == group[static_cast<std::size_t>(i)])
        circle.relation(i, j, green, Tstrokedash::dot, Tstrokedash::dash);
      if (together && s3)
        // Two co-occurring taxa with a third between them, below one and above the other.
        for (std::int32_t k = 1; k <= N; ++k) {
          const std::int32_t* rk = BGD[k];
          if (row[k] > 0 && rk[j] > 0) {
            circle.chord(i, j, purple);
            circle.relation(i, k, purple, Tstrokedash::dot, Tstrokedash::dash);
            circle.relation(k, j, purple, Tstrokedash::dot, Tstrokedash::dash);
          }
          if (rk[i] > 0 && BGD[j][k] > 0) {
            circle.chord(i, j, purple);
            circle.relation(k, i, purple, Tstrokedash::dot, Tstrokedash::dash);
            circle.relation(j, k, purple, Tstrokedash::dot, Tstrokedash::dash);
          }
        }
    }
  }
  setviewport(grc, -1.2, 1.2);
  graphbox(3)->replot();
}

void TunitaryForm::cumulplot() {
  if (!BGI) return;
  const auto U = static_cast<std::int32_t>(BGI->size());
  grcontextP grc = startplot(4);
  grc->xlabeltext = QStringLiteral("Cumulated FADs");
  grc->ylabeltext = QStringLiteral("Cumulated LADs");
  // The taxa that first (last) appear in each association: those the one below (above) lacks.
  auto taxa = [this](std::int32_t j) -> const setofbyte16& {
    return (*BGI)[static_cast<std::size_t>(j - 1)]->taxa;
  };
  constexpr std::int32_t everytaxon = 4095;
  TarrayD x(U + 1, 0.0), y(U + 1, 0.0);
  double fads = 0, lads = 0;
  for (std::int32_t j = 1; j <= U; ++j) {
    setofbyte16 first, last;
    if (j == 1)
      first = taxa(j);
    else
      subtractsets(first, taxa(j), taxa(j - 1));
    if (j == U)
      last = taxa(j);
    else
      subtractsets(last, taxa(j), taxa(j + 1));
    fads += countset(first, everytaxon);
    lads += countset(last, everytaxon);
    x[j] = fads;
    y[j] = lads;
  }
  adddots(grc, x, y, blue, false);
  autoscale(grc, true, true);
  graphbox(4)->replot();
}

void TunitaryForm::contrasGridCellAnchorClick(int, int, const QString& AAnchor) {
  bool number = false;
  const int n = AAnchor.toInt(&number);
  if (!number || !contralist || !arr || n < 1 || n > static_cast<int>(contralist->size())) return;
  getform<TuacontdetailForm>(this)->execute((*contralist)[static_cast<std::size_t>(n - 1)], arr->colnames);
}

}  // namespace lumo
