#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <cmath>

#include "analyses/curvefit/nonlinearUnit.h"
#include "app/bottompanel.h"
#include "graph/graphprefUnit.h"
#include "graph/grcontext.h"
#include "numlib/numtext.h"
#include "numlib/randomgenerators.h"
#include "support/commandbench.h"
#include "support/taskbench.h"
#include "support/testdata.h"
#include "support/workbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_nonlinear {

double value(const QString& text) {
  double v = 0;
  EXPECT_TRUE(strictstrtofloat(text.toStdString(), decimalseparator(), v)) << text.toStdString();
  return v;
}

// Two columns of texts as a sheet (first line types, second names); an empty text is an empty cell.
QString pairs(const QStringList& x, const QStringList& y, const QString& xname = "x",
              const QString& yname = "y") {
  QString s = "\t-\t-\n\t" + xname + "\t" + yname;
  for (int i = 0; i < std::max(x.size(), y.size()); ++i)
    s += "\n\t" + x.value(i) + "\t" + y.value(i);
  return s;
}

// A table written by R's write.table (names in the first line) as a sheet.
QString rtable(const char* file, const QStringList& extra = {}) {
  QFile f(QString(LUMO_TEST_DATA) + "/" + file);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
  lines += extra;
  QString s = "\t-\t-";
  for (const QString& line : lines)
    s += "\n\t" + line;
  return s;
}

// The window bootstraps as a background task: each step waits until its run has been handed over.
struct nonlinearbench : taskbench<TnonlinearForm> {
  nonlinearbench() : taskbench("Model/Nonlinear fit") {}
  TnonlinearForm* open(const QString& fixture, const QString& range = "all") {
    sheet(fixture);
    return run(range);
  }
  void model(int k) { setoption(QStringLiteral("RadioButton%1").arg(k), "true"); }
};

bool shown(QWidget* w) { return !w->isHidden(); }

// The objects of the fit's graph of one kind and colour.
std::vector<const grobject*> objects(TnonlinearForm* w, otype kind, Talphacolor color) {
  std::vector<const grobject*> found;
  for (const auto& o : w->grc->grobjects)
    if (o->otyp == kind && o->Color == color) found.push_back(o.get());
  return found;
}

constexpr Talphacolor red = 0xFFFF0000, blue = 0xFF0000FF;

TEST(nonlinear, linearfitandzeroconstant) {
  {
    nonlinearbench bench;
    TnonlinearForm* w = bench.open(pairs({"1", "2", "3", "4", "5"}, {"-1", "1", "3", "5", "7"}));
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(bench.messages().messages.empty());
    EXPECT_EQ(w->windowTitle(), "Nonlinear fit");
    EXPECT_EQ(w->RadioButton[0]->text(), "Linear (slope and intercept)");
    EXPECT_EQ(w->RadioButton[9]->text(), "Hill's equation (sigmoidal)");
    EXPECT_EQ(w->aLabel->text(), "2");
    EXPECT_EQ(w->bLabel->text(), "-3");
    EXPECT_EQ(w->R2Label->text(), "1");
    // RSS 0 + 2k + 2k(k + 1)/(N - k - 1) with k = 2.
    EXPECT_EQ(w->aicLabel->text(), "10");
    EXPECT_EQ(w->grc->title, "y = 2x - 3");
    EXPECT_EQ(w->grc->xlabeltext, "x");
    EXPECT_EQ(w->grc->ylabeltext, "y");
    for (QWidget* hidden : {(QWidget*)w->cLabel, (QWidget*)w->dLabel, (QWidget*)w->Label3,
                            (QWidget*)w->Label5, (QWidget*)w->aconfLabel})
      EXPECT_FALSE(shown(hidden)) << hidden->objectName().toStdString();
    EXPECT_TRUE(shown(w->bLabel));

    // R: lm(y ~ 0 + x): slope 65/55; RSS 8.1818, ICc 8.1818 + 2 + 4/3.
    bench.setoption("zeroCheck", "true");
    EXPECT_EQ(w->aLabel->text(), "1.1818");
    EXPECT_EQ(w->R2Label->text(), "0.7955");
    EXPECT_EQ(w->aicLabel->text(), "11.515");
    EXPECT_EQ(w->grc->title, "y = 1.1818x");
    EXPECT_FALSE(shown(w->bLabel));
    EXPECT_FALSE(shown(w->Label2));
  }
  nonlinearbench exact;
  TnonlinearForm* e = exact.open(pairs({"1", "2", "3"}, {"2", "4", "6"}));
  ASSERT_TRUE(e);
  EXPECT_EQ(e->grc->title, "y = 2x");
  // Three pairs, two parameters: N - k - 1 = 0.
  EXPECT_EQ(e->aicLabel->text(), "NA");
}

