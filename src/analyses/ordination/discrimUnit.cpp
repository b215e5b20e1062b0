/*
 * Separates the groups of the selected table by canonical variates and shows the plot, scores,
 * loadings, classification, confusion matrix and centroids. execute refuses unsuitable tables,
 * fits the controls to the expected number of axes and gives a copy of the data to a pool task.
 * The hand-over moves the filled table into arr and the result into res, and the table and plot
 * methods then read those two. Later changes of axis, matrix or option therefore refill one view
 * without a new analysis. The flag computed is false from a new selection until its hand-over, and
 * the controls' slots test it before they draw or fill.
 */
#include "analyses/ordination/discrimUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>

#include "analyses/ordination/constrainedparts.h"
#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/resultgrid.h"
#include "app/windowparts.h"
#include "app/reporttext.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grcontext.h"
#include "graph/grhistogram.h"
#include "graph/grlines.h"
#include "graph/groverlays.h"
#include "graph/grscale.h"
#include "graph/grtext.h"
#include "numlib/descriptivestats.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

// Headers "Axis 1" .. "Axis k" from column 1, the first column fixed for the names.
void axisheaders(Tresultgrid* g, int k) {
  for (int b = 1; b <= k; ++b)
    g->Cells(b, 0) = QStringLiteral("Axis ") + QString::number(b);
}

// Clears before resizing, so no text of an earlier selection with other groups or variables
// remains. Used for the grids written cell by cell; the ones with a row per case take a cell
// source instead.
void resetgrid(Tresultgrid* g, int cols, int rows, int fixedcols) {
  g->clearcells();
  g->setsize(cols, rows);
  g->setfixedrows(1);
  g->setfixedcols(fixedcols);
}

}  // namespace

