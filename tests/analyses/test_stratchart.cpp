#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QImageReader>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRawFont>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <cmath>

#include "analyses/stratigraphy/stratchartUnit.h"
#include "analyses/stratigraphy/stratchartlayout.h"
#include "analyses/stratigraphy/stratchartwriter.h"
#include "app/numberbox.h"
#include "numlib/numtext.h"
#include "support/commandbench.h"
#include "support/pdfpicture.h"

using namespace lumo;
using namespace lumo::test;

namespace test_stratchart {

const char* chartpath = "Stratigraphy/Stratigraphic chart";

bool black(const QImage& image, int x, int y) { return image.pixel(x, y) == qRgb(0, 0, 0); }
bool white(const QImage& image, int x, int y) { return image.pixel(x, y) == qRgb(255, 255, 255); }
// Every pixel of the rectangle x0..x1, y0..y1 (ends included) is white.
bool whitearea(const QImage& image, int x0, int y0, int x1, int y1) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (!white(image, x, y)) return false;
  return true;
}
bool blackrow(const QImage& image, int x0, int x1, int y) {
  for (int x = x0; x <= x1; ++x)
    if (!black(image, x, y)) return false;
  return true;
}

// Records the program's decimal separator whenever a message is shown, and can act once on the
// next message, while the code that showed it still runs.
class separatorcapture : public messagecapture {
public:
  std::vector<char> separators;
  std::function<void()> onmessage;
  void message(platform::msgkind kind, const QString& text) override {
    separators.push_back(decimalseparator());
    messagecapture::message(kind, text);
    if (auto act = std::exchange(onmessage, nullptr)) act();
  }
};

class chartbench : public workbench {
public:
  chartbench() = default;
  explicit chartbench(std::unique_ptr<messagecapture> capture) : workbench(std::move(capture)) {}
  TstratchartForm& chart() { return *stratchartForm(); }
  // The fixture's first line is the type row, its second the names.
  void sheet(const QString& fixture) { fill(fixture, 3, 1); }
  void open(const QString& range = "all") {
    ASSERT_TRUE(select(range));
    ASSERT_EQ(command(chartpath).status, outcome::ran);
  }
  Tspanel& addpanel() {
    EXPECT_TRUE(click("addgraphButton"));
    return *chart().graphs.back();
  }
};

// Levels 0, 50 and 100 and two data columns.
QString levels0to100() {
  return columnsheet({{"depth", {"0", "50", "100"}}, {"a", {"1", "2", "3"}}, {"b", {"4", "5", "6"}}});
}

// The cases worked by hand through the scale's steps; a Python transcription of the steps in plain
// floats gives the same first tick, step, end and decimals.
TEST(stratchartscale, scaletable) {
  struct row {
    double fmn, fmx;
    int n;
    double valmin, step, valmax;
    int decimals;
  };
  const row rows[] = {
      {0, 100, 11, 0, 10, 100, 0},     {0, 1, 5, 0, 0.25, 1, 2},   {12.3, 87.6, 11, 0, 10, 100, 0},
      {5, 5, 5, 0, 1.5, 6, 0},         {-7, -3, 5, -7, 1, -3, 0},  {-0.5, 0.5, 11, -0.5, 0.1, 0.5, 1},
      {0.5, 2.5, 5, 0.5, 0.5, 2.5, 1}, {10, 30, 11, 10, 2, 30, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.fmn << " .. " << r.fmx << " / " << r.n);
    double valmin = -1, step = -1, valmax = -1;
    int fault = -1, decimals = -1;
    SCALE(r.fmn, r.fmx, r.n, valmin, step, valmax, fault, decimals);
    EXPECT_EQ(fault, 0);
    EXPECT_DOUBLE_EQ(valmin, r.valmin);
    EXPECT_DOUBLE_EQ(step, r.step);
    EXPECT_DOUBLE_EQ(valmax, r.valmax);
    EXPECT_EQ(decimals, r.decimals);
  }
  // Concentrations far below 1: the same ticks as 0 .. 1 scaled by 1e-11 (the walk once restarted
  // from 0 for ever).
  {
    double valmin = -1, step = -1, valmax = -1;
    int fault = -1, decimals = -1;
    SCALE(0, 1e-11, 5, valmin, step, valmax, fault, decimals);
    EXPECT_EQ(fault, 0);
    EXPECT_EQ(valmin, 0);
    EXPECT_NEAR(step, 2.5e-12, 1e-24);
    EXPECT_NEAR(valmax, 1e-11, 1e-24);
  }
  // One tick, or a range given backwards: everything stays as it was.
  for (auto [fmn, fmx, n] : {std::tuple{0.0, 1.0, 1}, std::tuple{2.0, 1.0, 5}}) {
    double valmin = 7, step = 8, valmax = 9;
    int fault = 0, decimals = 3;
    SCALE(fmn, fmx, n, valmin, step, valmax, fault, decimals);
    EXPECT_EQ(fault, 1);
    EXPECT_EQ(std::tuple(valmin, step, valmax, decimals), std::tuple(7.0, 8.0, 9.0, 3));
  }
}

TEST(stratchartscale, ticksandlabels) {
  auto labels = [](double fmn, double fmx, int n, bool insideonly) {
    double valmin = 0, step = 0, valmax = 0;
    int fault = 0, decimals = 0;
    SCALE(fmn, fmx, n, valmin, step, valmax, fault, decimals);
    std::vector<std::string> out;
    for (double v : scaleticks(valmin, step, valmax))
      if (!insideonly || (fmn <= v && v <= fmx)) out.push_back(scalelabel(v, decimals));
    return out;
  };
  // The end value is never reached by the additions.
  EXPECT_EQ(labels(0, 100, 11, false),
            (std::vector<std::string>{"0", "10", "20", "30", "40", "50", "60", "70", "80", "90"}));
  EXPECT_EQ(labels(0, 1, 5, false), (std::vector<std::string>{"0.00", "0.25", "0.50", "0.75"}));
  EXPECT_EQ(labels(12.3, 87.6, 11, true),
            (std::vector<std::string>{"20", "30", "40", "50", "60", "70", "80"}));
  // The tick near 0 is a rounding error away from it, and is labelled 0.
  EXPECT_EQ(labels(-0.5, 0.5, 11, false), (std::vector<std::string>{"-0.5", "-0.4", "-0.3", "-0.2", "-0.1",
                                                                    "0.0", "0.1", "0.2", "0.3", "0.4"}));
  // Rounded to 7 significant digits before the decimals are written.
  EXPECT_EQ(scalelabel(123.456789, 6), "123.456800");
  EXPECT_EQ(scalelabel(1234567.89, 2), "1234568.00");
  EXPECT_EQ(scalelabel(12345678, 0), "1.234568E7");
  EXPECT_TRUE(scaleticks(0, 0, 10).empty());
}

// Levels 30, missing, 10, 20 beside data of three values: the row without a level drops out, and
// each value follows the level of its own row.
TEST(stratchartscale, levelorderpairing) {
  Tcolumn levels, data, texts;
  levels.nall = 4;
  levels.vec = TarrayD{0, 30, missingvalue, 10, 20};
  data.nall = 3;
  data.vec = TarrayD{0, 3, 9, 1};
  texts.datatype = "String";
  texts.nall = 3;
  texts.strings = {"c", "x", "a"};
  const Tpanellevels sorted = sortlevels(levels);
  ASSERT_EQ(sorted.N, 3);
  EXPECT_EQ(elements(sorted.L), (std::vector<double>{10, 20, 30}));
  EXPECT_EQ(elements(sorted.P), (std::vector<std::int32_t>{3, 4, 1}));
  EXPECT_EQ(elements(pairvalues(data, sorted)), (std::vector<double>{1, missingvalue, 3}));
  EXPECT_EQ(elements(pairvalues(texts, sorted)), (std::vector<double>(3, missingvalue)));
  QString text;
  EXPECT_TRUE(pairtext(texts, sorted, 1, text));
  EXPECT_EQ(text, "a");
  EXPECT_FALSE(pairtext(texts, sorted, 2, text));
  EXPECT_TRUE(pairtext(texts, sorted, 3, text));
  EXPECT_EQ(text, "c");
  // Written bottom to top, the same rows give the same order.
  levels.vec = TarrayD{0, 20, 10, missingvalue, 30};
  EXPECT_EQ(elements(sortlevels(levels).L), (std::vector<double>{10, 20, 30}));
}

