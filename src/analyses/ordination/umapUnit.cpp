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
#include <cmath>
#include <limits>
#include <string>

#include "analyses/common/distancebyindex.h"
#include "analyses/ordination/embeddingparts.h"
#include "analyses/ordination/pcoUnit.h"
#include "app/bottompanel.h"
#include "app/busyguard.h"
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

void twotaskproduct(const TarrayDD& P, const TarrayDD& Z, std::int32_t n, TarrayDD& Q) {
  const std::int32_t half = n / 2;
  QThreadPool* pool = QThreadPool::globalInstance();
  QFuture<void> first = QtConcurrent::run(pool, [&] { umap::complementproduct(P, Z, n, 1, half, Q); });
  QFuture<void> second = QtConcurrent::run(pool, [&] { umap::complementproduct(P, Z, n, half + 1, n, Q); });
  first.waitForFinished();
  second.waitForFinished();
}

TarrayDD umaplayout(const TarrayDD& dist, std::int32_t n, const Tumapsettings& settings, double& a,
                    double& b) {
  const TarrayDD P = umap::fuzzygraph(dist, n, settings.umapneighbours);
  umap::find_ab(a, b, settings.mindist);
  TarrayDD y(n + 1, 3);
  umap::SpectralEmbedding(dist, y, n, settings.embedneighbours, settings.kernel);
  if (!settings.descent) return y;
  // Full-batch steps at rate 1, no decay and no stopping test.
  TarrayDD gradient(n + 1, 3);
  for (std::int32_t round = 0; round < settings.iterations; ++round) {
    umap::CE_gradient(gradient, P, y, a, b, n, twotaskproduct);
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
  connect(spectralRadio, &QRadioButton::toggled, this, &TumapForm::spectralRadioChange);
  // The window opens with the three UMAP boxes enabled, whatever the method shown.
}

void TumapForm::execute() {
  if (!takeinput(this, QStringLiteral("UMAP handles maximum 10000 rows"))) return;
  embednNumber->setvalue(embedneighbours(n));
  umapnNumber->setvalue(n <= 28 ? n / 2 + 1 : 15);
  // The kept layout belongs to the previous selection: the redraws show nothing until "Compute".
  computed = false;
  yfinal = TarrayDD();
  show();
}

void TumapForm::recompute() {
  if (!arr || processing) return;
  err = 0;
  Tumapsettings settings;
  settings.descent = umapRadio->isChecked();
  settings.embedneighbours = static_cast<std::int32_t>(std::trunc(embednNumber->value()));
  settings.kernel = kernelCheck->isChecked();
  settings.umapneighbours = static_cast<std::int32_t>(std::trunc(umapnNumber->value()));
  settings.mindist = mindistNumber->value();
  settings.iterations = static_cast<std::int32_t>(std::trunc(iterNumber->value()));
  // Built apart and put in place only when complete, so that a failed distance step leaves the
  // table, the plot and what the check boxes redraw as they were.
  TarrayDD y;
  const bool complete = runembedding(this, [&](TarrayDD& distances) {
    for (std::int32_t i = 1; i <= n; ++i)
      for (std::int32_t j = 1; j <= n; ++j)
        distances[i][j] *= distances[i][j];
    N_NEIGHBOR = settings.umapneighbours;
    N_LOW_DIMS = 2;
    LEARNING_RATE = 1;
    MAX_ITER = settings.iterations;
    y = umaplayout(distances, n, settings, a, b);
    return true;
  });
  if (!complete) return;
  yfinal = std::move(y);
  computed = true;
  fillembedding(TMSFMXGrid1, *arr, yfinal, n);
  columnsplot();
}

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

void TumapForm::spectralRadioChange() {
  const bool on = !spectralRadio->isChecked();
  for (QWidget* w : {static_cast<QWidget*>(umapnNumber), static_cast<QWidget*>(mindistNumber),
                     static_cast<QWidget*>(iterNumber)})
    w->setEnabled(on);
}

}  // namespace lumo