// R: lm(dist ~ speed + I(speed^2), cars): 0.09995901, 0.9132876, 2.470138, R² 0.6673308, RSS 10824.72.
TEST(nonlinear, carsquadraticandpower) {
  nonlinearbench bench;
  TnonlinearForm* w = bench.open(rtable("cars.txt"));
  ASSERT_TRUE(w);
  bench.model(2);
  EXPECT_EQ(w->aLabel->text(), "0.099959");
  EXPECT_EQ(w->bLabel->text(), "0.91329");
  EXPECT_EQ(w->cLabel->text(), "2.4701");
  EXPECT_EQ(w->grc->title, "y = 0.099959x^2 + 0.91329x + 2.4701");
  EXPECT_EQ(w->R2Label->text(), "0.6673");
  EXPECT_EQ(w->aicLabel->text(), "10831");
  EXPECT_EQ(w->grc->xlabeltext, "speed");
  EXPECT_TRUE(shown(w->cLabel));
  EXPECT_FALSE(shown(w->dLabel));

  // scipy optimize.leastsq from the start values 0.482069, 1.602391, 0 (ftol = xtol = gtol = epsfcn
  // = 1e-14, factor 100); with the zero constant R nls(dist ~ a*speed^b) agrees to 7 digits.
  bench.model(3);
  EXPECT_NEAR(w->a, 0.2612095, 1e-5 * 0.2612095);
  EXPECT_NEAR(w->b, 1.787488, 1e-5 * 1.787488);
  EXPECT_NEAR(w->c, 5.487555, 1e-5 * 5.487555);
  EXPECT_TRUE(w->grc->title.startsWith("y = 0.26121x^1.7875 + 5.4876")) << w->grc->title.toStdString();
  bench.setoption("zeroCheck", "true");
  EXPECT_NEAR(w->a, 0.5896734, 1e-5 * 0.5896734);
  EXPECT_NEAR(w->b, 1.549291, 1e-5 * 1.549291);
  EXPECT_EQ(w->c, 0);
  EXPECT_FALSE(shown(w->cLabel));
  EXPECT_EQ(w->grc->title, "y = 0.58967x^1.5493");
}

// R: nls(rate ~ Vm*conc/(K + conc)) on the treated rows of Puromycin: 212.6836, 0.06412111, RSS
// 1195.449; ICc 1195.449 + 4 + 12/9.
TEST(nonlinear, puromycinmichaelismenten) {
  nonlinearbench bench;
  TnonlinearForm* w = bench.open(rtable("puromycin.txt"));
  ASSERT_TRUE(w);
  bench.model(6);
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_EQ(w->aLabel->text(), "212.68");
  EXPECT_EQ(w->bLabel->text(), "0.064121");
  EXPECT_EQ(w->R2Label->text(), "0.9613");
  EXPECT_EQ(w->aicLabel->text(), "1200.8");
  EXPECT_EQ(w->grc->title, "y = 212.68x / (0.064121 + x)");
  EXPECT_FALSE(shown(w->cLabel));
  EXPECT_FALSE(shown(w->Label3));

  const auto curves = objects(w, otype::Polyline, red);
  ASSERT_EQ(curves.size(), 1u);
  ASSERT_EQ(curves[0]->pointlistx.size(), 200u);
  EXPECT_DOUBLE_EQ(curves[0]->pointlistx.front(), 0.02);
  EXPECT_DOUBLE_EQ(curves[0]->pointlistx.back(), 1.1);
  EXPECT_NEAR(curves[0]->pointlisty.back(), 212.6836 * 1.1 / (0.06412111 + 1.1), 1e-3);
  // One symbol per pair; labels are there but hidden until "Labels" is checked.
  int texts = 0;
  for (const auto& o : w->grc->grobjects)
    if (o->otyp == otype::Txt) {
      ++texts;
      EXPECT_FALSE(o->visible);
    }
  EXPECT_EQ(texts, 12);
  const double a = w->a;
  bench.setoption("labelsCheck", "true");
  EXPECT_EQ(w->a, a);
  for (const auto& o : w->grc->grobjects) {
    if (o->otyp == otype::Txt) {
      EXPECT_TRUE(o->visible);
    }
  }
}

