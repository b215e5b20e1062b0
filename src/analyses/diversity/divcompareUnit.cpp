/*
 * Compares the diversity figures of two columns of counts in a window of its own and tests their
 * differences by permutation. execute() fetches a copy of the selection, accepts it only with
 * exactly two columns and keeps it in arr. compute() copies both columns out of arr and hands them
 * to the task, which fills a shared run record; fillgrid() writes that record to the grid once the
 * run has completed. Toggling the Unbiased box calls compute() again on the same arr, without
 * fetching the selection anew.
 */
#include "analyses/diversity/divcompareUnit.h"

#include <QCheckBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "numlib/diversitycompare.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

namespace divcompareunit {
constexpr std::int32_t replicates = 9999;
}  // namespace divcompareunit

// Entry r - 1 labels grid row r, and the same r indexes the figures and the p values in
// fillgrid(), so the order here must follow the row constants such as pTaxa and pDominance.
const char* const rowlabels[divpermrows] = {"Taxa S",         "Individuals",  "Dominance",    "Shannon H",
                                            "Evenness e^H/S", "Simpson indx", "Menhinick",    "Margalef",
                                            "Equitability J", "Fisher alpha", "Berger-Parker"};

namespace divcompareunit {
QString g4(double x) { return std::isfinite(x) ? QString::fromStdString(formatg(x, 4, 2)) : QString(); }
}  // namespace divcompareunit

// Column c of the copy with its missing cells as 0.
TarrayD samplecolumn(const Tmyarray& a, int c) {
  // Element 0 stays unused: rows count from 1 here as in the sheet copy, hence one element more
  // than there are rows.
  TarrayD x(a.numrows + 1);
  for (int r = 1; r <= a.numrows; ++r) {
    const double v = a.arr[r][c];
    x[r] = ismissing(v) ? 0 : v;
  }
  return x;
}

}  // namespace

TdivcompareForm::TdivcompareForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("divcompareForm"), QStringLiteral("Diversity permutation test"),
                     420, 380);
  auto* content = new QWidget(this);
  content->setObjectName(QStringLiteral("Layout1"));
  divpermGrid = new Tresultgrid(content);
  divpermGrid->setObjectName(QStringLiteral("divpermGrid"));
  // Four columns: the labels, one for each of the two samples, and the p values; the extra row
  // holds the headings.
  divpermGrid->setsize(4, divpermrows + 1);
  divpermGrid->setfixedrows(1);
  divpermGrid->setfixedcols(1);
  divpermGrid->setdefaultcolwidth(90);
  divpermGrid->Cells(3, 0) = QStringLiteral("Perm p(eq)");
  for (int r = 1; r <= divpermrows; ++r)
    divpermGrid->Cells(0, r) = QString::fromLatin1(rowlabels[r - 1]);
  unbiasCheck = namedcheckbox("unbiasCheck", "Unbiased");
  unbiasCheck->setParent(content);
  auto* layout = new QVBoxLayout(content);
  layout->addWidget(divpermGrid, 1);
  layout->addWidget(unbiasCheck);

  bottomPanel = new Tbottompanel(this, content, QStringLiteral("diversityperm.html"));
  TMSFMXProgressBar1 = bottomPanel->progressbar(QStringLiteral("TMSFMXProgressBar1"));
  placecontent(this, content, bottomPanel);
  task_ = std::make_unique<Tpooltask>(this, processing, TMSFMXProgressBar1);
  task_->addstopbutton();
  connect(unbiasCheck, &QCheckBox::toggled, this, &TdivcompareForm::compute);
}

TdivcompareForm::~TdivcompareForm() {
  // The task goes first, while the grid and the other members that its completion handler uses
  // still exist.
  task_.reset();
  if (arr && mainForm()) mainForm()->freearray(arr);
}

void TdivcompareForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  TmyarrayP copy;
  // Without a selection the window and its last results stay as they are.
  if (!m->getarray(copy, false)) return;
  // A refused copy is given back at once; arr still holds the previous selection, but the window
  // is hidden.
  if (copy->numcolumns != 2) {
    platform::showerror(QStringLiteral("Two columns must be selected"));
    m->freearray(copy);
    hide();
    return;
  }
  // The old copy is released only now that the new one has been accepted.
  m->freearray(arr);
  arr = std::move(copy);
  show();
  bringtofront(this);
  compute();
}

void TdivcompareForm::compute() {
  // The Unbiased box can be toggled before execute() has stored a selection.
  if (!arr) return;
  const bool unbiased = unbiasCheck->isChecked();
  // The names are taken now and travel with the run, so the headings belong to the same selection
  // as the figures even if arr is replaced meanwhile.
  const QString names[2] = {arr->colnames.value(0), arr->colnames.value(1)};
  // The figures and the permutations are the task's; the grid changes at the hand-over alone, so
  // that a stopped run leaves the last results standing.
  struct Trun {
    Tdivfigures f[2];
    Tdivpermutation p;
    bool permuted = false;
  };
  // Both lambdas share ownership of the record, so it lives until the later of them is gone.
  auto run = std::make_shared<Trun>();
  task_->start(
      {bottomPanel->closeButton},
      [run, unbiased, x1 = samplecolumn(*arr, 1), x2 = samplecolumn(*arr, 2)](Ttaskcontrol& control) {
        run->f[0] = divfigures(x1, unbiased);
        run->f[1] = divfigures(x2, unbiased);
        // With an empty sample there is nothing to permute: permuted stays false, and fillgrid()
        // then shows just the taxa and individuals.
        if (run->f[0].N == 0 || run->f[1].N == 0) return;
        run->p = divpermutation(x1, x2, unbiased, divcompareunit::replicates,
                                [&](double done, double total) { control.step(done, total); });
        run->permuted = true;
      },
      [this, run, names](bool completed) {
        if (completed) fillgrid(*run, names);
      });
}

template <class Run>
void TdivcompareForm::fillgrid(const Run& run, const QString (&names)[2]) {
  Tresultgrid& grid = *divpermGrid;
  Tresultupdate bracket(grid);
  // Clearing the three columns first means that the early returns below leave empty cells, not
  // values of an earlier run.
  for (int c = 1; c <= 3; ++c)
    for (int r = 1; r <= divpermrows; ++r)
      grid.Cells(c, r) = QString();
  grid.Cells(1, 0) = names[0];
  grid.Cells(2, 0) = names[1];
  for (int i = 0; i < 2; ++i) {
    grid.Cells(i + 1, pTaxa) = QString::number(run.f[i].S);
    grid.Cells(i + 1, pIndividuals) = QString::number(run.f[i].N);
  }
  if (!run.permuted) return;
  // A sample of a single individual divides by zero in its unbiased dominance: an empty cell.
  for (int i = 0; i < 2; ++i)
    for (int r = pDominance; r <= divpermrows; ++r)
      grid.Cells(i + 1, r) = divcompareunit::g4(run.f[i].value[r]);
  const Tdivpermutation& p = run.p;
  if (p.ifault == 1) {
    // The random tables keep the taxa's totals: a single taxon leaves nothing to shuffle.
    platform::showerror(QStringLiteral("The permutation needs at least two taxa with individuals"));
    return;
  }
  // For this and the other fault codes the figures of both samples are already in the grid; the p
  // column alone stays empty.
  if (p.ifault == 5) {
    platform::showerror(QStringLiteral("The permutation cannot run: the total count exceeds 200,000"));
    return;
  }
  if (p.ifault != 0) {
    platform::showerror(QStringLiteral("Error ") + QString::number(p.ifault) +
                        QStringLiteral(" in permutation"));
    return;
  }
  for (int r = 1; r <= divpermrows; ++r)
    grid.Cells(3, r) = r == pIndividuals ? QString::number(p.p[r]) : divcompareunit::g4(p.p[r]);
}

}  // namespace lumo
