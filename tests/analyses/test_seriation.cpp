#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QRadioButton>
#include <QTemporaryDir>

#include "analyses/ordination/seriationUnit.h"
#include "app/resultgrid.h"
#include "ordinationtesting.h"
#include "support/commandbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_seriation {

// The window seriates in the background: each run is waited for.
struct seriationbench : commandbench<TseriationForm> {
  seriationbench() : commandbench("Multivariate/Ordination/Seriation") {}
  TseriationForm* run() {
    TseriationForm* w = commandbench::run();
    EXPECT_TRUE(waitidle());
    return w;
  }
  void setoption(const QString& name, const QString& value) {
    commandbench::setoption(name, value);
    EXPECT_TRUE(waitidle());
  }
};

bool montecarloshown(const TseriationForm* w) {
  for (const QLabel* l : w->montecarloLabels)
    if (l->isHidden()) return false;
  return true;
}

QStringList svglines(seriationbench& bench, const QString& path) {
  QFile::remove(path);
  bench.messages().queue(savefile{path, QString()});
  EXPECT_TRUE(bench.click("saveButton"));
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QString text = QString::fromLatin1(f.readAll());
  EXPECT_TRUE(text.endsWith("</svg>\r\n"));
  EXPECT_FALSE(text.contains(QRegularExpression("[^\r]\n")));
  return text.split("\r\n", Qt::SkipEmptyParts);
}

// F11 by hand: r1's presences at 1 and 3 (mean 2) come before r2's at 2, 3, 4 (mean 3); r1 has one
// hole in a run of 3, r2 none: criterion 1 - 1/6. Unconstrained, the column scores are c1 1, c2 2,
// c3 1.5, c4 2; the heap sort (not stable) puts the tie c2/c4 as c4, c2, and the second pass changes
// no cell (c2 and c4 are equal columns), so the order is c1 c3 c4 c2 with the hole closed.
TEST(seriation, constrainedandunconstrained) {
  seriationbench bench;
  bench.sheet(datafixture("seriation_f11.txt"));
  TseriationForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Seriation");
  const Tresultgrid* g = w->seriGrid;
  EXPECT_EQ(gridtotext(*g), "\tc1\tc2\tc3\tc4\r\nr1\t1\t0\t1\t0\r\nr2\t0\t1\t1\t1\r\n");
  EXPECT_EQ(w->critLabel->text(), "0.833333");
  EXPECT_TRUE(montecarloshown(w));
  for (const QLabel* l : {w->meanLabel, w->stdLabel, w->zLabel, w->pLabel})
    EXPECT_FALSE(l->text().isEmpty());
  const double p = cellvalue(w->pLabel->text());
  EXPECT_GE(p, 0);
  EXPECT_LE(p, 1);
  EXPECT_EQ(g->headerrotation(), -90);
  EXPECT_EQ(g->horizontalHeader()->height(), 64);
  EXPECT_EQ(g->verticalHeader()->width(), 64);
  EXPECT_EQ(g->horizontalHeader()->sectionSize(0), 20);

  // The squares: black inside a cell with a presence, white where there is none, one pixel in.
  w->resize(600, 400);
  bench.processevents();
  const QImage image = g->viewport()->grab().toImage();
  const QRect present = g->visualRect(g->model()->index(0, 0)), absent = g->visualRect(g->model()->index(0, 1));
  EXPECT_EQ(qGray(image.pixel(present.center())), 0);
  EXPECT_EQ(qGray(image.pixel(present.left() + 1, present.top() + 1)), 0);
  EXPECT_EQ(image.pixel(absent.center()), 0xFFFFFFFFu);

  bench.setoption("unconstrainedRadio", "true");
  EXPECT_EQ(w->critLabel->text(), "1");
  EXPECT_FALSE(montecarloshown(w));
  EXPECT_TRUE(w->montecarloLabels[0]->isHidden());
  EXPECT_EQ(gridtotext(*g), "\tc1\tc3\tc4\tc2\r\nr1\t1\t1\t0\t0\r\nr2\t0\t1\t1\t1\r\n");
  // Back to constrained: from the selection's own order again.
  bench.setoption("constrainedRadio", "true");
  EXPECT_EQ(gridtotext(*g), "\tc1\tc2\tc3\tc4\r\nr1\t1\t0\t1\t0\r\nr2\t0\t1\t1\t1\r\n");
  EXPECT_TRUE(montecarloshown(w));
  EXPECT_TRUE(bench.messages().messages.empty());
}

