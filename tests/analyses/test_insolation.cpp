#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTemporaryDir>
#include <cmath>
#include <numbers>

#include "analyses/timeseries/insolationUnit.h"
#include "app/resultgrid.h"
#include "support/commandbench.h"
#include "support/testdata.h"

using namespace lumo;
using namespace lumo::test;

namespace test_insolation {

const QString insolation = "Timeseries/Insolation";

// The first 3201 lines of the La2004 solution before the present (0 to -3200 kyr, one record per kyr;
// Laskar et al. 2004, A&A 428, 261-285, file INSOLN.LA2004.BTL.100.ASC).
QString pastfile() { return QString(LUMO_TEST_DATA) + "/la2004-past-3200kyr.asc"; }

// A copy of the fixture's first lines at path, line `bad` (from 1) replaced by "abc" when given.
void writecut(const QString& path, int lines, int bad = 0) {
  QFile in(pastfile());
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  QFile out(path);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  for (int k = 1; k <= lines && !in.atEnd(); ++k) {
    const QByteArray line = in.readLine();
    out.write(k == bad ? QByteArray("abc\n") : line);
  }
}

class insolbench : public commandbench<TinsolationForm> {
public:
  insolbench() : commandbench(insolation) {}
  // The window made by the command, with the file dialog answered by file (empty: cancelled).
  TinsolationForm* open(const QString& file) {
    if (file.isEmpty())
      messages().queue(cancel{});
    else
      messages().queue(file);
    TinsolationForm* w = run();
    EXPECT_TRUE(w && w->isVisible());
    return w;
  }
  // Sets the edits and the checked radio buttons, then presses Compute.
  void compute(std::initializer_list<std::pair<const char*, const char*>> settings) {
    for (auto [name, value] : settings)
      setoption(name, value);
    messages().clear();
    EXPECT_TRUE(click("computeButton"));
  }
  QString lastmessage() { return messages().messages.empty() ? QString() : messages().messages.back().text; }
};

TEST(insolation, creationasksforthefile) {
  insolbench bench;
  TinsolationForm* w = bench.open(pastfile());
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), "Insolation");
  ASSERT_EQ(bench.messages().texts().size(), 1u);
  EXPECT_EQ(bench.messages().texts()[0],
            "Information: Please open the orbital parameters file (see LUMO manual)");
  EXPECT_EQ(bench.messages().filters.back(), "");
  EXPECT_EQ(w->insolationfilename, pastfile());
  EXPECT_EQ(w->startEdit->text(), "-2");
  EXPECT_EQ(w->ListBox1->count(), 12);
  EXPECT_EQ(w->ListBox1->item(0)->text(), "0:   21. March");
  EXPECT_EQ(w->RadioButton[16]->text(), "21. November - 20. December");
  // The month output is chosen at start: its group is enabled, the longitudes and the date list are not.
  EXPECT_TRUE(w->datesGroup->isEnabled());
  EXPECT_FALSE(w->longEdit->isEnabled());
  EXPECT_FALSE(w->meanlongEdit->isEnabled());
  EXPECT_FALSE(w->ListBox1->isEnabled());
  bench.setoption("RadioButton2", "true");
  EXPECT_TRUE(w->meanlongEdit->isEnabled() && w->ListBox1->isEnabled() && w->meanlongLabel->isEnabled());
  EXPECT_FALSE(w->longEdit->isEnabled() || w->datesGroup->isEnabled());
  bench.setoption("RadioButton1", "true");
  EXPECT_TRUE(w->longEdit->isEnabled() && w->longLabel->isEnabled());
  EXPECT_FALSE(w->meanlongEdit->isEnabled() || w->ListBox1->isEnabled() || w->datesGroup->isEnabled());
  bench.setoption("RadioButton4", "true");
  EXPECT_FALSE(w->longEdit->isEnabled() || w->meanlongEdit->isEnabled() || w->datesGroup->isEnabled());
  EXPECT_TRUE(w->latEdit->isEnabled());

  // A Compute while one runs does nothing.
  w->computing = true;
  bench.compute({});
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_EQ(w->statusLabel->text(), "");
  EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 1);
  w->computing = false;
}

