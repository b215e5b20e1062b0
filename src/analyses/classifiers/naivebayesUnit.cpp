/*
 * Runs the naive Bayes window: execute takes a checked copy, stores its size and calls compute,
 * which fits the classifier and passes its answers to the shared frame.
 */
#include "analyses/classifiers/naivebayesUnit.h"

#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/windoworder.h"
#include "numlib/classifiers.h"

namespace lumo {

TnaivebayesForm::TnaivebayesForm(QWidget* owner)
    : QWidget(owner, Qt::Window),
      frame(this, QStringLiteral("naivebayesForm"), QStringLiteral("Naive Bayes classification"),
            QStringLiteral("naivebayes.html")) {
  Layout1 = frame.Layout1;
  knnGrid = frame.knnGrid;
  jackLabel = frame.jackLabel;
  bottomPanel = frame.bottomPanel;
}

TnaivebayesForm::~TnaivebayesForm() {
  // The main window may already be gone when this one is destroyed.
  if (arr && mainForm()) mainForm()->freearray(arr);
}

void TnaivebayesForm::execute() {
  if (!takeclassifiercopy(arr, misscnt)) return;
  m = arr->numrows;
  n = arr->numcolumns;
  // Needs m, n and misscnt of the new copy, so it follows their assignment.
  compute();
  show();
  bringtofront(this);
}

void TnaivebayesForm::compute() {
  if (!arr) return;
  // Undefined scores are NaN and lose every comparison, so no floating-point check.
  runguarded(
      [this] {
        const Tnaivebayes nb(arr->arr, m, n, arr->group1nums, arr->numgroups1);
        // The lambda borrows nb, which outlives the call; m - misscnt is the number of training
        // rows.
        frame.showresults(*arr, [&](std::int32_t u) { return nb.classify(arr->arr[u]); }, nb.leaveoneoutcorrect(),
                          m - misscnt);
      },
      {}, fpcheck::off);
}

}  // namespace lumo
