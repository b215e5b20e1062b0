#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>
#include <numbers>
#include <vector>

#include "analyses/directional/circcorrUnit.h"
#include "analyses/directional/circoneUnit.h"
#include "analyses/directional/circtwoUnit.h"
#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/reportview.h"
#include "graph/graphbox.h"
#include "numlib/numtext.h"
#include "numlib/randomgenerators.h"
#include "support/commandbench.h"
#include "support/taskbench.h"
#include "support/testdata.h"
#include "support/workbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_circular {

const QString onesample = "Geometry/Directional analysis/Circular, one sample";
const QString twosamples = "Geometry/Directional analysis/Circular, two samples";
const QString correlation = "Geometry/Directional analysis/Circular correlation";
const QString fixture = (QString(LUMO_TEST_DATA) + QStringLiteral("/circular.dat"));
const QString acute = QString(QChar(0xB4));

QStringList lines(const Treportview* r) {
  QStringList l = r->plaintext().split("\r\n");
  if (!l.isEmpty() && l.last().isEmpty()) l.removeLast();
  return l;
}

QString line(const Treportview* r, const QString& prefix) {
  for (const QString& l : lines(r))
    if (l.startsWith(prefix)) return l;
  return {};
}

// The number after the label's tab.
double value(const Treportview* r, const QString& prefix) {
  return line(r, prefix).section('\t', 1, 1).toDouble();
}

QStringList cells(const std::vector<double>& v) {
  QStringList l;
  for (double x : v)
    l << QString::fromStdString(formatg(x));
  return l;
}

template <class Form>
// The one-sample window computes as a background task: each step waits for its run's hand-over.
struct circbench : taskbench<Form> {
  explicit circbench(const QString& path) : taskbench<Form>(path) {}
  Form* columns(const std::vector<std::pair<QString, QStringList>>& c) {
    this->sheet(columnsheet(c));
    return this->run();
  }
};

std::vector<const grobject*> objects(grcontextP grc, otype kind) {
  std::vector<const grobject*> v;
  for (const auto& o : grc->grobjects)
    if (o->otyp == kind) v.push_back(o.get());
  return v;
}

std::vector<const grobject*> textsat(grcontextP grc, const QString& text) {
  std::vector<const grobject*> v;
  for (const grobject* o : objects(grc, otype::TxtCenter))
    if (o->text == text) v.push_back(o);
  return v;
}

TEST(circone, reportofthefixture) {
  circbench<TcirconeForm> bench(onesample);
  bench.open(fixture);
  setrandomseed(-2);
  QPointer<TcirconeForm> w = bench.run("A1:A6");
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_EQ(w->windowTitle(), "Circular analysis, one sample");
  EXPECT_EQ(w->TabControl1->tabText(0), "Plot");
  EXPECT_EQ(w->TabControl1->widget(1)->objectName(), "TabItemStats");
  const Treportview* r = w->TMSFMXHTMLText1;
  // R circular: mean.circular 40.98518; the normal interval by its closed formula; kappa the
  // bisection root 5.0992 x 125/217; chisq.test(c(6, 0, 0, 0)) 18, p 0.0004398;
  // rayleigh.test p 0.002991311; rao.spacing.test U 220 (p from the n = 6 row at u = 215).
  const QStringList expected = {"Circular mean:\t40.985",
                                "95% confidence:\t(18.43, 63.54)",
                                "kappa:\t2.9373",
                                "U2:\t0.03908\tp (von Mises):\t>0.5",  // copied as the report shows it
                                "Rayleigh" + acute + "s R:\t0.8956\tp (uniform):\t0.0029913",
                                "Rao" + acute + "s U:\t220\tp (uniform):\t0.005",
                                "chi2 (df=3):\t18\tp (uniform):\t0.00043985"};
  for (const QString& l : expected)
    EXPECT_TRUE(lines(r).contains(l)) << l.toStdString() << "\n" << r->plaintext().toStdString();
  EXPECT_TRUE(
      r->text().contains("<b>Watson" + acute + "s <i>U</i><sup>2</sup> test for von Mises distribution</b>"));

  const QString boot = line(r, "Bootstrapped 95%:");
  const QStringList bounds = boot.section('\t', 1).remove('(').remove(')').split(", ");
  ASSERT_EQ(bounds.size(), 2) << boot.toStdString();
  EXPECT_LT(bounds[0].toDouble(), 40.985);
  EXPECT_GT(bounds[1].toDouble(), 40.985);
  EXPECT_NEAR(w->bconflow, bounds[0].toDouble(), 0.01);
  EXPECT_NEAR(w->bconfhigh, bounds[1].toDouble(), 0.01);
  const double mc = line(r, "\tMonte Carlo p:").section('\t', 2).toDouble();
  EXPECT_GE(mc, 0.001);
  // Uniform samples of 6 reach U = 220 about 5 times in 1000 (the tabled 0.005); 0.02 or more would
  // take at least 19 of 999, which a working simulation all but never gives.
  EXPECT_LT(mc, 0.02);

  // The same generator state gives the same bootstrap.
  setrandomseed(-2);
  EXPECT_EQ(bench.run("A1:A6"), w.data());
  EXPECT_EQ(line(r, "Bootstrapped 95%:"), boot);

  // Copy takes the report from the statistics tab.
  w->TabControl1->setCurrentIndex(1);
  bench.click("copyButton");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), r->plaintext());
  EXPECT_TRUE(w->close());
}

