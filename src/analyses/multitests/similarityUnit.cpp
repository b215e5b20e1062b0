#include "analyses/multitests/similarityUnit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "numlib/distanceprogress.h"
#include "numlib/numtext.h"
#include "numlib/similaritymatrix.h"
#include "platform/dialogs.h"

namespace lumo {

TsimilarityForm::TsimilarityForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("similarityForm"), QStringLiteral("Similarity and distance indices"),
                     600, 420);
  Layout1 = withname(new QWidget(this), "Layout1");
  simGrid = withname(new Tresultgrid(Layout1), "simGrid");
  simGrid->setSelectionMode(QAbstractItemView::NoSelection);
  auto* side = new QWidget(Layout1);
  auto* sl = new QVBoxLayout(side);
  sl->addWidget(new QLabel(QStringLiteral("Similarity or distance index"), side));
  corrCombo = withname(new QComboBox(side), "corrCombo");
  for (const std::string& label : distancelabels(distancelist::withgeographic))
    corrCombo->addItem(QString::fromStdString(label));
  corrCombo->setMaxVisibleItems(24);
  sl->addWidget(corrCombo);
  sl->addStretch();
  auto* l = new QHBoxLayout(Layout1);
  l->addWidget(simGrid, 1);
  l->addWidget(side);
  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("similarity.html"));
  TMSFMXProgressBar1 = bottomPanel->progressbar(QStringLiteral("TMSFMXProgressBar1"));
  placecontent(this, Layout1, bottomPanel);
  task_ = std::make_unique<Tpooltask>(this, processing, TMSFMXProgressBar1);
  task_->addstopbutton();
  connect(corrCombo, &QComboBox::currentIndexChanged, this, &TsimilarityForm::recompute);
}

TsimilarityForm::~TsimilarityForm() {
  if (arr && mainForm()) mainForm()->freearray(arr);
}

void TsimilarityForm::execute() {
  TmainForm* m = mainForm();
  if (!m || !m->replacearray(arr, false)) return;
  M = arr->numrows;
  N = arr->numcolumns;
  if (M < 2) {
    platform::showerror(QStringLiteral("At least two rows required"));
    m->freearray(arr);
    hide();
    return;
  }
  show();
  bringtofront(this);
  recompute();
}

namespace {

// What one computation reads and makes, held by the task so that nothing of the window is touched
// from it.
struct similarityrun {
  TarrayDD X, matrix;
  std::vector<std::string> types;
  std::array<std::int32_t, 4> mixed{};  // the indices "Mixed" was given for its column types
  bool ok = false;
};

// The cells are made only as they come into view, so the matrix is held to the rule on non-finite
// results here; the window keeps what it showed.
void refusenonfinite(const TarrayDD& matrix, int M) {
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= M; ++j)
      if (!std::isfinite(matrix[i][j]))
        throw std::domain_error(std::isnan(matrix[i][j]) ? "Invalid floating point operation"
                                                         : "Floating point overflow");
}

}  // namespace

void TsimilarityForm::recompute() {
  if (!arr) return;
  const int index = corrCombo->currentIndex();
  auto run = std::make_shared<similarityrun>();
  for (const QString& t : arr->datatypes)
    run->types.push_back(t.toStdString());
  run->matrix = TarrayDD(M + 1, M + 1, 0.0);
  const int m = M, n = N;
  // "Mixed" asks its user for its indices here; the task computes with them.
  const bool mixed =
      distancelabels(distancelist::withgeographic).at(static_cast<std::size_t>(index)) == "Mixed";
  if (mixed) choosemixedindices(run->types, n, run->mixed, this);
  run->X = arr->arr;
  task_->start(
      {},
      [run, index, m, n, mixed](Ttaskcontrol& control) {
        const Tdistanceprogress scope([&control](double done, double total) { control.step(done, total); });
        distanceoptions options;
        options.datatypes = &run->types;
        options.reuse = mixed;
        options.mixedpositions = &run->mixed;
        run->ok = similaritymatrix(index, run->X, m, n, run->matrix, options);
        if (run->ok) refusenonfinite(run->matrix, m);
      },
      [this, run](bool completed) {
        if (completed) shownew(std::move(run->matrix), run->ok);
      });
}

void TsimilarityForm::shownew(TarrayDD matrix, bool ok) {
  d = std::move(matrix);
  failed = !ok;
  simGrid->setfixedrows(1);
  simGrid->setfixedcols(1);
  // Millions of cells are made as they come into view, from the kept matrix.
  simGrid->setcellsource(M + 1, M + 1, [this](int c, int r) -> QString {
    if (c == 0 && r == 0) return {};
    if (c == 0) return arr->rownames.value(r - 1);
    if (r == 0) return arr->rownames.value(c - 1);
    if (failed) return {};
    return QString::fromStdString(formatg(d[c][r], 8, 2));
  });
}

}  // namespace lumo
