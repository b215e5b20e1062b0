/*
 * Runs the multivariate normality tests on a selection from the sheet in a background task and
 * shows the outcome as formatted text. execute checks the selection, settles whether the group
 * option applies and starts compute, which copies the data, centres it and hands it to
 * multinormtests; report then turns the result into a table or a message. Two flags tie the steps
 * together: err stays 1 until a report has been written, and computed tells a first run from a
 * later one. A run started from the check box needs an earlier execute.
 */
#include "analyses/multitests/multinormUnit.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QProgressBar>
#include <memory>

#include "analyses/multitests/selectionrefusal.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/reportview.h"
#include "app/windowparts.h"
#include "numlib/multinormality.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

namespace multinormunit {
QString num(double x) { return QString::fromStdString(formatg(x, 4)); }
}  // namespace multinormunit
// Markup that sets the x position of the text after it. The table rows share the stops 100, 200,
// 300 and 350, so a changed stop has to be changed in each row to keep the columns in line.
QString at(int x) { return QStringLiteral("<ind x=\"%1\">").arg(x); }

}  // namespace

TmultinormForm::TmultinormForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("multinormForm"), QStringLiteral("Multivariate normality tests"),
                     480, 320);
  Layout1 = withname(new QWidget(this), "Layout1");
  TMSFMXHTMLText1 = addreportcontent(Layout1, QStringLiteral("TMSFMXHTMLText1"));
  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("multinorm.html"));
  groupCheck = namedcheckbox("groupCheck", "Within-groups");
  bottomPanel->row()->addWidget(groupCheck);
  TMSFMXProgressBar1 = bottomPanel->progressbar(QStringLiteral("TMSFMXProgressBar1"));
  placecontent(this, Layout1, bottomPanel);
  // The task is given the progress bar and the processing flag, so the bar must have been made by
  // the bottom panel before this point.
  task_ = std::make_unique<Tpooltask>(this, processing, TMSFMXProgressBar1);
  task_->addstopbutton();
  connect(groupCheck, &QCheckBox::toggled, this, &TmultinormForm::groupCheckChange);
}

TmultinormForm::~TmultinormForm() {
  if (arr && mainForm()) mainForm()->freearray(arr);
}

void TmultinormForm::execute() {
  if (!takeselection(arr)) return;
  leaveoutincompleterows(*arr);
  // The size is read after leaveoutincompleterows, so the minimum of 4 rows is tested on what that
  // call leaves.
  M = arr->numrows;
  N = arr->numcolumns;
  if (M < 4 || N < 2) return refuseselection(this, arr, "At least 4 rows and 2 columns required");
  computed = false;
  if (arr->numgroups1 == 1) {
    // With one group, deviations from its mean equal deviations from the column mean, so the
    // option is cleared and disabled. Signals are blocked so that clearing the box is not taken
    // for a change by the user.
    groupCheck->blockSignals(true);
    groupCheck->setChecked(false);
    groupCheck->blockSignals(false);
    groupCheck->setEnabled(false);
  } else {
    groupCheck->setEnabled(true);
  }
  // The window shows its run; a first run that fails hides it again.
  err = 1;
  computed = false;
  TMSFMXHTMLText1->settext(QStringLiteral("Computing ..."));
  show();
  compute();
  computed = true;
}

void TmultinormForm::groupCheckChange() {
  // Until execute has started its first run a toggle has nothing to repeat.
  if (computed) compute();
}

namespace {

// What one run reads and makes, held by the task so that nothing of the window is touched from it.
struct multinormrun {
  TarrayDD data;
  TarrayI group;
  Tmultinormresult t;
};

}  // namespace

