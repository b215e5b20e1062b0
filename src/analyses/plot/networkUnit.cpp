#include "analyses/plot/networkUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>
#include <memory>
#include <numbers>

#include "analyses/common/distancebyindex.h"
#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/windoworder.h"
#include "graph/graphbox.h"
#include "graph/grareas.h"
#include "graph/grbuilders.h"
#include "graph/grlines.h"
#include "graph/groverlays.h"
#include "graph/grscale.h"
#include "graph/grtext.h"
#include "numlib/distanceprogress.h"
#include "numlib/distances.h"
#include "numlib/mathfunctions.h"
#include "numlib/networklayout.h"
#include "numlib/numtext.h"
#include "numlib/pcoord.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {
constexpr Talphacolor brown = 0xFFA52A2A;
constexpr int optionwidth = 216;

void setviewport(grcontextP grc, double x1, double x2, double y1, double y2) {
  grc->xscalestart = x1;
  grc->xscaleend = x2;
  grc->yscalestart = y1;
  grc->yscaleend = y2;
}

double angleof(double x, double y, double cx, double cy) {
  double a = std::atan2(y - cy, x - cx);
  if (a < 0) a += 2 * pi;
  return a;
}

}  // namespace

TnetworkForm::TnetworkForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  Tplotframe f = makeplotframe(this, QStringLiteral("networkForm"), QStringLiteral("Network plot"), 646, 490,
                               QStringLiteral("network.html"));
  PaintBox1 = f.PaintBox1;
  bottomPanel = f.bottomPanel;
  graphsetButton = f.graphsetButton;
  setoptionwidth(f, optionwidth);
  QWidget* p = f.optionPanel;
  QVBoxLayout* l = f.options;
  auto label = [&](const char* caption) { l->addWidget(new QLabel(QLatin1String(caption), p)); };

  label("Similarity index");
  corrCombo = new QComboBox(p);
  corrCombo->setObjectName(QStringLiteral("corrCombo"));
  for (const std::string& s : distancelabels())
    corrCombo->addItem(QString::fromStdString(s));
  l->addWidget(corrCombo);

  label("Algorithm");
  algoCombo = new QComboBox(p);
  algoCombo->setObjectName(QStringLiteral("algoCombo"));
  algoCombo->addItems({QStringLiteral("Circular"), QStringLiteral("Fruchterman-Reingold"),
                       QStringLiteral("Principal Coordinates"), QStringLiteral("Bipartite linear")});
  l->addWidget(algoCombo);

  label("Edge cutoff (%):");
  cutoffEdit = new QLineEdit(QStringLiteral("50"), p);
  cutoffEdit->setObjectName(QStringLiteral("cutoffEdit"));
  l->addWidget(cutoffEdit);

  redrawButton = new QPushButton(QStringLiteral("Redraw"), p);
  redrawButton->setObjectName(QStringLiteral("redrawButton"));
  l->addWidget(redrawButton);

  labelsCheck = addoptioncheck(p, l, "labelsCheck", "Labels", false);
  scalenodesCheck = addoptioncheck(p, l, "scalenodesCheck", "Scale nodes by no. edges", true);
  edgelengthCheck = addoptioncheck(p, l, "edgelengthCheck", "Scale edges by similarity", true);

  auto* sizerow = new QHBoxLayout;
  sizerow->addWidget(new QLabel(QStringLiteral("Node size (%)"), p));
  Label4 = new QLabel(QStringLiteral("100"), p);
  Label4->setObjectName(QStringLiteral("Label4"));
  sizerow->addWidget(Label4);
  sizerow->addStretch();
  l->addLayout(sizerow);
  TrackBar1 = new QSlider(Qt::Horizontal, p);
  TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
  TrackBar1->setRange(1, 200);
  TrackBar1->setValue(100);
  l->addWidget(TrackBar1);
  finishoptions(f);
  setbuttons();

  connect(corrCombo, &QComboBox::currentIndexChanged, this, &TnetworkForm::corrComboChange);
  connect(algoCombo, &QComboBox::currentIndexChanged, this, &TnetworkForm::algoComboChange);
  // Read when the user has finished typing (Return or leaving the box), never per keystroke.
  connect(cutoffEdit, &QLineEdit::editingFinished, this, &TnetworkForm::cutoffEditChange);
  connect(redrawButton, &QPushButton::clicked, this, &TnetworkForm::redrawButtonClick);
  for (QCheckBox* box : {labelsCheck, scalenodesCheck, edgelengthCheck})
    connect(box, &QCheckBox::toggled, this, &TnetworkForm::redraw);
  connect(TrackBar1, &QSlider::valueChanged, this, &TnetworkForm::TrackBar1Change);

  ProgressBar1 = bottomPanel->progressbar(QStringLiteral("ProgressBar1"));
  task_ = std::make_unique<Tpooltask>(this, processing, ProgressBar1);
  task_->addstopbutton();
}

