/*
 * Tests whether groups of rows differ by a permutation test on their squared distances, overall
 * and for each pair of groups. execute takes a grouped copy of the selection and calls compute,
 * which reads the options, asks for any mixed indices in the window's thread and starts a task.
 * The task fills a shared run record with distances, the overall result and the pair results; its
 * completion callback writes the report and moves the pairs into the form. fillstringgrid then
 * shows those stored pairs, and can do so again for another table choice without a new run.
 */
#include "analyses/multitests/permanovaUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "analyses/common/distancebyindex.h"
#include "analyses/multitests/permpairs.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "app/windowparts.h"
#include "numlib/distances.h"
#include "numlib/numtext.h"
#include "numlib/permtests.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

QString num(double x) { return QString::fromStdString(formatg(x, 4, 2)); }
namespace permanovaunit {
QString line(const QString& label, const QString& value) {
  return label + QStringLiteral("<ind x=\"200\">") + value + QStringLiteral("<br>");
}
}  // namespace permanovaunit

// Squares in place, so it must be applied once to each matrix, before its test.
void square(TarrayDD& d, int n) {
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      d[i][j] *= d[i][j];
}

// What one run reads and makes, held by the task so that nothing of the window is touched from it.
struct permanovarun {
  Tmyarray data;      // the selection, for distances the task takes itself
  Tmixedasked mixed;  // the indices "Mixed" was given for each matrix
  bool failed = false;
  TarrayDD D;  // the squared distances of all rows
  TarrayI g, groupn;
  std::vector<Tpairblock> blocks;
  permanovaresult r;
  Tpairwise pairs;
};

}  // namespace

TpermanovaForm::TpermanovaForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("permanovaForm"), QStringLiteral("One-way PERMANOVA"), 560, 400);
  Layout1 = withname(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(Layout1);

  auto* summarytab = new QWidget;
  TMSFMXHTMLText1 = withname(new Treportview(summarytab), "TMSFMXHTMLText1");
  // Stands in the report until the first run has something to say.
  TMSFMXHTMLText1->settext(QStringLiteral("Computing ..."));
  auto* options = new QWidget(summarytab);
  auto* ol = new QVBoxLayout(options);
  ol->addWidget(new QLabel(QStringLiteral("Permutation N:"), options));
  NEdit = withname(new QLineEdit(QStringLiteral("9999"), options), "NEdit");
  ol->addWidget(NEdit);
  recomputeButton = withname(new QPushButton(QStringLiteral("Recompute"), options), "recomputeButton");
  recomputeButton->setAutoDefault(false);
  ol->addWidget(recomputeButton);
  ol->addWidget(new QLabel(QStringLiteral("Similarity index"), options));
  corrCombo = addindexcombo(options);
  ol->addWidget(corrCombo);
  repmeasCheck = namedcheckbox("repmeasCheck", "Repeated measures");
  repmeasCheck->setParent(options);
  ol->addWidget(repmeasCheck);
  ol->addStretch();
  auto* sl = new QHBoxLayout(summarytab);
  sl->addWidget(TMSFMXHTMLText1, 1);
  sl->addWidget(options);
  TabControl1->addTab(summarytab, QStringLiteral("Summary"));

  pairwiseCombo = addpermutationpairscombo(QStringLiteral("pairwiseCombo"), QStringLiteral("F values"));
  pairGrid =
      addgridpage(TabControl1, QStringLiteral("pairGrid"), QStringLiteral("Pairwise"), {pairwiseCombo});

  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("permanova.html"));
  TMSFMXProgressBar1 = bottomPanel->progressbar(QStringLiteral("TMSFMXProgressBar1"));
  placecontent(this, Layout1, bottomPanel);
  // The task works with the processing flag and the progress bar, so the bar has to exist by now.
  task_ = std::make_unique<Tpooltask>(this, processing, TMSFMXProgressBar1);
  showstopped(task_->addstopbutton(), TMSFMXHTMLText1);

  bottomPanel->copyhandler = [this] { copyButtonClick(); };
  // The permutation count, the index and the repeated-measures box are read at the start of
  // compute, so a change to them takes effect at the next Recompute. The pairwise choice needs no
  // run and just refills the grid.
  connect(recomputeButton, &QPushButton::clicked, this, &TpermanovaForm::compute);
  connect(pairwiseCombo, &QComboBox::currentIndexChanged, this, &TpermanovaForm::fillstringgrid);
}

TpermanovaForm::~TpermanovaForm() {
  if (arr && mainForm()) mainForm()->freearray(arr);
}

void TpermanovaForm::execute() {
  if (!takegroupedcopy(this, arr, 4, "At least four rows required", "At least two groups required", 1))
    return;
  // Kept as members because compute and the grid use them again after execute has returned.
  M = arr->numrows;
  N = arr->numcolumns;
  pg = arr->numgroups1;
  show();
  compute();
}

