// The Transform commands on a selection large enough for some seconds' work: they run in the
// background with one bar and Stop in a small modal window, the event loop keeps turning, Stop leaves
// the sheet, its undo states and its changed flag as they were, and a run to the end writes what the
// foreground routines write, undone by one Undo.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "analyses/longrunstesting.h"
#include "analyses/sheet/boxcoxUnit.h"
#include "analyses/sheet/expressionUnit.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/transformrun.h"
#include "numlib/descriptivestats.h"
#include "numlib/eigen.h"
#include "numlib/mathfunctions.h"
#include "numlib/numtext.h"
#include "numlib/parallelfor.h"
#include "numlib/procrustes.h"
#include "numlib/randomgenerators.h"
#include "sheet/gridmodel.h"
#include "sheet/gridselection.h"
#include "sheet/regularinterpolation.h"
#include "sheet/selectioncopy.h"
#include "sheet/sheetcell.h"
#include "sheet/transforms.h"
#include "sheet/undohistory.h"
#include "support/workbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_longrunstransform {

constexpr int sheetcols = 95, distinctvalues = 20011;

// rows x 95 positive values with many ties (for the ranks): the data columns of grid, as typed.
void fillsheet(Tgridmodel& grid, int rows) {
  grid.initializeGrid();
  Tgridupdate bracket(grid);
  grid.setsize(firstdatacol + sheetcols, firstdatarow + rows);
  for (int c = firstdatacol; c < grid.colcount(); ++c)
    grid.setcell(c, typerow, QStringLiteral("-"));
  // The 20,011 values' cells are made once: a sheet of millions fills in a moment.
  static const std::vector<Tsheetcell> values = [] {
    std::vector<Tsheetcell> made(distinctvalues);
    for (int v = 0; v < distinctvalues; ++v)
      made[v].setnumber(1 + static_cast<double>(v) / 7.0);
    return made;
  }();
  for (int r = firstdatarow; r < grid.rowcount(); ++r)
    for (int c = firstdatacol; c < grid.colcount(); ++c)
      grid.setheldcell(c, r, Tsheetcell(values[(r * 7919LL + c * 104729LL) % distinctvalues]));
}

// The first cell right of and below (first, first) where the two grids differ, "" when every cell
// is the same.
std::string firstdifference(const Tgridmodel& a, const Tgridmodel& b, int first = 0) {
  if (a.rowcount() != b.rowcount() || a.colcount() != b.colcount()) return "the sizes";
  for (int r = first; r < a.rowcount(); ++r)
    for (int c = first; c < a.colcount(); ++c)
      // Cells holding numbers hold their texts' values; only other cells need their texts made.
      if (double x = 0, y = 0;
          a.storednumber(c, r, x) && b.storednumber(c, r, y) ? x != y : a.cell(c, r) != b.cell(c, r))
        return QStringLiteral("cell (%1, %2): %3 against %4")
            .arg(c)
            .arg(r)
            .arg(a.cell(c, r), b.cell(c, r))
            .toStdString();
  return {};
}

// The whole table, or its first columns.
Tgridselection wholetable(const Tgridmodel& grid, int columns = 0) {
  const int last = columns > 0 ? firstdatacol + columns - 1 : grid.colcount() - 1;
  return Tgridselection::cellrange(firstdatacol, firstdatarow, last, grid.rowcount() - 1);
}

struct transformcase {
  const char* name;
  QString path;
  int rows;  // some seconds' work on a loaded machine
  std::function<void(Tgridmodel&)> foreground;
  // A window's options and its button, after the command has opened it.
  std::function<void(workbench&)> press = {};
  // The rows of the run to the end, where the foreground routine is too slow for rows.
  int equalrows = 0;
  // The selection's first columns, all when 0.
  int columns = 0;
};

// The window's expression typed and computed.
std::function<void(workbench&)> evaluate(const QString& text) {
  return [text](workbench& b) {
    // The random numbers a run draws start from the same place as the foreground's.
    secondrandomseed(159);
    ASSERT_TRUE(b.set(QStringLiteral("Edit1"), text));
    ASSERT_TRUE(b.click(QStringLiteral("computeButton")));
  };
}