// As the signals are connected at the end, the starting values set here, such as 10 bins or the
// checked C button, call no slot.
TdiscrimForm::TdiscrimForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("discrimForm"), QStringLiteral("Discriminant analysis"), 640, 470);
  Layout1 = withname(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(Layout1);

  auto* options = new QWidget;
  auto* ol = new QVBoxLayout(options);
  ol->setContentsMargins(0, 0, 0, 0);
  pc1Combo = withname(new QComboBox, "pc1Combo");
  pc2Combo = withname(new QComboBox, "pc2Combo");
  pc2Label = withname(new QLabel(QStringLiteral("Y axis:")), "pc2Label");
  ol->addWidget(new QLabel(QStringLiteral("X axis:")));
  ol->addWidget(pc1Combo);
  ol->addWidget(pc2Label);
  ol->addWidget(pc2Combo);
  ellipseCheck = namedcheckbox("ellipseCheck", "95% ellipses");
  convexCheck = namedcheckbox("convexCheck", "Convex hulls");
  labelsCheck = namedcheckbox("labelsCheck", "Row labels");
  biplotCheck = namedcheckbox("biplotCheck", "Biplot");
  grouplabelsCheck = namedcheckbox("grouplabelsCheck", "Group labels");
  for (QWidget* w : {ellipseCheck, convexCheck, labelsCheck, biplotCheck, grouplabelsCheck})
    ol->addWidget(w);
  binsLabel = withname(new QLabel(QStringLiteral("Bins:")), "binsLabel");
  binsSpin = withname(new QSpinBox, "binsSpin");
  binsSpin->setRange(1, 100);
  binsSpin->setValue(10);
  ol->addWidget(binsLabel);
  ol->addWidget(binsSpin);
  auto* panel = withname(new QWidget, "eigenPanel");
  auto* pl = new QGridLayout(panel);
  pl->setContentsMargins(0, 0, 0, 0);
  pl->addWidget(new QLabel(QStringLiteral("Axis")), 0, 0);
  pl->addWidget(new QLabel(QStringLiteral("Eigval")), 0, 1);
  pl->addWidget(new QLabel(QStringLiteral("Percent")), 0, 2);
  // The label arrays count from 0 while axes and panel rows count from 1: k = 2 makes the labels
  // of axis 3, named axis3Label, e3Label and p3Label.
  for (int k = 0; k < 4; ++k) {
    const QString number = QString::number(k + 1);
    axisLabel[k] = new QLabel(number);
    axisLabel[k]->setObjectName(QStringLiteral("axis") + number + QStringLiteral("Label"));
    eLabel[k] = new QLabel;
    eLabel[k]->setObjectName(QStringLiteral("e") + number + QStringLiteral("Label"));
    pLabel[k] = new QLabel;
    pLabel[k]->setObjectName(QStringLiteral("p") + number + QStringLiteral("Label"));
    pl->addWidget(axisLabel[k], k + 1, 0);
    pl->addWidget(eLabel[k], k + 1, 1);
    pl->addWidget(pLabel[k], k + 1, 2);
  }
  PaintBox1 = addgraphtab(TabControl1, this, QStringLiteral("PaintBox1"), QStringLiteral("Plot"),
                          {options, panel}, graphsetButton);
  PaintBox1->setMinimumSize(381, 346);
  grc = PaintBox1->graph();
  grc->axes = true;

  TMSFMXGrid1 = addgridtab(TabControl1, QStringLiteral("TMSFMXGrid1"), QStringLiteral("Scores"));

  TMSFMXGrid2 = addgridtab(TabControl1, QStringLiteral("TMSFMXGrid2"), QStringLiteral("Loadings"));
  auto* matrix = withname(new QGroupBox(QStringLiteral("Matrix")), "matrixGroup");
  auto* ml = new QVBoxLayout(matrix);
  matCRadio = withname(new QRadioButton(QStringLiteral("C")), "matCRadio");
  matWCRadio = withname(new QRadioButton(QStringLiteral("WcovC")), "matWCRadio");
  matCRadio->setChecked(true);
  ml->addWidget(matCRadio);
  ml->addWidget(matWCRadio);
  ml->addStretch();
  // Depends on addgridtab having placed the grid in a page with a box layout, since for any other
  // kind the cast gives null.
  qobject_cast<QBoxLayout*>(TMSFMXGrid2->parentWidget()->layout())->addWidget(matrix);

  TMSFMXGrid3 = addgridtab(TabControl1, QStringLiteral("TMSFMXGrid3"), QStringLiteral("Classifier"));
  TMSFMXGrid3->setdefaultcolwidth(125);

  // The confusion matrix beside its own column of texts.
  auto* confusion = new QWidget;
  auto* cl = new QHBoxLayout(confusion);
  TMSFMXGrid4 = withname(new Tresultgrid(confusion), "TMSFMXGrid4");
  TMSFMXGrid4->setSelectionMode(QAbstractItemView::NoSelection);
  cl->addWidget(TMSFMXGrid4, 1);
  auto* side = new QWidget(confusion);
  auto* sl = new QVBoxLayout(side);
  sl->addWidget(new QLabel(QStringLiteral("Rows: Given groups")));
  sl->addWidget(new QLabel(QStringLiteral("Columns: Predicted grps")));
  jackCheck = namedcheckbox("jackCheck", "Jackknifed");
  sl->addWidget(jackCheck);
  sl->addWidget(new QLabel(QStringLiteral("% correctly classified:")));
  percLabel = withname(new QLabel, "percLabel");
  sl->addWidget(percLabel);
  sl->addStretch();
  cl->addWidget(side);
  TabControl1->addTab(confusion, QStringLiteral("Confusion matrix"));

  TMSFMXGrid5 = addgridtab(TabControl1, QStringLiteral("TMSFMXGrid5"), QStringLiteral("Centroids"));

  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("discriminant.html"));
  TMSFMXProgressBar1 = bottomPanel->progressbar(QStringLiteral("TMSFMXProgressBar1"));
  // Must follow the creation of the progress bar, which the task takes together with the flag
  // processing.
  task_ = std::make_unique<Tpooltask>(this, processing, TMSFMXProgressBar1);
  task_->addstopbutton();
  placecontent(this, Layout1, bottomPanel);
  bottomPanel->copyhandler = [this] { copyButtonClick(); };

  // While computed is false, arr may already hold a new selection and res still the previous
  // result. Their row and column counts can differ, so nothing may be drawn from the pair.
  auto replot = [this] {
    if (computed) columnsplot();
  };
  for (QComboBox* c : {pc1Combo, pc2Combo})
    connect(c, &QComboBox::currentIndexChanged, this, replot);
  for (QCheckBox* c : {ellipseCheck, convexCheck, labelsCheck, biplotCheck, grouplabelsCheck})
    connect(c, &QCheckBox::toggled, this, replot);
  connect(binsSpin, &QSpinBox::valueChanged, this, &TdiscrimForm::binsSpinChange);
  // Switching from one button to the other makes both emit toggled, one with off and one with on.
  // Acting only on the latter fills the table once.
  for (QRadioButton* r : {matCRadio, matWCRadio})
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      if (on && computed) filloadtable();
    });
  connect(jackCheck, &QCheckBox::toggled, this, [this] {
    if (computed) fillconfustable();
  });
}

