/*
 * Tests whether treatments (columns) measured on the same subjects (rows) differ, by
 * repeated-measures ANOVA with Tukey pairs and by the Friedman test with Wilcoxon pairs. execute()
 * loads the array, refuses missing values, centres the data in place and calls anova(), friedman()
 * and fillwilcox() in that order. anova() fills the Tukey grid at once, but its report waits for a
 * background task that computes the permutation p. friedman() stores the Wilcoxon results in
 * wilcox, from which fillwilcox() refills the grid when the combo changes.
 */
#include "analyses/univariate/onewayRepmeasUnit.h"

#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <algorithm>
#include <cmath>
#include <vector>

#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "numlib/descriptivestats.h"
#include "numlib/distributions.h"
#include "numlib/matrixhelpers.h"
#include "numlib/numtext.h"
#include "numlib/repeatedmeasures.h"
#include "numlib/severalsampletests.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

// Serves both as the number of permutations asked for and as the full length of the progress bar.
constexpr std::int32_t permutations = 9999;

namespace onewayrepmeasunit {
QString num(double x, int digits) { return QString::fromStdString(formatg(x, digits, 2)); }
}  // namespace onewayrepmeasunit
// Moves the following text of a report line to position x, which lines up the columns.
QString tab(int x) { return QStringLiteral("<ind x=\"%1\">").arg(x); }
QString na() { return QStringLiteral("N/A"); }

// Both result grids: read only, 100 by 20 cells.
void shapegrid(Tresultgrid* grid) {
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setdefaultcolwidth(100);
  grid->setdefaultrowheight(20);
}

void emptygrid(Tresultgrid& grid) {
  Tresultupdate bracket(grid);
  grid.setsize(0, 0);
}

// One sphericity correction: epsilon, the lowered df and their p; "N/A" throughout without epsilon.
QString sphericitylines(const QString& name, bool defined, double eps, double F, int n, int k) {
  QString df = na(), p = na(), e = na();
  if (defined) {
    e = onewayrepmeasunit::num(eps, 4);
    // Both degrees of freedom shrink by the same factor: epsilon 0.6 with k = 4 and n = 10 turns 3
    // and 27 into 1.8 and 16.2.
    df = onewayrepmeasunit::num(eps * (k - 1), 4) + QStringLiteral(", ") +
         onewayrepmeasunit::num(eps * (k - 1) * (n - 1), 4);
    p = onewayrepmeasunit::num(correctedp(F, eps, n, k), 4);
  }
  return QStringLiteral("<b>") + name + QStringLiteral(" epsilon:</b>") + tab(225) + e + tab(300) +
         QStringLiteral("<b>Corrected df1, df2:</b>") + tab(450) + df + QStringLiteral("<br>") +
         QStringLiteral("<b>Corrected p(same):</b>") + tab(225) + p + QStringLiteral("<br>");
}

}  // namespace

TonewayrepmeasForm::TonewayrepmeasForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("onewayrepmeasForm"),
                     QStringLiteral("Several-sample repeated measures tests"), 640, 420);
  Layout1 = new QWidget(this);
  Layout1->setObjectName(QStringLiteral("Layout1"));
  TabControl1 = addtabcontrol(Layout1);
  anova_HTMLText =
      addreporttab(TabControl1, QStringLiteral("anova_HTMLText"), QStringLiteral("Repeated-measures ANOVA"));
  Label1 = withname(new QLabel(QStringLiteral("Tukey's Q below the diagonal, p(same) above the diagonal. "
                                              "Significant comparisons are pink.")),
                    "Label1");
  TMSFMXGrid1 =
      addgridpage(TabControl1, QStringLiteral("TMSFMXGrid1"), QStringLiteral("Tukey's pairwise"), {Label1});
  friedman_HTMLText =
      addreporttab(TabControl1, QStringLiteral("friedman_HTMLText"), QStringLiteral("Friedman test"));
  mannwhitCombo = addpairwisecombo(nullptr, QStringLiteral("mannwhitCombo"), QStringLiteral("Wilcoxon W"));
  TMSFMXGrid2 = addgridpage(TabControl1, QStringLiteral("TMSFMXGrid2"), QStringLiteral("Wilcoxon pairwise"),
                            {mannwhitCombo});
  shapegrid(TMSFMXGrid1);
  shapegrid(TMSFMXGrid2);
  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("onewayrepmeas.html"));
  progressBar = bottomPanel->progressbar(QStringLiteral("progressBar"));
  placecontent(this, Layout1, bottomPanel);
  // Needs the progress bar, so it comes after it.
  task_ = std::make_unique<Tpooltask>(this, processing, progressBar);
  task_->addstopbutton();
  // Connected after the combo is built, so setting it up does not call fillwilcox().
  connect(mannwhitCombo, &QComboBox::currentIndexChanged, this, &TonewayrepmeasForm::mannwhitComboChange);
}

