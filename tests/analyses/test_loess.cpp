/*
 * Drives the LOESS smoothing window through a command bench and checks its grid, graph, messages
 * and option boxes against reference numbers. Each test loads a sheet, runs the menu command to
 * get the form, then changes options or clicks buttons and reads the results back from the form.
 * Where the result depends on random draws, the shared generator is reseeded just before the step,
 * so two computations can be compared. The helpers ahead of the tests build sheets, parse grid
 * cells and pick graph objects by kind and color.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <bit>
#include <cmath>
#include <cstdint>

#include "analyses/curvefit/loessUnit.h"
#include "app/bottompanel.h"
#include "app/resultgrid.h"
#include "graph/graphbox.h"
#include "graph/grcontext.h"
#include "numlib/lowess.h"
#include "numlib/numtext.h"
#include "numlib/randomgenerators.h"
#include "support/commandbench.h"
#include "support/lowessreference.h"
#include "support/testdata.h"

using namespace lumo;
using namespace lumo::test;

namespace test_loess {

// Parses a grid cell strictly, using the application's decimal separator. Text that does not parse
// fails the expectation but does not stop the test.
double value(const QString& text) {
  double v = 0;
  EXPECT_TRUE(strictstrtofloat(text.toStdString(), decimalseparator(), v)) << text.toStdString();
  return v;
}

// Binds the bench to the menu path of the command, so that open only has to load a sheet and run
// the command on a range of it. The form is returned even when the command refuses its input,
// which is why tests check visibility separately.
struct loessbench : commandbench<TloessForm> {
  loessbench() : commandbench("Model/LOESS smoothing") {}
  TloessForm* open(const QString& fixture, const QString& range = "all") {
    sheet(fixture);
    return run(range);
  }
};

QString cars() { return filesheet("cars.txt", "\t-\t-"); }

// Columns a and b (0-based) of a tab-separated file of tests/data whose first line names them.
QString twocolumns(const QString& file, int a, int b) {
  QFile f(QString(LUMO_TEST_DATA) + "/" + file);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
  QStringList x, y;
  for (int i = 1; i < lines.size(); ++i) {
    const QStringList cells = lines[i].split('\t');
    x << cells[a];
    y << cells[b];
  }
  const QStringList names = lines[0].split('\t');
  return columnsheet({{names[a], x}, {names[b], y}});
}

// Text of the starting factor, made with the program's own formatter so that comparisons with the
// edit box do not depend on how 0.3 is written.
QString point3() { return QString::fromStdString(formatg(0.3)); }

// Returns the graph objects matching both kind and exact color, alpha included. The pointers are
// borrowed from the graph, which keeps ownership, so call this again after a redraw instead of
// keeping an old result.
std::vector<const grobject*> objects(TloessForm* w, otype kind, Talphacolor color) {
  std::vector<const grobject*> found;
  for (const auto& o : w->PaintBox1->graph()->grobjects)
    if (o->otyp == kind && o->Color == color) found.push_back(o.get());
  return found;
}

constexpr Talphacolor red = 0xFFFF0000, blue = 0xFF0000FF;

// R 4.2: lowess(cars$speed, cars$dist, f = 0.33, iter = 2, delta = 0)$y.
TEST(loess, carsagainstR) {
  const double R[] = {
      5.6395350915804219, 5.6395350915804219, 13.239732270355701, 13.239732270355701, 15.709396523792034,
      18.380259523857315, 21.062089216128875, 21.062089216128875, 21.062089216128875, 23.667073663165677,
      23.667073663165677, 24.972676899029899, 24.972676899029899, 24.972676899029899, 24.972676899029899,
      32.351606774296094, 32.351606774296094, 32.351606774296094, 32.351606774296094, 35.608825188334336,
      35.608825188334336, 35.608825188334336, 35.608825188334336, 35.254777988293235, 35.254777988293235,
      35.254777988293235, 36.583584609539045, 36.583584609539045, 44.360747122678184, 44.360747122678184,
      44.360747122678184, 51.061448692981571, 51.061448692981571, 51.061448692981571, 51.061448692981571,
      51.746085646360207, 51.746085646360207, 51.746085646360207, 52.760054340946063, 52.760054340946063,
      52.760054340946063, 52.760054340946063, 52.760054340946063, 66.522778132118788, 74.215740878850809,
      81.799255470670488, 81.799255470670488, 81.799255470670488, 81.799255470670488, 89.671590740011908};
  loessbench bench;
  TloessForm* w = bench.open(cars());
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "LOESS smoothing");
  EXPECT_EQ(w->smoothEdit->text(), point3());
  // The reference values were computed with f = 0.33, so the starting factor of 0.3 has to be
  // replaced before computing.
  bench.setoption("smoothEdit", QString::fromStdString(formatg(0.33)));
  EXPECT_TRUE(bench.click("computeButton"));
  const Tresultgrid& grid = *w->TMSFMXGrid1;
  // Row 0 holds the headings and column 0 the row labels, so 50 data rows give 51 rows and four
  // result columns give 5 columns.
  ASSERT_EQ(grid.rowcount(), 51);
  ASSERT_EQ(grid.colcount(), 5);
  const QStringList heads = {"speed", "dist", "LOESS", "Residual"};
  for (int c = 1; c <= 4; ++c)
    EXPECT_EQ(grid.cell(c, 0), heads[c - 1]);
  for (int r = 1; r <= 50; ++r) {
    const double loess = value(grid.cell(3, r));
    // The tolerance scales with the reference value, whereas the residual below uses a fixed
    // 1e-10, since a residual can lie close to zero.
    EXPECT_NEAR(loess, R[r - 1], 1e-12 * R[r - 1]) << r;
    EXPECT_NEAR(value(grid.cell(4, r)), value(grid.cell(2, r)) - loess, 1e-12 * 100) << r;
  }
  EXPECT_EQ(grid.cell(3, 1), grid.cell(3, 2));  // both rows of speed 4
  const auto curve = objects(w, otype::Polyline, red);
  ASSERT_EQ(curve.size(), 1u);
  EXPECT_EQ(curve[0]->pointlistx.size(), 50u);
  EXPECT_TRUE(bench.messages().messages.empty());
}

TEST(loess, refusalsandmissingrows) {
  {
    loessbench bench;
    // Three columns are selected because the default range is the whole sheet.
    TloessForm* w = bench.open(columnsheet({{"a", {"1", "2"}}, {"b", {"1", "2"}}, {"c", {"1", "2"}}}));
    ASSERT_TRUE(w);
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: Two columns must be selected"});
    EXPECT_FALSE(w->isVisible());
  }
  {
    loessbench bench;
    // The blank in b removes the second row, leaving one complete pair, which is below the minimum
    // of two.
    TloessForm* w = bench.open(columnsheet({{"a", {"1", "2"}}, {"b", {"1", ""}}}));
    ASSERT_TRUE(w);
    EXPECT_EQ(bench.messages().texts(),
              std::vector<QString>{"Error: At least two value pairs must be given"});
    EXPECT_FALSE(w->isVisible());
  }
  {
    loessbench bench;
    TloessForm* w = bench.open(columnsheet({{"a", {"1", "2", "3", "4"}}, {"b", {"1", "4", "2", "3"}}}));
    ASSERT_TRUE(w);
    EXPECT_TRUE(bench.click("optimButton"));
    EXPECT_EQ(bench.messages().texts(),
              std::vector<QString>{"Error: At least 5 value pairs are needed to optimize"});
    // A refused optimization must leave the factor as it was.
    EXPECT_EQ(w->smoothEdit->text(), point3());
  }
  // Row 3's dist blank: 49 data rows and one empty last row; the fit is that of the other 49.
  QStringList lines = cars().split('\n');
  QStringList cells = lines[4].split('\t');  // the type row, the names, then rows 1, 2, 3
  ASSERT_EQ(cells[0], "3");
  cells[2] = "";
  lines[4] = cells.join('\t');
  loessbench bench;
  TloessForm* w = bench.open(lines.join('\n'));
  ASSERT_TRUE(w);
  const Tresultgrid& grid = *w->TMSFMXGrid1;
  ASSERT_EQ(grid.rowcount(), 51);
  EXPECT_EQ(w->nomiss, 49);
  // The 49 complete pairs are packed into rows 1 to 49, so the gap appears at the end and not at
  // row 3.
  EXPECT_EQ(grid.cell(1, 50), "");
  EXPECT_NE(grid.cell(1, 49), "");
  // Column 0 keeps the original row labels after packing, so label 3 must be absent altogether.
  for (int r = 1; r <= 49; ++r)
    EXPECT_NE(grid.cell(0, r), "3") << r;
}

TEST(loess, optimisedfactor) {
  struct {
    const char* file;
    QString fixture;
    const char* factor;
  } cases[] = {
      // A transcription of the fold order and the scores on the shared generator: candidates 0.92
      // to 0.95 tie on trees and the smaller wins; cars has tied speeds at a training set's end.
      {"trees", twocolumns("trees.txt", 0, 2), "0.92"},
      {"cars", cars(), "0.88"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    loessbench bench;
    TloessForm* w = bench.open(c.fixture);
    ASSERT_TRUE(w);
    // The cross-validation folds come from the shared generator, so the expected factor holds only
    // for this seed and an emptied normal cache. Both are reset again before the second click.
    setrandomseed(-2);
    resetnormalcache(0);
    EXPECT_TRUE(bench.click("optimButton"));
    ASSERT_TRUE(bench.waitidle());
    EXPECT_EQ(w->smoothEdit->text(), QString::fromStdString(formatg(std::stod(c.factor), 15, 2)));
    EXPECT_NEAR(w->smoothfact, std::stod(c.factor), 1e-12);
    setrandomseed(-2);
    resetnormalcache(0);
    // The box now holds the optimized factor instead of 0.3, so this also shows that the search
    // does not depend on the factor it starts from.
    EXPECT_TRUE(bench.click("optimButton"));
    ASSERT_TRUE(bench.waitidle());
    EXPECT_NEAR(w->smoothfact, std::stod(c.factor), 1e-12);
    // Every execute starts again from 0.3.
    EXPECT_EQ(bench.command("Model/LOESS smoothing").status, workbench::outcome::ran);
    EXPECT_EQ(w->smoothEdit->text(), point3());
    EXPECT_TRUE(bench.messages().messages.empty());
  }
}

// With rows missing x, y or both, and ties in x: the window's search gives the factor of the former
// refits of every candidate and fold (the plain reference), and its curve is lowess's to the bit.
TEST(loess, optimisedasbeforewithmissingrows) {
  QStringList x, y;
  for (int i = 1; i <= 150; ++i) {
    // Halving the floor gives ties: i = 3 and i = 4 both give floor(2.1) = floor(2.8) = 2, hence x
    // = 1. Rows 5 and 40 have no x.
    x << (i == 5 || i == 40 ? "" : QString::number(std::floor(i * 0.7) / 2));
    // Seventeen significant digits let a double survive the trip through text unchanged, which the
    // bitwise comparison below relies on.
    y << (i == 17 || i == 40 ? ""
                             : QString::number(std::sin(i * 0.02) * 3 + 0.9 * std::sin(i * 3.7), 'g', 17));
  }
  loessbench bench;
  TloessForm* w = bench.open(columnsheet({{"x", x}, {"y", y}}));
  ASSERT_TRUE(w);
  // Rows 5, 17 and 40 are incomplete; row 40 lacks both values but counts once, so 150 - 3 = 147.
  ASSERT_EQ(w->nomiss, 147);
  setrandomseed(-2);
  resetnormalcache(0);
  // The reference uses the form's own packed vectors and draws from the same seed as the click
  // below, so both see the same folds. Reseeding in between is essential, because this call
  // advances the generator.
  const double expected = formerloessfactor(formerloesscvscores(w->vec1, w->vec2, w->nomiss));
  setrandomseed(-2);
  resetnormalcache(0);
  EXPECT_TRUE(bench.click("optimButton"));
  ASSERT_TRUE(bench.waitidle());
  EXPECT_GT(expected, 0.155);  // a choice inside the range, not its first candidate
  EXPECT_EQ(w->smoothEdit->text(), QString::fromStdString(formatg(expected, 15, 2)));
  // The curve is that of the factor as the box shows it.
  ASSERT_NEAR(w->smoothfact, expected, 1e-15);
  const std::int32_t n = w->nomiss;
  // The arrays are used from index 1 to n, hence the extra element.
  TarrayD ys(n + 1), rw(n + 1), res(n + 1);
  lowess(w->vec1, w->vec2, n, w->smoothfact, 2, 0, ys, rw, res);
  const Tresultgrid& grid = *w->TMSFMXGrid1;
  for (std::int32_t i = 1; i <= n; ++i) {
    // Comparing bit patterns allows no rounding difference at all, and would even tell 0 from -0.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(w->ys[i]), std::bit_cast<std::uint64_t>(ys[i])) << i;
    EXPECT_EQ(grid.cell(3, i), QString::fromStdString(formatg(ys[i], 15, 2))) << i;
  }
  EXPECT_TRUE(bench.messages().messages.empty());
}

TEST(loess, bootstrapband) {
  loessbench bench;
  TloessForm* w = bench.open(cars());
  ASSERT_TRUE(w);
  bool sawbusy = false, closerefused = false;
  // Looks at the form from inside the running computation. Reports of 0 percent are skipped, and
  // probing ends once the busy state has been seen. The close attempt is made here because it must
  // be refused only while processing.
  QObject::connect(w->TMSFMXProgressBar1, &QProgressBar::valueChanged, w, [&](int percent) {
    if (percent == 0 || sawbusy) return;
    sawbusy = w->processing && !w->bottomPanel->closeButton->isEnabled() && !w->computeButton->isEnabled() &&
              w->TMSFMXProgressBar1->isVisible();
    closerefused = !w->close();
  });
  setrandomseed(-2);
  // Ticking the box starts the bootstrap by itself; no click on the compute button is needed
  // before the results are checked.
  bench.setoption("bootCheck", "true");
  EXPECT_TRUE(sawbusy);
  EXPECT_TRUE(closerefused);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(w->computeButton->isEnabled());
  const Tresultgrid& grid = *w->TMSFMXGrid1;
  ASSERT_EQ(grid.colcount(), 7);
  EXPECT_EQ(grid.cell(5, 0), "2.5 percentile");
  EXPECT_EQ(grid.cell(6, 0), "97.5 percentile");
  std::vector<QString> first;
  for (int r = 1; r <= 50; ++r) {
    EXPECT_LE(value(grid.cell(5, r)), value(grid.cell(6, r))) << r;
    // Both limits are joined into one string per row, to be compared with the repeat run.
    first.push_back(grid.cell(5, r) + grid.cell(6, r));
  }
  const auto band = objects(w, otype::Polygon, red);
  ASSERT_EQ(band.size(), 1u);
  // The outline runs along both limits of the band: 2 x 50 points = 100.
  EXPECT_EQ(band[0]->pointlistx.size(), 100u);

  // With the same seed the resampling repeats, so the limits must match as displayed text, without
  // a tolerance.
  setrandomseed(-2);
  EXPECT_TRUE(bench.click("computeButton"));
  for (int r = 1; r <= 50; ++r)
    EXPECT_EQ(grid.cell(5, r) + grid.cell(6, r), first[r - 1]) << r;

  // Without filled regions: two blue polylines.
  w->PaintBox1->graph()->filledpoly = false;
  // Changing filledpoly on the graph does not redraw by itself here; toggling this option brings
  // about the redraw that replaces the polygon.
  bench.setoption("flipCheck", "true");
  EXPECT_TRUE(objects(w, otype::Polygon, red).empty());
  EXPECT_EQ(objects(w, otype::Polyline, blue).size(), 2u);
  EXPECT_TRUE(bench.messages().messages.empty());
  // Closing succeeds now that nothing is running, in contrast to the attempt made during the
  // bootstrap.
  EXPECT_TRUE(w->close());
}

}  // namespace test_loess
