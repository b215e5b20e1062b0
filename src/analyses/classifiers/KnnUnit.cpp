#include "analyses/classifiers/KnnUnit.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>
#include <memory>
#include <string>

#include "analyses/multitests/distancerows.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "numlib/distances.h"

namespace lumo {

namespace {

QRadioButton* radio(const char* name, const char* caption, QVBoxLayout* layout) {
  auto* r = withname(new QRadioButton(QLatin1String(caption)), name);
  layout->addWidget(r);
  return r;
}

}  // namespace

TknnForm::TknnForm(QWidget* owner)
    : QWidget(owner, Qt::Window),
      frame(this, QStringLiteral("knnForm"), QStringLiteral("K-nearest neigbors classification"),
            QStringLiteral("knn.html")) {
  Layout1 = frame.Layout1;
  knnGrid = frame.knnGrid;
  jackLabel = frame.jackLabel;
  bottomPanel = frame.bottomPanel;
  QWidget* panel = frame.panel;
  QVBoxLayout* ol = frame.options;
  ol->addWidget(new QLabel(QStringLiteral("Neighbors K:"), panel));
  kSpin = withname(new QSpinBox(panel), "kSpin");
  kSpin->setRange(1, 20);
  kSpin->setValue(2);
  kSpin->setKeyboardTracking(false);
  ol->addWidget(kSpin);
  computeButton = withname(new QPushButton(QStringLiteral("Recompute"), panel), "computeButton");
  computeButton->setAutoDefault(false);
  ol->addWidget(computeButton);
  ol->addWidget(new QLabel(QStringLiteral("Distance index"), panel));
  corrCombo = withname(new QComboBox(panel), "corrCombo");
  for (const std::string& label : distancelabels())
    corrCombo->addItem(QString::fromStdString(label));
  corrCombo->setMaxVisibleItems(24);
  ol->addWidget(corrCombo);
  auto* group = withname(new QGroupBox(QStringLiteral("Weighting"), panel), "weightingGroup");
  auto* gl = new QVBoxLayout(group);
  noneRadio = radio("noneRadio", "None", gl);
  dudaniRadio = radio("dudaniRadio", "Dudani 1976", gl);
  gouRadio = radio("gouRadio", "Gou et al.", gl);
  inverseRadio = radio("inverseRadio", "Inverse", gl);
  dudaniRadio->setChecked(true);
  ol->addWidget(group);
  // K, the index and the weighting count from the next "Recompute".
  connect(computeButton, &QPushButton::clicked, this, &TknnForm::computeButtonClick);
}

TknnForm::~TknnForm() {
  if (arr && mainForm()) mainForm()->freearray(arr);
}

knnweighting TknnForm::weighting() const {
  if (noneRadio->isChecked()) return knnweighting::none;
  if (gouRadio->isChecked()) return knnweighting::gou;
  if (inverseRadio->isChecked()) return knnweighting::inverse;
  return knnweighting::dudani;
}

void TknnForm::execute() {
  if (!takeclassifiercopy(arr, misscnt)) return;
  m = arr->numrows;
  n = arr->numcolumns;
  {
    const QSignalBlocker blocker(kSpin);
    kSpin->setMaximum(m - misscnt - 1);
  }
  compute();
  show();
  bringtofront(this);
}

void TknnForm::compute() {
  if (!arr) return;
  runguarded(
      [this] {
        TarrayDD matrix;
        const std::unique_ptr<Tdistancerows> d = groupdistancerows(*arr, corrCombo->currentIndex(), this, matrix);
        if (!d) return;
        const std::int32_t k = kSpin->value();
        const knnweighting w = weighting();
        Tknnclassifier knn(*d, arr->group1nums, arr->numgroups1);
        const std::int32_t correct = knn.leaveoneoutcorrect(k, w);
        frame.showresults(*arr, [&](std::int32_t u) { return knn.classify(u, k, w); }, correct, m - misscnt);
      },
      {}, fpcheck::off);
}

}  // namespace lumo