TEST(stratchart, firstexecuteandfirstpanel) {
  chartbench bench;
  bench.sheet(levels0to100());
  bench.open();
  TstratchartForm& chart = bench.chart();
  EXPECT_TRUE(chart.isVisible());
  EXPECT_EQ(chart.windowTitle(), "Stratigraphic chart");
  // The design size, widened as far as the top bar with its Help button needs.
  EXPECT_EQ(chart.height(), 640);
  EXPECT_GE(chart.width(), 711);
  EXPECT_LE(chart.width(), 711 + 60);
  EXPECT_EQ(chart.ScrollBox2->height(), 174);
  EXPECT_TRUE(chart.graphs.empty());
  EXPECT_EQ(chart.bitmap.size(), QSize(60, 375));
  EXPECT_TRUE(whitearea(chart.bitmap, 0, 0, 59, 374));

  Tspanel& p = bench.addpanel();
  EXPECT_EQ(chart.chartwidth, 160);
  EXPECT_EQ(chart.bitmap.size(), QSize(160, 375));
  EXPECT_EQ(chart.PaintBox1->size(), QSize(160, 375));
  EXPECT_EQ(p.pos(), QPoint(0, 0));
  EXPECT_EQ(p.size(), QSize(300, 158));
  EXPECT_EQ(p.dataCombo->pos(), QPoint(70, 80));
  EXPECT_EQ(p.depthCombo->count(), 3);
  EXPECT_EQ(chart.bottomlevelNumber->text(), "0");
  EXPECT_EQ(chart.toplevelNumber->text(), "100");
  EXPECT_EQ(p.xstartEdit->text(), "100");
  EXPECT_EQ(p.xendEdit->text(), "100");

  // Choosing the first data column takes it as the last too, and the range of its values.
  ASSERT_TRUE(bench.set("dataCombo", "b"));
  EXPECT_EQ(p.data2combo->currentIndex(), 2);
  EXPECT_EQ(p.xstartEdit->text(), "4");
  EXPECT_EQ(p.xendEdit->text(), "6");
  EXPECT_TRUE(bench.messages().messages.empty());
}

// Levels 0 to 100 on a plot area 300 high (chart 380): level v is at y = 340 - 3 v.
TEST(stratchart, levelaxisticksandlabels) {
  chartbench bench;
  bench.sheet(levels0to100());
  bench.open();
  TstratchartForm& chart = bench.chart();
  ASSERT_TRUE(bench.set("heightNumber", "380"));
  bench.addpanel();
  ASSERT_TRUE(bench.set("levelsCheck", "true"));
  const QImage& image = chart.bitmap;
  ASSERT_EQ(image.height(), 380);
  for (int y = 40; y <= 340; ++y)
    EXPECT_TRUE(black(image, 50, y)) << y;
  for (int v = 0; v <= 90; v += 10) {
    const int y = 340 - 3 * v;
    SCOPED_TRACE(v);
    EXPECT_TRUE(blackrow(image, 45, 50, y));
    // The label ends at x = 43, two pixels before its tick.
    bool reaches = false;
    for (int row = y - 4; row <= y + 4; ++row)
      for (int x = 40; x <= 43; ++x)
        reaches = reaches || !white(image, x, row);
    EXPECT_TRUE(reaches);
  }
  EXPECT_TRUE(whitearea(image, 44, 0, 44, 379));
  // No tick and no label at the top level, 100.
  EXPECT_TRUE(whitearea(image, 0, 30, 49, 50));

  // One tick mark gives no scale: the previous one stays.
  const QImage before = image.copy();
  ASSERT_TRUE(bench.set("leveltickSpinBox", "1"));
  EXPECT_EQ(std::tuple(chart.valmin, chart.step, chart.valmax), std::tuple(0.0, 10.0, 100.0));
  EXPECT_EQ(chart.bitmap, before);

  // "Levels right": the axis and ticks at the drawing area's right end (x = 130).
  ASSERT_TRUE(bench.set("levelsrCheck", "true"));
  EXPECT_TRUE(blackrow(image, 130, 135, 340 - 3 * 50));
  EXPECT_TRUE(black(image, 130, 41));
}

TEST(stratchart, panelwidthsdeletionandmoves) {
  chartbench bench;
  bench.sheet(levels0to100());
  bench.open();
  TstratchartForm& chart = bench.chart();
  Tspanel& first = bench.addpanel();
  Tspanel& second = bench.addpanel();
  second.widthEdit->settext("150");
  EXPECT_EQ(chart.chartwidth, 310);
  EXPECT_EQ(chart.bitmap.width(), 310);
  // The bottom axes: 50 to 130, then from 150 to 280.
  const int bottom = 375 - 40;
  EXPECT_TRUE(blackrow(chart.bitmap, 50, 130, bottom));
  EXPECT_TRUE(whitearea(chart.bitmap, 131, bottom, 149, bottom));
  EXPECT_TRUE(blackrow(chart.bitmap, 150, 280, bottom));
  EXPECT_TRUE(white(chart.bitmap, 281, bottom));

  Tspanel& third = bench.addpanel();
  third.widthEdit->settext("120");
  EXPECT_EQ(chart.chartwidth, 430);
  second.deletebutton->click();
  EXPECT_EQ(chart.chartwidth, 280);
  EXPECT_EQ(chart.bitmap.width(), 280);
  ASSERT_EQ(chart.graphs, (std::vector<Tspanel*>{&first, &third}));
  EXPECT_EQ(third.index, 1);
  EXPECT_EQ(third.pos(), QPoint(301, 0));
  EXPECT_TRUE(blackrow(chart.bitmap, 150, 250, bottom));

  // The first panel cannot move left, the last not right; both only redraw.
  chart.bitmap.fill(Qt::red);
  first.leftbutton->click();
  EXPECT_EQ(chart.graphs, (std::vector<Tspanel*>{&first, &third}));
  EXPECT_EQ(first.pos(), QPoint(0, 0));
  EXPECT_TRUE(white(chart.bitmap, 0, 0));
  third.rightbutton->click();
  EXPECT_EQ(chart.graphs, (std::vector<Tspanel*>{&first, &third}));
  first.rightbutton->click();
  EXPECT_EQ(chart.graphs, (std::vector<Tspanel*>{&third, &first}));
  EXPECT_EQ(std::pair(third.index, first.index), std::pair(0, 1));
  EXPECT_EQ(first.pos(), QPoint(301, 0));
  // The wider panel now comes first: its axis runs 50 to 150.
  EXPECT_TRUE(blackrow(chart.bitmap, 50, 150, bottom));
}

TEST(stratchart, levelrangewidensbutnevernarrows) {
  chartbench bench;
  bench.sheet(levels0to100());
  bench.open();
  TstratchartForm& chart = bench.chart();
  bench.addpanel();
  ASSERT_TRUE(bench.set("toplevelNumber", "80"));
  bench.addpanel();
  EXPECT_EQ(std::pair(chart.bottomlevel, chart.toplevel), std::pair(0.0, 100.0));
  ASSERT_TRUE(bench.set("bottomlevelNumber", "-50"));
  ASSERT_TRUE(bench.set("toplevelNumber", "150"));
  bench.addpanel();
  EXPECT_EQ(std::pair(chart.bottomlevel, chart.toplevel), std::pair(-50.0, 150.0));
  EXPECT_EQ(chart.toplevelNumber->text(), "150");
  // Levels as depths: the deepest level is at the bottom.
  ASSERT_TRUE(bench.set("depthCheck", "true"));
  EXPECT_EQ(std::pair(chart.bottomlevel, chart.toplevel), std::pair(100.0, 0.0));
  EXPECT_EQ(chart.bottomlevelNumber->text(), "100");
  // Ages in years stay as they are.
  ASSERT_TRUE(bench.set("bottomlevelNumber", "2500000"));
  EXPECT_EQ(chart.bottomlevel, 2500000);
}