// Two columns: two swaps of the only pair give back every row, so every random criterion equals
// the observed one. Rows come in reverse order of their mean positions and are sorted; a row without
// presences goes last; missing cells are absences.
TEST(seriation, twocolumnsandordering) {
  seriationbench bench;
  bench.sheet("\t-\t-\n\ta\tb\n1\t0\t1\n2\t1\t0\n3\t\t\n4\t1\t1");
  TseriationForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_EQ(gridtotext(*w->seriGrid), "\ta\tb\r\n2\t1\t0\r\n4\t1\t1\r\n1\t0\t1\r\n3\t0\t0\r\n");
  EXPECT_EQ(w->critLabel->text(), "1");
  EXPECT_EQ(w->meanLabel->text(), "1");
  EXPECT_EQ(w->stdLabel->text(), "0");
  EXPECT_EQ(w->zLabel->text(), "0");
  EXPECT_EQ(w->pLabel->text(), "1");
}

// F11 constrained: the lines of the drawing as laid out for a 5 x 3 grid (viewBox 300 x 140).
TEST(seriation, svgfile) {
  QTemporaryDir dir;
  seriationbench bench;
  bench.sheet(datafixture("seriation_f11.txt"));
  ASSERT_TRUE(bench.run());
  const QString head = R"svg(<svg xmlns="http://www.w3.org/2000/svg" version="1.2" )svg"
                       R"svg(xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 300 140" width="100%" height="100%">)svg";
  auto vertical = [](int x, const char* name) {
    return QStringList{
        QStringLiteral(R"svg(<line x1="%1" y1="100" x2="%1" y2="140" stroke-width="1" stroke="black" />)svg").arg(x),
        QStringLiteral(R"svg(<text transform="translate(%1,96),rotate(90)" font-size="12" fill="black" )svg"
                       R"svg(font-family="Arial" text-anchor="end">%2</text>)svg")
            .arg(x - 3)
            .arg(QLatin1String(name))};
  };
  auto horizontal = [](int y, const char* name) {
    return QStringList{
        QStringLiteral(R"svg(<line x1="210" y1="%1" x2="290" y2="%1" stroke-width="1" stroke="black" />)svg").arg(y),
        QStringLiteral(R"svg(<text x="200" y="%1" font-size="12" fill="black" font-family="Arial" )svg"
                       R"svg(text-anchor="end">%2</text>)svg")
            .arg(y + 5)
            .arg(QLatin1String(name))};
  };
  auto rect = [](int x, int y) {
    return QStringLiteral(R"svg(<rect x="%1" y="%2" width="16" height="16" fill="black" stroke="none" />)svg")
        .arg(x)
        .arg(y);
  };
  QStringList want{head};
  want << vertical(220, "c1") << vertical(240, "c2") << vertical(260, "c3") << vertical(280, "c4");
  want << horizontal(110, "r1") << rect(212, 102) << rect(252, 102);
  want << horizontal(130, "r2") << rect(232, 122) << rect(252, 122) << rect(272, 122);
  want << QStringLiteral("</svg>");
  EXPECT_EQ(svglines(bench, dir.filePath("f11.svg")), want);

  // A save that fails says why, with the file's name.
  const QString nowhere = dir.filePath("missing/f11.svg");
  bench.messages().clear();
  bench.messages().queue(savefile{nowhere, QString()});
  EXPECT_TRUE(bench.click("saveButton"));
  EXPECT_EQ(bench.messages().texts(),
            std::vector<QString>{"Error: Could not save \"" + nowhere + "\": No such file or directory"});
}

// Names with markup characters and letters outside ASCII become references, and the file is XML.
TEST(seriation, svgescapesnames) {
  QTemporaryDir dir;
  seriationbench bench;
  bench.sheet(columnsheet({{QString::fromUtf8("a&b \xC3\xA9"), {"1", "0"}}, {"<x>", {"0", "1"}}}));
  ASSERT_TRUE(bench.run());
  const QString path = dir.filePath("names.svg");
  const QStringList lines = svglines(bench, path);
  ASSERT_GE(lines.size(), 5);
  EXPECT_TRUE(lines[2].endsWith(">a&amp;b &#233;</text>")) << lines[2].toStdString();
  EXPECT_TRUE(lines[4].endsWith(">&lt;x&gt;</text>")) << lines[4].toStdString();
  QProcess lint;
  lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
  ASSERT_TRUE(lint.waitForFinished(30000));
  EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
}

}  // namespace test_seriation
