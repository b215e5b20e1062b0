/*
 * Carries a two-way test from the selection to its report. The window is built first, then
 * taketwowaycopy fills the form's copy and sizes, and computetwowayanosim turns these into a run
 * of its own that the background task works on. The test passed in calls rankdist for each set of
 * rows it needs, with no owner because it is off the window's thread. Results travel back in the
 * shared run and reach the form only in the completion callback, so the form is written on one
 * side of the task and the run on the other.
 */
#include "analyses/multitests/twowayparts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <string>

#include "analyses/common/distancebyindex.h"
#include "analyses/multitests/permpairs.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/reportview.h"
#include "app/windowparts.h"
#include "numlib/distances.h"
#include "numlib/matrixhelpers.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"

namespace lumo {

void setuptwowaywindow(QWidget* window, Ttwowayform& f, const QString& name, const QString& caption,
                       const QString& helppage, const std::function<void()>& recompute) {
  setupcommandwindow(window, name, caption, 560, 340);
  f.Layout1 = withname(new QWidget(window), "Layout1");
  f.TMSFMXHTMLText1 = withname(new Treportview(f.Layout1), "TMSFMXHTMLText1");
  f.TMSFMXHTMLText1->settext(QStringLiteral("Computing ..."));
  auto* options = new QWidget(f.Layout1);
  auto* ol = new QVBoxLayout(options);
  ol->addWidget(new QLabel(QStringLiteral("Permutation N:"), options));
  f.NEdit = withname(new QLineEdit(QStringLiteral("9999"), options), "NEdit");
  ol->addWidget(f.NEdit);
  ol->addWidget(new QLabel(QStringLiteral("Similarity index"), options));
  f.corrCombo = addindexcombo(options);
  ol->addWidget(f.corrCombo);
  f.recomputeButton = withname(new QPushButton(QStringLiteral("Recompute"), options), "recomputeButton");
  f.recomputeButton->setAutoDefault(false);
  ol->addWidget(f.recomputeButton);
  ol->addStretch();
  auto* layout = new QHBoxLayout(f.Layout1);
  layout->addWidget(f.TMSFMXHTMLText1, 1);
  layout->addWidget(options);
  f.bottomPanel = new Tbottompanel(window, f.Layout1, helppage);
  f.TMSFMXProgressBar1 = f.bottomPanel->progressbar(QStringLiteral("TMSFMXProgressBar1"));
  placecontent(window, f.Layout1, f.bottomPanel);
  // With window as the context object, the connection ends when the window is destroyed, so
  // recompute can hold a pointer to it.
  QObject::connect(f.recomputeButton, &QPushButton::clicked, window, recompute);
}

void releasetwowaycopy(Ttwowayform& f) {
  // The copy is given back through the main form, so when that no longer exists there is nothing
  // to call.
  if (f.arr && mainForm()) mainForm()->freearray(f.arr);
}

bool taketwowaycopy(QWidget* window, Ttwowayform& f, int minlevels, const char* fewlevels,
                    const std::function<const char*(const Tmyarray&)>& extra) {
  TmainForm* m = mainForm();
  TmyarrayP& arr = f.arr;
  // This early return leaves the window as it was, while refuse hides it. Callers tell the two
  // apart by isVisible to decide whether a run under way has to stop.
  if (!m || !m->replacearray(arr, false)) return false;
  auto refuse = [&](const char* message) {
    platform::showerror(QLatin1String(message));
    m->freearray(arr);
    window->hide();
    return false;
  };
  if (arr->numrows < 3) return refuse("At least two rows required");
  if (arr->numgroups != 2) return refuse("Two group columns required");
  // Each factor has to reach the minimum by itself: with minlevels 3, a selection of 3 by 2 levels
  // is refused.
  if (arr->numgroups1 < minlevels || arr->numgroups2 < minlevels) return refuse(fewlevels);
  for (int i = 1; i <= arr->numrows; ++i)
    if (arr->group1nums[i] == missinggroup || arr->group2nums[i] == missinggroup)
      return refuse("Group column can not contain unknown values");
  // Comes after the search for unknown levels because extra may use the level numbers as array
  // indices, as the check for one row per combination does.
  if (extra)
    if (const char* message = extra(*arr)) return refuse(message);
  // The sizes change only once every check has passed.
  f.M = arr->numrows;
  f.N = arr->numcolumns;
  f.nfacA = arr->numgroups1;
  f.nfacB = arr->numgroups2;
  return true;
}

bool readpermutationcount(const QLineEdit* edit, std::int64_t& P) {
  int count = 0;
  if (!platform::readinteger(edit->text(), count)) return false;
  // The text is read as an int and P is 64 bits wide, so loops up to P and P + 1 can't overflow.
  // Typing -5 gives 0; a text that fails to convert leaves P untouched.
  P = std::max(count, 0);
  return true;
}

bool rankdist(Ttwowayrun& run, const std::vector<int>& rows, QWidget* owner, TarrayDD& cmat) {
  const int n = static_cast<int>(rows.size());
  int ncols = 0;
  QStringList qtypes;
  // The block has one row per entry of rows, and pairdata also sets the number and types of its
  // columns, which need not be those of the whole selection.
  const TarrayDD X = pairdata(run.data, rows, run.index, ncols, qtypes);
  std::vector<std::string> types;
  for (const QString& t : qtypes)
    types.push_back(t.toStdString());
  // One larger each way because rows and columns count from 1: 4 rows give a 5 by 5 array.
  cmat = TarrayDD(n + 1, n + 1, 0.0);
  distanceoptions options;
  options.quiet = false;
  // Points at the local vector, which therefore has to live until the distance call returns.
  options.datatypes = &types;
  options.reuse = owner == nullptr;
  // One array serves both ways: a call with an owner fills it, and later calls without one read
  // it.
  options.mixedpositions = &run.mixed;
  options.owner = owner;
  std::int32_t err = 0;
  distanceindices().at(static_cast<std::size_t>(run.index)).distance(X, cmat, n, ncols, err, options);
  rankdistances(cmat, n);
  return err == 0;
}

namespace {

QString line(const QString& label, const QString& value) {
  return label + QStringLiteral("<ind x=\"150\">") + value + QStringLiteral("<br>");
}

// What a run makes: R and p of each factor.
struct Ttwowayanosimrun : Ttwowayrun {
  // Slot 0 belongs to the first factor and slot 1 to the second, the k of the loops below.
  double R[2] = {0, 0}, p[2] = {1, 1};
  bool failed = false;
};

}  // namespace

void computetwowayanosim(QWidget* window, Ttwowayform& f, Tpooltask& task, const QString& heading,
                         const QString& closing, const factoranosim& test,
                         const std::function<const char*(const Ttwowayrun&)>& refused) {
  if (!f.arr) return;
  // Read before anything turns busy, so that a bad count changes nothing.
  std::int64_t P = 0;
  if (!readpermutationcount(f.NEdit, P)) return;
  // Cleared only after the count was read, so a bad count keeps the flag that belongs to the
  // report still shown.
  f.errflag = 0;
  // Shared between the work and the completion callback, so it lives until the later of them is
  // done with it.
  auto run = std::make_shared<Ttwowayanosimrun>();
  Tmyarray& d = run->data;
  d.arr = f.arr->arr;
  d.datatypes = f.arr->datatypes;
  d.group1nums = f.arr->group1nums;
  d.group2nums = f.arr->group2nums;
  d.numrows = f.arr->numrows;
  d.numcolumns = f.arr->numcolumns;
  // Fixed, since taketwowaycopy refuses any other number of group columns.
  d.numgroups = 2;
  d.numgroups1 = f.arr->numgroups1;
  d.numgroups2 = f.arr->numgroups2;
  run->M = f.M;
  run->N = f.N;
  run->nfacA = f.nfacA;
  run->nfacB = f.nfacB;
  run->index = f.corrCombo->currentIndex();
  run->P = P;
  if (refused)
    if (const char* message = refused(*run)) {
      f.errflag = 1;
      platform::showerror(QLatin1String(message));
      return;
    }
  // Taken now, so the report names the factors this run was started with even if the form's copy
  // is replaced before it ends.
  const QString nameA = f.arr->group1name, nameB = f.arr->group2name;
  runguarded(
      [&] {
        // "Mixed" asks for its indices here, on the rows of the first level of the second factor,
        // where the first test begins; the task uses them for every level.
        if (distancelabels().at(static_cast<std::size_t>(run->index)) == "Mixed") {
          // This matrix is dropped; the call is made for the indices it leaves in run->mixed. The
          // test computes the same distances again.
          TarrayDD c;
          if (!rankdist(*run, pairrows(d.group2nums, run->M, 1, 1), window, c)) {
            f.errflag = 1;
            return;
          }
          run->mixedasked = true;
        }
        task.start(
            {},
            [run, test](Ttaskcontrol& control) {
              // One bar: each factor's test half of it.
              for (const int k : {0, 1}) {
                // Each factor adds its share to k out of 2: the second factor halfway through is
                // 1.5 of 2, or 75% of the bar.
                const std::function<void(double)> share = [&control, k](double s) { control.step(k + s, 2); };
                // A failed first factor ends the work before the second is tried, as no report is
                // made from one factor alone.
                if (!test(*run, k == 0, share, run->R[k], run->p[k])) {
                  run->failed = true;
                  return;
                }
              }
            },
            [&f, run, heading, closing, nameA, nameB](bool completed) {
              if (!completed || run->failed) {
                f.errflag = 1;
                // Empty for a stopped run and for a failed distance, whose routine has already
                // shown its own message.
                if (!run->failure.isEmpty()) platform::showerror(run->failure);
                return;
              }
              QString report = heading + QStringLiteral("<br><br>") +
                               line(QStringLiteral("<b>Permutation <i>N</i>:</b>"), QString::number(run->P)) +
                               QStringLiteral("<br>");
              for (const int k : {0, 1}) {
                report +=
                    QStringLiteral("<b>Factor ") + (k == 0 ? nameA : nameB) + QStringLiteral("</b><br>");
                report +=
                    line(QStringLiteral("<b><i>R</i>:</b>"), QString::fromStdString(formatg(run->R[k], 5))) +
                    line(QStringLiteral("<b><i>p</i> (same):</b>"),
                         QString::fromStdString(formatg(run->p[k], 5)));
                if (k == 0) report += QStringLiteral("<br>");
              }
              f.TMSFMXHTMLText1->settext(report + closing);
            });
      },
      {}, fpcheck::off);
}

}  // namespace lumo
