/*
 * Runs the one-variable 3D regression command on a sheet and checks the fit, the drawn scene and
 * the refused selections. Its bench takes sheet columns, the independent variable first and the
 * coordinates after it, and returns the form that the command opens. The statistics are read from
 * the form's fit, while the drawing is read from the viewport's scene by tag: k for landmark k, -k
 * for its vector. Moving the score spin box links the two, since the vectors must then grow with
 * the fitted slopes.
 */
#include <gtest/gtest.h>

#include <QDoubleSpinBox>
#include <cmath>

#include "analyses/landmark3dtesting.h"
#include "analyses/landmarks/landlinreg3dUnit.h"
#include "analyses/landmarks/landviewport.h"
#include "app/mainUnit.h"
#include "app/resultgrid.h"
#include "graph/view3d.h"
#include "support/commandbench.h"
#include "support/taskbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_landlinreg3d {

struct linreg3dbench : taskbench<Tlandlinreg3dForm> {
  linreg3dbench() : taskbench("Geometry/Landmarks (3D)/3D Linear regression, 1 indep.") {}
  Tlandlinreg3dForm* open(const std::vector<int>& columns) {
    // The link polygons belong to the main form and not to this window, so each opening starts
    // from an empty list.
    mainform().landmarkpolygons.clear();
    sheet(macaquessheet(columns));
    return run();
  }
};

Tscene3d& scene(Tlandlinreg3dForm* w) { return w->viewport->Viewport3D1->scene; }

// cs on landmarks 1, 5 and 6 of the macaques. R: Y <- cbind(x1, y1, z1, x5, y5, z5, x6, y6, z6);
// anova(lm(Y ~ cs), test = "Wilks").
TEST(landlinreg3d, macaquesregressionandscene) {
  linreg3dbench bench;
  Tlandlinreg3dForm* w = bench.open({1, 2, 3, 4, 14, 15, 16, 17, 18, 19});
  ASSERT_TRUE(w && w->isVisible());
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_EQ(w->windowTitle(), "Landmarks linear regression");
  EXPECT_NEAR(w->fit.lambda, 0.004298, 5e-7);
  EXPECT_NEAR(w->fit.F, 205.9, 0.05);
  // With p = 9 coordinates, 18 specimens and one independent variable, df1 = p = 9 and df2 = 18 -
  // 9 - 1 = 8. F follows from lambda as (1 - 0.004298) / 0.004298 * 8 / 9 = 205.9.
  EXPECT_EQ(w->fit.df1, 9);
  EXPECT_EQ(w->fit.df2, 8);
  EXPECT_NEAR(w->fit.pregr, 1.695e-8, 5e-12);

  Tscene3d& s = scene(w);
  for (int k = 1; k <= 3; ++k) {
    ASSERT_EQ(ofkind(s, -k, Tshape3d::cylinder).size(), 1u);
    EXPECT_EQ(ofkind(s, -k, Tshape3d::cylinder)[0]->height, 0) << k;
  }
  // Spheres share the vectors' blue material.
  const Tmaterial3d& m = s.materials[s.tagged(1)[0]->material];
  EXPECT_EQ(m.ambient, 0x0000007Fu);
  EXPECT_EQ(m.diffuse, 0xFF0000FFu);
  EXPECT_EQ(s.tagged(1)[0]->material, ofkind(s, -1, Tshape3d::cone)[0]->material);

  // At s0 + 10 each vector is 10 |b_k| / R long, b_k the landmark's three slopes.
  w->scoreSpin->setValue(w->score + 10);
  // Scene lengths are data lengths divided by this radius, so the expected height needs the same
  // division.
  const double R = w->viewport->boundsphere_radius;
  for (int k = 1; k <= 3; ++k) {
    const TarrayD& b = w->fit.slopes;
    const double len =
        10 * std::sqrt(b[3 * k - 2] * b[3 * k - 2] + b[3 * k - 1] * b[3 * k - 1] + b[3 * k] * b[3 * k]);
    EXPECT_NEAR(ofkind(s, -k, Tshape3d::cylinder)[0]->height, len / R, 1e-3 * len / R) << k;
  }
}

// The checks, and coordinates that do not end in a whole triple.
TEST(landlinreg3d, checksandpartlandmarks) {
  linreg3dbench small;
  small.sheet("\t-\t-\t-\n\ta\tb\tc\n1\t1\t2\t3\n2\t2\t1\t5\n3\t0\t4\t4");
  Tlandlinreg3dForm* refused = small.run();
  EXPECT_TRUE(!refused || !refused->isVisible());
  EXPECT_EQ(small.messages().texts(),
            (std::vector<QString>{"Error: At least 3 rows and 4 columns required"}));

  std::vector<int> all = coordinatecolumns();
  all.insert(all.begin(), 1);
  linreg3dbench many;
  // The 21 coordinates outnumber the 18 specimens.
  many.open(all);
  EXPECT_EQ(many.messages().texts(),
            (std::vector<QString>{"Error: Need two more cases than variables for MANOVA"}));

  linreg3dbench part;
  Tlandlinreg3dForm* w = part.open({1, 2, 3, 4, 5, 6, 7, 8, 9});
  ASSERT_TRUE(w && w->isVisible());
  EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 9);  // the header and 8 coordinates
  // Eight coordinates make two whole landmarks; the x and y left over stay in the table but get no
  // sphere.
  EXPECT_EQ(w->viewport->n, 2);
  EXPECT_EQ(ofkind(scene(w), 3, Tshape3d::sphere).size(), 0u);
}

}  // namespace test_landlinreg3d
