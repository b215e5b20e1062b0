#include "analyses/clustering/kmeansUnit.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>

#include "analyses/clustering/silhouette.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/windoworder.h"
#include "numlib/descriptivestats.h"
#include "numlib/numtext.h"
#include "numlib/partition.h"
#include "numlib/randomgenerators.h"
#include "platform/dialogs.h"
#include "platform/named.h"

namespace lumo {

namespace {

QString num(double x) { return QString::fromStdString(formatg(x, 5)); }

// A caption and its value label, one above the other.
QLabel* valuelabel(QWidget* parent, QVBoxLayout* layout, const char* caption, const char* name) {
  layout->addWidget(new QLabel(QLatin1String(caption), parent));
  auto* value = named(new QLabel(parent), name);
  layout->addWidget(value);
  return value;
}

// Whether every cluster holds rows of equal values (xx is [dimension][row]): only then is a within-
// cluster sum of squares of 0 true rather than squares too small for a double.
bool equalwithinclusters(const TarrayDD& xx, const TarrayI& c, std::int32_t dims, std::int32_t rows,
                         std::int32_t k) {
  TarrayI first(k + 1, 0);
  for (std::int32_t r = 1; r <= rows; ++r) {
    std::int32_t& f = first.at(c.at(r));
    if (f == 0) {
      f = r;
      continue;
    }
    for (std::int32_t i = 1; i <= dims; ++i)
      if (xx.at(i, r) != xx.at(i, f)) return false;
  }
  return true;
}

}  // namespace

TkmeansForm::TkmeansForm(QWidget* owner)
    : QWidget(owner, Qt::Window),
      frame(this, QStringLiteral("K-means clustering"), QStringLiteral("k-means"), "kmeansGrid",
            QStringLiteral("kmeans.html")) {
  setObjectName(QStringLiteral("kmeansForm"));
  TabControl1 = frame.TabControl1;
  Layout1 = frame.Layout1;
  kmeansGrid = frame.grid;
  groupSpin = frame.groupSpin;
  silhouette = frame.silhouette.get();
  bottomPanel = frame.bottomPanel;
  QWidget* panel = frame.panel;
  QVBoxLayout* pl = frame.panellayout;
  pl->addWidget(new QLabel(QStringLiteral("Random seed:"), panel));
  seedCombo = named(new QComboBox(panel), "seedCombo");
  seedCombo->addItem(QStringLiteral("None"));
  for (int k = 1; k <= 20; ++k)
    seedCombo->addItem(QString::number(k));
  pl->addWidget(seedCombo);
  computeButton = named(new QPushButton(QStringLiteral("Recompute"), panel), "computeButton");
  computeButton->setAutoDefault(false);
  pl->addWidget(computeButton);
  wgssLabel = valuelabel(panel, pl, "WGSS:", "wgssLabel");
  fLabel = valuelabel(panel, pl, "F:", "fLabel");
  varLabel = valuelabel(panel, pl, "Var %:", "varLabel");
  silLabel = valuelabel(panel, pl, "Av. silh.:", "silLabel");
  pl->addStretch(1);

  connect(groupSpin, &QSpinBox::valueChanged, this, &TkmeansForm::groupSpinChange);
  connect(seedCombo, &QComboBox::currentIndexChanged, this, &TkmeansForm::seedComboChange);
  connect(computeButton, &QPushButton::clicked, this, &TkmeansForm::computeButtonClick);
}

TkmeansForm::~TkmeansForm() {
  if (arr && mainForm()) mainForm()->freearray(arr);
}

void TkmeansForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  // The new selection replaces the window's copy only once it passes, so that a refused one leaves
  // an open window computing from the data it shows.
  TmyarrayP temp;
  if (!m->getarray(temp, false)) return;
  m->freearray(arr);
  arr = std::move(temp);
  meansubstitute(arr->arr);
  // The partition and the silhouette do not change with the scale, but squared differences of
  // values near 1e-300 underflow to 0: the data are divided by a power of two near their largest
  // magnitude (exactly), and the sums of squares shown multiplied back.
  double largest = 0;
  for (std::int32_t r = 1; r <= arr->numrows; ++r)
    for (std::int32_t i = 1; i <= arr->numcolumns; ++i)
      largest = std::max(largest, std::fabs(arr->arr.at(r, i)));
  unit = largest > 0 && std::isfinite(largest) ? std::ldexp(1.0, std::ilogb(largest)) : 1;
  for (std::int32_t r = 1; r <= arr->numrows; ++r)
    for (std::int32_t i = 1; i <= arr->numcolumns; ++i)
      arr->arr.at(r, i) /= unit;
  computeButton->setEnabled(seedCombo->currentIndex() == 0);
  n = arr->numrows;
  d = arr->numcolumns;
  {
    const QSignalBlocker blocker(groupSpin);
    groupSpin->setMaximum(n);
  }
  nc = groupSpin->value();
  recompute();
  show();
  bringtofront(this);
}