// Each case: the column, the options, and lines that must be in the report.
// No option caption is cut: each check box is at least as wide as its text needs.
// One angle has nothing to test: refused by name, no p values shown.
TEST(circone, oneanglerefused) {
  circbench<TcirconeForm> bench(onesample);
  bench.sheet(columnsheet({{"dir", {"45"}}}));
  QPointer<TcirconeForm> w = bench.run("all");
  EXPECT_FALSE(w && w->isVisible());
  EXPECT_EQ(bench.messages().texts(),
            std::vector<QString>{"Error: Column \"dir\" holds one angle; at least 2 required"});
}

TEST(circone, optioncaptionsshowwhole) {
  circbench<TcirconeForm> bench(onesample);
  bench.open(fixture);
  QPointer<TcirconeForm> w = bench.run("A1:A6");
  ASSERT_TRUE(w);
  bench.processevents();
  for (QCheckBox* box : {w->geoCheck, w->orientCheck, w->equalareaCheck, w->kdeCheck}) {
    EXPECT_GE(box->width(), box->sizeHint().width()) << box->text().toStdString();
    EXPECT_GE(box->parentWidget()->width(), box->geometry().right()) << box->text().toStdString();
  }
}

TEST(circone, variants) {
  std::vector<double> forty, thirtynine;
  for (int i = 0; i < 40; ++i)
    forty.push_back(i * 9);
  thirtynine.assign(forty.begin(), forty.end() - 1);
  const QString rao = "Rao" + acute + "s U:\t";
  struct variant {
    const char* what;
    std::vector<double> values;
    bool axial;
    QStringList want;
  } cases[] = {
      {"axial",
       {10, 20, 30, 40, 60, 90},
       true,
       {"Circular mean:\t38.318", rao + "140", "chi2 (df=3):\t7.333"}},
      {"axial, opposite directions",
       {190, 20, 210, 40, 240, 90},
       true,
       {"Circular mean:\t38.318", rao + "140", "chi2 (df=3):\t7.333"}},
      {"40 values", forty, false, {"chi2 (df=7):"}},
      {"39 values", thirtynine, false, {"chi2 (df=3):"}},
      // 10, 100, 200 and 360 one in each quarter: chi2 0 only with 360 in the last.
      {"360", {10, 100, 200, 360}, false, {"chi2 (df=3):\t0\tp (uniform):\t1"}},
  };
  for (const variant& c : cases) {
    circbench<TcirconeForm> bench(onesample);
    bench.sheet(columnsheet({{"v", cells(c.values)}}));
    TcirconeForm* w = bench.run();
    ASSERT_TRUE(w) << c.what;
    if (c.axial) bench.setoption("orientCheck", "true");
    const QStringList got = lines(w->TMSFMXHTMLText1);
    for (const QString& want : c.want) {
      bool found = false;
      for (const QString& l : got)
        found = found || l.startsWith(want);
      EXPECT_TRUE(found) << c.what << ": " << want.toStdString() << "\n"
                         << w->TMSFMXHTMLText1->plaintext().toStdString();
    }
    if (QString(c.what) == "axial") {
      const double mean = value(w->TMSFMXHTMLText1, "Circular mean:");
      EXPECT_GE(mean, 0);
      EXPECT_LT(mean, 180);
    }
  }
}