TnetworkForm::~TnetworkForm() {
  task_.reset();
  if (TmainForm* m = mainForm()) m->freearray(arr);
}

void TnetworkForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  // A run on the former copy would hand over rows that are no longer the selection.
  task_->stop();
  m->freearray(arr);
  if (!m->getarray(arr, false)) {
    hide();
    return;
  }
  cutoff = requestedcutoff_ = 50;
  cutoffEdit->setText(QStringLiteral("50"));
  if (arr->numrows < 2 || arr->numcolumns < 2) {
    platform::showerror(QStringLiteral("At least 2 rows and 2 columns required"));
    m->freearray(arr);
    hide();
    return;
  }
  // What an earlier copy left belongs to other rows.
  computedlayout = -1;
  setbuttons();
  // Shown while the first layout computes, so that its bar and Stop are there; hidden again when
  // that layout fails.
  show();
  bringtofront(this);
  bool drawn = false;
  if (!runplot([&] { drawn = recomputeanddraw(requestedcutoff_); }) || !drawn) hide();
}

void TnetworkForm::setbuttons() {
  redrawButton->setEnabled(algoCombo->currentIndex() == fruchtermanreingold);
  corrCombo->setEnabled(algoCombo->currentIndex() != bipartitelinear);
}

double TnetworkForm::fr(double x, double k) const { return networkrepulsion(x, k, M); }

double TnetworkForm::fa(double x, double k) const { return networkattraction(x, k); }

void TnetworkForm::transform(TarrayDD& A) const { lumo::transform(A, M); }

namespace networkunit {

// What one computation reads and makes, held by the task so that nothing of the window is touched
// from it; the window takes the results only at the hand-over.
struct Tnetworkrun {
  TarrayDD X;
  QStringList types;
  int index = 0, layout = 0, M = 0, N = 0;
  double cutoff = 50;
  bool asked = false;  // the similarities were taken on the window's thread
  TarrayDD carr;
  TarrayI cardinality;
  int maxcard = 1;
  TarrayD x, y;
  bool ok = false;
};

// The similarities in percent, the edge counts and the positions of the run's layout; progress is
// told how far the whole run has come (the similarities a tenth of it where a layout follows).
void computenetwork(Tnetworkrun& r, const eigenprogress& progress) {
  const double share = r.layout == TnetworkForm::circular ? 1 : 0.1;
  if (!r.asked) {
    const Tdistanceprogress scope([&](double done, double total) { progress(share * done / total, 1); });
    if (!similaritybyindex(r.index, r.X, r.M, r.N, r.types, nullptr, r.carr)) return;
  }
  percentofrange(r.carr, r.M);
  const eigenprogress rest = [&](double done, double total) {
    progress(share + (1 - share) * done / total, 1);
  };
  if (r.layout == TnetworkForm::circular) {
    circularlayout(r.M, r.x, r.y);
  } else if (r.layout == TnetworkForm::fruchtermanreingold) {
    frlayout(r.carr, r.M, r.cutoff, r.x, r.y, rest);
  } else if (!pcolayout(r.carr, r.M, r.x, r.y, rest)) {
    return;
  }
  edgecounts(r.carr, r.M, r.cutoff, r.cardinality, r.maxcard);
  r.ok = true;
}

}  // namespace networkunit