// Expected values: numpy with the daily-insolation formula above on the file's records, the orbital
// elements interpolated by scipy's BarycentricInterpolator through the 8 records r-3 .. r+4 around
// the time, the month mean by scipy.integrate.quad (epsrel 1e-12) over the 30 degrees of mean longitude.
TEST(insolation, dailyandmonthvaluesfromthefile) {
  insolbench bench;
  TinsolationForm* w = bench.open(pastfile());
  ASSERT_TRUE(w);
  const Tresultgrid& g = *w->TMSFMXGrid1;
  bench.compute({{"RadioButton1", "true"},
                 {"latEdit", "65"},
                 {"longEdit", "90"},
                 {"startEdit", "-2"},
                 {"endEdit", "-1"},
                 {"stepEdit", "1000"}});
  EXPECT_TRUE(bench.messages().messages.empty()) << bench.lastmessage().toStdString();
  EXPECT_EQ(w->statusLabel->text(), "Done");
  ASSERT_EQ(g.rowcount(), 1002);
  EXPECT_EQ(g.cell(0, 0), "kyr");
  EXPECT_EQ(g.cell(1, 0), "W/m2");
  EXPECT_EQ(g.cell(0, 1), "-2000");
  EXPECT_EQ(g.cell(1, 1), "490.87");
  EXPECT_EQ(g.cell(0, 501), "-1500");
  EXPECT_EQ(g.cell(1, 501), "481.181");
  EXPECT_EQ(g.cell(0, 1001), "-1000");
  EXPECT_EQ(g.cell(1, 1001), "535.029");

  bench.compute({{"RadioButton2", "true"}, {"meanlongEdit", "90"}});
  EXPECT_EQ(g.cell(1, 1001), "535.051");
  bench.compute({{"RadioButton3", "true"}, {"RadioButton11", "true"}});  // 21. June - 20. July
  EXPECT_NEAR(g.cell(1, 1001).toDouble(), 507.898197, 0.001);
  bench.compute({{"RadioButton4", "true"}});
  EXPECT_EQ(g.cell(1, 1001), "342.219");

  // Between the records: the interpolation, on half-kyr steps.
  bench.compute(
      {{"RadioButton1", "true"}, {"startEdit", "-1.0005"}, {"endEdit", "-0.9995"}, {"stepEdit", "500"}});
  ASSERT_EQ(g.rowcount(), 4);
  EXPECT_EQ(g.cell(0, 1), "-1000.5");
  EXPECT_EQ(g.cell(1, 1), "534.762");
  EXPECT_EQ(g.cell(0, 2), "-1000");
  EXPECT_EQ(g.cell(0, 3), "-999.5");
  EXPECT_EQ(g.cell(1, 3), "534.424");
}

// The youngest 100 kyr of the past come from the file, time 0 and after from the built-in table; the
// values come from the same numpy computation with the table's records.
TEST(insolation, nearpresentusesthebuiltintable) {
  insolbench bench;
  TinsolationForm* w = bench.open(pastfile());
  ASSERT_TRUE(w);
  const Tresultgrid& g = *w->TMSFMXGrid1;
  bench.compute({});  // start -2, end 0, step 1000, month 1, latitude 0
  ASSERT_EQ(g.rowcount(), 2002);
  EXPECT_EQ(g.cell(0, 1), "-2000");
  EXPECT_EQ(g.cell(1, 1), "396.578");
  EXPECT_EQ(g.cell(0, 2001), "0");
  EXPECT_EQ(g.cell(1, 2001), "415.863");

  bench.compute({{"RadioButton1", "true"}, {"latEdit", "65"}, {"longEdit", "90"}, {"startEdit", "-0.01"}});
  ASSERT_EQ(g.rowcount(), 12);
  EXPECT_EQ(g.cell(0, 1), "-10");
  EXPECT_EQ(g.cell(0, 11), "0");
  EXPECT_EQ(g.cell(1, 11), "480.395");
  bench.compute({{"RadioButton4", "true"}});
  EXPECT_EQ(g.cell(1, 11), "342.048");

  // The last time does not pass the end.
  bench.compute({{"startEdit", "-1"}, {"stepEdit", "300000"}});
  ASSERT_EQ(g.rowcount(), 5);
  EXPECT_EQ((QStringList{g.cell(0, 1), g.cell(0, 2), g.cell(0, 3), g.cell(0, 4)}),
            (QStringList{"-1000", "-700", "-400", "-100"}));
}

// Every refused input shows its message and leaves the table of the computation before.
TEST(insolation, refusedinputskeepthetable) {
  const std::vector<std::tuple<std::vector<std::pair<const char*, const char*>>, const char*>> cases = {
      {{{"stepEdit", "0.5"}}, "Step size must be greater than 1 year"},
      {{{"stepEdit", "x"}}, "Invalid numerical value for step size"},
      {{{"startEdit", "y"}}, "Invalid numerical value for start time"},
      {{{"endEdit", "0.5"}}, "The future is not implemented in LUMO (use negative time values)"},
      {{{"startEdit", "-251"}}, "Oldest possible age is -250 myr"},
      {{{"startEdit", "-1"}, {"endEdit", "0"}, {"stepEdit", "1"}}, "At most 1000000 time steps"},
      {{{"startEdit", "0"}, {"endEdit", "-1"}}, "Start time must not be later than end time"},
      {{{"latEdit", "x"}}, "Invalid numerical value for latitude"},
      {{{"RadioButton1", "true"}, {"longEdit", "x"}}, "Invalid numerical value for longitude"},
  };
  for (const auto& [settings, message] : cases) {
    SCOPED_TRACE(message);
    insolbench bench;
    TinsolationForm* w = bench.open(pastfile());
    ASSERT_TRUE(w);
    bench.compute({{"startEdit", "-0.005"}});
    ASSERT_EQ(w->TMSFMXGrid1->rowcount(), 7);
    for (auto [name, value] : settings)
      bench.setoption(name, value);
    bench.compute({});
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{QStringLiteral("Error: ") + message});
    EXPECT_EQ(w->statusLabel->text(), "Done");
    EXPECT_FALSE(w->computing);
    EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 7);
    EXPECT_EQ(w->TMSFMXGrid1->cell(0, 6), "0");
  }
}

