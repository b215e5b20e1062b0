/*
 * Finds which taxa are typical of which groups of rows and tests each value by shuffling the rows'
 * groups. A selection is copied and checked, its data handed to a background task, and the
 * finished tables moved into the form, from which both the grid and the plot are drawn. Changing a
 * display choice therefore only redraws and never repeats the permutations. The tables on show
 * keep their own sizes and names, apart from those of the selection now being computed.
 */
#include "analyses/multitests/indvalUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "analyses/common/cellplot.h"
#include "analyses/common/pairwisegrids.h"
#include "analyses/multitests/permpairs.h"
#include "analyses/multitests/selectionrefusal.h"
#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "fileio/layoutchoice.h"
#include "graph/graphbox.h"
#include "graph/grareas.h"
#include "graph/grcontext.h"
#include "numlib/numtext.h"
#include "numlib/randomgenerators.h"

namespace lumo {

namespace {
// The observed assignment counts as one more, so the smallest possible p is 1/10000 = 0.0001.
constexpr int permutations = 9999;

QString four(double x) { return QString::fromStdString(formatg(x, 4, 2)); }

// Specificity and fidelity of every group and taxon for one assignment of the rows to groups.
struct indvaltables {
  // Both are indexed by group, then taxon, from 1, and hold fractions, not percentages.
  TarrayDD A, B;
};

// Sums the abundances and counts the occupied rows of each group in one walk over the data, then
// divides by the group sizes. Every group from 1 to g must therefore have at least one row.
indvaltables indvalof(const TarrayDD& x, const TarrayI& group, const TarrayI& sizes, int M, int N, int g) {
  TarrayDD S(g + 1, N + 1, 0.0), C(g + 1, N + 1, 0.0);
  for (int i = 1; i <= M; ++i) {
    double* s = S[group[i]];
    double* c = C[group[i]];
    const double* row = x[i];
    for (int j = 1; j <= N; ++j) {
      s[j] += row[j];
      if (row[j] > 0) c[j] += 1;
    }
  }
  indvaltables t{TarrayDD(g + 1, N + 1, 0.0), TarrayDD(g + 1, N + 1, 0.0)};
  for (int j = 1; j <= N; ++j) {
    // Specificity compares group means, not sums, so that a large group gains nothing by its size.
    // Sums of 10 in 2 rows and 5 in 4 rows give means 5 and 1.25, total 6.25, and A = 0.8 and 0.2.
    double total = 0;
    for (int k = 1; k <= g; ++k)
      total += S[k][j] / sizes[k];
    for (int k = 1; k <= g; ++k) {
      // A taxon absent from every sample is specific to no group.
      t.A[k][j] = total == 0 ? 0 : (S[k][j] / sizes[k]) / total;
      // The share of the group's rows where the taxon occurs, whatever its abundance: 1 row of 2
      // gives 0.5.
      t.B[k][j] = C[k][j] / sizes[k];
    }
  }
  return t;
}

}  // namespace

TindvalForm::TindvalForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("indvalForm"), QStringLiteral("Indicator species"), 640, 480);
  Layout1 = withname(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(Layout1);
  ComboBox1 = withname(new QComboBox, "ComboBox1");
  ComboBox1->addItems({QStringLiteral("IndVal (%)"), QStringLiteral("p(raw)"),
                       QStringLiteral("p(Bonferroni)"), QStringLiteral("Specificity A"),
                       QStringLiteral("Fidelity B")});
  TMSFMXGrid1 =
      addgridpage(TabControl1, QStringLiteral("TMSFMXGrid1"), QStringLiteral("Numbers"), {ComboBox1});

  sigGroup = choicegroup(nullptr, "sigGroup", "Significance");
  pcrossRadio = addchoice(sigGroup, "pcrossRadio", "p>0.05 crossed");
  pblankRadio = addchoice(sigGroup, "pblankRadio", "p>0.05 blank");
  ppinkRadio = addchoice(sigGroup, "ppinkRadio", "p<0.05 boxed");
  pnoneRadio = addchoice(sigGroup, "pnoneRadio", "None");
  pnoneRadio->setChecked(true);
  bonfCheck = namedcheckbox("bonfCheck", "Bonferroni correction");
  PaintBox1 = addgraphtab(TabControl1, this, QStringLiteral("PaintBox1"), QStringLiteral("Plot"),
                          {sigGroup, bonfCheck}, graphsetButton);
  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("indval.html"));
  placecontent(this, Layout1, bottomPanel);
  // The permutations of a large table take a while: they run as a task the user can stop.
  TMSFMXProgressBar1 = bottomPanel->progressbar(QStringLiteral("TMSFMXProgressBar1"));
  task_ = std::make_unique<Tpooltask>(this, processing, TMSFMXProgressBar1);
  task_->addstopbutton();
  bottomPanel->copyhandler = [this] { copyButtonClick(); };

  grc = PaintBox1->graph();
  grc->axes = true;
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TindvalForm::fillgrid);
  connect(bonfCheck, &QCheckBox::toggled, this, &TindvalForm::columnsplot);
  // Choosing another button toggles two of them; only the one switched on redraws, so the plot is
  // drawn once.
  for (QRadioButton* b : {pcrossRadio, pblankRadio, ppinkRadio, pnoneRadio})
    connect(b, &QRadioButton::toggled, this, [this](bool on) {
      if (on) columnsplot();
    });
}

