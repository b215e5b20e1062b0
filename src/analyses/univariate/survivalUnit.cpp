/*
 * Turns (time, code) column pairs into Kaplan-Meier tables, a step plot, a grid of the tables and
 * a text report. Execute copies the complete rows of each pair into vecs and censors. Compute then
 * sorts them, builds one table per group and writes the report, and columnsplot and fillgrid draw
 * from what compute left behind. The three steps must run in that order, because the later two
 * read tables, ns and maxt without checking them against the columns. Vectors and groups count
 * from 1, while the column list and the palette count from 0.
 */
#include "analyses/univariate/survivalUnit.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QTabWidget>
#include <algorithm>
#include <cmath>

#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/reporttext.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grcontext.h"
#include "graph/grlines.h"
#include "graph/grpalette.h"
#include "graph/grscale.h"
#include "numlib/descriptivestats.h"
#include "numlib/mathfunctions.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

// A row with another code still counts in ns, and as neither d nor c takes it out, it stays in the
// risk set to the end.
constexpr double eventcode = 1, censoredcode = 0;

// The row of the table whose interval [t_j, t_(j+1)) holds time, the last row for times at or
// after t_nt; 0 for a time before t_1. Rows at equal times resolve to the last of them, so a time
// equal to an event time lies after that event.
int tablerow(const Tkaplanmeier& km, double time) {
  // The offsets skip the unused element 0, so the distance is a 1-based row. With t = 0, 2, 5 in
  // rows 1 to 3, time 4 gives row 2, and times 5 and 9 give row 3.
  return static_cast<int>(std::upper_bound(km.t.begin() + 1, km.t.begin() + km.nt + 1, time) -
                          (km.t.begin() + 1));
}

// The order matches the indices of score and variance in Tsurvivaltests; compute pairs them by
// position.
const char* const testnames[3] = {"Log rank", "Wilcoxon", "Tarone-Ware"};

}  // namespace

// Works in three passes over the sorted rows: events make the table's rows, censored times are
// counted into them, and the numbers at risk and S follow by recursion.
bool kaplanmeier(const TarrayD& times, const TarrayD& codes, int ns, Tkaplanmeier& km) {
  // The times ascend, so the first one tells whether there is a negative time.
  if (ns > 0 && times[1] < 0) return false;
  int events = 0;
  for (int i = 1; i <= ns; ++i)
    if (codes[i] == eventcode) ++events;
  // One row for time 0 and at most one per event; tied events use fewer, and nt tells how many are
  // filled. The least size of 2 leaves room for the extra row of a group without events.
  const int rows = std::max(2, events + 1);
  km.t = TarrayD(rows + 1);
  km.S = TarrayD(rows + 1);
  km.d = TarrayI(rows + 1);
  km.c = TarrayI(rows + 1);
  km.n = TarrayI(rows + 1);
  km.nt = 1;
  // Events at time 0 get a row of their own after row 1, so that the curve falls at 0.
  for (int i = 1; i <= ns; ++i) {
    if (codes[i] != eventcode) continue;
    // Tied events are neighbours after sorting and share a row. The test for nt == 1 keeps an
    // event at time 0 from being added to row 1, whose t is 0 too.
    if (km.nt == 1 || times[i] != km.t[km.nt]) {
      ++km.nt;
      km.t[km.nt] = times[i];
    }
    ++km.d[km.nt];
  }
  // Without events a second row at time 0 with d = 0 keeps the curve flat at 1. It also refuses an
  // empty group, because n[2] then comes out as 0.
  if (km.nt == 1) km.nt = 2;
  // Both lists ascend, so one pass places every censored time in its interval.
  int j = 1;
  for (int i = 1; i <= ns; ++i) {
    if (codes[i] != censoredcode) continue;
    // The comparison includes equality, so a subject censored at an event time is counted in that
    // event's row. It is still at risk for the event and leaves before the next row.
    while (j < km.nt && km.t[j + 1] <= times[i])
      ++j;
    ++km.c[j];
  }
  km.n[1] = ns;
  km.S[1] = 1;
  for (int r = 2; r <= km.nt; ++r) {
    // With 5 subjects, an event at 1, a censored time at 2 and an event at 3, n[2] = 5 and S[2] =
    // 4/5. Then n[3] = 5 - 1 - 1 = 3 and S[3] = 4/5 * 2/3 = 0.533.
    km.n[r] = km.n[r - 1] - km.d[r - 1] - km.c[r - 1];
    if (km.n[r] < 1) return false;
    km.S[r] = km.S[r - 1] * (km.n[r] - km.d[r]) / km.n[r];
  }
  return true;
}