TEST(nonlinear, threehillpairs) {
  // Four parameters for three pairs: the start values stand. By hand: the line fit of
  // ln(((y - 0.999)/3) / (1 - (y - 1.001)/3)) on ln x has slope 11.551 and intercept -7.776.
  nonlinearbench bench;
  TnonlinearForm* w = bench.open(pairs({"1", "2", "4"}, {"1", "3", "4"}));
  ASSERT_TRUE(w);
  bench.model(10);
  EXPECT_EQ(w->aLabel->text(), "4");
  EXPECT_EQ(w->bLabel->text(), "1.9604");
  EXPECT_EQ(w->cLabel->text(), "-11.551");
  EXPECT_EQ(w->dLabel->text(), "1");
  EXPECT_TRUE(shown(w->dLabel));
  EXPECT_EQ(w->aicLabel->text(), "NA");
  EXPECT_EQ(w->grc->title, "y = 1 + (4-1) / (1+(x/1.9604)^-11.551)");
}

TEST(nonlinear, refusedselections) {
  struct refusal {
    QString fixture, range, message;
  } cases[] = {
      {pairs({"1", "2", "3"}, {"1", "2", "3"}), "A1:A3", "Two columns not selected"},
      {pairs({"1", "2", "3", "4", "5"}, {"1", "2", "3", "4"}), "all", "Column counts must be equal"},
      {pairs({"1", "2", "", "4"}, {"1", "", "3", "4"}), "all", "At least 3 value pairs must be given"},
      {pairs({"2", "2", "2", "2"}, {"1", "2", "3", "4"}), "all", "All x values are identical"},
      // A column of texts has no values to pair.
      {"\t-\tString\n\tx\tname\n\t1\ta\n\t2\tb\n\t3\tc", "all", "Two columns not selected"},
  };
  for (const refusal& r : cases) {
    SCOPED_TRACE(r.message.toStdString());
    nonlinearbench bench;
    TnonlinearForm* w = bench.open(r.fixture, r.range);
    ASSERT_TRUE(w);
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: " + r.message});
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->columns);
  }
  // Three columns are not two either.
  nonlinearbench three;
  TnonlinearForm* w = three.open("\t-\t-\t-\n\ta\tb\tc\n\t1\t2\t3\n\t2\t3\t4\n\t3\t4\t6");
  ASSERT_TRUE(w);
  EXPECT_EQ(three.messages().texts(), std::vector<QString>{"Error: Two columns not selected"});
}