std::function<void(workbench&)> press(std::vector<std::pair<QString, QString>> options) {
  return [options](workbench& b) {
    for (const auto& [name, value] : options)
      ASSERT_TRUE(b.set(name, value));
    ASSERT_TRUE(b.click(QStringLiteral("computeButton")));
  };
}

// Evaluate expression as it once was done, each cell's text parsed anew and written into the grid
// before the next is evaluated, so that a "%" name reads the grid as it stands; the selection is the
// whole table, every value known.
std::function<void(Tgridmodel&)> evaluatecellbycell(const QString& text) {
  return [text](Tgridmodel& g) {
    secondrandomseed(159);
    TcolumnsP cols;
    ASSERT_TRUE(getcolumns(g, wholetable(g), true, cols));
    const int N = static_cast<int>(cols->columnlist.size());
    int row = 0, k = 0, c = 0;
    const Tcolumn* col = nullptr;
    bool namederror = false;
    auto value = [&](int j, int r) {
      if (j < 1 || j > N) return 0.0;
      const Tcolumn& other = *cols->columnlist[static_cast<std::size_t>(j - 1)];
      return other.vec[r - other.firstrow + 1];
    };
    double mean = 0;
    Tmathparser parser([&](const QString& name, double& v) {
      if (name == u"X")
        v = col->vec[k];
      else if (name == u"L")
        v = value(c - 1, row);
      else if (name == u"I")
        v = k;
      else if (name == u"MEAN")
        v = mean;
      else if (name == u"RANDOM")
        v = secondrandom();
      else if (name.startsWith(u'%')) {
        v = 0;
        for (int gc = firstdatacol; gc < g.colcount(); ++gc)
          if (g.cell(gc, namerow).toUpper() == name.mid(1)) {
            if (!g.storednumber(gc, row, v) && !cellnumber(g.cell(gc, row), v)) namederror = true;
            break;
          }
      } else {
        return false;
      }
      return true;
    });
    for (c = 1; c <= N; ++c) {
      col = cols->columnlist[static_cast<std::size_t>(c - 1)].get();
      TarrayD known(col->nall + 1, 0.0);
      for (k = 1; k <= col->nall; ++k)
        known[k] = col->vec[k];
      mean = lumo::mean(known);
      for (k = 1; k <= col->nall; ++k) {
        row = col->firstrow + k - 1;
        namederror = false;
        parser.FInput = text;
        parser.Parse();
        ASSERT_FALSE(parser.ParseError || namederror);
        g.setcellnumber(col->colnum, row, parser.ParseValue);
      }
    }
  };
}

template <class F>
std::function<void(Tgridmodel&)> oncolumns(F write) {
  return [write](Tgridmodel& g) {
    TcolumnsP columns;
    ASSERT_TRUE(getcolumns(g, wholetable(g), true, columns));
    write(g, *columns);
  };
}

template <class F>
std::function<void(Tgridmodel&)> onmatrix(F write, int columns = 0) {
  return [write, columns](Tgridmodel& g) {
    TmyarrayP arr;
    ASSERT_TRUE(getarray(g, wholetable(g, columns), arr, false));
    write(g, *arr);
  };
}

// Regular interpolation as it was written before it ran in the background: the block's cells
// emptied, then each resampled value's text in the general format set into its cell, one by one.
void resamplecellbycell(Tgridmodel& g, const Tmyarray& a, Tinterpolation method) {
  const int M = a.numrows, N = a.numcolumns;
  TarrayD xvals(M + 1, 0.0), index(M + 1, 0.0);
  for (int i = 1; i <= M; ++i) {
    xvals[i] = a.arr[i][1];
    index[i] = i;
  }
  sortpair(M, xvals, index);
  const double meandt = (xvals[M] - xvals[1]) / (M - 1);
  TarrayDD out;
  resampleseries(a.arr, xvals, index, M, N, M, meandt, meandt, method, out);
  for (int i = 0; i < M; ++i)
    for (int j = 1; j <= N; ++j)
      g.setcell(a.datacolnums[j], a.firstrow + i, QString());
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j)
      g.setcell(a.datacolnums[j], a.firstrow + i - 1, QString::fromStdString(formatg(out[i][j], 15)));
}