void TmultinormForm::compute() {
  if (!arr) return;
  auto run = std::make_shared<multinormrun>();
  // The run gets its own copies of the values and group numbers, so the task does not read the
  // window's array while it works.
  run->data = arr->arr;
  run->group = arr->group1nums;
  const int n = M, p = N, g = arr->numgroups1;
  const bool within = groupCheck->isChecked();
  // Read now and captured by value: execute sets computed to true as soon as compute returns, so
  // the completion callback could no longer tell from the flag that this was the first run.
  const bool first = !computed;
  task_->start(
      {},
      [run, n, p, g, within](Ttaskcontrol& control) {
        const TarrayDD& data = run->data;
        TarrayDD X(n + 1, p + 1, 0.0);
        if (within) {
          // Rows whose group lies outside 1..g stay at 0 and still count in n.
          TarrayDD means(g + 1, p + 1, 0.0);
          TarrayI sizes(g + 1, 0);
          const TarrayI& group = run->group;
          for (int i = 1; i <= n; ++i)
            if (group[i] >= 1 && group[i] <= g) {
              // The first pass gathers sums and counts, and the division by the count waits for
              // the second pass. Values 3 and 5 in group 2 give a sum of 8 and a size of 2, so
              // they become -1 and 1. A group that is divided has at least the row being centred,
              // so its size is not 0.
              ++sizes[group[i]];
              for (int j = 1; j <= p; ++j)
                means[group[i]][j] += data[i][j];
            }
          for (int i = 1; i <= n; ++i)
            if (group[i] >= 1 && group[i] <= g)
              for (int j = 1; j <= p; ++j)
                X[i][j] = data[i][j] - means[group[i]][j] / sizes[group[i]];
        } else {
          for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= p; ++j)
              X[i][j] = data[i][j];
        }
        // X now holds what the tests need, so the copy of the selection is released before they
        // start.
        run->data = TarrayDD();
        // Centres each column on its mean. After the within-groups pass the deviations already add
        // up to 0 but for rounding, so this step matters mainly for the ungrouped data.
        for (int j = 1; j <= p; ++j) {
          double s = 0;
          for (int i = 1; i <= n; ++i)
            s += X[i][j];
          s /= n;
          for (int i = 1; i <= n; ++i)
            X[i][j] -= s;
        }
        run->t = multinormtests(X, n, p, [&control](double done, double total) { control.step(done, total); });
      },
      [this, run, first](bool completed) {
        // A run that did not complete has no result to report and leaves err as it was, so a first
        // run that was stopped hides the window.
        if (completed) report(run->t);
        // A first run that shows nothing leaves nothing worth showing.
        if (first && err != 0) hide();
      });
}

void TmultinormForm::report(const Tmultinormresult& t) {
  runguarded(
      [&] {
        switch (t.fail) {
        case Tmultinormfail::zerovariance:
          platform::showerror(QStringLiteral("Data contains column with zero variance"));
          return;
        case Tmultinormfail::overflow:
          // The guard's own message, which names the value that overflowed.
          platform::showerror(QStringLiteral("Floating point overflow"));
          return;
        case Tmultinormfail::notfullrank:
          platform::showerror(
              QStringLiteral("Data do not have full rank. Suggest run test on PCA scores, first %1 axes")
                  .arg(t.rank));
          return;
        default:
          break;
        }
        // Not fatal: the Mardia rows are still written and the omnibus rows show N/A.
        if (!t.omnibus) platform::showerror(QStringLiteral("Omnibus test failed"));
        // Tested after the omnibus flag, so a singular matrix can bring up both messages before
        // the report is given up.
        if (t.fail == Tmultinormfail::singular) {
          platform::showerror(QStringLiteral("Singular covariance matrix"));
          return;
        }
        if (t.illconditioned)
          platform::showerror(QStringLiteral("Ill-conditioned data, p for skewness may be inaccurate"));

        QString s = QStringLiteral("<b>Mardia tests</b><br><br>");
        s += QStringLiteral("<b>Parameter") + at(100) + QStringLiteral("Value") + at(200) +
             QStringLiteral("Statistic") + at(300) + QStringLiteral("df") + at(350) +
             QStringLiteral("<i>p</i> (normal)</b><br>");
        s += QStringLiteral("<b>Skewness:</b>") + at(100) + multinormunit::num(t.b1p) + at(200) +
             multinormunit::num(t.A) + at(300) + multinormunit::num(t.df) + at(350) +
             multinormunit::num(t.Ap) + QStringLiteral("<br>");
        // This row has no entry at stop 100, because the correction changes the statistic and its
        // p but not the skewness value above.
        s += QStringLiteral("<b>Skewness, small<br>sample corrected:</b>") + at(200) +
             multinormunit::num(t.Ac) + at(300) + multinormunit::num(t.df) + at(350) +
             multinormunit::num(t.Acp) + QStringLiteral("<br>");
        s += QStringLiteral("<b>Kurtosis:</b>") + at(100) + multinormunit::num(t.b2p) + at(200) +
             multinormunit::num(t.z) + at(350) + multinormunit::num(t.zp) + QStringLiteral("<br><br>");
        s += QStringLiteral("<b>Doornik and Hansen omnibus</b><br><b><i>E<sub>p</sub></i>:</b>") + at(100);
        if (t.omnibus)
          s += multinormunit::num(t.Ep) + QStringLiteral("<br><b><i>p</i> (normal):</b>") + at(100) +
               multinormunit::num(t.omnibusp) + QStringLiteral("<br>");
        else
          s += QStringLiteral("N/A<br><b><i>p</i> (normal):</b>") + at(100) + QStringLiteral("N/A<br>");
        TMSFMXHTMLText1->settext(s);
        // Set last, so that every earlier return leaves err at 1 in a first run and the completion
        // callback hides the window.
        err = 0;
      },
      {}, fpcheck::off);
}

}  // namespace lumo
