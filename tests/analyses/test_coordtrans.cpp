#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QListWidget>
#include <cmath>

#include "analyses/spatial/Geomap32Unit.h"
#include "analyses/spatial/coordtransUnit.h"
#include "app/resultgrid.h"
#include "support/commandbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_coordtrans {

const QString coordcommand = "Geometry/Map coordinate transformation";
using coordbench = commandbench<TcoordtransForm>;

// A sheet of named rows, one position per row.
QString rowsheet(int columns, const std::vector<std::pair<QString, QStringList>>& rows) {
  QString s;
  for (int j = 0; j < columns; ++j)
    s += QStringLiteral("\t-");
  s += QStringLiteral("\n");
  for (int j = 0; j < columns; ++j)
    s += QStringLiteral("\tC%1").arg(j + 1);
  for (const auto& [name, cells] : rows)
    s += QStringLiteral("\n") + name + QStringLiteral("\t") + cells.join(QLatin1Char('\t'));
  return s;
}

// The cells of row r, columns 1 on.
QStringList rowcells(const Tresultgrid& g, int r) {
  QStringList cells;
  for (int c = 1; c < g.colcount(); ++c)
    cells << g.cell(c, r);
  return cells;
}

// Converts one row of values from source to target and returns the table's row.
QStringList convertrow(const QStringList& values, const QString& source, const QString& target) {
  coordbench bench(coordcommand);
  bench.sheet(rowsheet(static_cast<int>(values.size()), {{"p", values}}));
  TcoordtransForm* w = bench.run();
  EXPECT_TRUE(w);
  if (!w) return {};
  bench.setoption("fromListBox", source);
  bench.setoption("toListBox", target);
  EXPECT_TRUE(bench.click("goButton"));
  EXPECT_TRUE(bench.messages().messages.empty()) << bench.messages().texts().front().toStdString();
  return rowcells(*w->outGrid, 1);
}

using forwardfn = void (*)(double&, double&, int&);
using inversefn = void (*)(double&, double&, int, bool);

// The expected cells are PROJ's, through R's sf::sf_project with "+proj=utm +zone=Z [+south]
// +ellps=..." (WGS84, intl, clrk66, GRS80), and "+proj=tmerc +lon_0=15.808277777777779 +k=1
// +x_0=1500000 +ellps=bessel" for RT90.
TEST(coordtrans, projections) {
  struct row {
    QStringList values;
    const char* target;
    QStringList expected;
  };
  const std::vector<row> cases = {
      {{"60", "9"}, "UTM-WGS84 (WGS84)", {"500000.00", "6651411.19", "32N"}},
      {{"60", "5"}, "UTM-WGS84 (WGS84)", {"276979.93", "6658157.20", "32N"}},  // Norway's zone
      {{"60", "5"}, "UTM-ED50 (Intl 1924)", {"276968.77", "6658313.05", "32N"}},
      {{"60", "5"}, "UTM-NAD27 (Clarke 1866)", {"611548.38", "6652890.94", "31N"}},  // no Norway rule
      {{"60", "5"}, "UTM-NAD83 (GRS80)", {"276979.93", "6658157.20", "32N"}},
      {{"-33.9", "18.4"}, "UTM-WGS84 (WGS84)", {"259583.22", "6245888.05", "34S"}},
      {{"78", "10"}, "UTM-WGS84 (WGS84)", {"384085.48", "8663320.20", "33N"}},  // Svalbard's zone
      {{"78", "10"}, "UTM-NAD83 (GRS80)", {"523208.74", "8658567.70", "32N"}},  // no Svalbard rule
      {{"59.3293", "18.0686"}, "Sweden (RT90)", {"1628638.22", "6580847.46"}},
      {{"60", "15.808277777777779"}, "Sweden (RT90)", {"1500000.00", "6653376.12"}},
      {{"54.999", "15"}, "Sweden (RT90)", {"0.00", "0.00"}},  // outside the grid's box
  };
  for (const row& c : cases)
    EXPECT_EQ(convertrow(c.values, "Decimal degrees (WGS84)", c.target), c.expected)
        << c.values.join(' ').toStdString() << " to " << c.target;
}