// The array goes back only if the main form still exists, as the window may be destroyed after it.
TdiscrimForm::~TdiscrimForm() {
  if (arr && mainForm()) mainForm()->freearray(arr);
}

// Ends a selection that cannot be analysed: the array is given back and the window hidden. execute
// has cleared computed before any call, so the slots leave the released array alone.
bool TdiscrimForm::refuse(const QString& message) {
  platform::showerror(message);
  mainForm()->freearray(arr);
  hide();
  return false;
}

// k is the axis number from 1 to 4; the label arrays start at 0.
void TdiscrimForm::showpanelrow(int k, bool shown) {
  for (QLabel* l : {axisLabel[k - 1], eLabel[k - 1], pLabel[k - 1]})
    l->setVisible(shown);
}

void TdiscrimForm::execute() {
  // Cleared before the array is exchanged, because the slots read arr and res as a matching pair.
  computed = false;
  if (!mainForm()->replacearray(arr, false)) return;
  m = arr->numrows;
  n = arr->numcolumns;
  const int ng = arr->numgroups1;
  if (m < 4 || n < 2) {
    refuse(QStringLiteral("Must have at least 4 rows and 2 columns"));
    return;
  }
  // There must be at least one row more than there are variables: 10 rows allow up to 9 columns.
  if (n >= m) {
    refuse(QStringLiteral("Need more cases than variables"));
    return;
  }
  if (ng < 2) {
    refuse(QStringLiteral("Must have at least two groups"));
    return;
  }
  // The pooled covariance divides by N - ng and the leave-one-out one by N - ng - 1.
  int grouped = 0;
  for (int i = 1; i <= m; ++i)
    if (arr->group1nums[i] >= 1 && arr->group1nums[i] <= ng) ++grouped;
  // With 3 groups at least 5 grouped rows are needed, which leaves 5 - 3 - 1 = 1 as the
  // leave-one-out divisor; 4 rows would leave 0. Rows with a group number outside 1 to ng do not
  // count here.
  if (grouped < ng + 2) {
    refuse(QStringLiteral("Too few grouped rows for the number of groups"));
    return;
  }
  // The result is a column number from 1, or 0 when every column has a value, while colnames
  // counts from 0. The test has to come before the run fills gaps with means, since an empty
  // column has no mean.
  if (const int j = firstemptycolumn(arr->arr, m, n)) {
    refuse(QStringLiteral("No values for variable ") + arr->colnames.value(j - 1));
    return;
  }

  // Three groups give at most two axes, so row 2 is shown and rows 3 and 4 are hidden. showfailure
  // hides more of them if the result has fewer axes than this.
  for (int k = 2; k <= 4; ++k)
    showpanelrow(k, ng > k);
  // There is one axis fewer than groups, but never more than variables: 5 groups on 3 variables
  // give min(4, 3) = 3. Since n is at least 2 here, a single axis, and with it the histogram,
  // means exactly two groups.
  const int k = std::min(ng - 1, n);
  const bool histogram = k == 1;
  {
    // Clearing and refilling a combo box emits currentIndexChanged several times; the blockers
    // silence that until both lists and their choices are complete.
    const QSignalBlocker b1(pc1Combo), b2(pc2Combo);
    pc1Combo->clear();
    pc2Combo->clear();
    // Up to four axes are offered, as many as the panel has rows. The score and loading tables are
    // not cut off this way and show all res.naxes.
    for (int b = 1; b <= (histogram ? 1 : std::min(k, 4)); ++b) {
      pc1Combo->addItem(QStringLiteral("Axis ") + QString::number(b));
      if (!histogram) pc2Combo->addItem(QStringLiteral("Axis ") + QString::number(b));
    }
    pc1Combo->setCurrentIndex(0);
    // The plot starts with axis 1 against axis 2. For the histogram the second list is empty, and
    // -1 is Qt's index for no choice.
    pc2Combo->setCurrentIndex(histogram ? -1 : 1);
  }
  for (QWidget* w : {static_cast<QWidget*>(pc2Combo), static_cast<QWidget*>(pc2Label),
                     static_cast<QWidget*>(biplotCheck), static_cast<QWidget*>(ellipseCheck),
                     static_cast<QWidget*>(convexCheck), static_cast<QWidget*>(labelsCheck)})
    w->setVisible(!histogram);
  binsLabel->setVisible(histogram);
  binsSpin->setVisible(histogram);

  // The analysis itself runs as a background task that Stop ends, on a copy of its own; the window
  // shows its run and fills the tables when it is complete.
  struct cvarun {
    TarrayDD B;
    TarrayI groups;
    Tcvaresult res;
    cvafailure failure = cvafailure::none;
    TarrayD scores;  // the grouped rows' discriminant, for the histogram's bins
  };
  // Both functions below hold this pointer, so the data and result live until the task has let go
  // of the two.
  auto run = std::make_shared<cvarun>();
  run->B = arr->arr;
  run->groups = arr->group1nums;
  show();
  // The sizes are captured as copies and the work function does not hold the window, so members
  // changed in the meantime cannot reach a run under way.
  task_->start(
      {},
      [run, m = m, n = n, ng, grouped, histogram](Ttaskcontrol& control) {
        control.progress(0);
        // Reports 0 of 1 throughout, leaving the whole length of the bar to the analysis that
        // follows.
        meansubstitute(run->B, [&control](std::ptrdiff_t) { control.step(0, 1); });
        run->failure = canonicalvariates(run->B, m, n, run->groups, ng, run->res,
                                         [&control](double done, double total) { control.step(done, total); });
        if (!histogram) return;
        // Slot 0 is unused. The loop tests group numbers just as the count of grouped did, so c
        // ends exactly at grouped and the array is filled to its end.
        run->scores = TarrayD(grouped + 1);
        int c = 0;
        for (int i = 1; i <= m; ++i)
          if (run->groups[i] >= 1 && run->groups[i] <= ng) run->scores[++c] = run->res.CVscores[i][1];
      },
      [this, run, histogram](bool completed) {
        // A run that was stopped leaves computed false and res as it was, so the controls stay
        // without effect until another selection is analysed.
        if (!completed) return;
        // From here on the window's own table holds the means in place of the missing values.
        arr->arr = std::move(run->B);
        res = std::move(run->res);
        const int errtype = static_cast<int>(run->failure);
        // Reads the eigenvalues from res, so it has to follow the move above.
        showfailure(run->failure);
        if (histogram) {
          const TarrayD& scores = run->scores;
          // At least 10 bins are used, even when histogrambins suggests fewer. The search for the
          // ends begins at element 1 so that the unused slot 0 cannot widen the range.
          numbins = std::max(10, histogrambins(scores));
          startbin = *std::min_element(scores.begin() + 1, scores.end());
          endbin = *std::max_element(scores.begin() + 1, scores.end());
          const QSignalBlocker b(binsSpin);
          binsSpin->setValue(numbins);
          // Read back because the spin box limits the value to 1 to 100: a suggestion of 140 bins
          // becomes 100, and the plot then agrees with the number shown.
          numbins = binsSpin->value();
        }
        computed = true;
        columnsplot();
        fillscoretable();
        filloadtable();
        fillcentroidtable();
        // Tables a run could not fill are left empty rather than showing an earlier selection's rows.
        TMSFMXGrid3->setsize(0, 0);
        TMSFMXGrid4->setsize(0, 0);
        percLabel->clear();
        // The classifier table can appear without the confusion matrix: with an errtype other than
        // 0 and 1 it is filled, but its last column stays blank.
        if (errtype != 1) fillclasstable(errtype);
        if (errtype == 0) fillconfustable();
      });
}

