/*
 * Reads a quorum and a number of trials, subsamples each selected column in a background task and
 * shows the outcome as one table column per data column. execute swaps in the new selection and
 * calls compute, which checks the options, copies the counts and starts the task. The task appends
 * to a list it shares with the completion callback, and that callback gives the list to filltable.
 * The working function itself uses only its captured copies and the task control, not the form,
 * and should stay that way.
 */
#include "analyses/diversity/sqsUnit.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <memory>
#include <vector>

#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/reporttext.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "numlib/numtext.h"
#include "numlib/rarefaction.h"
#include "platform/dialogs.h"

namespace lumo {

TsqsForm::TsqsForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("sqsForm"), QStringLiteral("Shareholder quorum subsampling"), 520,
                     260);
  auto* content = new QWidget(this);
  content->setObjectName(QStringLiteral("Layout1"));
  sqsGrid = new Tresultgrid(content);
  sqsGrid->setObjectName(QStringLiteral("sqsGrid"));
  sqsGrid->setfixedrows(1);
  sqsGrid->setfixedcols(1);

  auto* options = new QWidget(content);
  // Written with the same decimal separator that compute uses to read the field, so the default is
  // accepted in a locale with a decimal comma too.
  quotaEdit = new QLineEdit(QString::fromStdString(formatfixed(0.5, 2, decimalseparator())), options);
  quotaEdit->setObjectName(QStringLiteral("quotaEdit"));
  trialsEdit = new QLineEdit(QStringLiteral("1000"), options);
  trialsEdit->setObjectName(QStringLiteral("trialsEdit"));
  singletonCheck = new QCheckBox(QStringLiteral("Ignore singletons"), options);
  singletonCheck->setObjectName(QStringLiteral("singletonCheck"));
  dominantCheck = new QCheckBox(QStringLiteral("Ignore dominant"), options);
  dominantCheck->setObjectName(QStringLiteral("dominantCheck"));
  computeButton = new QPushButton(QStringLiteral("Recompute"), options);
  computeButton->setObjectName(QStringLiteral("computeButton"));
  computeButton->setAutoDefault(false);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Quorum:"), quotaEdit);
  form->addRow(QStringLiteral("Trials:"), trialsEdit);
  auto* ol = new QVBoxLayout(options);
  ol->addLayout(form);
  ol->addWidget(singletonCheck);
  ol->addWidget(dominantCheck);
  ol->addWidget(computeButton);
  ol->addStretch(1);
  auto* layout = new QHBoxLayout(content);
  layout->addWidget(sqsGrid, 1);
  layout->addWidget(options);

  bottomPanel = new Tbottompanel(this, content, QStringLiteral("sqs.html"));
  ProgressBar1 = bottomPanel->progressbar(QStringLiteral("ProgressBar1"));
  placecontent(this, content, bottomPanel);
  // The task is handed processing and the progress bar, so the bar has to be created first.
  task_ = std::make_unique<Tpooltask>(this, processing, ProgressBar1);
  task_->addstopbutton();
  connect(computeButton, &QPushButton::clicked, this, &TsqsForm::compute);
}

TsqsForm::~TsqsForm() {
  // The task goes first, while the widgets and the flag it was given still exist and before the
  // columns are freed.
  task_.reset();
  if (columns && mainForm()) mainForm()->freecolumns(columns);
}

void TsqsForm::execute() {
  TmainForm* m = mainForm();
  if (!m || !m->replacecolumns(columns)) return;
  ncols = static_cast<int>(columns->columnlist.size());
  compute();
  show();
  bringtofront(this);
}

