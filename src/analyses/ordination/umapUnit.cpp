/*
 * Places the rows of the selection in two dimensions on a background task and shows the layout as
 * a table and a scatter plot. recompute copies the options and hands runembedding two steps: one
 * squares the distances and calls umaplayout, the other moves the finished layout into yfinal and
 * redraws. umaplayout builds a fuzzy graph and a spectral start, then optionally moves the points
 * by gradient steps whose matrix product is split between two threads. Arrays are 1-based, so n
 * rows need a length of n + 1. columnsplot draws points only while computed is set, which execute
 * clears for a new selection.
 */
#include "analyses/ordination/umapUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <limits>
#include <string>

#include "analyses/common/distancebyindex.h"
#include "analyses/ordination/embeddingparts.h"
#include "analyses/ordination/pcoUnit.h"
#include "app/bottompanel.h"
#include "app/pooltask.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/numberbox.h"
#include "app/optionrows.h"
#include "app/resultgrid.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "numlib/distances.h"
#include "numlib/nonlinearembed.h"

namespace lumo {

// The halves write different rows of Q and merely read P and Z, so they need no lock; with n = 7
// they take rows 1 to 3 and 4 to 7. Both tasks hold references to the arguments and to half, hence
// the two waits before returning.
void twotaskproduct(const TarrayDD& P, const TarrayDD& Z, std::int32_t n, TarrayDD& Q) {
  const std::int32_t half = n / 2;
  QThreadPool* pool = QThreadPool::globalInstance();
  QFuture<void> first = QtConcurrent::run(pool, [&] { umap::complementproduct(P, Z, n, 1, half, Q); });
  QFuture<void> second = QtConcurrent::run(pool, [&] { umap::complementproduct(P, Z, n, half + 1, n, Q); });
  first.waitForFinished();
  second.waitForFinished();
}

namespace {

// twotaskproduct in blocks of rows, between which a stopped task leaves off; the window's thread
// half tells through tell how far the product has come (0 to 1). Whoever stops waits for the other
// half, which reads the caller's matrices.
void steppedproduct(const TarrayDD& P, const TarrayDD& Z, std::int32_t n, TarrayDD& Q, const Ttaskcontrol& control,
                    const std::function<void(double)>& tell) {
  constexpr std::int32_t block = 8;
  const std::int32_t half = n / 2;
  auto rows = [&](std::int32_t from, std::int32_t to, bool telling) {
    for (std::int32_t r = from; r <= to; r += block) {
      // Rows not yet reached keep their old contents after a stop, so Q must not be used then.
      if (control.stopped()) return;
      umap::complementproduct(P, Z, n, r, std::min(r + block - 1, to), Q);
      // Told by the block's first row: with 20 rows the calls give 1/20, 9/20 and 17/20, never 1,
      // and the caller reports the end of the product itself.
      if (telling) tell(double(r - from + 1) / std::max(to - from + 1, 1));
    }
  };
  QFuture<void> second = QtConcurrent::run(QThreadPool::globalInstance(), [&] { rows(half + 1, n, false); });
  rows(1, half, true);
  second.waitForFinished();
}

}  // namespace

TarrayDD umaplayout(const TarrayDD& dist, std::int32_t n, const Tumapsettings& settings, double& a, double& b,
                    Ttaskcontrol* control, double from) {
  // The bar's shares: with descent the iterations, n^3 each, take nearly all of it.
  const double rest = 1 - from;
  // From 0.05 with descent the graph gets 0.0475 and the spectral start 0.1425, so the iterations
  // begin at 0.24; without descent the two shares use up the rest.
  const double graphshare = rest * (settings.descent ? 0.05 : 0.3);
  const double spectralshare = rest * (settings.descent ? 0.15 : 0.7);
  const double descentfrom = from + graphshare + spectralshare;
  // Gives an empty function when there is no control. The captures are copies, because the
  // returned function outlives this call's parameters.
  auto stepper = [control](double start, double share) {
    std::function<void(double, double)> f;
    if (control) f = [control, start, share](double done, double total) { control->step(start + share * done / total, 1); };
    return f;
  };
  const TarrayDD P = umap::fuzzygraph(dist, n, settings.umapneighbours, stepper(from, graphshare));
  umap::find_ab(a, b, settings.mindist);
  TarrayDD y(n + 1, 3);
  // The start comes from dist and embedneighbours, not from P, so umapneighbours has no effect on
  // it.
  umap::SpectralEmbedding(dist, y, n, settings.embedneighbours, settings.kernel,
                          stepper(from + graphshare, spectralshare));
  if (!settings.descent) return y;
  // Full-batch steps at rate 1, no decay and no stopping test.
  TarrayDD gradient(n + 1, 3);
  const double rounds = std::max(settings.iterations, 1);
  for (std::int32_t round = 0; round < settings.iterations; ++round) {
    if (!control) {
      umap::CE_gradient(gradient, P, y, a, b, n, twotaskproduct);
    } else {
      // Within a round the product is most of the work, the gradient's rows the rest.
      const double start = descentfrom + (1 - descentfrom) * round / rounds, share = (1 - descentfrom) / rounds;
      // With 100 iterations from 0.05, round 50 starts at 0.62 and has a share of 0.0076: the
      // product takes the bar to 0.62684 and the gradient's rows take it on towards 0.6276.
      auto product = [control, start, share](const TarrayDD& p, const TarrayDD& z, std::int32_t m, TarrayDD& q) {
        steppedproduct(p, z, m, q, *control,
                       [&](double done) { control->progress(int(std::trunc(100 * (start + 0.9 * share * done)))); });
        control->step(start + 0.9 * share, 1);
      };
      umap::CE_gradient(gradient, P, y, a, b, n, product, [&](std::int32_t row) {
        control->step(start + share * (0.9 + 0.1 * (row - 1) / n), 1);
      });
    }
    // Done after CE_gradient has returned, so that the whole gradient belongs to one state of y;
    // moving points while it is computed would change the result.
    for (std::int32_t j = 1; j <= n; ++j)
      for (std::int32_t l = 1; l <= 2; ++l)
        y[j][l] -= gradient[j][l];
  }
  return y;
}

TumapForm::TumapForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("umapForm"), QStringLiteral("UMAP"), 720, 560);
  QLabel* corrLabel = buildoptions(this, [this] { columnsplot(); });
  auto* method = withname(new QGroupBox(QStringLiteral("Method")), "GroupBox1");
  auto* ml = new QVBoxLayout(method);
  spectralRadio = withname(new QRadioButton(QStringLiteral("Spectral embedding"), method), "spectralRadio");
  umapRadio = withname(new QRadioButton(QStringLiteral("UMAP"), method), "umapRadio");
  spectralRadio->setChecked(true);
  ml->addWidget(spectralRadio);
  ml->addWidget(umapRadio);
  embednNumber = withname(new Tnumberbox(0, 9999, 50), "embednNumber");
  kernelCheck = namedcheckbox("kernelCheck", "Embed kernel");
  umapnNumber = withname(new Tnumberbox(0, 9999, 15), "umapnNumber");
  mindistNumber = withname(new Tnumberbox(0, std::numeric_limits<double>::max(), 0.2), "mindistNumber");
  iterNumber = withname(new Tnumberbox(0, 9999, 100), "iterNumber");
  PaintBox1 = addgraphtab(
      TabControl1, this, QStringLiteral("PaintBox1"), QStringLiteral("Scatter plot"),
      {corrLabel, corrCombo, method, captionedrow(QStringLiteral("Embed neighbors:"), embednNumber),
       kernelCheck, captionedrow(QStringLiteral("UMAP neighbors:"), umapnNumber),
       captionedrow(QStringLiteral("Min dist:"), mindistNumber),
       captionedrow(QStringLiteral("UMAP iterations:"), iterNumber), recomputeButton, ellipseCheck,
       convexCheck, mstCheck, labelsCheck, grouplabelsCheck},
      graphsetButton);
  buildpages(this, QStringLiteral("umap.html"), [this] { recomputeButtonClick(); });
  // Connected after setChecked, so the initial choice does not call the slot. The two buttons
  // exclude each other within the group box, so this one signal covers both directions.
  connect(spectralRadio, &QRadioButton::toggled, this, &TumapForm::spectralRadioChange);
  // The window opens with the three UMAP boxes enabled, whatever the method shown.
}

