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
#include <string>

#include "analyses/ordination/embeddingparts.h"
#include "analyses/ordination/pcoUnit.h"
#include "analyses/common/distancebyindex.h"
#include "app/bottompanel.h"
#include "app/busyguard.h"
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

TisomapForm::TisomapForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("isomapForm"), QStringLiteral("ISOMAP"), 700, 520);
  Layout1 = withname(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(Layout1);

  auto* corrLabel = new QLabel(QStringLiteral("Similarity index"));
  corrCombo = withname(new QComboBox, "corrCombo");
  for (const std::string& label : distancelabels())
    corrCombo->addItem(QString::fromStdString(label));
  corrCombo->setMaxVisibleItems(25);
  embednEdit = namededit("embednEdit", QStringLiteral("50"));
  recomputeButton = withname(new QPushButton(QStringLiteral("Compute")), "recomputeButton");
  recomputeButton->setAutoDefault(false);
  const Tembedchecks checks = newembedchecks(this, [this] { columnsplot(); });
  ellipseCheck = checks.ellipseCheck;
  convexCheck = checks.convexCheck;
  mstCheck = checks.mstCheck;
  labelsCheck = checks.labelsCheck;
  grouplabelsCheck = checks.grouplabelsCheck;
  PaintBox1 =
      addgraphtab(TabControl1, this, QStringLiteral("PaintBox1"), QStringLiteral("Scatter plot"),
                  {corrLabel, corrCombo, captionedrow(QStringLiteral("Embed neighbors:"), embednEdit),
                   recomputeButton, ellipseCheck, convexCheck, mstCheck, labelsCheck, grouplabelsCheck},
                  graphsetButton);
  PaintBox1->resize(461, 429);
  TMSFMXGrid1 = addgridtab(TabControl1, QStringLiteral("TMSFMXGrid1"), QStringLiteral("Scores"));

  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("isomap.html"));
  // Present but unused: the computation reports no progress.
  TMSFMXProgressBar1 = bottomPanel->progressbar(QStringLiteral("TMSFMXProgressBar1"));
  placecontent(this, Layout1, bottomPanel);
  PaintBox1->graph()->axes = true;

  bottomPanel->copyhandler = [this] { copyButtonClick(); };
  connect(recomputeButton, &QPushButton::clicked, this, &TisomapForm::recomputeButtonClick);
}

TisomapForm::~TisomapForm() {
  if (arr && mainForm()) mainForm()->freearray(arr);
}

void TisomapForm::execute() {
  if (processing) return;
  err = 0;
  if (!takeembeddinginput(this, arr, QStringLiteral("ISOMAP handles maximum 10000 rows"), n, dims)) return;
  embednEdit->setText(QString::number(embedneighbours(n)));
  // The kept scores belong to the previous selection: the redraws show nothing until "Compute".
  computed = false;
  d = TarrayD();
  ordvecs = TarrayDD();
  show();
}

void TisomapForm::recompute() {
  if (!arr || processing) return;
  err = 0;
  TarrayDD newdist, v;
  TarrayD newd;
  bool complete = false;
  runguarded(
      [&] {
        Tbusyguard busy(this, processing, {recomputeButton, bottomPanel->closeButton});
        newdist.setlength(n + 1, n + 1);
        if (!distancebyindex(corrCombo->currentIndex(), arr->arr, n, dims, arr->datatypes, this, newdist)) {
          err = 1;
          return;
        }
        N_LOW_DIMS = 2;
        int k = 0;
        // A text that is no integer shows the conversion message and ends the computation.
        if (!platform::readinteger(embednEdit->text(), k)) return;
        isomapscaling(newdist, n, k, newd, v);
        complete = true;
      },
      {}, fpcheck::off);
  if (!complete) return;
  dist = std::move(newdist);
  d = std::move(newd);
  ordvecs.setlength(n + 1, N_LOW_DIMS + 1);
  for (std::int32_t i = 1; i <= n; ++i)
    for (std::int32_t c = 1; c <= N_LOW_DIMS; ++c)
      ordvecs[i][c] = c <= n ? v[i][c] : 0;
  computed = true;
  fillembedding(TMSFMXGrid1, *arr, ordvecs, n);
  columnsplot();
}

void TisomapForm::columnsplot() {
  const bool drawn = computed && arr && ordvecs.length() == n + 1 && d.length() > 2;
  TarrayD x, y;
  if (drawn) {
    // A negative eigenvalue has no square root: that axis lies at 0.
    const double fx = std::sqrt(std::max(d[1], 0.0)), fy = std::sqrt(std::max(d[2], 0.0));
    x.setlength(n + 1);
    y.setlength(n + 1);
    for (std::int32_t i = 1; i <= n; ++i) {
      x[i] = ordvecs[i][1] * fx;
      y[i] = ordvecs[i][2] * fy;
    }
  }
  plotembedding(PaintBox1, arr.get(), drawn, x, y, n, dist,
                {ellipseCheck, convexCheck, mstCheck, labelsCheck, grouplabelsCheck});
}

void TisomapForm::copyButtonClick() { copyshownresult(Layout1, {PaintBox1}); }

}  // namespace lumo