// Bearings in the geographic convention: the statistics of the values as entered, and the tests
// that only see the spacings unchanged.
TEST(circone, geographicconvention) {
  circbench<TcirconeForm> bench(onesample);
  bench.open(fixture);
  TcirconeForm* w = bench.run("A1:A6");
  ASSERT_TRUE(w);
  const Treportview* r = w->TMSFMXHTMLText1;
  const QStringList kept = {"Circular mean:", "95% confidence:", "kappa:", "Rayleigh", "Rao"};
  QStringList before;
  for (const QString& k : kept)
    before << line(r, k);
  const double u2 = line(r, "U2:").section('\t', 1, 1).toDouble();
  bench.setoption("geoCheck", "true");
  for (int i = 0; i < kept.size(); ++i)
    EXPECT_EQ(line(r, kept[i]), before[i]);
  EXPECT_NEAR(line(r, "U2:").section('\t', 1, 1).toDouble(), u2, 1e-4);
  EXPECT_TRUE(bench.messages().messages.empty());
}

TEST(circone, roseandarrowplots) {
  circbench<TcirconeForm> bench(onesample);
  bench.open(fixture);
  TcirconeForm* w = bench.run("A1:A6");
  ASSERT_TRUE(w);
  bench.setoption("meanCheck", "true");
  grcontextP grc = w->PaintBox1->graph();
  EXPECT_FALSE(grc->axes);
  EXPECT_FALSE(grc->frame);
  EXPECT_TRUE(grc->polargrid);
  EXPECT_EQ(grc->title, "Angle");

  // Ten sectors of 36 degrees: 10, 20, 30 | 40, 60 | 90.
  std::vector<double> radii;
  for (const grobject* o : objects(grc, otype::Sector))
    radii.push_back(o->r);
  EXPECT_EQ(radii, (std::vector<double>{3, 2, 1, 0, 0, 0, 0, 0, 0, 0}));
  std::vector<double> circles;
  for (const grobject* o : objects(grc, otype::Ellipse)) {
    EXPECT_EQ(o->Color, 0xFF808080u);
    circles.push_back(o->x2);
  }
  EXPECT_EQ(circles, (std::vector<double>{0.75, 1.5, 2.25, 3}));
  for (int a = 0; a < 360; a += 30) {
    const auto t = textsat(grc, QString::number(a));
    ASSERT_EQ(t.size(), 1u) << a;
    EXPECT_NEAR(std::hypot(t[0]->x1, t[0]->y1), 3.3, 1e-9);
    EXPECT_NEAR(std::atan2(t[0]->y1, t[0]->x1), std::remainder(a, 360) * std::numbers::pi / 180, 1e-9);
  }
  int redlines = 0;
  for (const grobject* o : objects(grc, otype::Line))
    if (o->Color == 0xFFFF0000u) {
      ++redlines;
      EXPECT_EQ(o->x1, 0);
      EXPECT_EQ(o->y1, 0);
      EXPECT_NEAR(std::hypot(o->x2, o->y2), 3.6, 1e-9);
      EXPECT_NEAR(std::atan2(o->y2, o->x2) * 180 / std::numbers::pi, 40.985, 5e-4);
    }
  EXPECT_EQ(redlines, 1);
  ASSERT_EQ(objects(grc, otype::Arc).size(), 1u);
  EXPECT_NEAR(objects(grc, otype::Arc)[0]->r, 3.6, 1e-12);
  EXPECT_EQ(grc->xscalestart, -3.75);
  EXPECT_EQ(grc->yscaleend, 3.75);

  // Compass bearings: north at the top, east on the right.
  bench.setoption("geoCheck", "true");
  EXPECT_NEAR(textsat(grc, "0")[0]->y1, 3.3, 1e-9);
  EXPECT_NEAR(textsat(grc, "90")[0]->x1, 3.3, 1e-9);
  bench.setoption("geoCheck", "false");

  // Arrows of length 3 in their rows' colours, rim ticks and the outer circle only.
  bench.setoption("arrowRadio", "true");
  EXPECT_TRUE(objects(grc, otype::Sector).empty());
  const std::vector<Talphacolor> colours = {0xFF000000, 0xFFFF0000, 0xFF0000FF,
                                            0xFF008000, 0xFF800080, 0xFFFFA500};
  std::vector<Talphacolor> arrowcolours;
  int ticks = 0;
  for (const grobject* o : objects(grc, otype::Line)) {
    if (o->tag == 1) {
      EXPECT_EQ(o->x1, 0);
      EXPECT_NEAR(std::hypot(o->x2, o->y2), 3, 1e-12);
      arrowcolours.push_back(o->Color);
    } else if (o->Color == 0xFF808080u) {
      ++ticks;
      EXPECT_NEAR(std::hypot(o->x1, o->y1), 2.7, 1e-12);
      EXPECT_NEAR(std::hypot(o->x2, o->y2), 3, 1e-12);
    }
  }
  EXPECT_EQ(arrowcolours, colours);
  EXPECT_EQ(ticks, 12);
  ASSERT_EQ(objects(grc, otype::Ellipse).size(), 1u);
  EXPECT_EQ(objects(grc, otype::Ellipse)[0]->x2, 3);

  bench.setoption("roseRadio", "true");
  bench.setoption("plotbinsNumber", "1");
  ASSERT_EQ(objects(grc, otype::Sector).size(), 1u);
  EXPECT_EQ(objects(grc, otype::Sector)[0]->a1, 0);
  EXPECT_EQ(objects(grc, otype::Sector)[0]->a2, 360);
  EXPECT_EQ(objects(grc, otype::Sector)[0]->r, 6);

  // Axial: each axis in two opposite sectors, counts written on the first half only.
  bench.setoption("plotbinsNumber", "4");
  bench.setoption("orientCheck", "true");
  bench.setoption("countsCheck", "true");
  radii.clear();
  for (const grobject* o : objects(grc, otype::Sector))
    radii.push_back(o->r);
  EXPECT_EQ(radii, (std::vector<double>{5, 1, 5, 1}));
  EXPECT_EQ(textsat(grc, "5").size(), 1u);
  EXPECT_EQ(textsat(grc, "1").size(), 1u);

  // The exported picture is well-formed XML.
  QTemporaryDir dir;
  QString error;
  ASSERT_TRUE(writegraphs(w, dir.path(), &error)) << error.toStdString();
  const QStringList svgs = QDir(dir.path()).entryList({"*.svg"});
  ASSERT_EQ(svgs.size(), 1);
  EXPECT_EQ(QProcess::execute("xmllint", {"--noout", dir.filePath(svgs[0])}), 0);

  // Any shape of the window leaves the plot area square.
  for (QSize s : {QSize(900, 500), QSize(520, 900), QSize(640, 640)}) {
    w->resize(s);
    bench.processevents();
    EXPECT_EQ(w->PaintBox1->height(), w->PaintBox1->width() + 20) << s.width() << "x" << s.height();
  }
  EXPECT_TRUE(bench.messages().messages.empty());
}

