// Long computations of the morphometric windows as background tasks: the landmark PCA windows and
// their bootstrap, the common allometric components of landmarks and outlines, and EFA PCA. On
// inputs of some seconds' work the event loop keeps turning, the bar advances, Stop ends the run
// at once with the earlier outputs kept and the sheet untouched, closing the window stops it, and a
// run to its end shows what the computation gives in the foreground from the same seed.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <cmath>
#include <functional>
#include <vector>

#include "analyses/common/shapepca.h"
#include "analyses/landmarks/land2dCACUnit.h"
#include "analyses/landmarks/landpca3dUnit.h"
#include "analyses/landmarks/landpcaUnit.h"
#include "analyses/outlines/efacacUnit.h"
#include "analyses/outlines/efaparts.h"
#include "analyses/outlines/efapcaUnit.h"
#include "analyses/outlines/hangleUnit.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "longrunstesting.h"
#include "numlib/allometry.h"
#include "numlib/hangle.h"
#include "numlib/randomgenerators.h"
#include "support/commandbench.h"
#include "support/taskbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_longrunsmorpho {

const char* const pca2d = "Geometry/Landmarks (2D)/2D PCA (relative warps)";
const char* const pca3d = "Geometry/Landmarks (3D)/3D PCA (relative warps)";
const char* const cac2d = "Geometry/Landmarks (2D)/2D Common Allometric Component";
const char* const cac3d = "Geometry/Landmarks (3D)/Common Allometric Component";
const char* const efapca = "Geometry/Outlines (2D)/Elliptic Fourier/EFA PCA";
const char* const efacac = "Geometry/Outlines (2D)/Elliptic Fourier/EFA Common Allom. Component";
const char* const reg2d = "Geometry/Landmarks (2D)/2D Linear regression, 1 indep.";
const char* const reg3d = "Geometry/Landmarks (3D)/3D Linear regression, 1 indep.";
const char* const hangle = "Geometry/Outlines (2D)/Hangle Fourier/Hangle coefficients";
const char* const eigenshapes = "Geometry/Outlines (2D)/Eigenshapes";

// A small deterministic wobble in -0.5 .. 0.5.
double wobble(int i, int j) { return ((i * 7919 + j * 104729 + i * j * 31) % 1009) / 1009.0 - 0.5; }

// rows specimens of columns coordinates scattered about a mean shape; with a size column first
// when sized, the coordinates growing with it.
QString landmarks(int rows, int columns, bool sized) {
  std::vector<std::pair<QString, QStringList>> block;
  if (sized) {
    QStringList size;
    for (int i = 1; i <= rows; ++i)
      size << QString::number(10 + (i * 37) % 23 + wobble(i, 0), 'g', 17);
    block.emplace_back(QStringLiteral("cs"), size);
  }
  for (int j = 1; j <= columns; ++j) {
    QStringList cells;
    for (int i = 1; i <= rows; ++i) {
      const double size = sized ? 10 + (i * 37) % 23 : 10;
      cells << QString::number(std::sin(j * 1.3) * (1 + 0.02 * size) + 0.1 * wobble(i, j), 'g', 17);
    }
    block.emplace_back(QStringLiteral("c%1").arg(j), cells);
  }
  return columnsheet(block);
}

// rows closed outlines of points points each, x and y in turn, of varying size and shape.
QString outlines(int rows, int points) {
  std::vector<QStringList> columns(2 * points);
  for (int i = 1; i <= rows; ++i) {
    const double size = 5 + (i * 13) % 7, bump = 0.1 * wobble(i, 1), turn = 0.2 * wobble(i, 2);
    for (int p = 0; p < points; ++p) {
      const double t = 6.283185307179586 * p / points;
      const double r = size * (1 + bump * std::cos(3 * t) + 0.05 * wobble(i, p + 3));
      columns[2 * p] << QString::number(r * std::cos(t + turn), 'g', 17);
      columns[2 * p + 1] << QString::number(0.7 * r * std::sin(t + turn), 'g', 17);
    }
  }
  std::vector<std::pair<QString, QStringList>> block;
  for (int c = 0; c < 2 * points; ++c)
    block.emplace_back(QStringLiteral("%1%2").arg(c % 2 ? "y" : "x").arg(c / 2 + 1), columns[c]);
  return columnsheet(block);
}

