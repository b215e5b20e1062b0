/*
 * Places the selected rows in two dimensions with isomapscaling and shows them as a table and a
 * scatter plot. execute takes a selection and presets the neighbour count; recompute then runs the
 * scaling through runembedding, whose final step stores d and ordvecs and fills both views.
 * columnsplot can be called at any time, as the overlay switches do, and draws points only when
 * the stored results fit the current selection.
 */
#include "analyses/ordination/isomapUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include "analyses/common/distancebyindex.h"
#include "analyses/ordination/embeddingparts.h"
#include "analyses/ordination/pcoUnit.h"
#include "app/bottompanel.h"
#include "app/pooltask.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/optionrows.h"
#include "app/resultgrid.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "numlib/distances.h"
#include "numlib/nonlinearembed.h"
#include "platform/dialogs.h"

namespace lumo {

// The order matters: buildoptions makes the tab control and switches that the scatter tab takes,
// and buildpages needs the PaintBox1 which that tab creates.
TisomapForm::TisomapForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("isomapForm"), QStringLiteral("ISOMAP"), 700, 520);
  QLabel* corrLabel = buildoptions(this, [this] { columnsplot(); });
  embednEdit = namededit("embednEdit", QStringLiteral("50"));
  PaintBox1 =
      addgraphtab(TabControl1, this, QStringLiteral("PaintBox1"), QStringLiteral("Scatter plot"),
                  {corrLabel, corrCombo, captionedrow(QStringLiteral("Embed neighbors:"), embednEdit),
                   recomputeButton, ellipseCheck, convexCheck, mstCheck, labelsCheck, grouplabelsCheck},
                  graphsetButton);
  buildpages(this, QStringLiteral("isomap.html"), [this] { recomputeButtonClick(); });
}

void TisomapForm::execute() {
  if (!takeinput(this, QStringLiteral("ISOMAP handles maximum 10000 rows"))) return;
  // Replaces any count typed before; 80 rows, for instance, preset 41.
  embednEdit->setText(QString::number(embedneighbours(n)));
  // The kept scores belong to the previous selection: the redraws show nothing until "Compute".
  computed = false;
  // Empty arrays also fail the length tests in columnsplot.
  d = TarrayD();
  ordvecs = TarrayDD();
  show();
}

void TisomapForm::recompute() {
  if (!arr) return;
  err = 0;
  N_LOW_DIMS = 2;
  std::int32_t k = 0;
  // A text that is no integer shows the conversion message and ends the computation.
  if (!platform::readinteger(embednEdit->text(), k)) return;
  struct scaling {
    TarrayD d;
    TarrayDD v;
  };
  // Shared by the worker, which fills it, and the final step, which empties it; the window's own d
  // and ordvecs stay untouched until the run has succeeded.
  auto result = std::make_shared<scaling>();
  const std::int32_t rows = n;
  // The distances take the bar's first 10 %; the paths and the decomposition, n^3 each, the rest.
  runembedding(
      this, 0.1,
      [result, rows, k](TarrayDD& distances, Ttaskcontrol& control) {
        // Progress is given as a fraction of 1: halfway through the scaling it is 0.1 + 0.9 * 0.5
        // = 0.55. A false result becomes an exception, whose text the task shows.
        if (!isomapscaling(distances, rows, k, result->d, result->v,
                           [&control](double done, double total) { control.step(0.1 + 0.9 * done / total, 1); }))
          throw std::runtime_error(isomapdisconnected);
      },
      [this, result] {
        d = std::move(result->d);
        ordvecs.setlength(n + 1, N_LOW_DIMS + 1);
        for (std::int32_t i = 1; i <= n; ++i)
          for (std::int32_t c = 1; c <= N_LOW_DIMS; ++c)
            ordvecs[i][c] = c <= n ? result->v[i][c] : 0;
        // Set before columnsplot, which would otherwise draw no points.
        computed = true;
        fillembedding(TMSFMXGrid1, *arr, ordvecs, n);
        columnsplot();
      });
}

void TisomapForm::columnsplot() {
  // The length of ordvecs ties the scores to the current n, and d needs more than 2 entries
  // because d[1] and d[2] are read.
  const bool drawn = computed && arr && ordvecs.length() == n + 1 && d.length() > 2;
  TarrayD x, y;
  if (drawn) {
    // A negative eigenvalue has no square root: that axis lies at 0.
    const double fx = std::sqrt(std::max(d[1], 0.0)), fy = std::sqrt(std::max(d[2], 0.0));
    x.setlength(n + 1);
    y.setlength(n + 1);
    for (std::int32_t i = 1; i <= n; ++i) {
      // Scaling by the root of the eigenvalue gives each axis its spread: with d[1] = 4 a
      // component of 0.5 is plotted at 1. The table keeps the unscaled ordvecs.
      x[i] = ordvecs[i][1] * fx;
      y[i] = ordvecs[i][2] * fy;
    }
  }
  plotembedding(PaintBox1, arr.get(), drawn, x, y, n, dist,
                {ellipseCheck, convexCheck, mstCheck, labelsCheck, grouplabelsCheck});
}

}  // namespace lumo