// The form holds its copy of the selection until it closes and returns it through the main form,
// if there still is one.
TindvalForm::~TindvalForm() {
  if (arr && mainForm()) mainForm()->freearray(arr);
}

void TindvalForm::execute() {
  if (!takegroupedcopy(this, arr, 6, "At least 6 rows required", "At least two groups required", 1)) return;
  // Leaving out rows can bring the table below the limits just checked, or remove a group, so both
  // are checked again. The sizes below are read only after this.
  if (leaveoutincompleterows(*arr) > 0) {
    if (arr->numrows < 6) return refuseselection(this, arr, "At least 6 rows required");
    if (arr->numgroups1 < 2) return refuseselection(this, arr, "At least two groups required");
  }
  M = arr->numrows;
  N = arr->numcolumns;
  g = arr->numgroups1;
  show();
  bringtofront(this);
  compute();
}

namespace {

// The indicator values and their permutation p of one run, made on a pool thread from its own copy
// of the data and groups.
struct indvalrun {
  TarrayDD x;
  TarrayI group;
  int M = 0, N = 0, g = 0;
  TarrayDD A, B, IV, p;
};

// Works on the run alone and touches nothing of the window, as it is called from the task.
void computeindval(indvalrun& r, const std::function<void(double, double)>& step) {
  const int M = r.M, N = r.N, g = r.g;
  // The shuffles reorder this local copy of the groups. They only swap labels between rows, so the
  // sizes counted once hold for every permutation.
  TarrayI group = r.group, sizes(g + 1, 0);
  for (int i = 1; i <= M; ++i)
    ++sizes[group[i]];
  indvaltables observed = indvalof(r.x, group, sizes, M, N, g);
  r.A = observed.A;
  r.B = observed.B;
  r.IV = TarrayDD(g + 1, N + 1, 0.0);
  // With A = 0.8 and B = 0.5 the indicator value is 40 %.
  for (int k = 1; k <= g; ++k)
    for (int j = 1; j <= N; ++j)
      r.IV[k][j] = r.A[k][j] * r.B[k][j] * 100;
  std::vector<bool> present(static_cast<std::size_t>(N) + 1, false);
  for (int j = 1; j <= N; ++j)
    for (int k = 1; k <= g; ++k)
      present[static_cast<std::size_t>(j)] = present[static_cast<std::size_t>(j)] || r.A[k][j] > 0;

  TarrayDD count(g + 1, N + 1, 0.0);
  // A shuffle of M rows takes M - 1 draws; the buffer keeps at least one element even for a single
  // row.
  std::vector<double> u(static_cast<std::size_t>(std::max(M - 1, 1)));
  for (int p = 0; p < permutations; ++p) {
    if (step) step(p, permutations);
    // Fisher-Yates from the order the previous shuffle left.
    uniformrandoms(u.data(), M - 1);
    // Row M takes the first draw and row 2 the last. A draw below 1 puts j in 1..i, so a row may
    // also stay where it is.
    for (int i = M; i >= 2; --i) {
      const int j = static_cast<int>(u[static_cast<std::size_t>(M - i)] * i) + 1;
      std::swap(group[i], group[j]);
    }
    const indvaltables t = indvalof(r.x, group, sizes, M, N, g);
    // Ties count as at least as extreme as the observed value, so a group where the taxon never
    // occurs, with value 0, ends with p = 1.
    for (int k = 1; k <= g; ++k)
      for (int j = 1; j <= N; ++j)
        if (t.A[k][j] * t.B[k][j] * 100 >= r.IV[k][j]) count[k][j] += 1;
  }
  r.p = TarrayDD(g + 1, N + 1, 0.0);
  // The added 1 stands for the observed assignment and keeps p above 0: 499 shuffles that reach
  // the value give 500/10000 = 0.05.
  for (int k = 1; k <= g; ++k)
    for (int j = 1; j <= N; ++j)
      r.p[k][j] = present[static_cast<std::size_t>(j)] ? (count[k][j] + 1) / (permutations + 1) : 1;
}

}  // namespace

