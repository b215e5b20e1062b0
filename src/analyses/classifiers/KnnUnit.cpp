/*
 * Shows a window that classifies rows of unknown group by their K nearest neighbours among the
 * rows of known group. Opening it takes a copy of the selection and starts a run at once; later
 * runs start from the button, with the options as they then stand. Each run copies the data and
 * the options first, so the background task reads neither the widgets nor the window's array. The
 * task makes the distances, counts the training rows classified correctly with each left out, then
 * classifies the unknown rows. Its results pass through a shared record to a completion step,
 * which fills the window.
 */
#include "analyses/classifiers/KnnUnit.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "analyses/common/distancebyindex.h"
#include "analyses/common/distancerows.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "numlib/distanceprogress.h"
#include "numlib/distances.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

// The button is made without a parent; adding it to the layout of a group box gives it that
// parent, which also makes the buttons of the box exclusive.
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
  // The position in this list is what compute passes on as the distance index, so the items must
  // keep the order of distancelabels.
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
  ProgressBar1 = bottomPanel->progressbar(QStringLiteral("ProgressBar1"));
  task_ = std::make_unique<Tpooltask>(this, processing, ProgressBar1);
  task_->addstopbutton();
}

TknnForm::~TknnForm() {
  // The task goes before the rest of the window, because its completion step uses the frame.
  task_.reset();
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
    // A training row left out has only the other training rows as neighbours: 30 rows with 4 of
    // unknown group leave 26 for training, so K goes up to 25. Lowering the maximum can change the
    // value, hence the blocked signals.
    kSpin->setMaximum(m - misscnt - 1);
  }
  compute();
  show();
  bringtofront(this);
}

namespace {

// What one classification reads and makes, held by the task: its own copy of the rows, so that a
// new selection taken meanwhile frees nothing it reads.
struct knnrun {
  Tmyarray data;
  TarrayDD matrix;                      // the distances, for the indices that keep them
  std::array<std::int32_t, 4> mixed{};  // the indices "Mixed" was given
  // Declared after data and matrix, from which it is made, so it is destroyed before them.
  std::unique_ptr<Tdistancerows> d;
  bool failed = false;  // the index failed
  std::int32_t correct = 0;
  std::vector<std::int32_t> classes;  // the group given to each row of unknown group
};

}  // namespace

void TknnForm::compute() {
  if (!arr) return;
  // Both functions given to the task share this record, which keeps it alive until the completion
  // step is done with it.
  auto run = std::make_shared<knnrun>();
  run->data = *arr;
  const int index = corrCombo->currentIndex();
  // "Mixed" asks for its indices here; the distances are the task's.
  run->mixed = askmixedindices(run->data, index, this);
  const std::int32_t k = kSpin->value(), training = m - misscnt, ngroups = arr->numgroups1;
  const knnweighting w = weighting();
  task_->start(
      {},
      [run, index, k, w, ngroups, training](Ttaskcontrol& control) {
        // One bar: the distances to 20 %, the training rows left out and the rows classified the rest.
        {
          // The inner block ends this progress scope before the classification starts reporting
          // its own share of the bar.
          const Tdistanceprogress scope(
              [&control](double done, double total) { control.step(0.2 * done, total); });
          run->d = taskdistancerows(run->data, index, run->mixed, run->matrix);
        }
        if (!run->d) {
          run->failed = true;
          return;
        }
        Tknnclassifier knn(*run->d, run->data.group1nums, ngroups);
        const std::vector<std::int32_t> unknown = unknownrows(run->data);
        const double total = static_cast<double>(training) + static_cast<double>(unknown.size());
        const auto step = [&control, total](double done) {
          // With 26 training and 4 unknown rows, 15 rows done give 0.2 + 0.8 * 15 / 30 = 0.6. The
          // max avoids dividing by zero when there are no rows.
          control.step(0.2 + 0.8 * done / std::max(total, 1.0), 1);
        };
        run->correct = knn.leaveoneoutcorrect(k, w, [&](std::int32_t done) { step(done); });
        // Indexed by row number from 1, hence the extra element; rows of known group keep 0.
        run->classes.assign(static_cast<std::size_t>(run->data.numrows) + 1, 0);
        // Counting goes on from the training rows, so the bar does not jump back.
        double done = training;
        for (std::int32_t u : unknown) {
          step(done++);
          run->classes[static_cast<std::size_t>(u)] = knn.classify(u, k, w);
        }
      },
      [this, run, training](bool completed) {
        // A run that did not complete leaves the results already shown in place.
        if (!completed) return;
        if (run->failed) {
          platform::showerror(QStringLiteral("Error in distance computation"));
          return;
        }
        runguarded(
            [&] {
              frame.showresults(
                  run->data, [&](std::int32_t u) { return run->classes.at(static_cast<std::size_t>(u)); },
                  run->correct, training);
            },
            {}, fpcheck::off);
      });
}

}  // namespace lumo