// Each check that fails returns before the task is started, so the table and a run already under
// way are left as they were.
void TsqsForm::compute() {
  // Recompute may be pressed when no selection is held.
  if (!columns) return;
  Tsqsoptions o;
  const QString quota = quotaEdit->text().trimmed();
  if (!strictstrtofloat(quota.toStdString(), decimalseparator(), o.quorum)) {
    platform::showerror(QStringLiteral("'%1' is not a valid floating point value").arg(quotaEdit->text()));
    return;
  }
  // Both ends are excluded: a quorum of 0 asks for no coverage, and a quorum of 1 for complete
  // coverage.
  if (o.quorum <= 0 || o.quorum >= 1) {
    platform::showerror(QStringLiteral("Quota must be >0 and <1"));
    return;
  }
  if (!platform::readinteger(trialsEdit->text(), o.trials)) return;
  // No trials leave no mean to take.
  if (o.trials < 1) {
    platform::showerror(QStringLiteral("Trials must be at least 1"));
    return;
  }
  o.ignoresingletons = singletonCheck->isChecked();
  o.ignoredominant = dominantCheck->isChecked();

  // The trials of all columns are the task's; the table and its messages wait for the hand-over,
  // which fills the columns up to the first that cannot be subsampled, as a run in turn would.
  struct Tcolumnresult {
    QString name;
    Tsqsresult r;
  };
  // Both functions given to the task own the list, so it lives as long as either of them does.
  // Each call makes its own list, which keeps the results of a replaced run out of the next one.
  auto results = std::make_shared<std::vector<Tcolumnresult>>();
  // The task reads its own copy of the counts: a new selection replaces the window's meanwhile.
  std::vector<std::pair<QString, TarrayD>> counts;
  for (const TcolumnP& column : columns->columnlist)
    counts.emplace_back(column->name, column->vec);
  task_->start(
      {},
      [results, counts = std::move(counts), o](Ttaskcontrol& control) {
        const auto n = static_cast<double>(counts.size());
        // Progress is measured in columns, with the trials as a fraction: in the third of four
        // columns (k = 2), after 500 of 1000 trials, the step is 2.5 of 4.
        for (std::size_t k = 0; k < counts.size(); ++k) {
          const Tsqsresult r = shareholderquorum(counts[k].second, o, [&](double t, double trials) {
            control.step(static_cast<double>(k) + t / trials, n);
          });
          // Stored before the status is looked at, so the column that ends the run is still in the
          // list and filltable can show its figures and its message. An empty column does not end
          // the run.
          results->push_back({counts[k].first, r});
          if (r.status == sqsstatus::allsingletons || r.status == sqsstatus::quotatoolarge ||
              r.status == sqsstatus::toomany)
            break;
        }
      },
      [this, results](bool completed) {
        // A run that did not complete leaves the table as it is.
        if (completed) filltable(*results);
      });
}

// A template because the element type is local to compute and cannot be named in the header. The
// body has to stay in this file, where its only call is.
template <class Results>
void TsqsForm::filltable(const Results& results) {
  Tresultgrid& grid = *sqsGrid;
  Tresultupdate bracket(grid);
  grid.clearcells();
  // The width follows the selection, not the results. If the run ended at the second of five
  // columns, the last three stay blank.
  grid.setsize(ncols + 1, 5);
  grid.Cells(0, 1) = QStringLiteral("N");
  grid.Cells(0, 2) = QStringLiteral("S_obs");
  grid.Cells(0, 3) = QStringLiteral("Good\u00B4s u");
  grid.Cells(0, 4) = QStringLiteral("S_SQS");
  for (std::size_t c = 0; c < results.size(); ++c) {
    // Column 0 holds the row labels, so result 0 goes to grid column 1.
    const int k = static_cast<int>(c) + 1;
    const Tsqsresult& r = results[c].r;
    grid.Cells(k, 0) = results[c].name;
    grid.Cells(k, 1) = QString::number(r.N);
    grid.Cells(k, 2) = QString::number(r.S);
    // Without individuals there is no coverage and nothing to draw.
    if (r.status == sqsstatus::empty) continue;
    // Tested before the coverage is written, so such a column shows only its name, N and S.
    if (r.status == sqsstatus::toomany) {
      platform::showerror(
          QStringLiteral("Column \"%1\": at most %2 individuals can be subsampled (it holds %3)")
              .arg(results[c].name, QStringLiteral("100,000,000"), QString::number(r.N)));
      return;
    }
    // With every individual left out as dominant u has no value either.
    if (std::isfinite(r.u)) grid.Cells(k, 3) = formatnumber(r.u, 4);
    // This and the next status are tested after u has been written, so the coverage the message
    // refers to can be read in the table.
    if (r.status == sqsstatus::allsingletons) {
      platform::showerror(QStringLiteral("Coverage is zero because all taxa are singletons"));
      return;
    }
    if (r.status == sqsstatus::quotatoolarge) {
      platform::showerror(QStringLiteral("SQS quota is too large relative to the estimated coverage"));
      return;
    }
    grid.Cells(k, 4) = formatnumber(r.sqs, 4);
  }
}

}  // namespace lumo