// Runs the analysis directly in the caller's thread and writes into res. The parameter n is the
// number of rows here and hides the member n, which counts columns; mk is the number of columns.
// Neither computed nor any table is touched, so that remains with the caller.
void TdiscrimForm::cva(TarrayDD& B, int n, int mk, const TarrayI& groups, int ng, int& errtype) {
  const cvafailure f = canonicalvariates(B, n, mk, groups, ng, res);
  errtype = static_cast<int>(f);
  showfailure(f);
}

void TdiscrimForm::showfailure(cvafailure f) {
  if (f == cvafailure::singular)
    platform::showerror(QStringLiteral("Classification failed, singular within-groups covar matrix"));
  else if (f == cvafailure::crossvalidation)
    platform::showerror(QStringLiteral("Cross-validation failed, singular within-groups covar matrix"));
  for (int k = 1; k <= 4; ++k) {
    const bool shown = k <= res.naxes;
    eLabel[k - 1]->setText(shown ? formatnumber(res.theta[k], 5) : QString());
    pLabel[k - 1]->setText(shown ? formatnumber(res.percent[k], 4) : QString());
    if (k > 1 && !shown) showpanelrow(k, false);
  }
}

// A table of a row per case (10^5 of them and more) makes its texts as they come into view or are
// copied, from its own copy of what it shows: a later selection replaces the window's.
void TdiscrimForm::fillscoretable() {
  Tresultgrid* g = TMSFMXGrid1;
  g->setfixedrows(1);
  g->setfixedcols(1);
  g->setcellsource(res.naxes + 1, m + 1,
                   [names = arr->rownames, scores = res.CVscores](int c, int r) -> QString {
                     // Row 0 holds the headers and column 0 the names. Grid row 5 is case 5, whose
                     // name is element 4 of the list and whose scores are scores[5].
                     if (r == 0) return c == 0 ? QString() : QStringLiteral("Axis ") + QString::number(c);
                     if (c == 0) return names.value(r - 1);
                     return formatnumber(scores[r][c], 5);
                   });
}