void TkmeansForm::groupSpinChange() { recompute(); }

void TkmeansForm::seedComboChange() {
  const int entry = seedCombo->currentIndex();
  computeButton->setEnabled(entry == 0);
  // A numbered seed gives the same sequence of centres every time it is chosen.
  startrun(entry);
}

void TkmeansForm::computeButtonClick() { recompute(); }

void TkmeansForm::recompute() { startrun(0); }

// What one run reads and makes, held by the task so that nothing of the window is touched from it.
struct Tkmeansrun {
  TarrayDD x;  // the rows, for the silhouette's distances
  TarrayI c, startrows;
  double wgss = 0, totss = 0;
  bool underflow = false;  // the within-cluster squares fell below the range of a double
  TarrayD sil;
};

void TkmeansForm::startrun(int seed) {
  if (!arr) return;
  auto run = std::make_shared<Tkmeansrun>();
  run->x = arr->arr;
  const std::int32_t rows = n, dims = d, k = groupSpin->value();
  frame.task->start(
      {},
      [run, rows, dims, k, seed](Ttaskcontrol& control) {
        // Seeded here, after any earlier run has ended, so that no two runs draw from the second
        // generator at once.
        if (seed > 0) {
          secondrandomseed(static_cast<std::uint32_t>(seed));
          secondrandomint(1000);
        }
        TarrayDD xx(dims + 1, rows + 1);
        for (std::int32_t r = 1; r <= rows; ++r)
          for (std::int32_t i = 1; i <= dims; ++i)
            xx.at(i, r) = run->x.at(r, i);
        TarrayDD z;
        kmeanscentres(xx, k, z, &run->startrows);
        // The passes until none moves a row are not known beforehand: the bar approaches their
        // share; the silhouette's rows fill the rest.
        const bool widths = rows <= maxsilhouetterows;
        const double share = widths ? 0.3 : 1;
        kmeanspasses(xx, k, z, run->c, [&control, share](std::int64_t passes) {
          control.step(share * (1 - std::pow(0.8, static_cast<double>(passes))), 1);
        });
        run->wgss = withinss(xx, run->c, z);
        run->totss = totalss(xx);
        // Values of magnitudes far apart (a 1E300 cell among values near 1) leave the others' squared
        // differences at 0 after the scaling: no perfect clustering to show.
        run->underflow = run->wgss == 0 && !equalwithinclusters(xx, run->c, dims, rows, k);
        if (run->underflow) return;
        if (widths)
          silhouettewidths(
              rows, k, run->c,
              [a = &run->x, dims](std::int32_t i, std::int32_t j) {
                return normdiff((*a)[i], (*a)[j], dims);
              },
              run->sil,
              [&control, share, rows](std::int32_t i) {
                control.step(share + (1 - share) * (i - 1) / rows, 1);
              });
      },
      [this, run, k](bool completed) {
        if (!completed) return;
        if (run->underflow) {
          platform::showerror(
              QStringLiteral("The values differ too widely in magnitude for their sums of squares"));
          return;
        }
        // Emptied clusters have NaN centres, which never win a comparison: no floating-point check.
        runguarded([&] { showrun(*run, k); }, {}, fpcheck::off);
      });
}

void TkmeansForm::showrun(Tkmeansrun& run, std::int32_t k) {
  nc = k;
  c = std::move(run.c);
  startrows = std::move(run.startrows);
  wgss = run.wgss;
  totss = run.totss;
  if (n <= maxsilhouetterows) {
    silhouette->takesilhouette(std::move(run.sil), *arr, n, nc, c, silLabel);
  } else {
    // Every row's width needs its distance to every other row: time in the square of the rows.
    static_assert(maxsilhouetterows == 10000, "the note names the limit");
    silhouette->clearsilhouette(
        silLabel,
        QStringLiteral("The silhouette is not computed for more than 10,000 rows: its time grows with "
                       "the square of the number of rows"));
  }
  fillgrid();
  if (n <= maxsilhouetterows) silhouette->plotsilhouette();
}

void TkmeansForm::fillgrid() {
  frame.fillgrid(arr->rownames, c, n);
  wgssLabel->setText(num(wgss * unit * unit));
  if (nc == 1) {
    fLabel->setText(QStringLiteral("0"));
    varLabel->setText(QStringLiteral("0"));
  } else if (wgss != 0) {
    fLabel->setText(num((totss - wgss) / wgss));
    varLabel->setText(num(100 * (totss - wgss) / totss));
  } else {
    fLabel->setText(QStringLiteral("inf"));
    varLabel->setText(QStringLiteral("100"));
  }
}

}  // namespace lumo