// Needs both groups sorted and both tables already built, as kaplanmeier leaves them.
Tsurvivaltests survivaltests(const TarrayD& times1, const TarrayD& codes1, int ns1, const Tkaplanmeier& km1,
                             const TarrayD& times2, const TarrayD& codes2, int ns2, const Tkaplanmeier& km2) {
  Tsurvivaltests out;
  // Walks the two tables' rows 2..nt (distinct times each) as one ascending list, and the two
  // groups' censored times alongside: those before the current time have left the risk set.
  int r1 = 2, r2 = 2, i1 = 1, i2 = 1;
  // Subjects with an event are held in gone1 and gone2 and subtracted at the next time, since they
  // still belong to the risk set of their own event.
  double n1 = ns1, n2 = ns2, gone1 = 0, gone2 = 0;
  while (r1 <= km1.nt || r2 <= km2.nt) {
    // A table that has run out reports an infinite time, so the other one supplies the remaining
    // steps.
    const double u1 = r1 <= km1.nt ? km1.t[r1] : HUGE_VAL, u2 = r2 <= km2.nt ? km2.t[r2] : HUGE_VAL;
    const double u = std::min(u1, u2);
    double d1 = 0, d2 = 0;
    // At a time found in both tables both ifs apply, and the tied events of the two groups are
    // treated in one step.
    if (u1 == u) d1 = km1.d[r1++];
    if (u2 == u) d2 = km2.d[r2++];
    n1 -= gone1;
    n2 -= gone2;
    // The strict comparison keeps subjects censored exactly at u at risk, which agrees with the
    // counting in kaplanmeier.
    for (; i1 <= ns1 && times1[i1] < u; ++i1)
      if (codes1[i1] == censoredcode) --n1;
    for (; i2 <= ns2 && times2[i2] < u; ++i2)
      if (codes2[i2] == censoredcode) --n2;
    gone1 = d1;
    gone2 = d2;
    const double n = n1 + n2, d = d1 + d2;
    // With n1 = 4, n2 = 6 and one event in group 2, o = 1 - 6/10 = 0.4 and v below is 4 * 6 * 1 *
    // 9 / (100 * 9) = 0.24. The Wilcoxon sums then grow by 10 * 0.4 = 4 and 100 * 0.24 = 24.
    const double o = d2 - d * n2 / n;
    out.score[0] += o;
    out.score[1] += n * o;
    out.score[2] += std::sqrt(n) * o;
    // With one subject left n - 1 would divide by zero. Nothing is lost by skipping it, as
    // observed and expected events are then equal.
    if (n >= 2) {
      const double v = n1 * n2 * d * (n - d) / (n * n * (n - 1));
      out.variance[0] += v;
      out.variance[1] += n * n * v;
      out.variance[2] += n * v;
    }
  }
  return out;
}

TsurvivalForm::TsurvivalForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("survivalForm"), QStringLiteral("Survival analysis"), 560, 440);
  Layout1 = new QWidget(this);
  Layout1->setObjectName(QStringLiteral("Layout1"));
  TabControl1 = addtabcontrol(Layout1);
  censorCheck = new QCheckBox(QStringLiteral("Censoring marks"));
  censorCheck->setObjectName(QStringLiteral("censorCheck"));
  PaintBox1 = addgraphtab(TabControl1, this, QStringLiteral("PaintBox1"), QStringLiteral("Kaplan-Meier plot"),
                          {censorCheck}, graphsetButton);
  TMSFMXGrid1 = addgridtab(TabControl1, QStringLiteral("TMSFMXGrid1"), QStringLiteral("Kaplan-Meier table"));
  survival_HTMLText = addreporttab(TabControl1, QStringLiteral("survival_HTMLText"), QStringLiteral("Tests"));
  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("survival.html"));
  placecontent(this, Layout1, bottomPanel);

  grc = PaintBox1->graph();
  grc->axes = true;
  grc->xlabeltext = QStringLiteral("Time");
  grc->ylabeltext = QStringLiteral("Survival probability");
  grc->legend = true;
  grc->discretecolorscheme = palettepastels;
  // This callback and the check box redraw from the stored tables without computing them again;
  // before the first data columnsplot returns at once.
  grc->plotcallback = [this] { runguarded([this] { columnsplot(); }); };
  bottomPanel->copyhandler = [this] { copyButtonClick(); };
  connect(censorCheck, &QCheckBox::toggled, this, [this] { runguarded([this] { columnsplot(); }); });
}

TsurvivalForm::~TsurvivalForm() {
  // The columns go back through the main form, which may no longer exist when this window is
  // destroyed.
  if (columns && mainForm()) mainForm()->freecolumns(columns);
}

void TsurvivalForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  if (!m->replacecolumns(columns)) return;
  // Emptied before the checks, so a redraw finds no tables that belong to the previous columns.
  tables.clear();
  // Every refusal after the copy ends here: the columns are given back and the window is hidden,
  // so no old result stays on show. An empty message means that there is no further text to
  // display.
  auto fail = [this, m](const QString& message) {
    if (!message.isEmpty()) platform::showerror(message);
    m->freecolumns(columns);
    tables.clear();
    hide();
  };
  const int ncols = static_cast<int>(columns->columnlist.size());
  if (ncols == 0) return fail(QStringLiteral("No data selected"));
  if (ncols % 2 != 0) return fail(QStringLiteral("Even number of columns must be selected"));
  for (const TcolumnP& c : columns->columnlist)
    if (c->nall < 2) return fail(QStringLiteral("More than one value must be given"));
  numcurves = ncols / 2;
  vecs.assign(numcurves + 1, TarrayD());
  censors.assign(numcurves + 1, TarrayD());
  ns = TarrayI(numcurves + 1);
  maxt = TarrayD(numcurves + 1);
  for (int g = 1; g <= numcurves; ++g) {
    // Group g uses list entries 2g - 2 for times and 2g - 1 for codes, so group 2 reads entries 2
    // and 3.
    const Tcolumn& tc = *columns->columnlist[2 * g - 2];
    const Tcolumn& cc = *columns->columnlist[2 * g - 1];
    // Columns that start on different rows would pair the times and codes of different subjects.
    if (!samerows(tc, cc)) return fail(QStringLiteral("Unequal number of time and censor values"));
    TarrayD& t = vecs[g];
    TarrayD& code = censors[g];
    t = TarrayD(tc.nall + 1);
    code = TarrayD(tc.nall + 1);
    int k = 0;
    for (int i = 1; i <= tc.nall; ++i) {
      // A column of texts holds no numbers.
      const double ti = i < tc.vec.length() ? tc.vec[i] : missingvalue;
      const double ci = i < cc.vec.length() ? cc.vec[i] : missingvalue;
      // A row missing either value is dropped whole. The kept rows move up, so ns[g] can be
      // smaller than the length of the vectors.
      if (ti == missingvalue || ci == missingvalue) continue;
      ++k;
      t[k] = ti;
      code[k] = ci;
    }
    ns[g] = k;
  }
  bool ok = false;
  // The plot and the grid run only after compute has succeeded. When compute returns false it has
  // shown its own message, hence the empty text passed to fail.
  if (!runguarded([this, &ok] {
        ok = compute();
        if (!ok) return;
        columnsplot();
        fillgrid();
      }) ||
      !ok)
    return fail(QString());
  show();
  bringtofront(this);
}

bool TsurvivalForm::compute() {
  tables.assign(numcurves + 1, Tkaplanmeier());
  for (int g = 1; g <= numcurves; ++g) {
    // The table, the tests and maxt all rely on ascending times.
    sortpair(ns[g], vecs[g], censors[g]);
    maxt[g] = ns[g] > 0 ? vecs[g][ns[g]] : 0;
    if (!kaplanmeier(vecs[g], censors[g], ns[g], tables[g])) {
      platform::showerror(QStringLiteral("Error in input data for group ") + QString::number(g));
      return false;
    }
  }
  QString s;
  // The averages cover the two groups that the tests compare; further groups appear in the plot
  // and the grid alone.
  for (int g = 1; g <= std::min(2, numcurves); ++g) {
    double sum = 0;
    int events = 0;
    for (int i = 1; i <= ns[g]; ++i) {
      sum += vecs[g][i];
      if (censors[g][i] == eventcode) ++events;
    }
    // The hazard divides by the total time (the table above has left at least one row).
    const QString& name = columns->columnlist[2 * g - 2]->name;
    if (sum == 0) {
      platform::showerror(
          QStringLiteral("Column \"%1\": the times sum to 0; survival times must be greater than 0")
              .arg(name));
      return false;
    }
    // Times 2, 3 and 5 with two events give an average time of 10 / 3 and an average hazard of 2 /
    // 10 = 0.2.
    s += "<b>" + name + "</b><br><b>Average time:</b><ind x=\"100\">" + formatnumber(sum / ns[g], 5) +
         "<ind x=\"200\"><b>Average hazard:</b><ind x=\"320\">" + formatnumber(events / sum, 5) + "<br><br>";
  }
  if (numcurves >= 2) {
    const Tsurvivaltests tests =
        survivaltests(vecs[1], censors[1], ns[1], tables[1], vecs[2], censors[2], ns[2], tables[2]);
    for (int k = 0; k < 3; ++k) {
      const QString name = QLatin1String(testnames[k]);
      // The variance stays 0 when there were no events, or when at each event time one group had
      // nobody at risk; the quotient below would then divide by zero.
      if (tests.variance[k] == 0) {
        s += "<b>" + name + " test failed</b><br>";
        continue;
      }
      // The p value is the upper tail of chi-square with one degree of freedom, so 3.84 gives
      // about 0.05.
      const double chi2 = tests.score[k] * tests.score[k] / tests.variance[k];
      s += "<b>" + name + " test</b><br><b>chi<sup>2</sup>:</b><ind x=\"100\">" + formatnumber(chi2, 5) +
           "<ind x=\"200\"><b><i>p</i> (same):</b><ind x=\"320\">" + formatnumber(GAMMQ(0.5, chi2 / 2), 5) +
           "<br><br>";
    }
  }
  survival_HTMLText->settext(s);
  return true;
}