bool TnetworkForm::recompute(double newcutoff) {
  if (!arr) return false;
  auto run = std::make_shared<networkunit::Tnetworkrun>();
  run->M = arr->numrows;
  run->N = arr->numcolumns;
  run->index = corrCombo->currentIndex();
  run->layout = algoCombo->currentIndex();
  run->cutoff = newcutoff;
  // "Mixed" asks its user for its indices, so its similarities are taken here; every other index
  // is computed by the task on a copy of the selection.
  if (distancelabels().at(static_cast<std::size_t>(run->index)) == "Mixed") {
    if (task_->running()) task_->stop();
    if (!similaritybyindex(run->index, arr->arr, run->M, run->N, arr->datatypes, this, run->carr))
      return false;
    run->asked = true;
  } else {
    run->X = arr->arr;
    run->types = arr->datatypes;
  }
  return task_->start(
      {},
      [run](Ttaskcontrol& control) {
        control.progress(0);
        networkunit::computenetwork(*run,
                                    [&control](double done, double total) { control.step(done, total); });
      },
      [this, run](bool completed) {
        if (!completed || !run->ok) {
          // A first layout that failed leaves nothing to show.
          if (computedlayout < 0) hide();
          return;
        }
        M = run->M;
        N = run->N;
        cutoff = run->cutoff;
        carr = std::move(run->carr);
        cardinality = std::move(run->cardinality);
        maxcard = run->maxcard;
        Vposx = std::move(run->x);
        Vposy = std::move(run->y);
        computedlayout = run->layout;
        runplot([this] { columnsplot(); });
      });
}

bool TnetworkForm::recompute_bipartite() {
  if (!arr) return false;
  task_->stop();
  M = arr->numrows;
  N = arr->numcolumns;
  bipartitecounts(arr->arr, M, N, cardinality, maxcard, cardinalitycol, maxcardcol);
  computedlayout = bipartitelinear;
  return true;
}

bool TnetworkForm::recomputeanddraw(double newcutoff) {
  if (algoCombo->currentIndex() == bipartitelinear) {
    if (!recompute_bipartite()) return false;
    cutoff = newcutoff;
    columnsplot_bipartite();
    return true;
  }
  return recompute(newcutoff);
}

void TnetworkForm::redraw() {
  if (!arr || computedlayout < 0) return;
  runplot([this] {
    if (computedlayout == bipartitelinear)
      columnsplot_bipartite();
    else
      columnsplot();
  });
}

namespace {

// The nodes are discs in their rows' colours: rows of a Group column get a key of the groups, each
// name beside a disc as its nodes are drawn (solid with "Filled regions", else open).
void addnodekey(grcontextP grc, const Tmyarray& arr) {
  const QString disc = grc->filledpoly ? QStringLiteral("Dot") : QStringLiteral("O");
  addgroupkey(grc, arr.group1nums, arr.group1names, QStringList(arr.numrows, disc), arr.rowcolors);
}

}  // namespace

void TnetworkForm::preparegraph() {
  if (grc) {
    cleargraph(grc);
  } else {
    // The graph's settings, once made, stay from run to run; it replots only through this window.
    grc = PaintBox1->graph();
    grc->axes = false;
    grc->filledpoly = true;
    grc->frame = false;
    grc->plotcallback = {};
  }
  setscale(grc);
}

void TnetworkForm::columnsplot() {
  preparegraph();
  const bool circle = computedlayout == circular;
  const bool edgewidths = edgelengthCheck->isChecked();
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j < i; ++j) {
      const double c = carr[i][j];
      if (!(c >= cutoff)) continue;
      double w = -1;
      // At a cutoff of 100 every edge is at the top of the scale.
      if (edgewidths) w = cutoff >= 100 ? 2.1 : 2 * (c - cutoff) / (100 - cutoff) + 0.1;
      const double xi = Vposx[i], yi = Vposy[i], xj = Vposx[j], yj = Vposy[j];
      if (!circle || 2 * (i - j) == M) {
        addline(grc, xi, yi, xj, yj, 0, black, Tstrokedash::solid, w);
        continue;
      }
      // The arc inside the unit circle of the circle through both nodes that meets it at right
      // angles: the shorter way between the nodes' angles seen from its centre.
      const double det = xi * yj - yi * xj;
      const double cx = (yj - yi) / det, cy = (xi - xj) / det;
      const double r = std::sqrt(cx * cx + cy * cy - 1);
      const double ai = angleof(xi, yi, cx, cy), aj = angleof(xj, yj, cx, cy);
      const double lo = std::min(ai, aj), hi = std::max(ai, aj);
      double a1 = lo, a2 = hi;
      if (hi - lo > pi) {
        a1 = hi - 2 * pi;
        a2 = lo;
      }
      // An Arc's centre takes no vertical flip; in this viewport, symmetric about 0, the negated y
      // puts it where it belongs.
      addarc(grc, cx, -cy, a1, a2, r, w, 0, black, Tstrokedash::solid);
    }
  const double S = TrackBar1->value();
  const bool scaled = scalenodesCheck->isChecked();
  for (int i = 1; i <= M; ++i) {
    double r;
    if (circle) {
      r = (M < 20 ? 0.5 : 1.0) * S / 100;
      r = scaled ? r * (double(cardinality[i]) / maxcard) / M + 0.01 : r / M;
    } else {
      r = (M < 20 ? 0.1 : 0.2) * S / 100;
      r = scaled ? r * (double(cardinality[i]) / maxcard + 0.05) / std::sqrt(double(M))
                 : r / std::sqrt(double(M));
    }
    addbubble(grc, Vposx[i], Vposy[i], r, arr->rowcolors.at(i), 0, false, 0, 1, false);
  }
  if (labelsCheck->isChecked())
    for (int i = 1; i <= M; ++i)
      addtext(grc, Vposx[i] + 0.05, Vposy[i], 2, arr->rowcolors.at(i), arr->rownames.value(i - 1), true);
  addnodekey(grc, *arr);
  setviewport(grc, -1.2, 1.2, -1.2, 1.2);
  PaintBox1->replot();
}