TonewayrepmeasForm::~TonewayrepmeasForm() {
  // The main window may already be gone when this one is destroyed.
  if (arr && mainForm()) mainForm()->freearray(arr);
}

// Needs a loaded array; arr is not checked here.
QStringList TonewayrepmeasForm::treatmentnames() const { return arr->colnames; }

void TonewayrepmeasForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  // The old array is released before the new one is fetched, so a failed fetch leaves nothing to
  // show and the window is hidden.
  m->freearray(arr);
  if (!m->getarray(arr, false)) {
    hide();
    return;
  }
  auto refuse = [&](const char* message) {
    platform::showerror(QLatin1String(message));
    m->freearray(arr);
    hide();
  };
  if (arr->numcolumns < 2 || arr->numrows < 3) {
    refuse("Need at least two columns and three rows for repeated-measures ANOVA");
    return;
  }
  // The tests compare the treatments within each row, so a single missing cell refuses the whole
  // selection.
  for (int i = 1; i <= arr->numrows; ++i)
    for (int j = 1; j <= arr->numcolumns; ++j)
      if (ismissing(arr->arr.at(i, j))) {
        refuse("Missing values not supported for repeated measures ANOVA");
        return;
      }
  // Every statistic here is of differences: about the grand mean, values near 1e15 keep their digits.
  subtractcellmean(arr->arr, arr->numrows, arr->numcolumns);
  // The p values read distribution tails that may pass through infinities, so the floating-point
  // check is off; an index fault still ends the command with its message.
  runguarded(
      [this] {
        // friedman() must run before fillwilcox(), which shows the pairs it stores. The result of
        // anova() is not used, so the Friedman and Wilcoxon tabs are filled even when a column
        // without variance ends the ANOVA.
        anova();
        friedman();
        fillwilcox();
      },
      {}, fpcheck::off);
  show();
  bringtofront(this);
}