void TdiscrimForm::filloadtable() {
  Tresultgrid* g = TMSFMXGrid2;
  // The choice of matrix affects this table only; the biplot draws its arrows from CVvis whichever
  // button is checked.
  const TarrayDD& L = matCRadio->isChecked() ? res.CV : res.CVvis;
  Tresultupdate update(*g);
  resetgrid(g, res.naxes + 1, n + 1, 1);
  axisheaders(g, res.naxes);
  for (int j = 1; j <= n; ++j) {
    g->Cells(0, j) = arr->colnames.value(j - 1);
    for (int b = 1; b <= res.naxes; ++b)
      g->Cells(b, j) = formatnumber(L[j][b], 5);
  }
}

void TdiscrimForm::fillcentroidtable() {
  const int ng = arr->numgroups1;
  // Adding up below relies on the new array starting at zero.
  TarrayDD sums(ng + 1, res.naxes + 1);
  for (int r = 1; r <= m; ++r)
    if (const int g = arr->group1nums[r]; g >= 1 && g <= ng)
      for (int b = 1; b <= res.naxes; ++b)
        sums[g][b] += res.CVscores[r][b];
  Tresultgrid* t = TMSFMXGrid5;
  Tresultupdate update(*t);
  resetgrid(t, res.naxes + 1, ng + 1, 1);
  axisheaders(t, res.naxes);
  for (int g = 1; g <= ng; ++g) {
    t->Cells(0, g) = arr->group1names.value(g - 1);
    // The centroid is the mean score of the group: 1, 2 and 6 add up to 9 and give 9 / 3 = 3. A
    // group without rows shows 0, which avoids a division by zero.
    for (int b = 1; b <= res.naxes; ++b)
      t->Cells(b, g) = formatnumber(res.nwg[g] > 0 ? sums[g][b] / res.nwg[g] : 0, 5);
  }
}