TEST(nonlinear, refusedmodelkeepsthepreviousfit) {
  {
    nonlinearbench bench;
    TnonlinearForm* w = bench.open(rtable("puromycin.txt", {"0\t0"}));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->N, 13);
    const QString a = w->aLabel->text(), title = w->grc->title, r2 = w->R2Label->text();
    const std::size_t objectcount = w->grc->grobjects.size();
    bench.model(6);
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: Cannot fit x=0 values"});
    EXPECT_EQ(w->aLabel->text(), a);
    EXPECT_EQ(w->R2Label->text(), r2);
    EXPECT_EQ(w->grc->title, title);
    EXPECT_EQ(w->grc->grobjects.size(), objectcount);
    EXPECT_TRUE(shown(w->bLabel));
    EXPECT_FALSE(shown(w->cLabel));
    bench.messages().clear();
    // Labels redraw from the fit shown, not the model now checked.
    bench.setoption("labelsCheck", "true");
    EXPECT_EQ(w->grc->title, title);
  }
  {
    nonlinearbench negative;
    TnonlinearForm* w = negative.open(pairs({"1", "2", "3", "4"}, {"1", "-2", "3", "5"}));
    ASSERT_TRUE(w);
    const QString before = w->aLabel->text() + w->bLabel->text() + w->grc->title;
    negative.model(3);
    EXPECT_EQ(negative.messages().texts(),
              std::vector<QString>{"Error: Negative values not accepted for this equation"});
    EXPECT_EQ(w->aLabel->text() + w->bLabel->text() + w->grc->title, before);
    EXPECT_FALSE(shown(w->cLabel));
  }
  // Start values that cannot be formed: all y equal gives Hill no range. With TSS = 0 the linear fit
  // is still shown, without R².
  nonlinearbench flat;
  TnonlinearForm* w = flat.open(pairs({"1", "2", "3", "4"}, {"5", "5", "5", "5"}));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->R2Label->text(), "NA");
  EXPECT_EQ(w->aLabel->text(), "0");
  flat.model(10);
  EXPECT_EQ(flat.messages().texts(),
            std::vector<QString>{"Error: The model could not be fitted to these data"});
  EXPECT_EQ(w->grc->title, "y = 0x + 5");
}

TEST(nonlinear, bootstrapintervals) {
  nonlinearbench bench;
  TnonlinearForm* w = bench.open(rtable("puromycin.txt"));
  ASSERT_TRUE(w);
  bench.model(6);
  // Seen while the run goes on: the bar shows and the controls stay usable.
  bool sawbusy = false;
  QObject::connect(w->TMSFMXProgressBar1, &QProgressBar::valueChanged, w, [&](int percent) {
    if (percent == 0 || sawbusy) return;
    sawbusy = w->processing && w->bottomPanel->closeButton->isEnabled() && w->GroupBox1->isEnabled() &&
              w->confCheck->isEnabled() && w->TMSFMXProgressBar1->isVisible();
  });
  secondrandomseed(20261215);
  bench.setoption("confCheck", "true");
  EXPECT_TRUE(sawbusy);
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(w->processing);
  for (QWidget* c : {(QWidget*)w->bottomPanel->closeButton, (QWidget*)w->GroupBox1, (QWidget*)w->confCheck})
    EXPECT_TRUE(c->isEnabled());
  EXPECT_FALSE(w->TMSFMXProgressBar1->isVisible());
  EXPECT_TRUE(bench.messages().messages.empty());

  // R boot with 1999 nls refits, basic intervals: (203.3, 230.1) and (0.0462, 0.0842); seeds 1-4
  // give 202.7-203.5 / 228.0-230.1.
  ASSERT_TRUE(shown(w->aconfLabel));
  ASSERT_TRUE(shown(w->bconfLabel));
  EXPECT_FALSE(shown(w->cconfLabel));
  EXPECT_FALSE(shown(w->dconfLabel));
  auto limits = [](QLabel* l) {
    const QString t = l->text();
    EXPECT_TRUE(t.startsWith("(") && t.endsWith(")") && t.contains(", ")) << t.toStdString();
    const QStringList parts = t.mid(1, t.size() - 2).split(", ");
    EXPECT_EQ(parts.size(), 2);
    return std::pair<double, double>{value(parts.value(0)), value(parts.value(1))};
  };
  const auto [alower, aupper] = limits(w->aconfLabel);
  const auto [blower, bupper] = limits(w->bconfLabel);
  EXPECT_GE(alower, 199);
  EXPECT_LE(alower, 207);
  EXPECT_GE(aupper, 224);
  EXPECT_LE(aupper, 234);
  EXPECT_GE(blower, 0.040);
  EXPECT_LE(blower, 0.052);
  EXPECT_GE(bupper, 0.080);
  EXPECT_LE(bupper, 0.090);
  // The basic interval is the replicates' range reflected about the fit, with four digits.
  auto g4 = [](double v) { return QString::fromStdString(formatg(v, 4, 2)); };
  EXPECT_EQ(w->aconfLabel->text(), "(" + g4(2 * w->a - w->ahi) + ", " + g4(2 * w->a - w->alo) + ")");
  EXPECT_EQ(w->bconfLabel->text(), "(" + g4(2 * w->b - w->bhi) + ", " + g4(2 * w->b - w->blo) + ")");

  const auto bands = objects(w, otype::Polygon, red);
  ASSERT_EQ(bands.size(), 1u);
  ASSERT_EQ(bands[0]->pointlistx.size(), 400u);
  EXPECT_EQ(bands[0]->tag, 1);
  EXPECT_TRUE(bands[0]->transparent);
  EXPECT_TRUE(bands[0]->nostroke);
  EXPECT_DOUBLE_EQ(bands[0]->pointlistx[0], 0.02);
  EXPECT_DOUBLE_EQ(bands[0]->pointlistx[199], 1.1);
  EXPECT_DOUBLE_EQ(bands[0]->pointlistx[200], 1.1);
  EXPECT_DOUBLE_EQ(bands[0]->pointlistx[399], 0.02);
  // The band holds the fitted curve.
  for (int l : {0, 100, 199}) {
    const double x = bands[0]->pointlistx[l], fit = 212.6836 * x / (0.06412111 + x);
    EXPECT_LE(bands[0]->pointlisty[l], fit);
    EXPECT_GE(bands[0]->pointlisty[399 - l], fit);
  }

  // Filled regions off in the graph preferences: two blue lines instead.
  auto* pref = qobject_cast<TgraphprefForm*>(w->grc->prefForm.data());
  ASSERT_TRUE(pref);
  pref->init();
  pref->filledregionsCheck->setChecked(false);
  EXPECT_TRUE(objects(w, otype::Polygon, red).empty());
  const auto lines = objects(w, otype::Polyline, blue);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]->pointlistx.size(), 200u);
  pref->filledregionsCheck->setChecked(true);

  // The same seed twice gives the same intervals.
  const QString first = w->aconfLabel->text() + w->bconfLabel->text();
  secondrandomseed(20261215);
  bench.setoption("confCheck", "false");
  for (QLabel* l : {w->aconfLabel, w->bconfLabel, w->cconfLabel, w->dconfLabel})
    EXPECT_FALSE(shown(l));
  EXPECT_TRUE(objects(w, otype::Polygon, red).empty());
  secondrandomseed(20261215);
  bench.setoption("confCheck", "true");
  EXPECT_EQ(w->aconfLabel->text() + w->bconfLabel->text(), first);
}