// While a run goes on the controls stay usable and Stop shows; the command run anew replaces the
// run and its copy of the column, and an option that only replots draws the last run's angles.
TEST(circone, busywhileitcomputes) {
  circbench<TcirconeForm> bench(onesample);
  bench.mainform().show();
  std::vector<double> many;
  for (int i = 0; i < 20000; ++i)
    many.push_back(std::fmod(i * 7.31, 360));
  QPointer<TcirconeForm> w = bench.columns({{"v", cells(many)}});
  ASSERT_TRUE(w);
  ASSERT_TRUE(w->isVisible());
  const Tcolumns* copy = w->columns.get();
  const QString report = w->TMSFMXHTMLText1->text();
  bool ran = false;
  QTimer::singleShot(0, w.data(), [&] {
    ran = true;
    EXPECT_TRUE(w->processing);
    for (QWidget* c :
         std::initializer_list<QWidget*>{w->bottomPanel->closeButton, w->geoCheck, w->orientCheck})
      EXPECT_TRUE(c->isEnabled()) << c->objectName().toStdString();
    EXPECT_TRUE(w->AniIndicator1->isVisible());
    EXPECT_TRUE(w->findChild<QPushButton*>("stopButton")->isVisible());
    const auto before = w->PaintBox1->graph()->grobjects.size();
    bench.setoption("equalareaCheck", "true");
    EXPECT_EQ(w->PaintBox1->graph()->grobjects.size(), before);
    EXPECT_EQ(bench.command(onesample).status, workbench::outcome::ran);
    EXPECT_NE(w->columns.get(), copy);
  });
  bench.setoption("orientCheck", "true");
  ASSERT_TRUE(bench.waitidle());
  ASSERT_TRUE(w);
  EXPECT_TRUE(ran);
  EXPECT_FALSE(w->processing);
  EXPECT_EQ(w->error, 0);
  EXPECT_TRUE(w->shownaxial);
  EXPECT_FALSE(w->AniIndicator1->isVisible());
  EXPECT_NE(w->TMSFMXHTMLText1->text(), report);
  EXPECT_FALSE(objects(w->PaintBox1->graph(), otype::Sector).empty());
  EXPECT_TRUE(w->close());
}