void TdiscrimForm::fillclasstable(int errtype) {
  const int ng = arr->numgroups1;
  // A number outside 1 to ng yields an empty text, so a row without an assignment shows a blank
  // cell.
  auto groupname = [ng, groups = arr->group1names](int g) {
    return g >= 1 && g <= ng ? groups.value(g - 1) : QString();
  };
  Tresultgrid* t = TMSFMXGrid3;
  t->setfixedrows(1);
  t->setfixedcols(0);
  const bool jackknifed = errtype == 0;
  t->setcellsource(4, m + 1,
                   [groupname, names = arr->rownames, given = arr->group1nums, classified = res.classified,
                    left = res.jackknifed, jackknifed, ng](int c, int r) -> QString {
                     static const char* const header[] = {"Point", "Given group", "Classification", "Jackknifed"};
                     if (r == 0) return QLatin1String(header[c]);
                     switch (c) {
                     case 0:
                       return names.value(r - 1);
                     case 1:
                       // Rows without a valid given group are marked with a question mark, yet
                       // still show the group the analysis assigned to them.
                       return given[r] >= 1 && given[r] <= ng ? groupname(given[r]) : QStringLiteral("?");
                     case 2:
                       return groupname(classified[r]);
                     default:
                       // Blank when the cross-validation gave no result, or when the row carries
                       // the mark cvaungrouped and so took no part in it.
                       return jackknifed && left[r] != cvaungrouped ? groupname(left[r]) : QString();
                     }
                   });
}

void TdiscrimForm::fillconfustable() {
  const int ng = arr->numgroups1;
  const TarrayI& predicted = jackCheck->isChecked() ? res.jackknifed : res.classified;
  // Column 0 counts the rows left without an assignment: they enter the total only.
  TarrayII C(ng + 1, ng + 1);
  int total = 0;
  for (int r = 1; r <= m; ++r) {
    const int g = arr->group1nums[r];
    if (g < 1 || g > ng) continue;
    const int p = predicted[r];
    // The first index is the given group and the second the predicted one, so correct assignments
    // lie on the diagonal.
    ++C[g][p >= 1 && p <= ng ? p : 0];
    ++total;
  }
  Tresultgrid* t = TMSFMXGrid4;
  Tresultupdate update(*t);
  // One row and column for the headers, one for each group and one for the totals: 3 groups make a
  // 5 by 5 grid.
  resetgrid(t, ng + 2, ng + 2, 1);
  t->Cells(ng + 1, 0) = QStringLiteral("Total");
  t->Cells(0, ng + 1) = QStringLiteral("Total");
  int diagonal = 0;
  TarrayI colsum(ng + 1);
  for (int g = 1; g <= ng; ++g) {
    t->Cells(g, 0) = arr->group1names.value(g - 1);
    t->Cells(0, g) = arr->group1names.value(g - 1);
    int rowsum = 0;
    for (int p = 1; p <= ng; ++p) {
      t->Cells(p, g) = QString::number(C[g][p]);
      // Sums only the assigned rows of the group. If 8 of its 10 rows have a prediction the row
      // total is 8, while the corner total counts all 10.
      rowsum += C[g][p];
      colsum[p] += C[g][p];
    }
    diagonal += C[g][g];
    t->Cells(ng + 1, g) = QString::number(rowsum);
  }
  for (int p = 1; p <= ng; ++p)
    t->Cells(p, ng + 1) = QString::number(colsum[p]);
  t->Cells(ng + 1, ng + 1) = QString::number(total);
  // Rows without an assignment stay in the divisor and so count as not correct: 45 on the diagonal
  // of 50 grouped rows give 90. With no grouped rows it shows 0.
  percLabel->setText(formatnumber(total > 0 ? 100.0 * diagonal / total : 0, 4));
}