// The landmark windows' write-back as it was before it ran in the background: each coordinate's
// text with 7 digits set into its cell, one by one.
void landmarkscellbycell(Tgridmodel& g, const Tmyarray& a, const TarrayDD& X) {
  for (int i = 1; i <= a.numrows; ++i)
    for (int j = 1; j <= a.numcolumns; ++j)
      g.setcell(a.datacolnums[j], a.firstrow + i - 1,
                QString::fromStdString(formatgeneral(X[i][j], 7, 2, decimalseparator())));
}

const std::vector<transformcase>& cases() {
  static const std::vector<transformcase> table = {
      // The commands that make their cells on all cores take more rows, so that a run still outlasts
      // the delay before its window shows.
      {"convert to ranks",
       "Transform/Convert to ranks",
       200000,
       oncolumns([](Tgridmodel& g, const Tcolumns& c) { rankcolumns(g, c); }),
       {},
       60000},
      {"log 10",
       "Transform/Log 10",
       200000,
       oncolumns([](Tgridmodel& g, const Tcolumns& c) { log10columns(g, c); }),
       {},
       100000},
      {"subtract mean",
       "Transform/Subtract mean",
       200000,
       oncolumns([](Tgridmodel& g, const Tcolumns& c) { subtractmeancolumns(g, c); }),
       {},
       100000},
      {"row percentage",
       "Transform/Row percentage",
       200000,
       onmatrix([](Tgridmodel& g, const Tmyarray& a) { rowpercentage(g, a); }),
       {},
       100000},
      {"evaluate expression", "Transform/Evaluate expression", 100000, evaluatecellbycell("x * 2"),
       evaluate("x * 2"), 5000},
      // Every column after the first reads the first's new values, its own row's; the neighbour, the
      // position and the draws as well.
      {"evaluate expression by name", "Transform/Evaluate expression", 100000,
       evaluatecellbycell("(x - mean) / %A + l * i - random"), evaluate("(x - mean) / %A + l * i - random"),
       5000},
      {"Box-Cox", "Transform/Box-Cox", 200000, oncolumns([](Tgridmodel& g, const Tcolumns& c) {
         for (const TcolumnP& col : c.columnlist)
           for (int k = 1; k <= col->nall; ++k)
             g.setcellnumber(col->colnum, col->firstrow + k - 1, (std::pow(col->vec[k], 0.5) - 1) / 0.5);
       }),
       [](workbench& b) {
         // The window's own estimate of lambda runs first, in the background on a selection this large.
         ASSERT_TRUE(b.waitidle(120000));
         press({{"lambdaEdit", "0.5"}})(b);
       },
       100000},
      // The additive log-ratio against the last part; the values hold no zero.
      {"compositional data", "Transform/Compositional data transforms", 100000,
       onmatrix([](Tgridmodel& g, const Tmyarray& a) {
         for (int i = 1; i <= a.numrows; ++i)
           for (int j = 1; j <= a.numcolumns; ++j)
             g.setcellnumber(a.datacolnums[j], a.firstrow + i - 1,
                             std::log(a.arr[i][j] / a.arr[i][a.numcolumns]));
       }),
       press({})},
      // Each column against the first as the size standard, by its least-squares slope on logs.
      {"remove size from distances", "Transform/Remove size from distances", 100000,
       onmatrix([](Tgridmodel& g, const Tmyarray& a) {
         const int M = a.numrows;
         TarrayD u(M + 1, 0.0), w(M + 1, 0.0), sig(M + 1, 1.0);
         double sbar = 0;
         for (int i = 1; i <= M; ++i) {
           sbar += a.arr[i][1];
           u[i] = std::log(a.arr[i][1]);
         }
         sbar /= M;
         for (int j = 1; j <= a.numcolumns; ++j) {
           for (int i = 1; i <= M; ++i)
             w[i] = std::log(a.arr[i][j]);
           double fit = 0, b = 0, siga = 0, sigb = 0, chi2 = 0, q = 0;
           bool err = false;
           linefit(u, w, M, sig, 0, fit, b, siga, sigb, chi2, q, false, err);
           for (int i = 1; i <= M; ++i)
             g.setcellnumber(a.datacolnums[j], a.firstrow + i - 1,
                             a.arr[i][j] * std::pow(sbar / a.arr[i][1], b) + 0.0);
         }
       }),
       press({{"RadioAlloStandard", "true"}})},
      // The rows' log10 values projected onto the space orthogonal to the first principal axis of
      // their covariance, the rows not centred.
      {"remove size from distances, allometric Burnaby", "Transform/Remove size from distances", 100000,
       onmatrix([](Tgridmodel& g, const Tmyarray& a) {
         const int M = a.numrows, N = a.numcolumns;
         TarrayDD x(M + 1, N + 1, 0.0), c(N + 1, N + 1, 0.0), v(N + 1, N + 1, 0.0);
         TarrayD means(N + 1, 0.0), d;
         for (int i = 1; i <= M; ++i)
           for (int j = 1; j <= N; ++j) {
             x[i][j] = std::log10(a.arr[i][j]);
             means[j] += x[i][j];
           }
         for (int j = 1; j <= N; ++j)
           means[j] /= M;
         for (int j = 1; j <= N; ++j)
           for (int l = 1; l <= N; ++l) {
             for (int i = 1; i <= M; ++i)
               c[j][l] += (x[i][j] - means[j]) * (x[i][l] - means[l]);
             c[j][l] /= M - 1;
           }
         std::int32_t iter = 0;
         eigensymmetric(c, N, d, v, iter, false);
         sorteigen(d, v, N);
         double vtv = 0;
         for (int l = 1; l <= N; ++l)
           vtv += v[l][1] * v[l][1];
         for (int i = 1; i <= M; ++i)
           for (int j = 1; j <= N; ++j) {
             double y = 0;
             for (int l = 1; l <= N; ++l)
               y += x[i][l] * ((l == j ? 1.0 : 0.0) - v[l][1] * v[j][1] / vtv);
             g.setcellnumber(a.datacolnums[j], a.firstrow + i - 1, y + 0.0);
           }
       }),
       press({{"RadioAlloBurnaby", "true"}}), 20000},
      // The filter onto as many points as the first column's positions, which hold ties.
      {"regular interpolation", "Transform/Regular interpolation", 100000,
       onmatrix(
           [](Tgridmodel& g, const Tmyarray& a) { resamplecellbycell(g, a, Tinterpolation::antialiasing); }),
       [](workbench& b) {
         ASSERT_TRUE(b.set(QStringLiteral("sincRadio"), QStringLiteral("true")));
         ASSERT_TRUE(b.click(QStringLiteral("nButton")));
       },
       20000},
      // 47 landmarks a row, every row a configuration of its own: the fit runs its 1,000 iterations.
      {"Procrustes", "Transform/Landmarks/Procrustes (2D+3D)", 10000,
       onmatrix(
           [](Tgridmodel& g, const Tmyarray& a) {
             TarrayDD X = a.arr;
             TarrayD S;
             procrustes2d(X, a.numrows, a.numcolumns / 2, Tprocrustesoptions{}, S);
             landmarkscellbycell(g, a, X);
           },
           94),
       press({}), 2000, 94},
  };
  return table;
}

