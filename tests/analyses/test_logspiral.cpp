#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <cmath>
#include <numbers>

#include "analyses/curvefit/logspiralUnit.h"
#include "app/reportview.h"
#include "graph/graphbox.h"
#include "graph/grcontext.h"
#include "numlib/numtext.h"
#include "support/taskbench.h"
#include "support/testdata.h"

using namespace lumo;
using namespace lumo::test;

namespace test_logspiral {

constexpr double pi = std::numbers::pi;
constexpr Talphacolor red = 0xFFFF0000, blue = 0xFF0000FF;

struct spiralbench : taskbench<TlogspiralForm> {
  spiralbench() : taskbench("Model/Logarithmic spiral") {}
};

// Rows named p1, p2, ... of x and y texts; an empty text is an empty cell.
QString namedpairs(const QStringList& x, const QStringList& y) {
  QString s = "\t-\t-\n\tx\ty";
  for (int i = 0; i < x.size(); ++i)
    s += QStringLiteral("\np%1\t").arg(i + 1) + x[i] + "\t" + y[i];
  return s;
}

// 40 points on r = 2 e^(0.2 theta) about (1, -1), theta from 0 to 4 pi.
QString exactspiral(QStringList extrax = {}, QStringList extray = {}) {
  QStringList x, y;
  for (int i = 0; i < 40; ++i) {
    const double th = 4 * pi * i / 39, r = 2 * std::exp(0.2 * th);
    x << QString::number(1 + r * std::cos(th), 'g', 17);
    y << QString::number(-1 + r * std::sin(th), 'g', 17);
  }
  return namedpairs(x + extrax, y + extray);
}

// tests/data/spiral_noise.txt: the same spiral with the radius r (1 + 0.03 sin 5.3 theta).
QString noisyspiral() {
  QFile f(QString(LUMO_TEST_DATA) + "/spiral_noise.txt");
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
  lines.removeFirst();
  QStringList x, y;
  for (const QString& line : lines) {
    x << line.section('\t', 0, 0);
    y << line.section('\t', 1, 1);
  }
  return namedpairs(x, y);
}

// The report's lines as label and value.
std::vector<std::pair<QString, QString>> report(TlogspiralForm* w) {
  std::vector<std::pair<QString, QString>> lines;
  for (const QString& line : w->stat_HTMLText->plaintext().split("\r\n", Qt::SkipEmptyParts))
    lines.emplace_back(line.section('\t', 0, 0), line.section('\t', 1));
  return lines;
}

double value(const QString& text) {
  double v = 0;
  EXPECT_TRUE(strictstrtofloat(text.toStdString(), decimalseparator(), v)) << text.toStdString();
  return v;
}

const grobject* curve(TlogspiralForm* w) {
  for (const auto& o : w->PaintBox1->graph()->grobjects)
    if (o->otyp == otype::Polyline && o->Color == red) return o.get();
  return nullptr;
}

TEST(logspiral, exactspiralreport) {
  spiralbench bench;
  // A last row without x is left out.
  bench.sheet(exactspiral({""}, {"7"}));
  TlogspiralForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_EQ(w->windowTitle(), "Logarithmic spiral fit");
  EXPECT_EQ(w->N, 40);
  EXPECT_NEAR(w->xfit, 1, 1e-4);
  EXPECT_NEAR(w->yfit, -1, 1e-4);
  EXPECT_NEAR(w->afit, 2, 1e-3);
  EXPECT_NEAR(w->bfit, 0.2, 1e-4);
  // e^(2 pi 0.2) = 3.513585.
  EXPECT_EQ(w->wLabel->text(), "3.5136");

  const auto lines = report(w);
  const char* labels[] = {
      "Scale a:", "Exponent b:", "Expansion ratio W:", "Center x:", "Center y:", "MSE:", "Angle (degrees):"};
  ASSERT_EQ(lines.size(), 7u);
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(lines[i].first, labels[i]);
  EXPECT_NEAR(value(lines[0].second), 2, 1e-3);
  EXPECT_NEAR(value(lines[1].second), 0.2, 1e-4);
  EXPECT_EQ(lines[2].second, "3.5136");
  EXPECT_LT(value(lines[5].second), 1e-6);
  EXPECT_NEAR(value(lines[6].second), 720, 0.1);

  // Points in their rows' names, the centre as a red cross, the spiral over the points' angles.
  grcontextP grc = w->PaintBox1->graph();
  EXPECT_EQ(grc->xlabeltext, "x");
  EXPECT_EQ(grc->ylabeltext, "y");
  int texts = 0, crosses = 0;
  for (const auto& o : grc->grobjects) {
    if (o->otyp == otype::Txt) {
      ++texts;
      EXPECT_FALSE(o->visible);
      EXPECT_EQ(o->Color, blue);
    }
    if (o->otyp == otype::Cross && o->Color == red) {
      ++crosses;
      EXPECT_EQ(o->x1, w->xfit);
    }
  }
  EXPECT_EQ(texts, 40);
  EXPECT_EQ(crosses, 1);
  const grobject* c = curve(w);
  ASSERT_TRUE(c);
  ASSERT_EQ(c->pointlistx.size(), 201u);
  const double r0 = w->afit * std::exp(w->bfit * w->th_min);
  EXPECT_NEAR(c->pointlistx.front(), w->xfit + r0 * std::cos(w->th_min), 1e-12);

  // Inward with b > 0: the angles run from th_min - D, twice as far.
  bench.setoption("extraCheck", "true");
  c = curve(w);
  ASSERT_TRUE(c);
  ASSERT_EQ(c->pointlistx.size(), 201u);
  const double start = 2 * w->th_min - w->th_max;
  const double r1 = w->afit * std::exp(w->bfit * start);
  EXPECT_NEAR(c->pointlistx.front(), w->xfit + r1 * std::cos(start), 1e-12);
  EXPECT_NEAR(c->pointlisty.front(), w->yfit + r1 * std::sin(start), 1e-12);
  const double rend = w->afit * std::exp(w->bfit * w->th_max);
  EXPECT_NEAR(c->pointlistx.back(), w->xfit + rend * std::cos(w->th_max), 1e-12);

  bench.setoption("labelsCheck", "true");
  for (const auto& o : w->PaintBox1->graph()->grobjects) {
    if (o->otyp == otype::Txt) {
      EXPECT_TRUE(o->visible);
    }
  }
  bool named = false;
  for (const auto& o : w->PaintBox1->graph()->grobjects)
    named |= o->otyp == otype::Txt && o->text == "p40";
  EXPECT_TRUE(named);

  // "Archimedes" refits: six lines, the first the inner radius.
  bench.setoption("archimedesRadioButton", "true");
  EXPECT_EQ(w->spirtype, 2);
  const auto arch = report(w);
  ASSERT_EQ(arch.size(), 6u);
  EXPECT_EQ(arch[0].first, "Inner radius a:");
  EXPECT_EQ(arch[1].first, "Expansion factor b:");
  EXPECT_EQ(arch[2].first, "Center x:");
  EXPECT_EQ(w->wLabel->text(), arch[1].second);
  bench.setoption("logRadioButton", "true");
  EXPECT_EQ(report(w).size(), 7u);
}

// R 4.2: optim(guess, objective, method = "Nelder-Mead", control = list(reltol = 1e-15)) on the same
// objective from the same curvature guess: centre (1.006060, -1.003331), a 2.001684, b 0.1998869,
// W 3.511089, MSE 0.05568756, angle 719.9122.
TEST(logspiral, noisyspiral) {
  spiralbench bench;
  bench.sheet(noisyspiral());
  TlogspiralForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_NEAR(w->xfit, 1.006060304, 1e-3);
  EXPECT_NEAR(w->yfit, -1.003330574, 1e-3);
  const auto lines = report(w);
  ASSERT_EQ(lines.size(), 7u);
  const double expected[] = {2.001683663,  0.1998868507, 3.511089, 1.006060304,
                             -1.003330574, 0.05568756,   719.9122};
  for (int i = 0; i < 7; ++i)
    EXPECT_NEAR(value(lines[i].second), expected[i], 1e-3 * std::fabs(expected[i])) << i;

  // The reported a and b are the line of ln r on the unwrapped angle about the reported centre
  // itself (closed form below).
  QFile f(QString(LUMO_TEST_DATA) + "/spiral_noise.txt");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QStringList rows = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
  rows.removeFirst();
  std::vector<double> th, lr;
  for (const QString& row : rows) {
    const double dx = row.section('\t', 0, 0).toDouble() - w->xfit,
                 dy = row.section('\t', 1, 1).toDouble() - w->yfit;
    double t = std::atan2(dy, dx);
    if (!th.empty()) t += 2 * pi * std::round((th.back() - t) / (2 * pi));
    th.push_back(t);
    lr.push_back(std::log(std::hypot(dx, dy)));
  }
  double mx = 0, my = 0;
  for (std::size_t i = 0; i < th.size(); ++i) {
    mx += th[i] / th.size();
    my += lr[i] / th.size();
  }
  double sxy = 0, sxx = 0;
  for (std::size_t i = 0; i < th.size(); ++i) {
    sxy += (th[i] - mx) * (lr[i] - my);
    sxx += (th[i] - mx) * (th[i] - mx);
  }
  const double b = sxy / sxx, a = std::exp(my - b * mx);
  EXPECT_EQ(lines[0].second, QString::fromStdString(formatg(a, 5, 2)));
  EXPECT_EQ(lines[1].second, QString::fromStdString(formatg(b, 5, 2)));
}

TEST(logspiral, refusedandstraight) {
  {
    spiralbench bench;
    bench.sheet(columnsheet({{"a", {"1", "2", "3"}}, {"b", {"1", "2", "3"}}, {"c", {"1", "2", "3"}}}));
    TlogspiralForm* w = bench.run();
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: Two columns must be selected"});
  }
  {
    spiralbench bench;
    bench.sheet(columnsheet({{"a", {"1", "2", "3"}}, {"b", {"1", "", "3"}}}));
    TlogspiralForm* w = bench.run();
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: Need at least 3 rows"});
    EXPECT_FALSE(w->computed);
  }
  // Points at one position: all at the origin ended with "Floating point overflow", all elsewhere
  // showed a spiral of MSE 0 through them.
  for (const char* at : {"0", "5"}) {
    SCOPED_TRACE(at);
    spiralbench bench;
    bench.sheet(columnsheet({{"a", {at, at, at, at}}, {"b", {at, at, "", at}}}));
    TlogspiralForm* w = bench.run();
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(bench.messages().texts(),
              std::vector<QString>{
                  "Error: All points are at the same position: a spiral needs points that differ"});
    EXPECT_FALSE(w->computed);
  }
  // Three points on a line start from their centroid and finish quietly.
  spiralbench bench;
  bench.sheet(columnsheet({{"a", {"1", "2", "3"}}, {"b", {"2", "4", "6"}}}));
  TlogspiralForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_TRUE(w->computed);
  EXPECT_EQ(report(w).size(), 7u);
}

}  // namespace test_logspiral