TEST(circtwo, watsonwilliamsandwheeler) {
  circbench<TcirctwoForm> bench(twosamples);
  bench.open(fixture);
  TcirctwoForm* w = bench.run("B1:C6");
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Circular analysis, two samples");
  const Treportview* r = w->circtwo_HTMLText;
  // R circular: watson.williams.test F 29.6252 with its correction 1 + 3 / (8 A1inv(R / N)), 25.9161
  // uncorrected; the correction here uses the bisection kappa. watson.wheeler.test W 8.229025 with
  // 2 (N - 1) / (n1 n2), x 11 / 10 for the 2 N / (n1 n2) used here.
  const QStringList expected = {"A\tB",
                                "N:\t5\tN :\t6",
                                "Mean:\t31.895\tMean:\t100.89",
                                "Res. length R:\t4.7779\tRes. length R :\t5.5931",
                                "Overall R :\t8.56",
                                "U :\t27.895\tp (same mean):\t0.00050605",
                                "W :\t9.0519\tp (same):\t0.010824"};
  for (const QString& l : expected)
    EXPECT_TRUE(lines(r).contains(l)) << l.toStdString() << "\n" << r->plaintext().toStdString();
  EXPECT_NEAR(value(r, "Overall kappa :"), 4.9110, 2e-4);
  EXPECT_EQ(r->text().left(36), "<i><b>A</b></i><ind x=\"200\"><i><b>B<");

  const QString U = line(r, "U :"), W = line(r, "W :");
  // Axial: an angle and its opposite are one axis.
  bench.setoption("orientationsCheck", "true");
  const QString axial = r->plaintext();
  EXPECT_NE(line(r, "U :"), U);
  EXPECT_TRUE(w->close());
  bench.processevents();

  // Fresh sheets, each run in a window of its own.
  circbench<TcirctwoForm> opposite(twosamples);
  TcirctwoForm* o =
      opposite.columns({{"A", cells({190, 20, 210, 40, 240})}, {"B", cells({70, 260, 95, 290, 120, 310})}});
  ASSERT_TRUE(o);
  opposite.setoption("orientationsCheck", "true");
  EXPECT_EQ(o->circtwo_HTMLText->plaintext(), axial);
  EXPECT_TRUE(o->close());
  opposite.processevents();

  // Turning both samples about the circle changes neither test.
  circbench<TcirctwoForm> turned(twosamples);
  TcirctwoForm* t =
      turned.columns({{"A", cells({110, 120, 130, 140, 160})}, {"B", cells({170, 180, 195, 210, 220, 230})}});
  ASSERT_TRUE(t);
  EXPECT_EQ(line(t->circtwo_HTMLText, "U :"), U);
  EXPECT_EQ(line(t->circtwo_HTMLText, "W :"), W);
}

