#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>
#include <cmath>

#include "analyses/stratigraphy/stratchartUnit.h"
#include "analyses/stratigraphy/stratchartlayout.h"
#include "app/numberbox.h"
#include "numlib/numtext.h"
#include "support/commandbench.h"

using namespace lumo;
using namespace lumo::test;

namespace {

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

}  // namespace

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
  EXPECT_EQ(chart.size(), QSize(711, 640));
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

  // A copy of one column leaves the second panel's data beyond it.
  other.dataCombo->setCurrentIndex(2);
  messages.clear();
  bench.open("A1:A3");
  EXPECT_EQ(messages.texts(),
            std::vector<QString>(2, "Error: Mismatch between data selection and chart setup"));
  EXPECT_EQ(messages.separators, std::vector<char>(2, ','));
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