// An option changed while the bootstrap runs starts a fit and bootstrap that replace the run.
TEST(nonlinear, zeroconstantduringthebootstrap) {
  nonlinearbench bench;
  TnonlinearForm* w =
      bench.open(pairs({"1", "2", "3", "4", "5", "6"}, {"1.2", "1.9", "3.2", "3.9", "5.1", "6.2"}));
  ASSERT_TRUE(w);
  bool toggled = false;
  QObject::connect(w->TMSFMXProgressBar1, &QProgressBar::valueChanged, w, [&](int percent) {
    if (percent == 0 || toggled) return;
    toggled = true;
    bench.setoption("zeroCheck", "true");
  });
  bench.setoption("confCheck", "true");
  ASSERT_TRUE(toggled);
  // The box changed during the bootstrap: a fit through the origin and its bootstrap replaced the
  // run, so no intercept and no interval of one are shown.
  EXPECT_TRUE(w->zeroCheck->isChecked());
  EXPECT_FALSE(shown(w->bLabel));
  EXPECT_FALSE(shown(w->bconfLabel));
  EXPECT_TRUE(shown(w->aconfLabel));
  EXPECT_TRUE(w->grc->title.endsWith("x"));
  EXPECT_FALSE(w->processing);
}

TEST(nonlinear, bootstrapattemptsrunout) {
  nonlinearbench bench;
  TnonlinearForm* w = bench.open(pairs({"1", "1", "2"}, {"1", "2", "3"}));
  ASSERT_TRUE(w);
  // A resample of three equal x fails one attempt in three: 1999 attempts cannot give 1999 fits.
  w->bootattempts = 1999;
  const QString title = w->grc->title, a = w->aLabel->text();
  bench.setoption("confCheck", "true");
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: Bootstrapping failed"});
  for (QLabel* l : {w->aconfLabel, w->bconfLabel, w->cconfLabel, w->dconfLabel})
    EXPECT_FALSE(shown(l));
  EXPECT_TRUE(objects(w, otype::Polygon, red).empty());
  EXPECT_EQ(w->grc->title, title);
  EXPECT_EQ(w->aLabel->text(), a);
  EXPECT_EQ(objects(w, otype::Polyline, red).size(), 1u);
  for (QWidget* c : {(QWidget*)w->bottomPanel->closeButton, (QWidget*)w->GroupBox1, (QWidget*)w->confCheck})
    EXPECT_TRUE(c->isEnabled());
  EXPECT_FALSE(w->processing);
  EXPECT_TRUE(w->close());
}