// Returns false, with its report and grid emptied, when a column has no variance. On true the
// Tukey grid is filled, but the report may still be waiting for the permutation task.
bool TonewayrepmeasForm::anova() {
  const int n = arr->numrows, k = arr->numcolumns;
  const TarrayDD& y = arr->arr;
  // Each treatment is copied into a vector of its own, values from element 1, for the variance,
  // the Levene tests and the means. The outer list counts from 0, so treatment j is columns[j -
  // 1].
  std::vector<TarrayD> columns(k, TarrayD(n + 1));
  for (int j = 1; j <= k; ++j) {
    for (int i = 1; i <= n; ++i)
      columns[j - 1][i] = y.at(i, j);
    if (variance(columns[j - 1]) == 0) {
      // Nothing of an earlier run stays in view, nor comes into it.
      task_->stop();
      anova_HTMLText->settext(QString());
      emptygrid(*TMSFMXGrid1);
      platform::showerror(QStringLiteral("Column contains all equal values (no variance)"));
      return false;
    }
  }
  const Trmanova a = repmeasanova(y, n, k);
  const Tlevene levm = levenetest(columns, false), levd = levenetest(columns, true);
  // Stays 1, meaning no correction, when epsilon cannot be computed; the report then shows "N/A"
  // in its place.
  double gg = 1;
  const bool sphericity = greenhouse_geisser(y, n, k, gg);
  const double hf = sphericity ? huynhfeldt(gg, n, k) : 1;

  setpairwiseheaders(*TMSFMXGrid1, treatmentnames());
  // Starts at 1 so that the diagonal, a treatment against itself, has a value.
  TarrayDD p(k + 1, k + 1, 1.0);
  {
    Tresultupdate bracket(*TMSFMXGrid1);
    for (int i = 1; i <= k; ++i)
      for (int j = i + 1; j <= k; ++j) {
        // The difference of two means in units of their standard error: a difference of 2 with a
        // mean square of 4 and n = 16 gives 2 / 0.5 = 4. An error mean square of 0 would divide by
        // zero, so Q is set to 0. Centring took the same amount from each cell and leaves the
        // difference as it was.
        const double Q =
            a.mse == 0 ? 0 : std::fabs(mean(columns[i - 1]) - mean(columns[j - 1])) / std::sqrt(a.mse / n);
        // Upper tail of the studentized range for k means, which allows for comparing all pairs.
        // It is stored on both sides of the diagonal.
        p.at(i, j) = p.at(j, i) = 1 - studentizedrangecdf(Q, 1, k, a.dfe);
        writetukeyq(*TMSFMXGrid1, i, j, Q);
      }
    // Written after the loop, since it is given the complete matrix.
    writetukeyp(*TMSFMXGrid1, k, p);
  }

  auto levene = [](const Tlevene& l) { return l.defined ? onewayrepmeasunit::num(l.p, 4) : na(); };
  // Leaves the line open, without a break, so that the callers can add F, p or a heading to it.
  auto line = [](const char* name, double ss, int df, double ms) {
    return QStringLiteral("<b>") + QLatin1String(name) + QStringLiteral(":</b>") + tab(150) +
           onewayrepmeasunit::num(ss, 6) + tab(250) + QString::number(df) + tab(300) +
           onewayrepmeasunit::num(ms, 6);
  };
  QString r = QStringLiteral("<b>Test for equal means</b><br><br>");
  r += QStringLiteral("<b>") + tab(150) + QStringLiteral("Sum of sqrs") + tab(250) + QStringLiteral("df") +
       tab(300) + QStringLiteral("Mean square") + tab(400) + QStringLiteral("<i>F</i>") + tab(500) +
       QStringLiteral("<i>p</i> (same)</b><br>");
  r += line("Between groups", a.ssb, a.dfb, a.msb) + tab(400) + onewayrepmeasunit::num(a.F, 4) + tab(500) +
       onewayrepmeasunit::num(a.p, 4) + QStringLiteral("<br>");
  r += line("Within groups", a.ssw, a.dfw, a.msw) + tab(500) + QStringLiteral("<b>Perm. <i>p</i></b><br>");
  r += line("Error", a.sse, a.dfe, a.mse) + tab(500);
  // The permutation p comes from a background task; the report is shown when it ends and left as it
  // was when it is stopped.
  const QString head = r;
  // r starts again as the text that follows the permutation p. The finished report is head, p and
  // this tail, which is why the "Error" line above ends open and this part begins with a break.
  r = QStringLiteral("<br>");
  r += line("Between subjects", a.sss, a.dfs, a.mss) + QStringLiteral("<br>");
  r += QStringLiteral("<b>Total:</b>") + tab(150) + onewayrepmeasunit::num(a.sst, 6) + tab(250) +
       QString::number(a.dft) + QStringLiteral("<br><br>");
  r += QStringLiteral("<b>Levene\u00B4s test, homogeneity of variance, from means") + tab(350) +
       QStringLiteral("<i>p</i> (same):</b>") + tab(450) + levene(levm) + QStringLiteral("<br>");
  r += QStringLiteral("<b>Levene\u00B4s test, from medians") + tab(350) +
       QStringLiteral("<i>p</i> (same):</b>") + tab(450) + levene(levd) + QStringLiteral("<br><br>");
  r += QStringLiteral("<b><i>Sphericity</i></b><br>");
  r += sphericitylines(QStringLiteral("Greenhouse-Geisser"), sphericity, gg, a.F, n, k);
  r += sphericitylines(QStringLiteral("Huynh-Feldt"), sphericity, hf, a.F, n, k);
  // Written by the task and read by the closing callback, so both hold it.
  auto permp = std::make_shared<double>(1);
  // The task captures the data and the statistics by value, because the next execute() frees arr,
  // possibly while the task still runs.
  task_->start(
      {},
      [permp, y = y, n, k, F = a.F, G = a.G, sss = a.sss](Ttaskcontrol& control) {
        *permp = permutest(y, n, k, F, G, sss, permutations,
                           [&control](std::int64_t done) { control.step(double(done), permutations); });
      },
      [this, permp, head, tail = r](bool completed) {
        if (completed) anova_HTMLText->settext(head + onewayrepmeasunit::num(*permp, 4) + tail);
      });
  return true;
}