void TsurvivalForm::columnsplot() {
  if (tables.empty()) return;
  cleargraph(grc);
  TarrayCol colours;
  makepalette(colours, numcurves, grc->discretecolorscheme);
  if (!grc->legendstringlist) grc->legendstringlist = std::make_unique<QStringList>();
  grc->legendcolors = TarrayCol(numcurves + 1);
  for (int g = 1; g <= numcurves; ++g) {
    grc->legendstringlist->append(columns->columnlist[2 * g - 2]->name);
    grc->legendcolors[g] = colours[g - 1];
  }
  setscale(grc);
  const bool marks = censorCheck->isChecked();
  for (int g = 1; g <= numcurves; ++g) {
    const Tkaplanmeier& km = tables[g];
    const Talphacolor colour = colours[g - 1];
    // When the last observation lies after the last event, the curve runs on level to it.
    const bool tail = maxt[g] > km.t[km.nt];
    // Row 1 gives one point and each later row two, so 3 rows make 5 points, or 6 with the tail.
    const int points = 2 * km.nt - 1 + (tail ? 1 : 0);
    TarrayD x(points + 1), y(points + 1);
    int p = 1;
    x[p] = km.t[1];
    y[p] = km.S[1];
    // The first point of a row carries the old S to the event time, and the second drops to the
    // new S at the same time.
    for (int j = 2; j <= km.nt; ++j) {
      ++p;
      x[p] = km.t[j];
      y[p] = km.S[j - 1];
      ++p;
      x[p] = km.t[j];
      y[p] = km.S[j];
    }
    if (tail) {
      x[points] = maxt[g];
      y[points] = km.S[km.nt];
    }
    addpolyline(grc, x, y, 2, colour, Tstrokedash::solid, false, -1);
    if (!marks) continue;
    for (int i = 1; i <= ns[g]; ++i) {
      if (censors[g][i] != censoredcode) continue;
      const double t = vecs[g][i];
      // A time tied with an event takes the S after the drop, so the mark sits on the lower step.
      const double S = km.S[std::max(1, tablerow(km, t))];
      addline(grc, t, S - 0.02, t, S + 0.02, 2, colour, Tstrokedash::solid, -1);
    }
  }
  autoscale(grc, true, false);
  PaintBox1->replot();
}

void TsurvivalForm::fillgrid() {
  Tresultgrid& grid = *TMSFMXGrid1;
  Tresultupdate bracket(grid);
  int rows = 0;
  for (int g = 1; g <= numcurves; ++g)
    rows = std::max(rows, tables[g].nt);
  // The extra row holds the headings. The longest table sets the height, and shorter groups leave
  // their last cells empty.
  grid.setsize(2 * numcurves, rows + 1);
  grid.clearcells();
  for (int g = 1; g <= numcurves; ++g) {
    const Tkaplanmeier& km = tables[g];
    grid.Cells(2 * g - 2, 0) = QStringLiteral("t");
    grid.Cells(2 * g - 1, 0) = QStringLiteral("S");
    for (int j = 1; j <= km.nt; ++j) {
      grid.Cells(2 * g - 2, j) = formatnumber(km.t[j], 4);
      grid.Cells(2 * g - 1, j) = formatnumber(km.S[j], 4);
    }
  }
}

void TsurvivalForm::copyButtonClick() {
  // What is copied follows the visible tab: the plot as a bitmap, the grid as text, otherwise the
  // report.
  QWidget* tab = TabControl1->currentWidget();
  if (tab == PaintBox1->parentWidget())
    PaintBox1->copybitmap();
  else if (tab == TMSFMXGrid1->parentWidget())
    QGuiApplication::clipboard()->setText(gridtotext(*TMSFMXGrid1));
  else
    // The report's own markup, tags and all: what a user pastes into a page of their own.
    QGuiApplication::clipboard()->setText(survival_HTMLText->text());
}

}  // namespace lumo