// The Norway bounds are excluded, so 3 and 12 east at 60 north take the general rule; the box of
// RT90 includes its bounds.
TEST(coordtrans, zonesandbounds) {
  struct zonecase {
    forwardfn f;
    double lat, lon;
    int zone;
  };
  const std::vector<zonecase> zones = {{utmforward, 60, 3, 31},        {utmforward, 60, 12, 33},
                                       {utmforward_ed50, 78, 15, 33},  {utmforward_nad83, 78, 15, 33},
                                       {utmforward_nad27, 78, 15, 33}, {utmforward_ed50, 60, 5, 32},
                                       {utmforward_nad27, 60, 5, 31},  {utmforward, 10, 180, 61},
                                       {utmforward, 78, 9, 32},        {utmforward, -10, -180, 1}};
  for (const zonecase& z : zones) {
    double a = z.lat, b = z.lon;
    int zone = 0;
    z.f(a, b, zone);
    EXPECT_EQ(zone, z.zone) << z.lat << " " << z.lon;
  }
  for (auto [lat, lon] : {std::pair{55.0, 10.0}, std::pair{70.0, 25.0}}) {
    double y = lat, x = lon;
    rt90forward(y, x);
    EXPECT_GT(y, 0);
    EXPECT_GT(x, 0);
  }
}

// Forward then inverse gives the position back on every datum, in every zone, from 80 south to 84
// north; RT90 near its meridian and, less closely (its series are shorter), at the box corner.
TEST(coordtrans, roundtrips) {
  const std::vector<std::pair<forwardfn, inversefn>> datums = {{utmforward, utminverse},
                                                               {utmforward_ed50, utminverse_ed50},
                                                               {utmforward_nad27, utminverse_nad27},
                                                               {utmforward_nad83, utminverse_nad83}};
  for (const auto& [f, inv] : datums)
    for (int zone = 1; zone <= 60; ++zone)
      for (double lat = -80; lat <= 84; lat += 8.2) {
        const double lon = 6.0 * zone - 183 + 2.5;
        double a = lat, b = lon;
        int z = 0;
        f(a, b, z);
        inv(a, b, z, lat < 0);
        EXPECT_NEAR(a, lat, 1e-8) << zone << " " << lat;
        EXPECT_NEAR(b, lon, 1e-8) << zone << " " << lat;
      }
  for (auto [lat, lon, tol] : {std::tuple{60.0, 15.8, 1e-8}, std::tuple{70.0, 25.0, 1e-4}}) {
    double y = lat, x = lon;
    rt90forward(y, x);
    rt90inverse(y, x);
    EXPECT_NEAR(y, lat, tol);
    EXPECT_NEAR(x, lon, tol);
  }
}

// The Clenshaw sums against the series summed term by term.
TEST(coordtrans, seriessums) {
  const Tseries4 c = {0, 0.3, -0.2, 0.05, 0.01};
  for (auto [x, y] : {std::pair{0.7, 0.0}, std::pair{-1.3, 0.4}, std::pair{2.9, -1.1}}) {
    double s = 0, re = 0, im = 0;
    for (int k = 1; k <= 4; ++k) {
      s += c[k] * std::sin(k * x);
      re += c[k] * std::sin(k * x) * std::cosh(k * y);
      im += c[k] * std::cos(k * x) * std::sinh(k * y);
    }
    EXPECT_NEAR(clenshawsum(c, x), s, 1e-15);
    const auto [p, q] = clenshawsumcomplex(c, x, y);
    EXPECT_NEAR(p, re, 1e-14);
    EXPECT_NEAR(q, im, 1e-14);
  }
  // The meridian arc at 60 degrees by hand from its series: 6653376.12 m, the northing of RT90 on its
  // central meridian.
  EXPECT_NEAR(rt90meridian(60), 6653376.12, 0.005);
}