TEST(insolation, latitudeisreadafterthefileandonlywhenused) {
  {
    insolbench bench;
    TinsolationForm* w = bench.open("");
    ASSERT_TRUE(w);
    // Without a file the latitude is never reached.
    bench.compute({{"latEdit", "x"}});
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: La04 orbital file not found"});
    EXPECT_EQ(w->statusLabel->text(), "Done");
    EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 1);
  }
  insolbench bench;
  TinsolationForm* w = bench.open(pastfile());
  ASSERT_TRUE(w);
  bench.compute({{"latEdit", "x"}, {"RadioButton4", "true"}, {"startEdit", "-0.01"}, {"stepEdit", "1"}});
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 10002);  // a step of 1 year is accepted
  EXPECT_EQ(w->TMSFMXGrid1->cell(0, 10001), "0");
}

TEST(insolation, keptblocksandbrokenfiles) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("la04.asc"), moved = dir.filePath("moved.asc");
  ASSERT_TRUE(QFile::copy(pastfile(), path));
  insolbench bench;
  TinsolationForm* w = bench.open(path);
  ASSERT_TRUE(w);
  const Tresultgrid& g = *w->TMSFMXGrid1;
  bench.compute({{"RadioButton1", "true"},
                 {"latEdit", "65"},
                 {"longEdit", "90"},
                 {"startEdit", "-2.1"},
                 {"endEdit", "-1"}});
  ASSERT_EQ(g.rowcount(), 1102);
  // The same whole-myr bounds: the blocks read before serve, the file is not opened.
  ASSERT_TRUE(QFile::rename(path, moved));
  bench.compute({{"startEdit", "-2.3"}});
  EXPECT_TRUE(bench.messages().messages.empty());
  ASSERT_EQ(g.rowcount(), 1302);
  EXPECT_EQ(g.cell(0, 301), "-2000");
  EXPECT_EQ(g.cell(1, 301), "490.87");
  // Another block count needs the file.
  bench.compute({{"startEdit", "-1.5"}});
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: La04 orbital file not found"});
  EXPECT_EQ(g.rowcount(), 1302);
  EXPECT_EQ(w->statusLabel->text(), "Done");

  ASSERT_TRUE(QFile::rename(moved, path));
  bench.compute({});
  EXPECT_TRUE(bench.messages().messages.empty());
  ASSERT_EQ(g.rowcount(), 502);

  // A file that ends too soon: the records down to -3100 kyr are needed for a start of -2.5.
  ASSERT_TRUE(QFile::remove(path));
  writecut(path, 3001);
  bench.compute({{"startEdit", "-2.5"}});
  EXPECT_EQ(bench.messages().texts(),
            std::vector<QString>{"Error: Orbital file ends before the record of -3001 kyr"});
  EXPECT_EQ(g.rowcount(), 502);
  EXPECT_EQ(w->numbinfile, 0);
  EXPECT_EQ(w->statusLabel->text(), "Done");
  EXPECT_FALSE(w->computing);

  writecut(path, 3201, 1501);
  bench.compute({{"startEdit", "-2"}});
  EXPECT_EQ(bench.messages().texts(),
            std::vector<QString>{"Error: Invalid number in orbital file, line 1501"});
  EXPECT_EQ(g.rowcount(), 502);
  // Mended, the same bounds read the file again.
  writecut(path, 3201);
  bench.compute({});
  EXPECT_TRUE(bench.messages().messages.empty());
  ASSERT_EQ(g.rowcount(), 1002);
  EXPECT_EQ(g.cell(1, 1), "490.87");
  EXPECT_EQ(g.cell(1, 1001), "535.029");
}

// The daily formula by hand, e = 0 (rho = 1): at the equator on the equinox the Sun is up 12 hours,
// W = S0/pi = 435.448; at the north pole at the June solstice W = S0 sin(eps) = 544.168; at the south
// pole then, 0. The annual mean is S0/4 for a circular orbit at every latitude.
TEST(insolation, dailyformulabyhand) {
  Tinsolation s;
  double w;
  s.cwj(0, 0, 0, 0.4091, 0, w);
  EXPECT_NEAR(w, 435.447924, 1e-6);
  s.cwj(std::numbers::pi / 2, 0, 0, 0.4091, std::numbers::pi / 2, w);
  EXPECT_NEAR(w, 544.168181, 1e-6);
  s.cwj(std::numbers::pi / 2, 0, 0, 0.4091, -std::numbers::pi / 2, w);
  EXPECT_EQ(w, 0);
  s.wam(0, w);
  EXPECT_EQ(w, 342);
  // The month mean of a circular orbit at the equator from the vernal equinox over 30 degrees, by
  // scipy.integrate.quad of S0/pi cos(delta) over the band divided by its width: 432.449571.
  s.wmcal(4, 0, 0.4091, -std::numbers::pi, 0, w);
  EXPECT_NEAR(w, 432.449571, 5e-4);
}

}  // namespace test_insolation