struct runbench : workbench {
  TmainForm& form = mainform();
  QDialog* dialog() { return form.findChild<QDialog*>(QStringLiteral("transformProgress")); }
  // The sheet as typed data is kept: the undo state an Undo goes back to, nothing unsaved.
  void start(int rows) {
    fillsheet(form.grid(), rows);
    form.undosave(true);
    form.dirtyflag = false;
    messages().clear();
  }
  void run(const transformcase& k) {
    run(k.path, k.columns);
    if (k.press) k.press(*this);
  }
  // The command on the whole table, or on its first columns.
  void run(const QString& path, int columns = 0) {
    QString range = QStringLiteral("all");
    if (columns > 0) {
      QString letters;
      for (int c = columns; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
      range = QStringLiteral("A1:%1%2").arg(letters).arg(form.grid().rowcount() - firstdatarow);
    }
    ASSERT_TRUE(select(range));
    ASSERT_EQ(command(path).status, outcome::ran);
  }
};

// A run keeps the event loop turning and its bar moving in a window that shows up; Stop ends it at
// once and leaves everything as it was.
TEST(longrunstransform, stopleavesthesheetanditsundoasbefore) {
  // On one worker, so that a run outlasts the delay before its window shows however many idle cores
  // the machine has: what is tested is Stop, not how soon the run would end.
  const Tparallelworkers oneworker(1);
  for (const transformcase& k : cases()) {
    SCOPED_TRACE(k.name);
    runbench bench;
    bench.start(k.rows);
    Tgridmodel before;
    fillsheet(before, k.rows);
    const int undopt = bench.form.undopt;
    bench.run(k);
    ASSERT_EQ(pendingpooltasks(), 1);
    QDialog* dialog = bench.dialog();
    ASSERT_TRUE(dialog);
    auto* bar = dialog->findChild<QProgressBar*>();
    auto* stop = dialog->findChild<QPushButton*>(QStringLiteral("stopButton"));
    ASSERT_TRUE(bar && stop);
    EXPECT_FALSE(bench.form.centralWidget()->isEnabled());
    EXPECT_TRUE(turnsandadvances(*bar, 30000)) << "the bar stayed at " << bar->value();
    EXPECT_TRUE(eventsuntil([&] { return dialog->isVisible(); }, 5000));
    EXPECT_TRUE(dialog->isModal());
    EXPECT_TRUE(stop->isVisible());
    const qint64 stopped = msuntilidle(bench, [&] { stop->click(); });
    EXPECT_GE(stopped, 0);
    EXPECT_LT(stopped, stoplimitms);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(bench.form.centralWidget()->isEnabled());
    EXPECT_EQ(firstdifference(bench.form.grid(), before), "");
    EXPECT_EQ(bench.form.undopt, undopt);
    EXPECT_FALSE(bench.form.dirtyflag);
    EXPECT_TRUE(bench.form.doundo);
    EXPECT_TRUE(bench.messages().messages.empty());
  }
}

// A run to the end writes the cells the foreground routine writes on the same sheet, as one undo
// state that one Undo takes back to the sheet as it was and Redo forward again. At the table's sizes
// the sheet is too large for an undo state (it is only marked changed), so a sheet of 1,000 rows, the
// largest that has one, shows the Undo and the Redo.
TEST(longrunstransform, runtotheendequalstheforeground) {
  std::vector<transformcase> table = cases();
  for (const transformcase& k : cases()) {
    if (k.equalrows) table[&k - cases().data()].rows = k.equalrows;
    table.push_back(k);
    table.back().rows = undomaxrows - firstdatarow;
  }
  for (const transformcase& k : table) {
    SCOPED_TRACE(k.name + std::string(" on ") + std::to_string(k.rows) + " rows");
    ASSERT_GT(static_cast<std::int64_t>(k.rows) * sheetcols, foregroundtransformvalues);
    runbench bench;
    bench.start(k.rows);
    const int undopt = bench.form.undopt;
    const bool hasundo = firstdatarow + k.rows <= undomaxrows;
    bench.run(k);
    EXPECT_EQ(pendingpooltasks(), 1);
    ASSERT_TRUE(bench.waitidle());
    EXPECT_TRUE(bench.messages().messages.empty());
    Tgridmodel reference;
    fillsheet(reference, k.rows);
    {
      Tgridupdate bracket(reference);
      k.foreground(reference);
    }
    EXPECT_EQ(firstdifference(bench.form.grid(), reference), "");
    EXPECT_TRUE(bench.form.dirtyflag);
    EXPECT_EQ(bench.form.undopt, hasundo ? undopt + 1 : undopt);
    if (!hasundo) continue;
    bench.run("Edit/Undo");
    fillsheet(reference, k.rows);
    // The undo state holds the sheet's cells; the column letters and row numbers are the view's.
    EXPECT_EQ(firstdifference(bench.form.grid(), reference, 1), "");
    // Redo brings the command's cells back.
    bench.run("Edit/Redo");
    {
      Tgridupdate bracket(reference);
      k.foreground(reference);
    }
    EXPECT_EQ(firstdifference(bench.form.grid(), reference, 1), "");
  }
}

// Closing the window of a run, as Escape or its title bar does, stops the run as Stop does.
TEST(longrunstransform, closingthewindowstopstherun) {
  const Tparallelworkers oneworker(1);
  const transformcase& k = cases().front();
  runbench bench;
  bench.start(k.rows);
  bench.run(k.path);
  QDialog* dialog = bench.dialog();
  ASSERT_TRUE(dialog);
  ASSERT_TRUE(eventsuntil([&] { return dialog->isVisible(); }, 5000));
  const qint64 closed = msuntilidle(bench, [&] { dialog->close(); });
  EXPECT_GE(closed, 0);
  EXPECT_LT(closed, stoplimitms);
  Tgridmodel before;
  fillsheet(before, k.rows);
  EXPECT_EQ(firstdifference(bench.form.grid(), before), "");
  EXPECT_FALSE(bench.form.dirtyflag);
}

// Box-Cox estimates lambda as its window opens: on a large selection in the background, with the
// window's bar and Stop. Stop leaves lambda and its likelihood as the estimate before showed them; a
// new selection's command replaces a run; a run to the end shows what the foreground estimate shows.
TEST(longrunstransform, boxcoxestimateinthebackground) {
  runbench bench;
  bench.start(100000);
  const QString path = QStringLiteral("Transform/Box-Cox");
  auto open = [&](const char* range) {
    ASSERT_TRUE(bench.select(QString::fromLatin1(range)));
    ASSERT_EQ(bench.command(path).status, workbench::outcome::ran);
  };
  open("A1:C30");
  EXPECT_EQ(pendingpooltasks(), 0);
  auto* w = qobject_cast<TboxcoxForm*>(bench.commandwindow());
  ASSERT_TRUE(w);
  auto* bar = w->findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
  auto* stop = w->findChild<QPushButton*>(QStringLiteral("stopButton"));
  ASSERT_TRUE(bar && stop);
  const QString lambda = w->lambdaEdit->text(), loglike = w->loglikeLabel->text();
  ASSERT_FALSE(lambda.isEmpty() || loglike.isEmpty());

  open("all");
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(stop->isVisible());
  EXPECT_FALSE(w->computeButton->isEnabled());
  EXPECT_TRUE(turnsandadvances(*bar, 30000)) << "the bar stayed at " << bar->value();
  EXPECT_EQ(pendingpooltasks(), 1);
  expectstopends(bench, *stop);
  EXPECT_EQ(w->lambdaEdit->text(), lambda);
  EXPECT_EQ(w->loglikeLabel->text(), loglike);
  EXPECT_TRUE(w->computeButton->isEnabled());
  EXPECT_TRUE(bench.messages().messages.empty());

  // The small selection's estimate, made at once, is what stays: the large one's run is dropped.
  open("all");
  EXPECT_TRUE(eventsuntil([&] { return bar->value() > 0; }, 30000));
  open("A1:C30");
  ASSERT_TRUE(bench.waitidle(stoplimitms));
  EXPECT_EQ(w->lambdaEdit->text(), lambda);
  EXPECT_EQ(w->loglikeLabel->text(), loglike);
  EXPECT_EQ(w->N, 90);

  open("all");
  expectclosestops(bench, w, *bar, 30000);
  EXPECT_TRUE(bench.messages().messages.empty());
}

TEST(longrunstransform, boxcoxestimatetotheendequalstheforeground) {
  // Values enough for the likelihood's sums to be split over several cores.
  for (const int rows : {2000, 20000}) {
    SCOPED_TRACE(rows);
    runbench bench;
    bench.start(rows);
    ASSERT_TRUE(bench.select(QStringLiteral("all")));
    ASSERT_EQ(bench.command(QStringLiteral("Transform/Box-Cox")).status, workbench::outcome::ran);
    EXPECT_EQ(pendingpooltasks(), 1);
    ASSERT_TRUE(bench.waitidle());
    auto* w = qobject_cast<TboxcoxForm*>(bench.commandwindow());
    ASSERT_TRUE(w);
    EXPECT_TRUE(bench.messages().messages.empty());
    TboxcoxForm reference;
    reference.vec = w->vec;
    reference.N = w->N;
    ASSERT_EQ(reference.N, rows * sheetcols);
    const double estimate = reference.optimizelambda(reference.vec);
    EXPECT_EQ(w->lambdaEdit->text().toStdString(),
              QString::fromStdString(formatg(estimate, 6, 2)).toStdString());
    EXPECT_EQ(w->loglikeLabel->text(), reference.loglikeLabel->text());
    EXPECT_FALSE(w->loglikeLabel->text().isEmpty());
    // A lambda typed is weighed on the large selection too.
    ASSERT_TRUE(bench.set(QStringLiteral("lambdaEdit"), QStringLiteral("0.5")));
    EXPECT_EQ(w->loglikeLabel->text(), QString::fromStdString(formatg(-reference.func(0.5), 6, 2)));
    EXPECT_TRUE(bench.messages().messages.empty());
  }
}

// An estimate whose likelihood overflows ends with the guard's message and hides the window, on a
// selection whose likelihood is summed on several cores as on one whose estimate is made at once.
TEST(longrunstransform, boxcoxestimatethatoverflowsisrefused) {
  for (const int rows : {100, 1000}) {
    SCOPED_TRACE(rows);
    runbench bench;
    bench.start(rows);
    // The values of the last column, the last the likelihood sums, are so large that a power of
    // them above 1.03 is past the largest double.
    Tgridmodel& grid = bench.form.grid();
    for (int r = firstdatarow; r < grid.rowcount(); ++r)
      grid.setcell(grid.colcount() - 1, r, QStringLiteral("1E300"));
    ASSERT_TRUE(bench.select(QStringLiteral("all")));
    ASSERT_EQ(bench.command(QStringLiteral("Transform/Box-Cox")).status, workbench::outcome::ran);
    ASSERT_TRUE(bench.waitidle());
    // The guard's overflow, told by the value that caused it.
    EXPECT_EQ(bench.messages().texts(),
              std::vector<QString>(
                  {"Error: Column \"95\", row 1: a value of 1E300 is too large for this computation"}));
    auto* w = qobject_cast<TboxcoxForm*>(bench.commandwindow());
    EXPECT_TRUE(!w || !w->isVisible());
  }
}

// Evaluate expression on a selection small enough to be written before the command returns writes
// what parsing each cell's text in turn writes, where a named column reads the cells the same run has
// written too.
TEST(longrunstransform, smallselectionevaluatesasthelargeone) {
  const int rows = static_cast<int>(foregroundtransformvalues / sheetcols);
  // The first column, read before each later column is evaluated; a middle column, whose cells the
  // columns before it read as typed and the columns after it as written.
  for (const QString text :
       {QStringLiteral("(x - mean) / %A + l * i - random"), QStringLiteral("x - %c * l + i")}) {
    SCOPED_TRACE(text.toStdString());
    runbench bench;
    bench.start(rows);
    // The names the texts read.
    ASSERT_EQ(bench.form.grid().cell(firstdatacol, namerow), "A");
    ASSERT_EQ(bench.form.grid().cell(firstdatacol + 2, namerow), "C");
    bench.run(QStringLiteral("Transform/Evaluate expression"));
    evaluate(text)(bench);
    EXPECT_EQ(pendingpooltasks(), 0);
    EXPECT_FALSE(bench.dialog() && bench.dialog()->isVisible());
    EXPECT_TRUE(bench.messages().messages.empty());
    Tgridmodel reference;
    fillsheet(reference, rows);
    {
      Tgridupdate bracket(reference);
      evaluatecellbycell(text)(reference);
    }
    EXPECT_EQ(firstdifference(bench.form.grid(), reference), "");
  }
}

// A small selection is written before the command returns, with no window.
TEST(longrunstransform, smallselectionwritesatonce) {
  runbench bench;
  bench.start(static_cast<int>(foregroundtransformvalues / sheetcols));
  bench.run("Transform/Log 10");
  EXPECT_EQ(pendingpooltasks(), 0);
  EXPECT_FALSE(bench.dialog() && bench.dialog()->isVisible());
  // The first row's first value: (3 * 7919 + 4 * 104729) mod 20011 = 442673 - 22 * 20011 = 2431, so
  // 1 + 2431 / 7 = 348.285714...; by hand (and Python's math.log10) its log10 is 2.541935661268106.
  EXPECT_NEAR(bench.form.grid().cell(firstdatacol, firstdatarow).toDouble(), 2.541935661268106, 1e-12);
}

}  // namespace test_longrunstransform
