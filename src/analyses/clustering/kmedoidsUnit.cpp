#include "analyses/clustering/kmedoidsUnit.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>
#include <string>
#include <vector>

#include "analyses/clustering/silhouette.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/windoworder.h"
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
  if (!recompute()) return;
  show();
  bringtofront(this);
}

void TkmedoidsForm::groupSpinChange() {
  if (!arr) return;
  nc = groupSpin->value();
  recompute();
}

bool TkmedoidsForm::recompute() {
  bool done = false;
  runguarded(
      [this, &done] {
        if (!compute()) return;
        fillgrid();
        silhouette->computesilhouette(
            *arr, m, nc, clustering, [c = &cmat](std::int32_t i, std::int32_t j) { return (*c)[i][j]; },
            silLabel);
        silhouette->plotsilhouette();
        done = true;
      },
      {}, fpcheck::off);
  return done;
}

bool TkmedoidsForm::compute() {
  const distanceindex& entry = distanceindices().at(static_cast<std::size_t>(corrCombo->currentIndex()));
  std::vector<std::string> types;
  for (const QString& t : arr->datatypes)
    types.push_back(t.toStdString());
  distanceoptions options;
  options.quiet = false;
  options.datatypes = &types;
  options.reuse = false;  // "Mixed" asks for its indices at every computation
  options.owner = this;
  TarrayDD distances;
  std::int32_t err = 0;
  entry.distance(arr->arr, distances, m, n, err, options);
  if (err != 0) {
    platform::showerror(QStringLiteral("Error in distance computation"));
    return false;
  }
  cmat = std::move(distances);
  pambuild(cmat, m, nc, mm);
  buildmm = mm;
  swaps = pamswap(cmat, m, nc, mm, maxswaps);
  const double total = pamassign(cmat, m, nc, mm, clustering);
  wgssLabel->setText(QString::fromStdString(formatg(total, 5)));
  return true;
}

void TkmedoidsForm::fillgrid() { frame.fillgrid(arr->rownames, clustering, m); }

}  // namespace lumo