void TnetworkForm::columnsplot_bipartite() {
  preparegraph();
  const int D = std::max(M, N);
  auto rowy = [&](int i) { return M / 2.0 + 0.5 - i; };
  auto coly = [&](int j) { return N / 2.0 + 0.5 - j; };
  const bool edgewidths = edgelengthCheck->isChecked();
  TarrayD sx(102), sy(102);
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j) {
      const double v = arr->arr.at(i, j);
      if (ismissing(v) || !(v > 0)) continue;
      const double y0 = rowy(i), y1 = coly(j);
      for (int k = 0; k <= 100; ++k) {
        const double s = k / 100.0;
        sx[k + 1] = s;
        sy[k + 1] = y0 + (y1 - y0) * (0.5 - 0.5 * std::cos(pi * s));
      }
      addpolyline(grc, sx, sy, 1, brown, Tstrokedash::solid, false, edgewidths ? v : -1);
    }
  const double S = TrackBar1->value();
  const bool scaled = scalenodesCheck->isChecked();
  const bool labels = labelsCheck->isChecked();
  auto radius = [&](int count, int maxcount) {
    double r = 0.005 * S + 0.01;
    if (scaled) r *= double(count) / maxcount;
    return r / D;
  };
  for (int i = 1; i <= M; ++i) {
    const Talphacolor colour = arr->rowcolors.at(i);
    addbubble(grc, 0, rowy(i), radius(cardinality[i], maxcard), colour, 0, false, 0, 1, false);
    if (labels) addtextright(grc, -0.1, rowy(i), 0, colour, arr->rownames.value(i - 1), true);
  }
  for (int j = 1; j <= N; ++j) {
    addbubble(grc, 1, coly(j), radius(cardinalitycol[j], maxcardcol), blue, 0, false, 0, 1, false);
    if (labels) addtext(grc, 1.1, coly(j), 0, black, arr->colnames.value(j - 1), true);
  }
  addnodekey(grc, *arr);
  setviewport(grc, -0.5, 1.5, -D / 2.0 - 1.5, D / 2.0 + 1.5);
  PaintBox1->replot();
}

void TnetworkForm::corrComboChange() {
  if (arr) runplot([this] { recomputeanddraw(requestedcutoff_); });
}

void TnetworkForm::algoComboChange() {
  setbuttons();
  if (arr) runplot([this] { recomputeanddraw(requestedcutoff_); });
}

void TnetworkForm::cutoffEditChange() {
  double v;
  if (!strictstrtofloat(cutoffEdit->text().trimmed().toStdString(), decimalseparator(), v)) {
    platform::showerror(QStringLiteral("Invalid value for cutoff"));
    return;
  }
  // The cutoff becomes the window's with the layout it gives, so that a stopped run leaves the
  // drawing as it was.
  requestedcutoff_ = v;
  if (arr) runplot([this] { recomputeanddraw(requestedcutoff_); });
}

void TnetworkForm::redrawButtonClick() {
  if (arr) runplot([this] { recomputeanddraw(requestedcutoff_); });
}

void TnetworkForm::TrackBar1Change() {
  Label4->setText(QString::fromStdString(formatg(std::trunc(double(TrackBar1->value())))));
  redraw();
}

}  // namespace lumo