// Sets the replicates in the control given and recomputes.
std::function<void(workbench&)> replicates(const char* control, const char* count) {
  return [control, count](workbench& b) {
    EXPECT_TRUE(b.set(control, count));
    EXPECT_TRUE(b.click("recomputeButton"));
  };
}

// Computes with the harmonics given, on the block given where there is one.
std::function<void(workbench&)> harmonics(const char* range, const char* count) {
  return [range, count](workbench& b) {
    if (range) {
      EXPECT_TRUE(b.select(range));
      EXPECT_EQ(b.command(efacac).status, workbench::outcome::ran);
    }
    EXPECT_TRUE(b.set("modesSpin", count));
    EXPECT_TRUE(b.click("recomputeButton"));
  };
}

using longcase = longrunwindow;

const std::vector<longcase>& cases() {
  static const std::vector<longcase> table = {
      {"2-D landmark PCA",
       pca2d,
       [] { return landmarks(300, 30, false); },
       "TMSFMXProgressBar1",
       {},
       replicates("bootNumber", "10"),
       replicates("bootNumber", "5000")},
      {"3-D landmark PCA",
       pca3d,
       [] { return landmarks(300, 30, false); },
       "TMSFMXProgressBar1",
       {},
       replicates("bootEdit", "10"),
       replicates("bootEdit", "5000")},
      {"2-D landmark CAC",
       cac2d,
       [] { return landmarks(2000, 300, true); },
       "AniIndicator1",
       {"R2Label"},
       rerun(cac2d, "A1:K100"),
       rerun(cac2d, "all")},
      {"3-D landmark CAC",
       cac3d,
       [] { return landmarks(2000, 300, true); },
       "TMSFMXProgressBar1",
       {"R2Label"},
       rerun(cac3d, "A1:J100"),
       rerun(cac3d, "all")},
      {"EFA PCA",
       efapca,
       [] { return outlines(150, 64); },
       "AniIndicator1",
       {},
       replicates("bootNumber", "10"),
       replicates("bootNumber", "3000")},
      {"EFA CAC",
       efacac,
       [] { return outlines(2000, 200); },
       "AniIndicator1",
       {"R2Label"},
       harmonics(nullptr, "4"),
       harmonics(nullptr, "40")},
      {"2-D landmark regression",
       reg2d,
       [] { return landmarks(2000, 800, true); },
       "busyBar",
       {},
       rerun(reg2d, "A1:E20"),
       rerun(reg2d, "all")},
      {"3-D landmark regression",
       reg3d,
       [] { return landmarks(2000, 798, true); },
       "busyBar",
       {},
       rerun(reg3d, "A1:G20"),
       rerun(reg3d, "all")},
      {"Hangle",
       hangle,
       [] { return outlines(300, 64); },
       "AniIndicator1",
       {},
       rerun(hangle, "A1:P10"),
       rerun(hangle, "all")},
      {"eigenshapes",
       eigenshapes,
       [] { return outlines(3000, 200); },
       "AniIndicator1",
       {"pointNLabel"},
       rerun(eigenshapes, "A1:AN20"),
       rerun(eigenshapes, "all")},
  };
  return table;
}

TEST(longrunsmorpho, responsivestoppableandclosable) { expecttablestoppableandclosable(cases()); }

void expectequal(const TarrayD& a, const TarrayD& b, int n) {
  for (int k = 1; k <= n; ++k)
    EXPECT_EQ(a[k], b[k]) << k;
}

// The 2-D window's decomposition and bootstrap limits, run to the end, are the routines' in the
// foreground on the same selection from the same seed.
TEST(longrunsmorpho, landmarkpcatotheendasintheforeground) {
  taskbench<TlandpcaForm> bench(pca2d);
  bench.sheet(landmarks(40, 8, false));
  TlandpcaForm* w = bench.run();
  ASSERT_TRUE(w);
  bench.setoption("bootNumber", "500");
  secondrandomseed(5);
  EXPECT_TRUE(bench.click("recomputeButton"));
  Tshapepca ref;
  TarrayDD from;
  std::int32_t err = 0;
  ASSERT_TRUE(
      shapepcacompute(*w->orgarr, 1, 8, Tshapegroups::disregard, Tshapemissing::mean, ref, &from, err));
  secondrandomseed(5);
  ASSERT_TRUE(shapebootstrap(from, ref, 500, [](double, double) {}));
  expectequal(w->res.d, ref.d, 8);
  expectequal(w->res.booteiglo, ref.booteiglo, ref.numcomp);
  expectequal(w->res.booteighi, ref.booteighi, ref.numcomp);
  EXPECT_EQ(w->res.bootn, 500);
}