// Makes no test of computed itself, so each caller has to be sure that arr and res belong
// together.
void TdiscrimForm::columnsplot() {
  const int ng = arr->numgroups1;
  cleargraph(grc);
  // Both branches set centerAx and frame explicitly, because the same graph serves either kind of
  // plot as selections change.
  if (res.naxes == 1) {
    grc->xlabeltext = QStringLiteral("Discriminant");
    grc->ylabeltext = QStringLiteral("Frequency");
    grc->centerAx = false;
    grc->frame = true;
    setscale(grc);
    for (int g = 1; g <= 2; ++g) {
      TarrayD v(res.nwg[g] + 1);
      int c = 0;
      for (int r = 1; r <= m; ++r)
        if (arr->group1nums[r] == g) v[++c] = res.CVscores[r][1];
      // Both groups get the same bin count and the same ends, taken over all grouped rows, so
      // their bars fall into the same bins and can be compared.
      addhistogram(grc, v, g - 1, 2, 0, numbins, startbin, endbin, false, false, false, false, false);
      if (grouplabelsCheck->isChecked())
        addtextcenter(grc, mean(v), 4.0, 2, red, arr->group1names.value(g - 1), true);
    }
  } else {
    // An index of -1, for an empty list, is raised to 0 and so means axis 1; index 2 means axis 3.
    const int kx = std::max(0, pc1Combo->currentIndex()) + 1, ky = std::max(0, pc2Combo->currentIndex()) + 1;
    grc->xlabeltext = QStringLiteral("Axis ") + QString::number(kx);
    grc->ylabeltext = QStringLiteral("Axis ") + QString::number(ky);
    grc->centerAx = true;
    grc->frame = false;
    setscale(grc);
    TarrayD x(m + 1), y(m + 1);
    for (int r = 1; r <= m; ++r) {
      x[r] = res.CVscores[r][kx];
      y[r] = res.CVscores[r][ky];
    }
    const double ylo = *std::min_element(y.begin() + 1, y.end());
    const double yhi = *std::max_element(y.begin() + 1, y.end());
    double L = 0;
    for (int j = 1; j <= n; ++j)
      L = std::max({L, std::fabs(res.CVvis[j][kx]), std::fabs(res.CVvis[j][ky])});
    // Scales the arrows so that the largest loading on the two axes spans 0.7 of the height of the
    // scores. With y from -4 to 6 and L = 2, t is 0.7 * 10 / 2 = 3.5, and a loading of 2 is drawn
    // at 7. When all loadings are 0, t is 0 rather than the result of a division by zero.
    const double t = L > 0 ? 0.7 * (yhi - ylo) / L : 0;
    addpoints(grc, x, y, 1, arr->rowsymbols, arr->rownames, arr->rowcolors, false);
    if (biplotCheck->isChecked())
      for (int j = 1; j <= n; ++j) {
        const double ex = t * res.CVvis[j][kx], ey = t * res.CVvis[j][ky];
        addline(grc, 0, 0, ex, ey, 1, blue, Tstrokedash::solid, -1);
        addtext(grc, ex, ey, 1, blue, arr->colnames.value(j - 1), true);
      }
    addlabels(grc, x, y, blue, arr->rownames, labelsCheck->isChecked(), false);
    if (ellipseCheck->isChecked()) addgroupellipses(grc, x, y, arr->group1nums, arr->rowcolors, false);
    if (convexCheck->isChecked()) addgrouphulls(grc, x, y, arr->group1nums, ng, arr->rowcolors, false);
    if (grouplabelsCheck->isChecked()) addgrouplabels(grc, x, y, arr->group1nums, arr->group1names, false);
  }
  // Needs the finished content, arrows included, since the axes are fitted to it.
  autoscale(grc, true, true);
  PaintBox1->replot();
}

// Only the number of bins changes; startbin and endbin keep the range of the last run. The value
// is stored even without a result, but the next two-group run replaces it with its own.
void TdiscrimForm::binsSpinChange() {
  numbins = binsSpin->value();
  if (computed) columnsplot();
}

void TdiscrimForm::copyButtonClick() { copyshownresult(Layout1, {PaintBox1}); }

}  // namespace lumo