// Each sample one repeated angle: no spread within the samples, so the Watson-Williams test has no
// value; the rest of the report stands.
TEST(circtwo, repeatedanglesleavethemeantestundefined) {
  circbench<TcirctwoForm> bench(twosamples);
  TcirctwoForm* w = bench.columns({{"A", {"10", "10", "10"}}, {"B", {"50", "50", "50", "", "50"}}});
  ASSERT_TRUE(w);
  const Treportview* r = w->circtwo_HTMLText;
  EXPECT_EQ(line(r, "U :"), "U :\t-\tp (same mean):\t-");
  EXPECT_EQ(line(r, "N:"), "N:\t3\tN :\t4");
  EXPECT_EQ(line(r, "Mean:"), "Mean:\t10\tMean:\t50");
  EXPECT_TRUE(line(r, "W :").startsWith("W :\t"));
  EXPECT_FALSE(line(r, "W :").contains("-"));
  EXPECT_TRUE(bench.messages().messages.empty());
}

TEST(circcorr, coefficientandtest) {
  circbench<TcirccorrForm> bench(correlation);
  bench.open(fixture);
  TcirccorrForm* w = bench.run("D1:E10");
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), "Circular correlation");
  const Treportview* r = w->circcorr_HTMLText;
  // R circular: cor.circular(x, y, test = TRUE): 0.9593302, statistic 2.359997, p 0.01827507.
  const QStringList expected = {"X\tY", "N:\t10", "Mean:\t9.7803\tMean:\t35.636",
                                "Circular correlation coefficient R :\t0.95933",
                                "T :\t2.36\tp (uncorr):\t0.018275"};
  for (const QString& l : expected)
    EXPECT_TRUE(lines(r).contains(l)) << l.toStdString() << "\n" << r->plaintext().toStdString();

  const QString coefficient = line(r, "Circular correlation");
  EXPECT_TRUE(w->close());
  bench.processevents();

  const std::vector<double> x = {10, 35, 60, 100, 140, 200, 250, 300, 330, 350};
  std::vector<double> y = {30, 40, 90, 110, 170, 210, 280, 290, 20, 10}, negative;
  for (double v : y)
    negative.push_back(-v);
  circbench<TcirccorrForm> negated(correlation);
  TcirccorrForm* n = negated.columns({{"X", cells(x)}, {"Y", cells(negative)}});
  ASSERT_TRUE(n);
  EXPECT_EQ(line(n->circcorr_HTMLText, "Circular correlation"),
            "Circular correlation coefficient R :\t-0.95933");
  EXPECT_EQ(line(n->circcorr_HTMLText, "T :"), "T :\t-2.36\tp (uncorr):\t0.018275");
  EXPECT_TRUE(n->close());
  negated.processevents();

  // A row missing either angle is left out; the others keep their pairing.
  QStringList xs = cells(x), ys = cells(y);
  xs.insert(3, "");
  ys.insert(3, "77");
  xs.insert(7, "123");
  ys.insert(7, "");
  circbench<TcirccorrForm> gaps(correlation);
  TcirccorrForm* g = gaps.columns({{"X", xs}, {"Y", ys}});
  ASSERT_TRUE(g);
  EXPECT_EQ(g->N, 10);
  EXPECT_EQ(line(g->circcorr_HTMLText, "Circular correlation"), coefficient);
}