// Degrees written with the sign on every part read back to the same value; UTM input with a negative
// zone is southern.
TEST(coordtrans, degreeformats) {
  struct row {
    QStringList values;
    const char *source, *target;
    QStringList expected;
  };
  const char* dd = "Decimal degrees (WGS84)";
  const char* dm = "Deg/decimal mins (WGS84)";
  const char* dms = "Deg/min/sec (WGS84)";
  const std::vector<row> cases = {
      {{"-10.5", "20.25"}, dd, dm, {"-10", "-30", "20", "15"}},
      {{"-10", "-30", "20", "15"}, dm, dd, {"-10.5", "20.25"}},
      {{"-0.5", "0.5"}, dd, dm, {"0", "-30", "0", "30"}},
      {{"0", "-30", "0", "30"}, dm, dd, {"-0.5", "0.5"}},
      {{"59.3293", "18.0686"}, dd, dms, {"59", "19", "45.48", "18", "4", "6.96"}},
      {{"-10.5125", "10.5125"}, dd, dms, {"-10", "-30", "-45", "10", "30", "45"}},
      {{"-10", "-30", "-45", "10", "30", "45"}, dms, dd, {"-10.5125", "10.5125"}},
      {{"59.32930001", "18"}, dd, dd, {"59.3293", "18"}},
      {{"259583.22", "6245888.05", "-34"}, "UTM-WGS84 (WGS84)", dd, {"-33.9", "18.4"}},
  };
  for (const row& c : cases)
    EXPECT_EQ(convertrow(c.values, c.source, c.target), c.expected)
        << c.values.join(' ').toStdString() << " from " << c.source << " to " << c.target;
}

// The refusals, a row with a missing value, the table's headers and what Copy puts on the clipboard.
TEST(coordtrans, windowbehaviour) {
  {
    coordbench bench(coordcommand);
    bench.sheet(rowsheet(1, {{"a", {"60"}}}));
    bench.select("all");
    bench.command(coordcommand);
    bench.processevents();
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: At least two columns required"});
    auto* w = qobject_cast<TcoordtransForm*>(bench.commandwindow());
    EXPECT_TRUE(!w || !w->isVisible());
  }
  {
    coordbench bench(coordcommand);
    bench.sheet(rowsheet(6, {{"a", {"1", "2", "3", "4", "5", "6"}}}));
    TcoordtransForm* w = bench.run();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->fromListBox->currentRow(), 0);
    EXPECT_EQ(w->toListBox->currentRow(), 0);
    bench.setoption("fromListBox", "UTM-ED50 (Intl 1924)");
    EXPECT_TRUE(bench.click("goButton"));
    EXPECT_EQ(bench.messages().texts(),
              std::vector<QString>{"Error: Incorrect number of input columns; expected 3"});
    EXPECT_EQ(w->outGrid->rowcount(), 0);
    bench.messages().clear();
    w->toListBox->clearSelection();
    EXPECT_TRUE(bench.click("goButton"));
    EXPECT_EQ(bench.messages().texts(),
              std::vector<QString>{"Error: Please select source and target formats"});
  }
  {
    coordbench bench(coordcommand);
    bench.sheet(rowsheet(2, {{"Oslo", {"60", "9"}}, {"gap", {"?", "9"}}, {"Cape", {"-33.9", "18.4"}}}));
    TcoordtransForm* w = bench.run();
    ASSERT_TRUE(w);
    bench.setoption("toListBox", "UTM-WGS84 (WGS84)");
    EXPECT_TRUE(bench.click("goButton"));
    const Tresultgrid& g = *w->outGrid;
    ASSERT_EQ(g.rowcount(), 4);
    ASSERT_EQ(g.colcount(), 4);
    EXPECT_EQ(rowcells(g, 0), (QStringList{"Easting (m)", "Northing (m)", "Zone"}));
    EXPECT_EQ(g.cell(0, 0), "");
    EXPECT_EQ(g.cell(0, 2), "gap");
    EXPECT_EQ(rowcells(g, 2), (QStringList{"", "", ""}));
    EXPECT_EQ(rowcells(g, 3), (QStringList{"259583.22", "6245888.05", "34S"}));
    EXPECT_TRUE(bench.click("copyButton"));
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(
        "\tEasting (m)\tNorthing (m)\tZone\r\nOslo\t500000.00\t6651411.19\t32N\r\n"));
    // Decimal degrees to decimal degrees with its own headers, the whole table rebuilt.
    bench.setoption("toListBox", "Deg/decimal mins (WGS84)");
    EXPECT_TRUE(bench.click("goButton"));
    EXPECT_EQ(rowcells(g, 0), (QStringList{"Lat deg", "Lat min", "Lon deg", "Lon min"}));
    EXPECT_EQ(rowcells(g, 1), (QStringList{"60", "0", "9", "0"}));
    EXPECT_TRUE(bench.messages().messages.empty());
  }
}

}  // namespace test_coordtrans