void TpermanovaForm::compute() {
  if (!arr) return;
  int count = 0;
  // Text that cannot be read as an integer ends the call before a run starts, and the results
  // shown so far stay.
  if (!platform::readinteger(NEdit->text(), count)) return;
  const std::int64_t P = count;
  const bool repeated = repmeasCheck->isChecked();
  const int index = corrCombo->currentIndex();
  const TarrayI g0 = arr->group1nums;
  // Slot 0 is unused by the 1-based groups. The group numbers index this array directly, so they
  // must not exceed pg.
  TarrayI groupn(pg + 1, 0);
  for (int i = 1; i <= M; ++i)
    ++groupn[g0[i]];
  // Repeated measures treat the groups as the same subjects, so each must have as many rows as
  // group 1. Sizes 5, 5 and 4 stop here with a message.
  if (repeated)
    for (int k = 2; k <= pg; ++k)
      if (groupn[k] != groupn[1]) {
        platform::showerror(QStringLiteral("Repeated measures requires equal N in each group"));
        // The box is cleared so that the next Recompute can go ahead as a plain test; the blocker
        // keeps this from sending a change signal.
        const QSignalBlocker blocker(repmeasCheck);
        repmeasCheck->setChecked(false);
        return;
      }
  // Local copies let the task capture the sizes by value and leave the form's members alone.
  const int k = pg, n = M;
  // Shared by the work and completion callbacks, so the record lives as long as either of them
  // needs it.
  auto run = std::make_shared<permanovarun>();
  runguarded(
      [&] {
        run->g = g0;
        run->groupn = groupn;
        // "Mixed" asks its user for its indices here, for all rows and for every pair; the
        // distances, and the permutations, run as the task.
        run->mixed = askgroupmixedindices(*arr, k, index, this);
        run->data = *arr;
        // Prepares the pair tables for k groups before the task stores into them.
        resetpairs(run->pairs, k);
        task_->start(
            {},
            [run, P, n, k, repeated, index](Ttaskcontrol& control) {
              // One bar for the whole run: the distances to 10 %, those of the pairs to 20 %, then the
              // permutations of the test and of every pair.
              if (!taskdistances(
                      run->data, run->g, k, index, run->mixed,
                      [&control](double share) { control.step(0.2 * share, 1); }, run->D, run->blocks)) {
                // The task just records the failure; the message box is left to the completion
                // callback.
                run->failed = true;
                return;
              }
              // The distances are all that is used from here on, so the copy of the selection is
              // released.
              run->data = Tmyarray();
              // The sums of squares are built from squared distances, in the whole matrix as in
              // the block of each pair.
              square(run->D, n);
              for (Tpairblock& b : run->blocks)
                square(b.d, b.n);
              const double perm = static_cast<double>(std::max<std::int64_t>(P, 0));
              // The overall test and each pair count as one equal share. Three groups have 3
              // pairs, so 9999 permutations make a total of 39996, and the bar stands at 0.2 + 0.8
              // / 4 = 0.4 when the overall test is done. With no permutations the total is 0,
              // which the lower limit of 1 in permstep keeps out of the division.
              const double total = perm * (static_cast<double>(run->blocks.size()) + 1);
              auto permstep = [&](double done) { control.step(0.2 + 0.8 * done / std::max(total, 1.0), 1); };
              run->r = permanovatest(run->D, run->g, run->groupn, n, k, repeated, P,
                                     [&](std::int64_t i) { permstep(static_cast<double>(i)); });
              // The pairs are not tried when the overall test has no error term; the completion
              // callback reports why.
              if (run->r.zeroerror) return;
              for (std::size_t b = 0; b < run->blocks.size(); ++b) {
                Tpairblock& pb = run->blocks[b];
                // Pair 0 starts one share in, behind the overall test, so the bar keeps moving
                // forward from one test to the next.
                const double offset = perm * (static_cast<double>(b) + 1);
                const permanovaresult pr = permanovatest(
                    pb.d, pb.h, run->groupn, pb.n, 2, repeated, P,
                    [&](std::int64_t i) { permstep(offset + static_cast<double>(i)); },
                    permutationscheme::transpositions);
                // Without an error term the pair has no F and nothing to permute: p is 1.
                if (pr.zeroerror)
                  storepair(run->pairs, k, pb.i, pb.j, 1.0, std::numeric_limits<double>::quiet_NaN());
                else
                  storepair(run->pairs, k, pb.i, pb.j, pr.p, pr.F);
              }
              // Comes after the loop, once every pair has been stored.
              marksequential(run->pairs, k);
            },
            [this, run, P, repeated](bool completed) {
              // A run that was stopped or replaced leaves the form's pairs as they were.
              if (!completed) return;
              if (run->failed) {
                platform::showerror(QStringLiteral("Error in distance computation"));
                return;
              }
              const permanovaresult& r = run->r;
              // Both failures return before the report and the pairs are assigned, so half a
              // result is not shown.
              if (r.zeroerror) {
                platform::showerror(QStringLiteral("Zero within-group sum of squares"));
                return;
              }
              QString report = QStringLiteral("<b>PERMANOVA</b><br><br>");
              report +=
                  permanovaunit::line(QStringLiteral("<b>Permutation <i>N</i>:</b>"), QString::number(P));
              report += permanovaunit::line(QStringLiteral("<b>Total sum of squares:</b>"), num(r.sst));
              report +=
                  permanovaunit::line(QStringLiteral("<b>Within-group sum of squares:</b>"), num(r.ssw));
              // The error sum of squares is listed for repeated measures alone, where it is kept
              // apart from the within-group sum.
              if (repeated)
                report += permanovaunit::line(QStringLiteral("<b>Error sum of squares:</b>"), num(r.sse));
              report += permanovaunit::line(QStringLiteral("<b><i>F</i>:</b>"), num(r.F));
              report += permanovaunit::line(QStringLiteral("<b><i>p</i> (same):</b>"), num(r.p));
              TMSFMXHTMLText1->settext(report);
              // Moved, not copied, as the run record is finished with; the grid must be filled
              // after this.
              pairs = std::move(run->pairs);
              fillstringgrid();
            });
      },
      {}, fpcheck::off);
}

void TpermanovaForm::fillstringgrid() {
  if (!arr) return;
  // Group numbers start at 1 but the name list at 0, so the first pg names belong to groups 1 to
  // pg.
  fillpermutationpairs(*pairGrid, arr->group1names.mid(0, pg), pairwiseCombo->currentIndex(), pairs);
}

void TpermanovaForm::copyButtonClick() { copyshownresult(Layout1, {}); }

}  // namespace lumo
