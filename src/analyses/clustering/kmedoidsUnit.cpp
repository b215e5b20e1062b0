#include "analyses/clustering/kmedoidsUnit.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "analyses/clustering/silhouette.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/windoworder.h"
#include "numlib/distanceprogress.h"
#include "numlib/distances.h"
#include "numlib/numtext.h"
#include "numlib/partition.h"
#include "platform/dialogs.h"
#include "platform/named.h"

namespace lumo {

namespace {

constexpr std::int32_t maxswaps = 99;

}  // namespace

TkmedoidsForm::TkmedoidsForm(QWidget* owner)
    : QWidget(owner, Qt::Window),
      frame(this, QStringLiteral("K-medoids clustering"), QStringLiteral("k-medoids"), "kmedoidsGrid",
            QStringLiteral("kmedoids.html")) {
  setObjectName(QStringLiteral("kmedoidsForm"));
  TabControl1 = frame.TabControl1;
  Layout1 = frame.Layout1;
  kmedoidsGrid = frame.grid;
  groupSpin = frame.groupSpin;
  silhouette = frame.silhouette.get();
  bottomPanel = frame.bottomPanel;
  QWidget* panel = frame.panel;
  QVBoxLayout* pl = frame.panellayout;
  pl->addWidget(new QLabel(QStringLiteral("Tot. dev:"), panel));
  wgssLabel = named(new QLabel(QStringLiteral("-"), panel), "wgssLabel");
  pl->addWidget(wgssLabel);
  pl->addWidget(new QLabel(QStringLiteral("Similarity index"), panel));
  corrCombo = named(new QComboBox(panel), "corrCombo");
  for (const std::string& label : distancelabels())
    corrCombo->addItem(QString::fromStdString(label));
  corrCombo->setMaxVisibleItems(24);
  pl->addWidget(corrCombo);
  pl->addWidget(new QLabel(QStringLiteral("Av. silh.:"), panel));
  silLabel = named(new QLabel(QStringLiteral("-"), panel), "silLabel");
  pl->addWidget(silLabel);
  pl->addStretch(1);

  // The index list has no handler of its own: a new index counts from the next recomputation.
  connect(groupSpin, &QSpinBox::valueChanged, this, &TkmedoidsForm::groupSpinChange);
}

TkmedoidsForm::~TkmedoidsForm() {
  if (arr && mainForm()) mainForm()->freearray(arr);
}

void TkmedoidsForm::execute() {
  TmainForm* main = mainForm();
  if (!main) return;
  // The new selection replaces the window's copy only once it passes, so that a refused one leaves
  // an open window computing from the data it shows.
  TmyarrayP temp;
  if (!main->getarray(temp, false)) return;
  main->freearray(arr);
  arr = std::move(temp);
  m = arr->numrows;
  n = arr->numcolumns;
  {
    const QSignalBlocker blocker(groupSpin);
    groupSpin->setMaximum(m);
  }
  nc = groupSpin->value();
  // The window shows its run; a first run that fails hides it again.
  const bool first = !isVisible();
  show();
  bringtofront(this);
  recompute(first);
}

void TkmedoidsForm::groupSpinChange() {
  if (!arr) return;
  nc = groupSpin->value();
  recompute(false);
}

// What one run reads and makes, held by the task so that nothing of the window is touched from it.
struct Tkmedoidsrun {
  TarrayDD x;
  std::vector<std::string> types;
  TarrayDD cmat;
  std::array<std::int32_t, 4> mixed{};  // the indices "Mixed" was given
  bool failed = false;
  TarrayI mm, buildmm, clustering;
  std::int32_t swaps = 0;
  double total = 0;
  TarrayD sil;
};

void TkmedoidsForm::recompute(bool first) {
  auto run = std::make_shared<Tkmedoidsrun>();
  const int index = corrCombo->currentIndex();
  const distanceindex& entry = distanceindices().at(static_cast<std::size_t>(index));
  for (const QString& t : arr->datatypes)
    run->types.push_back(t.toStdString());
  // "Mixed" asks its user for its indices here, at every computation; the distances are the task's.
  if (std::string(entry.label) == "Mixed") choosemixedindices(run->types, n, run->mixed, this);
  run->x = arr->arr;
  const std::int32_t rows = m, columns = n, k = nc;
  frame.task->start(
      {},
      [run, &entry, rows, columns, k](Ttaskcontrol& control) {
        // The bar: the distances to 20 %, the build to 50 %, the swaps (as many as it takes) and the
        // silhouette the rest.
        {
          distanceoptions options;
          options.quiet = false;
          options.datatypes = &run->types;
          options.reuse = true;
          options.mixedpositions = &run->mixed;
          std::int32_t err = 0;
          const Tdistanceprogress scope(
              [&control](double done, double total) { control.step(0.2 * done, total); });
          entry.distance(run->x, run->cmat, rows, columns, err, options);
          if (err != 0) {
            run->failed = true;
            return;
          }
          run->x = TarrayDD();
        }
        pambuild(run->cmat, rows, k, run->mm,
                 [&control](double done, double total) { control.step(0.2 + 0.3 * done / total, 1); });
        run->buildmm = run->mm;
        run->swaps =
            pamswap(run->cmat, rows, k, run->mm, maxswaps, [&control](std::int32_t swaps, double done) {
              control.step(0.5 + 0.4 * (1 - std::pow(0.7, swaps + done)), 1);
            });
        run->total = pamassign(run->cmat, rows, k, run->mm, run->clustering);
        silhouettewidths(
            rows, k, run->clustering, [c = &run->cmat](std::int32_t i, std::int32_t j) { return (*c)[i][j]; },
            run->sil, [&control, rows](std::int32_t i) { control.step(0.9 + 0.1 * (i - 1) / rows, 1); });
      },
      [this, run, first, k](bool completed) {
        if (completed && run->failed) platform::showerror(QStringLiteral("Error in distance computation"));
        if (!completed || run->failed) {
          if (first) hide();
          return;
        }
        runguarded(
            [&] {
              nc = k;
              cmat = std::move(run->cmat);
              mm = std::move(run->mm);
              buildmm = std::move(run->buildmm);
              swaps = run->swaps;
              clustering = std::move(run->clustering);
              wgssLabel->setText(QString::fromStdString(formatg(run->total, 5)));
              fillgrid();
              silhouette->takesilhouette(std::move(run->sil), *arr, m, nc, clustering, silLabel);
              silhouette->plotsilhouette();
            },
            {}, fpcheck::off);
      });
}

void TkmedoidsForm::fillgrid() { frame.fillgrid(arr->rownames, clustering, m); }

}  // namespace lumo