// Depths 0 at the top (y = 40) and 100 at the bottom (y = 335) of a chart 375 high, and the same
// line from the other end with "Levels are depths" off; X 10 to 30 over the drawing area 50 to 130.
TEST(stratchart, pixelmappingsandvisibility) {
  chartbench bench;
  bench.sheet(columnsheet({{"depth", {"0", "100"}}, {"a", {"10", "30"}}}));
  bench.open();
  TstratchartForm& chart = bench.chart();
  bench.addpanel();
  ASSERT_TRUE(bench.set("dataCombo", "a"));
  ASSERT_TRUE(bench.set("depthCheck", "true"));
  EXPECT_DOUBLE_EQ(chart.dconvert(0), 40);
  EXPECT_DOUBLE_EQ(chart.dconvert(100), 335);
  EXPECT_DOUBLE_EQ(chart.dconvert(20), 99);
  double d = 20, x = 15;
  chart.transpoint(1, 50, d, x);
  EXPECT_DOUBLE_EQ(d, 99);
  EXPECT_DOUBLE_EQ(x, 70);
  EXPECT_TRUE(chart.inside(1, 0, 10));
  EXPECT_TRUE(chart.inside(1, 100, 30));
  EXPECT_FALSE(chart.inside(1, 100.5, 20));
  EXPECT_FALSE(chart.inside(1, 50, 30.5));
  EXPECT_FALSE(chart.inside(1, missingvalue, 20));
  ASSERT_TRUE(bench.set("depthCheck", "false"));
  EXPECT_DOUBLE_EQ(chart.dconvert(0), 335);
  EXPECT_DOUBLE_EQ(chart.dconvert(100), 40);
  EXPECT_TRUE(chart.inside(1, 0, 10));
  EXPECT_FALSE(chart.inside(1, -0.5, 10));
}

TEST(stratchart, horizontalrangesandtheirboxes) {
  auto capture = std::make_unique<separatorcapture>();
  separatorcapture& messages = *capture;
  chartbench bench(std::move(capture));
  // The level of the row of 7 is missing: no value of "m" counts.
  bench.sheet(
      columnsheet({{"level", {"10", "20", "30", "?"}}, {"a", {"1", "5", "3"}}, {"m", {"?", "?", "?", "7"}}}));
  bench.open();
  TstratchartForm& chart = bench.chart();
  Tspanel& p = bench.addpanel();
  ASSERT_TRUE(bench.set("dataCombo", "a"));
  EXPECT_EQ(p.xstartEdit->text(), "1");
  EXPECT_EQ(p.xendEdit->text(), "5");
  // A typed end redraws without a reset; the other box keeps its text.
  ASSERT_TRUE(bench.set("xstartEdit", "2"));
  EXPECT_EQ(p.xstartEdit->text(), "2");
  EXPECT_EQ(std::pair(p.xstart, p.xend), std::pair(2.0, 5.0));
  // A box that holds no number keeps the range it had.
  ASSERT_TRUE(bench.set("xendEdit", "abc"));
  ASSERT_TRUE(bench.set("levelsCheck", "true"));
  EXPECT_EQ(std::pair(p.xstart, p.xend), std::pair(2.0, 5.0));
  ASSERT_TRUE(bench.set("dataCombo", "m"));
  EXPECT_EQ(p.xstartEdit->text(), "0");
  EXPECT_EQ(p.xendEdit->text(), "100");
  // A stacked panel spans 0 to 100 whatever its values.
  ASSERT_TRUE(bench.set("dataCombo", "a"));
  ASSERT_TRUE(bench.set("typecombo", "Stacked"));
  EXPECT_EQ(p.xendEdit->text(), "100");
  // No horizontal scale on it: nothing below the bottom axis.
  EXPECT_TRUE(whitearea(chart.bitmap, 50, 336, 130, 374));
  EXPECT_TRUE(messages.messages.empty());
}

// Under the separator "," the reset writes its own texts with ".", which read back, and the
// program's separator is never touched: not even while a redraw shows a message.
TEST(stratchart, resetsunderacommaseparator) {
  struct restore {
    ~restore() { setdecimalseparator('.'); }
  } restoreseparator;
  setdecimalseparator(',');
  auto capture = std::make_unique<separatorcapture>();
  separatorcapture& messages = *capture;
  chartbench bench(std::move(capture));
  bench.sheet(columnsheet({{"level", {"0", "1", "2"}}, {"v", {"0,5", "2,5", "1"}}, {"w", {"3", "4", "5"}}}));
  bench.open();
  TstratchartForm& chart = bench.chart();
  Tspanel& p = bench.addpanel();
  Tspanel& other = bench.addpanel();
  p.dataCombo->setCurrentIndex(1);
  EXPECT_EQ(p.xstartEdit->text(), "0.5");
  EXPECT_EQ(p.xendEdit->text(), "2.5");
  chart.leveltickSpinBox->setValue(6);
  EXPECT_EQ(std::pair(p.xstart, p.xend), std::pair(0.5, 2.5));
  // The bottom axis of the first panel.
  EXPECT_TRUE(blackrow(chart.bitmap, 50, 130, 335));
  EXPECT_TRUE(white(chart.bitmap, 49, 335));
  EXPECT_TRUE(white(chart.bitmap, 131, 335));
  EXPECT_EQ(decimalseparator(), ',');
  EXPECT_EQ(chart.bottomlevelNumber->text(), "0");
  ASSERT_TRUE(bench.set("toplevelNumber", "1,5"));
  EXPECT_EQ(chart.toplevel, 1.5);

  // A copy of one column leaves the second panel's data beyond it. Both panels meet the mismatch;
  // one action says it once (it was said once for each panel).
  other.dataCombo->setCurrentIndex(2);
  messages.clear();
  bench.open("A1:A3");
  EXPECT_EQ(messages.texts(),
            std::vector<QString>(1, "Error: Mismatch between data selection and chart setup"));
  EXPECT_EQ(messages.separators, std::vector<char>(1, ','));
  EXPECT_EQ(decimalseparator(), ',');
}

TEST(stratchart, ahandlerduringaredrawstartsnoother) {
  auto capture = std::make_unique<separatorcapture>();
  separatorcapture& messages = *capture;
  chartbench bench(std::move(capture));
  bench.sheet(levels0to100());
  bench.open();
  Tspanel& p = bench.addpanel();
  Tspanel& q = bench.addpanel();
  q.depthCombo->setCurrentIndex(2);
  ASSERT_TRUE(bench.select("A1:B3"));
  // While the redraw reports the second panel, the first one's end is typed in.
  messages.onmessage = [&] {
    p.xendEdit->setText("50");
    emit p.xendEdit->editingFinished();
  };
  messages.clear();
  ASSERT_EQ(bench.command(chartpath).status, workbench::outcome::ran);
  EXPECT_EQ(messages.texts(), std::vector<QString>{"Error: Mismatch between data selection and chart setup"});
  EXPECT_EQ(p.xendEdit->text(), "50");
}