// Writes the Friedman report, then compares the treatments pair by pair and keeps the results in
// wilcox. It does not fill the Wilcoxon grid beyond its headers; that is left to fillwilcox().
bool TonewayrepmeasForm::friedman() {
  const int n = arr->numrows, k = arr->numcolumns;
  const Tfriedman f = friedmantest(arr->arr, n, k);
  // The corrected statistics and the asymptotic p depend on the tie correction and read "N/A"
  // without it.
  auto shown = [&f](double x) { return f.tiecorrected ? onewayrepmeasunit::num(x, 5) : na(); };
  QString r = QStringLiteral("<b>Test for equal medians</b><br><br>");
  r += QStringLiteral("<b>chi<sup>2</sup>:</b>") + tab(200) + onewayrepmeasunit::num(f.chi2, 5) + tab(300) +
       QStringLiteral("<b>Degrees of freedom:</b>") + tab(450) + QString::number(k - 1) +
       QStringLiteral("<br>");
  r += QStringLiteral("<b>chi<sup>2</sup>, tie corrected:</b>") + tab(200) + shown(f.chi2t) +
       QStringLiteral("<br>");
  r += QStringLiteral("<b>chi<sup>2</sup>, continuity corrected:</b>") + tab(200) + shown(f.chi2c) +
       QStringLiteral("<br>");
  r += QStringLiteral("<b><i>p</i> (same), asymptotic:</b>") + tab(200) + shown(f.p) + QStringLiteral("<br>");
  // The line for the exact p appears just for sizes that have a table; within those it can still
  // read "N/A".
  if (friedmanhastable(k, n))
    r += QStringLiteral("<b><i>p</i> (same), exact:</b>") + tab(200) +
         (f.hasexact ? onewayrepmeasunit::num(f.exactp, 5) : na()) + QStringLiteral("<br>");
  friedman_HTMLText->settext(r);

  // Number of pairs, for the Bonferroni correction: with k = 4 there are 6, so p = 0.01 becomes
  // 0.06, while p = 0.3 would give 1.8 and is cut to 1.
  const double pairs = k * (k - 1) / 2.0;
  wilcox.setsize(k);
  // Each pair is computed once, with b below a, and mirrored, so the matrices can be read from
  // either side of the diagonal.
  for (int a = 1; a <= k; ++a)
    for (int b = 1; b < a; ++b) {
      const Twilcoxonpair w = wilcoxonpair(arr->arr, n, a, b);
      wilcox.p.at(a, b) = wilcox.p.at(b, a) = w.p;
      wilcox.bonfP.at(a, b) = wilcox.bonfP.at(b, a) = std::min(1.0, w.p * pairs);
      wilcox.stat.at(a, b) = wilcox.stat.at(b, a) = w.W;
      wilcox.defined.at(a, b) = wilcox.defined.at(b, a) = true;
    }
  // Holm's procedure ranks the p values against each other, so it has to wait until the matrix is
  // complete.
  wilcox.seqsig = holmmarks(wilcox.p, k);
  setpairwiseheaders(*TMSFMXGrid2, treatmentnames());
  return true;
}

void TonewayrepmeasForm::fillwilcox() {
  // The combo can change before there are any results. Index 0 is unused, so the number of
  // treatments is the length less one, and a length below 2 means there are none.
  if (wilcox.p.length() < 2) return;
  fillpairwisegrid(*TMSFMXGrid2, static_cast<int>(wilcox.p.length()) - 1, mannwhitCombo->currentIndex(),
                   wilcox, 4);
}

// Changing the view recomputes nothing; the grid is filled again from the kept results.
void TonewayrepmeasForm::mannwhitComboChange() { fillwilcox(); }

}  // namespace lumo