void TumapForm::execute() {
  if (!takeinput(this, QStringLiteral("UMAP handles maximum 10000 rows"))) return;
  embednNumber->setvalue(embedneighbours(n));
  // n / 2 + 1 reaches 15 at n = 28, so the two branches meet without a jump; n = 10 gives 6.
  umapnNumber->setvalue(n <= 28 ? n / 2 + 1 : 15);
  // The kept layout belongs to the previous selection: the redraws show nothing until "Compute".
  computed = false;
  yfinal = TarrayDD();
  show();
}

void TumapForm::recompute() {
  if (!arr) return;
  err = 0;
  Tumapsettings settings;
  // The options are read before the task starts and travel by value, so changing a box during the
  // run does not affect it.
  settings.descent = umapRadio->isChecked();
  settings.embedneighbours = static_cast<std::int32_t>(std::trunc(embednNumber->value()));
  settings.kernel = kernelCheck->isChecked();
  settings.umapneighbours = static_cast<std::int32_t>(std::trunc(umapnNumber->value()));
  settings.mindist = mindistNumber->value();
  settings.iterations = static_cast<std::int32_t>(std::trunc(iterNumber->value()));
  N_NEIGHBOR = settings.umapneighbours;
  N_LOW_DIMS = 2;
  LEARNING_RATE = 1;
  MAX_ITER = settings.iterations;
  struct layout {
    TarrayDD y;
    double a = 0, b = 0;
  };
  // Built apart and put in place only when complete, so that a failed or stopped run leaves the
  // table, the plot and what the check boxes redraw as they were.
  auto result = std::make_shared<layout>();
  const std::int32_t rows = n;
  runembedding(
      this, 0.05,
      [result, rows, settings](TarrayDD& distances, Ttaskcontrol& control) {
        // umaplayout expects squared distances; a distance of 3 becomes 9. The matrix is changed
        // in place.
        for (std::int32_t i = 1; i <= rows; ++i)
          for (std::int32_t j = 1; j <= rows; ++j)
            distances[i][j] *= distances[i][j];
        // The 0.05 must equal the share given to runembedding above, or the bar would jump between
        // the two parts.
        result->y = umaplayout(distances, rows, settings, result->a, result->b, &control, 0.05);
      },
      [this, result] {
        a = result->a;
        b = result->b;
        yfinal = std::move(result->y);
        computed = true;
        fillembedding(TMSFMXGrid1, *arr, yfinal, n);
        columnsplot();
      });
}

// May run before a first computation: x and y then stay empty and drawn tells plotembedding so.
// The length test also rejects a layout whose row count differs from n.
void TumapForm::columnsplot() {
  const bool drawn = computed && arr && yfinal.length() == n + 1;
  TarrayD x, y;
  if (drawn) {
    x.setlength(n + 1);
    y.setlength(n + 1);
    for (std::int32_t i = 1; i <= n; ++i) {
      x[i] = yfinal[i][1];
      y[i] = yfinal[i][2];
    }
  }
  plotembedding(PaintBox1, arr.get(), drawn, x, y, n, dist,
                {ellipseCheck, convexCheck, mstCheck, labelsCheck, grouplabelsCheck});
}

// The embed neighbours and kernel boxes stay enabled because the spectral layout is also the start
// of the descent.
void TumapForm::spectralRadioChange() {
  const bool on = !spectralRadio->isChecked();
  for (QWidget* w : {static_cast<QWidget*>(umapnNumber), static_cast<QWidget*>(mindistNumber),
                     static_cast<QWidget*>(iterNumber)})
    w->setEnabled(on);
}

}  // namespace lumo