// The common allometric component of the window is the routine's in the foreground.
TEST(longrunsmorpho, landmarkcactotheendasintheforeground) {
  taskbench<Tland2dCACForm> bench(cac2d);
  bench.sheet(landmarks(30, 10, true));
  Tland2dCACForm* w = bench.run();
  ASSERT_TRUE(w);
  const Tmyarray& a = *w->orgarr;
  TarrayD sizes(31);
  for (int i = 1; i <= 30; ++i)
    sizes[i] = std::log(a.arr[i][1]);
  if (!w->logCheck->isChecked())
    for (int i = 1; i <= 30; ++i)
      sizes[i] = a.arr[i][1];
  Tcommonallometry ref;
  ASSERT_EQ(commonallometry(a.arr, 2, 30, 10, sizes, a.group1nums, a.numgroups1, 7, {}, ref),
            Tallometrystatus::ok);
  expectequal(w->res.a, ref.a, 10);
  expectequal(w->res.d, ref.d, 10);
  EXPECT_EQ(w->res.R2, ref.R2);
}

// EFA PCA's coefficients, components and bootstrap limits in the window are the routines' in the
// foreground from the same seed.
TEST(longrunsmorpho, efapcatotheendasintheforeground) {
  taskbench<TefapcaForm> bench(efapca);
  bench.sheet(outlines(30, 32));
  TefapcaForm* w = bench.run();
  ASSERT_TRUE(w);
  bench.setoption("bootNumber", "300");
  secondrandomseed(8);
  EXPECT_TRUE(bench.click("recomputeButton"));
  const int k = w->modesSpin->value();
  Tmyarray coeffs;
  coeffs.numrows = 30;
  coeffs.numcolumns = 4 * k;
  TarrayD sizes;
  Tefaoutline last;
  ASSERT_TRUE(efacoefficientmatrix(
      *w->arr, k, w->rotCheck->isChecked(), [](int) {}, coeffs.arr, sizes, last));
  Tshapepca ref;
  TarrayDD from;
  std::int32_t err = 0;
  ASSERT_TRUE(
      shapepcacompute(coeffs, 1, 4 * k, Tshapegroups::disregard, Tshapemissing::mean, ref, &from, err));
  secondrandomseed(8);
  ASSERT_TRUE(shapebootstrap(from, ref, 300, [](double, double) {}));
  expectequal(w->res.d, ref.d, 4 * k);
  expectequal(w->res.booteiglo, ref.booteiglo, ref.numcomp);
  expectequal(w->res.booteighi, ref.booteighi, ref.numcomp);
}

// Hangle's coefficients in the window, matched over the tree, are the routine's in the foreground.
TEST(longrunsmorpho, hangletotheendasintheforeground) {
  taskbench<ThangleForm> bench(hangle);
  bench.sheet(outlines(12, 40));
  ThangleForm* w = bench.run();
  ASSERT_TRUE(w);
  bench.setoption("startCombo", w->startCombo->itemText(w->startCombo->count() - 1));
  std::vector<std::string> names;
  for (int r = 0; r < w->Marr; ++r)
    names.push_back(w->arr2->rownames.value(r).toStdString());
  TarrayDD re, im;
  hanglecoefficients(w->arr, w->Nsthisrow, w->Marr, names, w->smoothCombo->currentText().toInt(),
                     Thanglestart::htree, re, im);
  for (int r = 1; r <= w->Marr; ++r)
    for (int q = 1; q <= 23; ++q) {
      EXPECT_EQ(w->outcoeffsre[r][q], re[r][q]) << r << " " << q;
      EXPECT_EQ(w->outcoeffsim[r][q], im[r][q]) << r << " " << q;
    }
}

}  // namespace test_longrunsmorpho