// Needs the copy and sizes that execute has set. Both functions given to the task share the run,
// which keeps it alive until they are done with it. The names are taken along at the start, so
// that the labels belong to the same data as the tables.
void TindvalForm::compute() {
  auto run = std::make_shared<indvalrun>();
  run->x = arr->arr;
  run->M = M;
  run->N = N;
  run->g = g;
  run->group = TarrayI(M + 1, 0);
  for (int i = 1; i <= M; ++i)
    run->group[i] = arr->group1nums[i];
  task_->start(
      {},
      [run](Ttaskcontrol& control) {
        computeindval(*run, [&](double done, double total) { control.step(done, total); });
      },
      [this, run, names = arr->colnames, groups = arr->group1names](bool completed) {
        // A stopped run changes nothing here, and an earlier result stays on show.
        if (!completed) return;
        Aarr = std::move(run->A);
        Barr = std::move(run->B);
        IVarr = std::move(run->IV);
        parr = std::move(run->p);
        // The sizes belong to the tables just moved in. M, N and g already change when a new
        // selection is taken, and a redraw before its run ends would index the old tables with the
        // new sizes.
        shownN = run->N;
        showng = run->g;
        showncolumns = names;
        showngroups = groups;
        fillgrid();
        columnsplot();
      });
}

// Taxa run across and groups down, so cells are addressed as (taxon, group) but the tables as
// [group][taxon]. A shownN of 0 means no run has finished yet.
void TindvalForm::fillgrid() {
  if (shownN == 0) return;
  const int shown = ComboBox1->currentIndex();
  Tresultupdate bracket(*TMSFMXGrid1);
  TMSFMXGrid1->setsize(shownN + 1, showng + 1);
  TMSFMXGrid1->setfixedrows(1);
  TMSFMXGrid1->setfixedcols(1);
  for (int j = 1; j <= shownN; ++j)
    TMSFMXGrid1->Cells(j, 0) = showncolumns.value(j - 1);
  for (int k = 1; k <= showng; ++k) {
    TMSFMXGrid1->Cells(0, k) = showngroups.value(k - 1);
    for (int j = 1; j <= shownN; ++j) {
      // Clears the colour that an earlier view of p may have left in the cell.
      TMSFMXGrid1->setbackground(j, k, white);
      double v = 0;
      switch (shown) {
      case 0:
        v = IVarr[k][j];
        break;
      case 1:
      case 2:
        // The correction multiplies by the number of tests, taxa times groups, and stops at 1: p =
        // 0.0004 with 20 taxa and 3 groups becomes 0.024. As p is at least 0.0001, no corrected
        // value stays below 0.05 with more than 500 tests.
        v = shown == 1 ? parr[k][j] : std::min(1.0, parr[k][j] * shownN * showng);
        if (v < 0.05) TMSFMXGrid1->setbackground(j, k, antiquewhite);
        break;
      case 3:
        v = Aarr[k][j];
        break;
      default:
        v = Barr[k][j];
      }
      TMSFMXGrid1->Cells(j, k) = four(v);
    }
  }
}

// Draws from the stored tables alone and marks by p whatever the grid's list shows; the correction
// here has its own check box.
void TindvalForm::columnsplot() {
  if (shownN == 0) return;
  cleargraph(grc);
  grc->colorscheme = 0;
  cellplotframe(grc, showncolumns, shownN, showngroups, showng, 0, 100);
  const Tsigmarks marks = pcrossRadio->isChecked()   ? Tsigmarks::crossed
                          : pblankRadio->isChecked() ? Tsigmarks::blank
                          : ppinkRadio->isChecked()  ? Tsigmarks::boxed
                                                     : Tsigmarks::none;
  for (int j = 1; j <= shownN; ++j)
    for (int k = 1; k <= showng; ++k) {
      double d = parr[k][j];
      if (bonfCheck->isChecked()) d = std::min(1.0, d * shownN * showng);
      // Group 1 goes in the top row: of 3 groups, the first has its lower edge at 2 and the third
      // at 0.
      const double bottom = showng - k;
      // The circle is drawn only if the significance marking allows it. Its size grows with the
      // indicator value, 0.18 at 40 and 0.45 at 100, in cells one unit wide.
      if (cellsignificance(grc, j, bottom, d, marks))
        addcolcircle(grc, j - 0.5, bottom + 0.5, IVarr[k][j] * 0.9 / 200, IVarr[k][j], 2, false);
    }
  cellplotviewport(grc, shownN, showng);
  PaintBox1->replot();
}

void TindvalForm::copyButtonClick() { copyshownresult(Layout1, {PaintBox1}); }

}  // namespace lumo