TEST(nonlinear, copyputsthegraphontheclipboard) {
  nonlinearbench bench;
  TnonlinearForm* w = bench.open(pairs({"1", "2", "3", "4", "5"}, {"-1", "1", "3", "5", "7"}));
  ASSERT_TRUE(w);
  QGuiApplication::clipboard()->clear();
  EXPECT_TRUE(bench.click("copyButton"));
  const QImage image = QGuiApplication::clipboard()->image();
  EXPECT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), w->grc->bitmap.size());
}

TEST(nonlinear, equationtitles) {
  // The titles of the other models, from fits on data each model suits; numbers with five digits.
  struct title {
    int button;
    QStringList x, y;
    QRegularExpression shape;
  } cases[] = {
      {4,
       {"1", "2", "3", "4", "5", "6"},
       {"3.1", "3.6", "4.4", "5.5", "6.9", "8.9"},
       QRegularExpression(R"(^y = [0-9.]+\*exp\([0-9.]+x\) [+-] [0-9.]+$)")},
      {5,
       {"1", "2", "3", "4", "5", "6"},
       {"17", "25.6", "31.8", "35.7", "39.9", "43.1"},
       QRegularExpression(R"(^y = [0-9.]+\*\(1 - [0-9.]+\*exp\(-[0-9.]+x\)\)$)")},
      {7,
       {"1", "2", "3", "4", "5", "6", "7", "8"},
       {"2.6", "11.4", "18.9", "36", "52.8", "68.6", "76.7", "88.9"},
       QRegularExpression(R"(^y = [0-9.]+ / \(1 \+ [0-9.]+\*exp\(-[0-9.]+x\)\)$)")},
      {8,
       {"1", "2", "3", "4", "5", "6", "7", "8"},
       {"4", "12", "25.6", "34.5", "46.5", "57", "61.9", "67.8"},
       QRegularExpression(R"(^y = [0-9.]+\*exp\(-[0-9.]+\*exp\(-[0-9.]+x\)\)$)")},
      {9,
       {"3", "4", "5", "6", "7", "8", "9"},
       {"1.5", "3.3", "5.9", "9.2", "10.2", "8.6", "6.1"},
       QRegularExpression(R"(^y = [0-9.]+\*exp\(-\(\(x - [0-9.]+\)\^2\) / \(2\*[0-9.]+\)\)$)")},
  };
  for (const title& t : cases) {
    SCOPED_TRACE(t.button);
    nonlinearbench bench;
    TnonlinearForm* w = bench.open(pairs(t.x, t.y));
    ASSERT_TRUE(w);
    bench.model(t.button);
    EXPECT_TRUE(bench.messages().messages.empty());
    EXPECT_TRUE(t.shape.match(w->grc->title).hasMatch()) << w->grc->title.toStdString();
  }
  // A constant of exactly 0 is written " - 0" for the quadratic.
  nonlinearbench quad;
  TnonlinearForm* w = quad.open(pairs({"0", "1", "2", "3"}, {"0", "1", "4", "9"}));
  ASSERT_TRUE(w);
  quad.model(2);
  w->c = 0;
  w->b = 0;
  w->columnsplot();
  EXPECT_EQ(w->grc->title, "y = 1x^2 - 0");
}

}  // namespace test_nonlinear