// Both ranges end where the factor passes its limit: 1.25^18 = 55.511151231257827 on the way in,
// 1.25^-18 = 0.018014398509481985 on the way out.
TEST(stratchart, zoomlimitsandcopy) {
  chartbench bench;
  bench.sheet(levels0to100());
  bench.open();
  TstratchartForm& chart = bench.chart();
  bench.addpanel();
  for (int k = 0; k < 18; ++k)
    ASSERT_TRUE(bench.click("zoominButton"));
  EXPECT_NEAR(chart.chartscale, 55.511151231257827, 1e-9);
  ASSERT_TRUE(bench.click("zoominButton"));
  EXPECT_NEAR(chart.chartscale, 55.511151231257827, 1e-9);
  EXPECT_EQ(chart.PaintBox1->size(),
            QSize(std::lround(160 * chart.chartscale), std::lround(375 * chart.chartscale)));
  EXPECT_EQ(chart.bitmap.size(), QSize(160, 375));
  for (int k = 0; k < 36; ++k)
    ASSERT_TRUE(bench.click("zoomoutButton"));
  EXPECT_NEAR(chart.chartscale, 0.018014398509481985, 1e-12);
  ASSERT_TRUE(bench.click("zoomoutButton"));
  EXPECT_NEAR(chart.chartscale, 0.018014398509481985, 1e-12);
  EXPECT_EQ(chart.PaintBox1->size(), QSize(3, 7));
  EXPECT_EQ(chart.bitmap.size(), QSize(160, 375));

  ASSERT_TRUE(bench.click("copyButton"));
  EXPECT_EQ(QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
            chart.bitmap.convertToFormat(QImage::Format_RGB32));
  ASSERT_TRUE(bench.click("closeButton"));
  EXPECT_FALSE(chart.isVisible());
  EXPECT_EQ(stratchartForm(), &chart);
}

// A level range of no height, and a panel whose X range has no width: the frame is drawn, nothing
// is placed on it.
TEST(stratchart, emptyrangesdrawtheframeonly) {
  chartbench bench;
  bench.sheet(levels0to100());
  bench.open();
  TstratchartForm& chart = bench.chart();
  bench.addpanel();
  ASSERT_TRUE(bench.set("levelsCheck", "true"));
  ASSERT_TRUE(bench.set("toplevelNumber", "0"));
  EXPECT_TRUE(black(chart.bitmap, 50, 200));
  EXPECT_TRUE(whitearea(chart.bitmap, 0, 0, 49, 374));
  // The new panel's X boxes both hold 100: the bottom axis without ticks.
  EXPECT_TRUE(blackrow(chart.bitmap, 50, 130, 335));
  EXPECT_TRUE(whitearea(chart.bitmap, 51, 336, 159, 374));
  EXPECT_TRUE(bench.messages().messages.empty());
}

// The chart's files: number, colour and text forms, path runs and the frames of SVG and PDF.