// A column of one repeated angle has no spread about its mean: no coefficient, statistic or p.
TEST(circcorr, constantcolumnleavesitundefined) {
  circbench<TcirccorrForm> bench(correlation);
  TcirccorrForm* w =
      bench.columns({{"X", {"40", "40", "40", "40", "40"}}, {"Y", {"10", "80", "130", "200", "300"}}});
  ASSERT_TRUE(w);
  EXPECT_EQ(line(w->circcorr_HTMLText, "Circular correlation"), "Circular correlation coefficient R :\t-");
  EXPECT_EQ(line(w->circcorr_HTMLText, "T :"), "T :\t-\tp (uncorr):\t-");
  EXPECT_EQ(line(w->circcorr_HTMLText, "Mean:").section('\t', 1, 1), "40");
}

// The checks of the three windows: message shown, window hidden, copy handed back.
TEST(circular, refusals) {
  struct refusal {
    QString command;
    std::vector<std::pair<QString, QStringList>> columns;
    QString message;
  } cases[] = {
      {onesample, {{"a", {"1", "2"}}, {"b", {"3", "4"}}}, "Please select one column"},
      {twosamples, {{"a", {"1", "2"}}}, "Two columns must be selected"},
      {twosamples, {{"a", {"1", "2"}}, {"b", {"3"}}}, "More than one value must be given"},
      {twosamples, {{"a", {"1", "", "2"}}, {"b", {"", "3", ""}}}, "More than one value must be given"},
      {correlation, {{"a", {"1", "2", "3"}}}, "Two columns must be selected"},
      {correlation,
       {{"a", {"1", "2", "3"}}, {"b", {"1", "2"}}},
       "Equal number of values in the two columns required"},
      {correlation,
       {{"a", {"1", "", "3"}}, {"b", {"1", "2", "?"}}},
       "More than one value pair must be given"},
  };
  for (const refusal& c : cases) {
    workbench bench;
    bench.fill(columnsheet(c.columns), 3, 1);
    ASSERT_TRUE(bench.select("all"));
    ASSERT_EQ(bench.command(c.command).status, workbench::outcome::ran);
    bench.processevents();
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: " + c.message})
        << c.message.toStdString();
    QWidget* w = bench.commandwindow();
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->isVisible());
    auto* one = qobject_cast<TcirconeForm*>(w);
    auto* two = qobject_cast<TcirctwoForm*>(w);
    auto* corr = qobject_cast<TcirccorrForm*>(w);
    EXPECT_TRUE(one || two || corr);
    EXPECT_FALSE((one && one->columns) || (two && two->columns) || (corr && corr->columns));
  }
}

// A column of texts: no angles for one sample, missing cells for the two-column windows.
TEST(circular, textcolumns) {
  const QString sheet = "\tString\t-\n\tNames\tAngles\n\tabc\t10\n\tdef\t20\n\tghi\t30";
  struct textcase {
    QString command, range, message;
  } cases[] = {
      {onesample, "A1:A3", "No valid data in column Names"},
      {twosamples, "A1:B3", "More than one value must be given"},
      {correlation, "A1:B3", "More than one value pair must be given"},
  };
  for (const textcase& c : cases) {
    workbench bench;
    bench.fill(sheet, 3, 1);
    ASSERT_TRUE(bench.select(c.range));
    ASSERT_EQ(bench.command(c.command).status, workbench::outcome::ran);
    bench.processevents();
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: " + c.message})
        << c.message.toStdString();
    ASSERT_TRUE(bench.commandwindow());
    EXPECT_FALSE(bench.commandwindow()->isVisible());
  }
}

}  // namespace test_circular