namespace {

// A sheet of typed columns: name, type ("-" or "String") and cells.
QString typedsheet(const std::vector<std::tuple<QString, QString, QStringList>>& columns) {
  qsizetype rows = 0;
  QString types, names;
  for (const auto& [name, type, cells] : columns) {
    rows = std::max(rows, cells.size());
    types += u'\t' + type;
    names += u'\t' + name;
  }
  QString s = types + u'\n' + names;
  for (qsizetype r = 0; r < rows; ++r) {
    s += u'\n';
    for (const auto& column : columns)
      s += u'\t' + std::get<2>(column).value(r);
  }
  return s;
}

// The lines of a file ended by CR LF; a bare LF or CR fails the test.
QList<QByteArray> filelines(const QByteArray& bytes) {
  EXPECT_TRUE(bytes.isEmpty() || bytes.endsWith("\r\n"));
  QList<QByteArray> lines;
  for (qsizetype start = 0; start < bytes.size();) {
    qsizetype end = bytes.indexOf("\r\n", start);
    if (end < 0) end = bytes.size();
    const QByteArray line = bytes.mid(start, end - start);
    EXPECT_FALSE(line.contains('\n') || line.contains('\r'));
    lines.append(line);
    start = end + 2;
  }
  return lines;
}

// The PDF content stream's lines.
QList<QByteArray> streamlines(const QByteArray& pdf) {
  const qsizetype start = pdf.indexOf("\r\nstream\r\n") + 10;
  const qsizetype end = pdf.indexOf("\r\nendstream\r\n");
  if (start < 10 || end < start) return {};
  return filelines(pdf.mid(start, end - start));
}

int tool(const char* program, const QString& path) {
  QProcess p;
  p.start(QLatin1String(program),
          {QLatin1String(std::string_view(program) == "xmllint" ? "--noout" : "--check"), path});
  p.waitForFinished(60000);
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Levels 10, 20 and 30 and the values 1, 5 and 3.
QString linesheet() { return columnsheet({{"level", {"10", "20", "30"}}, {"a", {"1", "5", "3"}}}); }

class filebench : public chartbench {
public:
  QTemporaryDir dir;
  QString path(const QString& name) const { return dir.filePath(name); }
  // "Save as..." in the format given, the dialog answered with name; the bytes of the file written
  // under the format's extension.
  QByteArray save(const QString& format, const QString& name) {
    EXPECT_TRUE(set("ComboBox1", format));
    messages().queue(path(name));
    EXPECT_TRUE(click("expImageButton"));
    QString stem = name;
    if (stem.contains(u'.')) stem.truncate(stem.lastIndexOf(u'.'));
    QFile file(path(stem + u'.' + format.toLower()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  QList<QByteArray> svg() { return filelines(save("SVG", "chart.svg")); }
  QList<QByteArray> pdfstream() { return streamlines(save("PDF", "chart.pdf")); }
  // The chart of linesheet with one panel showing column a.
  bool linepanel() {
    sheet(linesheet());
    open();
    addpanel();
    return set("dataCombo", "a");
  }
};

}  // namespace

TEST(stratchartwriter, numberscoloursandtexts) {
  EXPECT_EQ(chartnumber(50), "50");
  EXPECT_EQ(chartnumber(187.5), "187.5");
  EXPECT_EQ(chartnumber(50 + 80.0 / 3), "76.6666666666667");
  // Single-precision values with all the digits of their double.
  EXPECT_EQ(chartnumber(123.45679f), "123.456787109375");
  EXPECT_EQ(chartnumber(static_cast<float>(50 + 80.0 / 3)), "76.6666641235352");
  // Python: repr(math.cos(math.pi / 2)) is 6.123233995736766e-17.
  EXPECT_EQ(pdfnumber(std::cos(M_PI / 2)), "0.0000000000000000612323399573677");
  EXPECT_EQ(pdfnumber(-2.5e-7), "-0.00000025");
  EXPECT_EQ(pdfnumber(1.5e20), "150000000000000000000");
  EXPECT_EQ(pdfnumber(1.25e15), "1250000000000000");
  EXPECT_EQ(pdfnumber(335), "335");

  EXPECT_EQ(pdfcolor(QColor(128, 128, 128)), "0.502 0.502 0.502");
  EXPECT_EQ(pdfcolor(QColor(0, 0, 0)), "0 0 0");
  EXPECT_EQ(pdfcolor(QColor(255, 255, 255, 64)), "1 1 1");
  EXPECT_EQ(svgcolor(QColor(253, 154, 82, 10)), "rgb(253,154,82)");

  EXPECT_EQ(svgtext(QStringLiteral("A & B <c> \"d\"")), "A &amp; B &lt;c&gt; &quot;d&quot;");
  EXPECT_EQ(svgtext(QStringLiteral("S\u00e9n\u20ac\n")), "S&#233;n&#8364;&#10;");
  EXPECT_EQ(pdfstring(QStringLiteral("f(x) \\ 1")), "f\\(x\\) \\\\ 1");
  // The euro sign is byte 0x80 of the code page; omega is not in it.
  EXPECT_EQ(pdfstring(QStringLiteral("\u20ac\u03a9")), std::string("\x80?"));
}

TEST(stratchartwriter, pathrunsandellipses) {
  using runs = std::vector<std::pair<int, int>>;
  EXPECT_EQ(pathruns(0), runs{});
  EXPECT_EQ(pathruns(1), (runs{{0, 0}}));
  EXPECT_EQ(pathruns(30001), (runs{{0, 30000}}));
  EXPECT_EQ(pathruns(30002), (runs{{0, 30000}, {30000, 30001}}));
  EXPECT_EQ(pathruns(60002), (runs{{0, 30000}, {30000, 60000}, {60000, 60001}}));

  // By hand: kx = ky = 0.551784 * 2 = 1.103568.
  EXPECT_EQ(pdfellipse(10, 20, 2, 2, false, true, false, {}, "0 0 0", 1, {}, {}),
            "q 0 0 0 rg 8 20 m 8 21.103568 8.896432 22 10 22 c 11.103568 22 12 21.103568 12 20 c "
            "12 18.896432 11.103568 18 10 18 c 8.896432 18 8 18.896432 8 20 c f Q ");
  const std::string both =
      pdfellipse(0, 0, 1, 1, true, true, false, "1 0 0", "0 0 1", 2, "0.5", "1 0 0 1 5 5 cm");
  EXPECT_EQ(both.substr(0, 45), "q 1 0 0 1 5 5 cm 2 w 1 0 0 RG 0 0 1 rg /GS1 g");
  EXPECT_TRUE(both.ends_with(" c B Q "));
  EXPECT_TRUE(pdfellipse(0, 0, 1, 1, true, false, true, "0 0 0", {}, 1, {}, {}).ends_with(" c W n Q "));
  EXPECT_TRUE(pdfellipse(0, 0, 1, 1, true, false, false, "0 0 0", {}, 1, {}, {}).ends_with(" c S Q "));
}

TEST(stratchartfiles, emptychartframes) {
  filebench bench;
  bench.sheet(levels0to100());
  bench.open();
  const QByteArray pdf = bench.save("PDF", "empty.pdf");
  // The lines up to the font, whose subset file is binary.
  const QList<QByteArray> lines = filelines(pdf.left(pdf.indexOf("5 0 obj")));
  // The offsets of a Python replica of the file's lines, each counted with its CR LF; the font,
  // object 5, follows the content, since its embedded subset holds the glyphs the content used.
  const std::vector<std::pair<const char*, int>> objects = {{"1 0 obj", 10},  {"2 0 obj", 59},
                                                            {"3 0 obj", 116}, {"4 0 obj", 218},
                                                            {"6 0 obj", 295}, {"5 0 obj", 349}};
  for (const auto& [head, offset] : objects) {
    SCOPED_TRACE(head);
    EXPECT_EQ(pdf.indexOf(head), offset);
    EXPECT_TRUE(pdf.contains(QByteArray::number(offset).rightJustified(10, '0') + " 00000 n\r\n"));
  }
  EXPECT_EQ(lines.mid(10, 6),
            (QList<QByteArray>{"6 0 obj", "<< /Length 0>>", "stream", "", "endstream", "endobj"}));
  const qsizetype xref = pdf.indexOf("\r\nxref\r\n") + 2;
  EXPECT_TRUE(pdf.endsWith("startxref\r\n" + QByteArray::number(xref) + "\r\n%%EOF\r\n"));
  EXPECT_TRUE(pdf.contains("/MediaBox [0 0 60 375] /Contents 6 0 R>>\r\n"));
  // The chart font (Arial's metric twin) embedded, or, where it cannot be, named.
  EXPECT_TRUE(pdf.contains("/Subtype /Type0") || pdf.contains("/BaseFont /Arial>>\r\n"));
  EXPECT_EQ(tool("qpdf", bench.path("empty.pdf")), 0);

  const QByteArray svg = bench.save("SVG", "empty.svg");
  EXPECT_EQ(svg,
            "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.2\" "
            "xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
            "viewBox=\"0 0 60 375\" width=\"100%\" height=\"100%\">\r\n</svg>\r\n");
  EXPECT_EQ(tool("xmllint", bench.path("empty.svg")), 0);
  EXPECT_TRUE(bench.messages().messages.empty());
}

// Levels 10 to 30 over the plot area 40..335 (y = 335 - 14.75 (level - 10)); values 2 to 5 over
// x = 50..130.
TEST(stratchartfiles, linepanel) {
  filebench bench;
  ASSERT_TRUE(bench.linepanel());
  ASSERT_TRUE(bench.set("xstartEdit", "2"));
  ASSERT_TRUE(bench.set("xendEdit", "5"));
  const QList<QByteArray> svg = bench.svg();
  for (const char* element :
       {"<line x1=\"50\" y1=\"335\" x2=\"130\" y2=\"335\" stroke-width=\"1\" stroke=\"black\"/>",
        "<line x1=\"76.6666666666667\" y1=\"335\" x2=\"76.6666666666667\" y2=\"340\" stroke-width=\"1\" "
        "stroke=\"black\"/>",
        "<text x=\"76.6666666666667\" y=\"349\" font-size=\"9\" text-anchor=\"middle\" fill=\"black\" "
        "font-family=\"Arial\">3.00</text>",
        "<path d=\"M 130 187.5 L 76.6666641235352 40\" stroke=\"rgb(0,0,0)\" fill=\"none\" "
        "stroke-width=\"1\"/>",
        "<text x=\"90\" y=\"12\" font-size=\"9\" text-anchor=\"middle\" fill=\"black\" "
        "font-family=\"Arial\"></text>"})
    EXPECT_TRUE(svg.contains(element)) << element;
  QStringList ticklabels;
  for (const QByteArray& line : svg)
    if (line.startsWith("<text") && line.contains("y=\"349\""))
      ticklabels << QString::fromLatin1(line.mid(line.indexOf('>') + 1, 4));
  EXPECT_EQ(ticklabels, (QStringList{"2.25", "3.00", "3.75", "4.50"}));
  EXPECT_EQ(tool("xmllint", bench.path("chart.svg")), 0);

  const QList<QByteArray> stream = bench.pdfstream();
  EXPECT_TRUE(stream.contains("0 0 0 RG 1 w 50 40 m 130 40 l S "));
  const qsizetype path = stream.indexOf("0 0 0 RG 1 w 130 187.5 m ");
  ASSERT_GE(path, 0);
  EXPECT_EQ(stream.mid(path + 1, 2), (QList<QByteArray>{"76.6666641235352 335 l ", "S "}));
  EXPECT_EQ(tool("qpdf", bench.path("chart.pdf")), 0);

  // Every value outside the range: no path at all.
  ASSERT_TRUE(bench.set("xstartEdit", "6"));
  ASSERT_TRUE(bench.set("xendEdit", "9"));
  for (const QByteArray& line : bench.svg())
    EXPECT_FALSE(line.startsWith("<path")) << line.constData();
  for (const QByteArray& line : bench.pdfstream())
    EXPECT_FALSE(line.endsWith(" m ") || line.endsWith(" l ")) << line.constData();
  EXPECT_TRUE(bench.messages().messages.empty());
}

// Panels of one level column share its order within a redraw, and a panel of another level column
// between them keeps its own: levels 10, 20, 30 up and down the rows (y 335, 187.5, 40), the values
// 1, 5, 3 over each panel's 80 pixels (x = start + 20 (value - 1)), the panels starting at 50, 150
// and 250.
TEST(stratchartfiles, panelsofoneandofanotherlevelcolumn) {
  filebench bench;
  bench.sheet(
      columnsheet({{"up", {"10", "20", "30"}}, {"down", {"30", "20", "10"}}, {"a", {"1", "5", "3"}}}));
  bench.open();
  for (const char* levels : {"up", "down", "up"}) {
    Tspanel& panel = bench.addpanel();
    ASSERT_TRUE(setcontrol(panel.depthCombo, "depthCombo", levels));
    ASSERT_TRUE(setcontrol(panel.dataCombo, "dataCombo", "a"));
  }
  const QList<QByteArray> svg = bench.svg();
  for (const char* path :
       {"M 50 335 L 130 187.5 90 40", "M 190 335 L 230 187.5 150 40", "M 250 335 L 330 187.5 290 40"})
    EXPECT_TRUE(svg.contains(QByteArray("<path d=\"") + path +
                             "\" stroke=\"rgb(0,0,0)\" fill=\"none\" stroke-width=\"1\"/>"))
        << path << "\n"
        << svg.join('\n').constData();
  EXPECT_TRUE(bench.messages().messages.empty());
}

// The other types on levels 10, 20, 30 (y 335, 187.5, 40), each after a reset of the X range.
TEST(stratchartfiles, paneltypes) {
  filebench bench;
  bench.sheet(columnsheet({{"level", {"10", "20", "30"}},
                           {"a", {"1", "5", "3"}},
                           {"b", {"3", "3", "3"}},
                           {"c", {"10", "5", "1"}},
                           {"d", {"30", "20", "7"}}}));
  bench.open();
  TstratchartForm& chart = bench.chart();
  Tspanel& p = bench.addpanel();
  ASSERT_TRUE(bench.set("dataCombo", "a"));
  struct typecase {
    const char* type;
    std::vector<const char*> elements;
  };
  // Values 1 to 5 over x = 50..130.
  const std::vector<typecase> cases = {
      {"Dots",
       {"<circle cx=\"130\" cy=\"187.5\" r=\"2\" fill=\"rgb(0,0,0)\" stroke=\"none\"/>",
        "<circle cx=\"50\" cy=\"335\" r=\"2\" fill=\"rgb(0,0,0)\" stroke=\"none\"/>"}},
      {"Bars",
       {"<rect width=\"0\" height=\"4\" x=\"50\" y=\"333\" fill=\"rgb(0,0,0)\" stroke=\"black\" "
        "stroke-width=\"1\" fill-opacity=\"0.5\"/>",
        "<rect width=\"80\" height=\"4\" x=\"50\" y=\"185.5\" fill=\"rgb(0,0,0)\" stroke=\"black\" "
        "stroke-width=\"1\" fill-opacity=\"0.5\"/>"}},
      {"Silhouette",
       {"<path d=\"M 50 335 L 50 335 130 187.5 90 40 50 40\" stroke=\"none\" fill=\"rgb(0,0,0)\" "
        "fill-opacity=\"0.25\"/>"}},
      {"Line+dots",
       {"<path d=\"M 50 335 L 130 187.5 90 40\" stroke=\"rgb(0,0,0)\" fill=\"none\" stroke-width=\"1\"/>",
        "<circle cx=\"90\" cy=\"40\" r=\"2\" fill=\"rgb(0,0,0)\" stroke=\"none\"/>"}}};
  for (const typecase& c : cases) {
    SCOPED_TRACE(c.type);
    ASSERT_TRUE(bench.set("typecombo", c.type));
    const QList<QByteArray> svg = bench.svg();
    for (const char* element : c.elements)
      EXPECT_TRUE(svg.contains(element)) << element;
    EXPECT_EQ(
        std::count_if(svg.begin(), svg.end(), [](const QByteArray& l) { return l.startsWith("<circle"); }),
        std::string_view(c.type) == "Bars" || std::string_view(c.type) == "Silhouette" ? 0 : 3);
  }
  // The silhouette on the chart: black at alpha 64 over white inside the polygon.
  ASSERT_TRUE(bench.set("typecombo", "Silhouette"));
  EXPECT_NEAR(qRed(chart.bitmap.pixel(60, 250)), 191, 1);
  // Bars in PDF at the opacity of GS1, 0.25.
  ASSERT_TRUE(bench.set("typecombo", "Bars"));
  const QByteArray pdf = bench.save("PDF", "bars.pdf");
  EXPECT_TRUE(pdf.contains("/GS1 <</ca 0.25>>"));
  EXPECT_TRUE(streamlines(pdf).contains("q 0 0 0 RG 0 0 0 rg /GS1 gs 1 w 50 38 0 4 re b Q "));
  EXPECT_EQ(tool("qpdf", bench.path("bars.pdf")), 0);

  // Stacked: a 1 and b 3 at level 10 give 0-25 % and 25-100 % of x = 50..130.
  ASSERT_TRUE(bench.set("data2combo", "b"));
  ASSERT_TRUE(bench.set("typecombo", "Stacked"));
  EXPECT_EQ(p.xstartEdit->text(), "0");
  EXPECT_EQ(p.xendEdit->text(), "100");
  QList<QByteArray> svg = bench.svg();
  EXPECT_TRUE(
      svg.contains("<path d=\"M 50 335 L 50 187.5 50 40 90 40 100 187.5 70 335 50 335\" stroke=\"none\" "
                   "fill=\"rgb(128,128,128)\" fill-opacity=\"1.0\"/>"));
  // The middle place holds 5 and 3: 62.5 % at x = 100.
  EXPECT_TRUE(
      svg.contains("<path d=\"M 70 335 L 100 187.5 90 40 130 40 130 187.5 130 335 70 335\" stroke=\"none\" "
                   "fill=\"rgb(0,0,255)\" fill-opacity=\"1.0\"/>"))
      << svg.join('\n').constData();

  // Spindle: maxima 10 and 30 in a panel 200 wide, slots of 35 and 105 from x = 60 and 115.
  ASSERT_TRUE(bench.set("widthEdit", "200"));
  ASSERT_TRUE(bench.set("dataCombo", "c"));
  ASSERT_TRUE(bench.set("data2combo", "d"));
  ASSERT_TRUE(bench.set("typecombo", "Spindle"));
  svg = bench.svg();
  // c's 10 at level 10: 40 wide about 77.5; d's 30: 120 wide about 167.5.
  EXPECT_TRUE(
      svg.contains("<rect width=\"40\" height=\"147.5\" x=\"57.5\" y=\"187.5\" fill=\"rgb(0,0,0)\" "
                   "stroke=\"black\" stroke-width=\"1\" fill-opacity=\"1.0\"/>"));
  EXPECT_TRUE(
      svg.contains("<rect width=\"120\" height=\"147.5\" x=\"107.5\" y=\"187.5\" fill=\"rgb(0,0,0)\" "
                   "stroke=\"black\" stroke-width=\"1\" fill-opacity=\"1.0\"/>"));
  // The last place spans no interval: four boxes in all.
  EXPECT_EQ(std::count_if(svg.begin(), svg.end(), [](const QByteArray& l) { return l.startsWith("<rect"); }),
            4);
  EXPECT_TRUE(streamlines(bench.save("PDF", "spindle.pdf"))
                  .contains("q 0 0 0 RG 0 0 0 rg 1 w 107.5 40 120 147.5 re b Q "));
  EXPECT_TRUE(bench.messages().messages.empty());
}

TEST(stratchartfiles, zonesandtheirtexts) {
  filebench bench;
  bench.sheet(
      typedsheet({{"level", "-", {"0", "10", "20", "30", "40", "50"}},
                  {"zone",
                   "String",
                   {"Paleogene", "Paleocene", "paleogene", "Upper Pennnsylvanian", "f(x)", "Danian"}}}));
  bench.open();
  bench.addpanel();
  ASSERT_TRUE(bench.set("dataCombo", "zone"));
  ASSERT_TRUE(bench.set("typecombo", "Zones"));
  ASSERT_TRUE(bench.set("titleEdit", "A & B <c>"));
  const QList<QByteArray> svg = bench.svg();
  QList<QByteArray> fills;
  for (const QByteArray& line : svg)
    if (line.startsWith("<rect")) {
      EXPECT_TRUE(line.startsWith("<rect width=\"80\" ")) << line.constData();
      const qsizetype fill = line.indexOf("fill=\"");
      fills << line.mid(fill, line.indexOf('"', fill + 6) + 1 - fill);
    }
  // Five intervals between six levels; the last text has no interval of its own.
  EXPECT_EQ(fills, (QList<QByteArray>{"fill=\"rgb(253,154,82)\"", "fill=\"rgb(253,167,95)\"",
                                      "fill=\"rgb(255,255,255)\"", "fill=\"rgb(191,208,186)\"",
                                      "fill=\"rgb(255,255,255)\""}));
  qsizetype labels = 0;
  for (const QByteArray& line : svg)
    if (line.startsWith("<text transform=\"translate(")) {
      ++labels;
      EXPECT_TRUE(
          line.contains("),rotate(-90)\" font-size=\"9\" fill=\"rgb(0,0,0)\" font-family=\"Arial\">"));
    }
  EXPECT_EQ(labels, 5);
  EXPECT_TRUE(
      svg.contains("<text x=\"90\" y=\"12\" font-size=\"9\" text-anchor=\"middle\" fill=\"black\" "
                   "font-family=\"Arial\">A &amp; B &lt;c&gt;</text>"));
  EXPECT_EQ(tool("xmllint", bench.path("chart.svg")), 0);

  const QList<QByteArray> stream = bench.pdfstream();
  qsizetype matrices = 0;
  for (const QByteArray& line : stream)
    if (line.contains(" Tm ")) {
      ++matrices;
      EXPECT_TRUE(
          line.startsWith("0 0 0 rg BT /F1 9 Tf 0.0000000000000000612323399573677 1 -1 "
                          "0.0000000000000000612323399573677 "))
          << line.constData();
    }
  EXPECT_EQ(matrices, 5);
  // The texts in the chart font's glyphs, as Qt finds them in the font's character map.
  auto glyphs = [](const QString& text) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(9);
    QByteArray out = "<";
    for (quint32 gid : QRawFont::fromFont(font).glyphIndexesForString(text))
      out += QByteArray::number(gid, 16).rightJustified(4, '0').toUpper();
    return out + ">Tj ET ";
  };
  const QByteArray title = "Td " + glyphs(QStringLiteral("A & B <c>")),
                   turned = " Tm 0 0 Td " + glyphs(QStringLiteral("f(x)"));
  EXPECT_TRUE(
      std::any_of(stream.begin(), stream.end(), [&](const QByteArray& l) { return l.endsWith(title); }));
  EXPECT_TRUE(
      std::any_of(stream.begin(), stream.end(), [&](const QByteArray& l) { return l.endsWith(turned); }));
  EXPECT_EQ(tool("qpdf", bench.path("chart.pdf")), 0);
  EXPECT_TRUE(bench.messages().messages.empty());
}

// Lithology on the chart only; intervals without a width, or running far off the plot area, are
// skipped or cut to it.
TEST(stratchartfiles, lithology) {
  filebench bench;
  bench.sheet(typedsheet({{"level", "-", {"0", "10", "20", "1000000"}},
                          {"code", "String", {"sst", "LST", "SHA", "IGN"}},
                          {"width", "-", {"50", "?", "100", "100"}}}));
  bench.open();
  TstratchartForm& chart = bench.chart();
  bench.addpanel();
  ASSERT_TRUE(bench.set("dataCombo", "code"));
  ASSERT_TRUE(bench.set("data2combo", "width"));
  ASSERT_TRUE(bench.set("typecombo", "Lithology"));
  ASSERT_TRUE(bench.set("toplevelNumber", "30"));
  ASSERT_TRUE(bench.set("levelsCheck", "true"));
  ASSERT_TRUE(bench.set("titleEdit", "Rocks"));
  // Level v at y = 335 - 9.8333 v. The sandstone box (levels 0..10, x = 50..90) in light grey with
  // its dots; nothing where the width is missing (levels 10..20); the shale box cut at the top.
  const QImage& image = chart.bitmap;
  bool dots = false, grey = false;
  for (int y = 238; y <= 333; ++y)
    for (int x = 52; x <= 88; ++x) {
      grey = grey || image.pixel(x, y) == qRgb(240, 240, 240);
      dots = dots || qGray(image.pixel(x, y)) < 128;
    }
  EXPECT_TRUE(grey);
  EXPECT_TRUE(dots);
  EXPECT_TRUE(black(image, 90, 300) || black(image, 89, 300));
  EXPECT_TRUE(whitearea(image, 92, 240, 129, 330));
  EXPECT_TRUE(whitearea(image, 52, 141, 128, 234));
  EXPECT_EQ(image.pixel(60, 41), qRgb(240, 240, 240));
  EXPECT_TRUE(whitearea(image, 52, 20, 128, 38));

  // Its files keep the title, axes and ticks but nothing of the boxes and patterns.
  const QList<QByteArray> svg = bench.svg();
  EXPECT_TRUE(
      svg.contains("<line x1=\"50\" y1=\"40\" x2=\"50\" y2=\"335\" stroke-width=\"1\" stroke=\"black\"/>"));
  EXPECT_TRUE(
      svg.contains("<text x=\"90\" y=\"12\" font-size=\"9\" text-anchor=\"middle\" fill=\"black\" "
                   "font-family=\"Arial\">Rocks</text>"));
  EXPECT_TRUE(
      std::any_of(svg.begin(), svg.end(), [](const QByteArray& l) { return l.endsWith(">20</text>"); }));
  for (const QByteArray& line : svg)
    EXPECT_FALSE(line.startsWith("<rect") || line.startsWith("<path") || line.startsWith("<circle"));
  for (const QByteArray& line : bench.pdfstream())
    EXPECT_FALSE(line.contains(" re ") || line.contains(" c ")) << line.constData();
  EXPECT_TRUE(bench.messages().messages.empty());
}

TEST(stratchartfiles, imageexportandfailures) {
  filebench bench;
  bench.sheet(linesheet());
  bench.open();
  TstratchartForm& chart = bench.chart();
  bench.addpanel();
  ASSERT_TRUE(bench.set("dataCombo", "a"));
  // The format box decides the extension.
  bench.save("PNG", "x.svg");
  EXPECT_FALSE(QFile::exists(bench.path("x.svg")));
  QImageReader png(bench.path("x.png"));
  EXPECT_EQ(png.format(), "png");
  // The bitmap at its own size, whatever the zoom.
  ASSERT_TRUE(bench.click("zoominButton"));
  ASSERT_TRUE(bench.click("zoominButton"));
  for (const char* format : {"JPG", "TIF", "GIF", "BMP"}) {
    SCOPED_TRACE(format);
    bench.save(format, "chart");
    QImageReader reader(bench.path(QStringLiteral("chart.") + QString::fromLatin1(format).toLower()));
    const QImage image = reader.read();
    EXPECT_EQ(image.size(), QSize(160, 375)) << reader.errorString().toStdString();
    EXPECT_EQ(image.size(), chart.bitmap.size());
  }
  chart.FontNamePicker1->setCurrentText(QStringLiteral("Times New Roman"));
  {
    // The picked font is the one embedded (its family's letters after the subset tag), or named.
    QString family;
    for (QChar c : QRawFont::fromFont(QFont(QStringLiteral("Times New Roman"))).familyName())
      if (c.isLetterOrNumber() && c.unicode() < 128) family += c;
    const QByteArray pdf = bench.save("PDF", "font.pdf");
    EXPECT_TRUE(pdf.contains("+" + family.toLatin1() + " /Encoding /Identity-H") ||
                pdf.contains("/BaseFont /TimesNewRoman>>\r\n"));
  }
  EXPECT_TRUE(bench.messages().messages.empty());

  // A file that cannot be created: the message, and later redraws write nothing.
  const QString nowhere = bench.path("missing/chart.svg");
  ASSERT_TRUE(bench.set("ComboBox1", "SVG"));
  bench.messages().queue(nowhere);
  ASSERT_TRUE(bench.click("expImageButton"));
  ASSERT_EQ(bench.messages().messages.size(), 1u);
  EXPECT_TRUE(bench.messages().messages[0].text.contains("missing/chart.svg"));
  EXPECT_FALSE(chart.svgwrite);
  ASSERT_TRUE(QDir(bench.dir.path()).mkdir("missing"));
  ASSERT_TRUE(bench.set("levelsCheck", "true"));
  EXPECT_FALSE(QFile::exists(nowhere));

  // Cancelling the dialog writes nothing either.
  bench.messages().queue(cancel{});
  ASSERT_TRUE(bench.click("expImageButton"));
  EXPECT_EQ(bench.messages().messages.size(), 1u);
}

// 30,002 visible points: the first path holds the first vertex and 30,000 more, the second starts
// at the last vertex written.
TEST(stratchartfiles, longpathsinruns) {
  filebench bench;
  QStringList levels, values;
  for (int k = 1; k <= 30002; ++k) {
    levels << QString::number(k);
    values << QString::number(k % 7);
  }
  bench.sheet(columnsheet({{"level", levels}, {"a", values}}));
  bench.open();
  bench.addpanel();
  ASSERT_TRUE(bench.set("dataCombo", "a"));
  QList<QByteArray> paths;
  for (const QByteArray& line : bench.svg())
    if (line.startsWith("<path")) paths << line;
  ASSERT_EQ(paths.size(), 2);
  const QList<QByteArray> first = paths[0].mid(9, paths[0].indexOf('"', 9) - 9).split(' ');
  const QList<QByteArray> second = paths[1].mid(9, paths[1].indexOf('"', 9) - 9).split(' ');
  // "M", x, y, "L" and then 30,000 pairs.
  ASSERT_EQ(first.size(), 4 + 2 * 30000);
  ASSERT_EQ(second.size(), 4 + 2);
  EXPECT_EQ(second[0], "M");
  EXPECT_EQ(second.mid(1, 2), first.mid(first.size() - 2));
  EXPECT_EQ(second[3], "L");
  // Vertex 30,002 is the top level, 30002, with the value 30002 mod 7 = 0 at the left edge.
  EXPECT_EQ(second.mid(4), (QList<QByteArray>{"50", "40"}));

  const QList<QByteArray> stream = bench.pdfstream();
  std::vector<qsizetype> starts;
  for (qsizetype k = 0; k < stream.size(); ++k)
    if (stream[k].endsWith(" m ")) starts.push_back(k);
  ASSERT_EQ(starts.size(), 2u);
  const qsizetype again = starts[1];
  EXPECT_TRUE(stream[again].startsWith(first[first.size() - 2] + ' '));
  EXPECT_EQ(stream[again - 1], "S ");
  EXPECT_EQ(stream.mid(again + 1, 2), (QList<QByteArray>{"50 335 l ", "S "}));
}

// Titles outside the code page print and copy out of the PDF as they stand: the chart's text is
// written in the embedded subset of its font, with a map back to the characters.
TEST(stratchartfiles, pdftextinanyscript) {
  filebench bench;
  ASSERT_TRUE(bench.linepanel());
  ASSERT_TRUE(bench.set("titleEdit", QString::fromUtf8("Łódź Ωμέγα")));
  const QByteArray pdf = bench.save("PDF", "scripts.pdf");
  ASSERT_FALSE(pdf.isEmpty());
  EXPECT_TRUE(pdf.contains("/Subtype /Type0"));
  EXPECT_TRUE(pdf.contains("/ToUnicode"));
  EXPECT_FALSE(streamlines(pdf).join().contains("(?"));
  if (QStandardPaths::findExecutable(QStringLiteral("qpdf")).isEmpty()) GTEST_SKIP() << "no qpdf";
  EXPECT_EQ(tool("qpdf", bench.path("scripts.pdf")), 0);
  if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) GTEST_SKIP() << "no pdftotext";
  QProcess p;
  p.start(QStringLiteral("pdftotext"),
          {QStringLiteral("-enc"), QStringLiteral("UTF-8"), bench.path("scripts.pdf"), QStringLiteral("-")});
  ASSERT_TRUE(p.waitForFinished(60000));
  const QString text = QString::fromUtf8(p.readAllStandardOutput());
  EXPECT_TRUE(text.contains(QString::fromUtf8("Łódź Ωμέγα"))) << text.toStdString();
}

// Names in scripts the chart font lacks (Arabic, CJK) print from the fonts the screen falls back
// on, embedded as subsets beside it, and read back in pdftotext with the Latin, Greek and Cyrillic
// ones: as panel titles and as the zone names turned on their side. (They were once empty boxes,
// and missing from the text.)
TEST(stratchartfiles, pdffallbackfonts) {
  const QStringList names = {QString::fromUtf8("Łódź"),
                             QString::fromUtf8("Ωμέγα"),
                             QString::fromUtf8("Москва"),
                             QString::fromUtf8("\xD8\xA7\xD9\x84\xD9\x82\xD8\xA7\xD9\x87\xD8\xB1\xD8\xA9"),
                             QString::fromUtf8("\xE6\x9D\xB1\xE4\xBA\xAC"),
                             QString::fromUtf8("R\xC3\xA9union \xE6\x9D\xB1")};
  filebench bench;
  // Seven levels: the six names each have an interval of their own.
  bench.sheet(typedsheet({{"level", "-", {"0", "10", "20", "30", "40", "50", "60"}},
                          {"zone", "String", names + QStringList{"end"}},
                          {"a", "-", {"1", "5", "3", "2", "4", "6", "1"}}}));
  bench.open();
  for (qsizetype i = 0; i < names.size(); ++i) {
    Tspanel& p = bench.addpanel();
    p.dataCombo->setCurrentText(i == 0 ? "zone" : "a");
    if (i == 0) p.typecombo->setCurrentText("Zones");
    p.titleEdit->setText(names[i]);
    emit p.titleEdit->editingFinished();
  }
  const QByteArray pdf = bench.save("PDF", "names.pdf");
  ASSERT_FALSE(pdf.isEmpty());
  if (!pdf.contains("/Subtype /Type0")) GTEST_SKIP() << "the chart font cannot be embedded here";
  // The fallback runs select their fonts and the chart font again after; the update that adds the
  // fonts points back to the file's first cross-reference table.
  const QByteArray stream = streamlines(pdf).join();
  EXPECT_TRUE(stream.contains(" Tf <")) << stream.left(400).toStdString();
  EXPECT_TRUE(stream.contains(">Tj /F1 "));
  EXPECT_TRUE(pdf.contains("4 0 obj<</Font <</F1 5 0 R /F2 11 0 R"));
  EXPECT_TRUE(pdf.contains("/Prev "));
  if (QStandardPaths::findExecutable(QStringLiteral("qpdf")).isEmpty()) GTEST_SKIP() << "no qpdf";
  EXPECT_EQ(tool("qpdf", bench.path("names.pdf")), 0);

  const std::vector<pdffontrow> fonts = pdffontrows(bench.path("names.pdf"));
  if (fonts.empty()) GTEST_SKIP() << "no pdffonts";
  // The chart font and at least one fallback, each embedded as a subset with a Unicode map.
  EXPECT_GE(fonts.size(), 2u);
  for (const pdffontrow& f : fonts) {
    EXPECT_TRUE(f.name.contains(u'+')) << f.name.toStdString();
    EXPECT_TRUE(f.embedded && f.subset && f.unicode) << f.name.toStdString();
  }
  // Each name twice, the zone's text and the panel's title, read without the blanks, line breaks and
  // direction marks pdftotext puts into turned and right-to-left lines.
  auto squeezed = [](QString t) {
    static const QRegularExpression layout(QStringLiteral("[\\s\\x{202A}-\\x{202E}]"));
    return t.remove(layout);
  };
  const QString text = squeezed(pdftext(bench.path("names.pdf")));
  ASSERT_FALSE(text.isEmpty());
  for (const QString& name : names)
    EXPECT_EQ(text.count(squeezed(name)), 2) << name.toStdString() << "\n" << text.toStdString();
}

}  // namespace test_stratchart
