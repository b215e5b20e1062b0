// The result tables of the unitary associations window after a run: the UA table and its SVG file,
// the correlations, reproducibility, distribution and maximal cliques tables, the taxon tables and
// the clique tables. Expected values were worked out by hand from the sections of each fixture
// (F1: A below B below C in two sections; F2: S2 swaps A and B; F3: x1 below y1 twice, y2 below x2
// once, x1 with x2 and y1 with y2 together; F4: d below c in S2 only).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>
#include <QXmlStreamReader>

#include "analyses/stratigraphy/unitaryUnit.h"
#include "analyses/unitarybench.h"
#include "app/mainUnit.h"
#include "app/reporttext.h"
#include "app/resultgrid.h"
#include "support/testdata.h"

using namespace lumo;
using namespace lumo::test;

namespace test_unitarytables {

using cells = std::vector<QString>;

cells row(const Tresultgrid& g, int r, int from = 0, int to = -1) {
  cells v;
  for (int c = from; c <= (to < 0 ? g.colcount() - 1 : to); ++c)
    v.push_back(g.cell(c, r));
  return v;
}

int columnof(const Tresultgrid& g, const QString& header) {
  for (int c = 0; c < g.colcount(); ++c)
    if (g.cell(c, 0) == header) return c;
  return -1;
}

struct uarun {
  uabench bench;
  TunitaryForm* w = nullptr;
  explicit uarun(const QString& fixture) {
    w = bench.open(fixture.endsWith(".txt") ? fixturefile(fixture) : fixture);
    EXPECT_TRUE(w);
    if (w) bench.compute(w);
  }
};

// The grey level of a pixel of a data cell (grid column c, row r of a table with one fixed row), at
// (dx, dy) from the cell's top left corner (a negative dx counts from the right), as the window
// shows it.
int shade(Tresultgrid& g, int c, int r, int dx, int dy) {
  QCoreApplication::processEvents();
  const QRect cell = g.visualRect(g.model()->index(r - 1, c));
  const QImage image = g.viewport()->grab().toImage();
  const int x = dx >= 0 ? cell.left() + dx : cell.right() + 1 + dx;
  return qGray(image.pixel(x, cell.top() + dy));
}

void showpage(TunitaryForm* w, QTabWidget* inner, QWidget* grid) {
  w->TabControl1->setCurrentWidget(inner);
  inner->setCurrentWidget(grid->parentWidget());
  w->resize(900, 600);
  QCoreApplication::processEvents();
}

QStringList svglines(uabench& bench, TunitaryForm* w) {
  const QString path = bench.dir.filePath("chart.svg");
  QFile::remove(path);
  bench.messages().queue(savefile{path, "SVG (*.svg)"});
  w->uasaveButton->click();
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  QXmlStreamReader xml(bytes);
  while (!xml.atEnd())
    xml.readNext();
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_TRUE(bytes.endsWith("</svg>\r\n"));
  QStringList lines = QString::fromLatin1(bytes).split("\r\n");
  EXPECT_EQ(lines.takeLast(), "");
  for (const QString& l : lines)
    EXPECT_FALSE(l.contains('\n') || l.contains('\r'));
  return lines;
}

TEST(unitarytables, uatable) {
  {
    uarun f1("unitary_f1.txt");
    const Tresultgrid& g = *f1.w->uaGrid;
    EXPECT_TRUE(f1.w->sortCheck->isChecked());
    EXPECT_EQ(row(g, 0), (cells{"UA", "N", "D", "A", "B", "C"}));
    EXPECT_EQ(row(g, 1), (cells{"3", "1", "2", "0", "0", "1"}));
    EXPECT_EQ(row(g, 2), (cells{"2", "1", "2", "0", "1", "0"}));
    EXPECT_EQ(row(g, 3), (cells{"1", "1", "", "1", "0", "0"}));
    EXPECT_EQ(g.horizontalHeader()->height(), 80);
    EXPECT_EQ(g.headerrotation(), 90);
    EXPECT_FALSE(f1.w->dictCheck->isEnabled());
  }

  uarun f3("unitary_f3.txt");
  TunitaryForm* w = f3.w;
  Tresultgrid& g = *w->uaGrid;
  // UA 1 holds x1, x2, y2 and UA 2 x2, y1, y2: one taxon comes and one goes, of three each.
  EXPECT_EQ(g.cell(2, 1), "0.6667");
  EXPECT_EQ(g.cell(3, 0), "x1");
  EXPECT_EQ(g.cell(6, 0), "y1");
  const int y2 = columnof(g, "y2"), x2 = columnof(g, "x2"), x1 = columnof(g, "x1");
  showpage(w, w->uaTabs, &g);
  // Off, a presence no sample of the association alone shows is black like any other.
  for (const auto& [c, r] : {std::pair{y2, 2}, std::pair{x2, 1}}) {
    EXPECT_EQ(shade(g, c, r, 4, 10), 0) << c;
    EXPECT_EQ(shade(g, c, r, 10, 4), 0) << c;
  }
  f3.bench.setoption("observedCheck", "true");
  for (const auto& [c, r] : {std::pair{y2, 2}, std::pair{x2, 1}}) {
    EXPECT_GT(shade(g, c, r, 4, 10), 200) << c;  // off the diagonals
    EXPECT_LT(shade(g, c, r, 5, 5), 100) << c;   // on the cross
    EXPECT_LT(shade(g, c, r, -6, 5), 100) << c;
  }
  // x1 was seen in UA 1 alone (sample g): filled; absent from UA 2: white to the inset.
  EXPECT_EQ(shade(g, x1, 2, 4, 10), 0);
  EXPECT_GT(shade(g, x1, 1, 1, 1), 200);
  // The margin of one pixel is left as the grid drew it.
  EXPECT_GT(shade(g, x1, 2, 0, 10), 100);

  f3.bench.setoption("sortCheck", "false");
  EXPECT_EQ(row(g, 0, 3), (cells{"x1", "x2", "y1", "y2"}));
  EXPECT_EQ(row(g, 1, 3), (cells{"0", "1", "1", "1"}));
  f3.bench.setoption("sortCheck", "true");
  EXPECT_EQ(g.cell(3, 0), "x1");
  EXPECT_EQ(g.cell(6, 0), "y1");

  // d is in no association, only in the unmerged clique that spans UAs 1 and 2.
  uarun f4("unitary_f4.txt");
  Tresultgrid& h = *f4.w->uaGrid;
  EXPECT_EQ(h.cell(6, 0), "d");
  EXPECT_EQ(row(h, 1, 6), (cells{"0"}));
  EXPECT_EQ(row(h, 2, 6), (cells{"0"}));
  EXPECT_EQ(row(h, 3, 6), (cells{"0"}));
  showpage(f4.w, f4.w->uaTabs, &h);
  EXPECT_EQ(shade(h, 6, 2, 10, 10), 128);
  EXPECT_EQ(shade(h, 6, 3, 10, 10), 128);
  EXPECT_GT(shade(h, 6, 1, 10, 10), 200);
  EXPECT_EQ(f4.w->uar2[3][4], 0);
  EXPECT_EQ(f4.w->uar2[1][4], 1);
}

TEST(unitarytables, svgchart) {
  uarun f1("unitary_f1.txt");
  const QStringList lines = svglines(f1.bench, f1.w);
  ASSERT_GE(lines.size(), 12);
  EXPECT_EQ(lines[0],
            "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.2\" "
            "xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
            "viewBox=\"0 0 170 160\" width=\"100%\" height=\"100%\">");
  EXPECT_EQ(lines[1],
            "<line x1=\"120\" x2=\"120\" y1=\"100\" y2=\"160\" stroke-width=\"0.5\" stroke=\"black\" />");
  EXPECT_EQ(lines[2],
            "<text transform=\"translate(117,96),rotate(90)\" font-size=\"12\" fill=\"black\" "
            "font-family=\"Arial\" text-anchor=\"end\">A</text>");
  EXPECT_EQ(lines[5],
            "<line x1=\"160\" x2=\"160\" y1=\"100\" y2=\"160\" stroke-width=\"0.5\" stroke=\"black\" />");
  EXPECT_EQ(lines[6].right(9), ">C</text>");
  EXPECT_EQ(lines[7],
            "<line x1=\"110\" y1=\"110\" y2=\"110\" x2=\"170\" stroke-width=\"0.5\" stroke=\"black\" />");
  EXPECT_EQ(lines[8],
            "<text x=\"85\" y=\"115\" font-size=\"16\" fill=\"black\" font-family=\"Arial\">3</text>");
  EXPECT_EQ(lines[9],
            "<rect x=\"152\" y=\"102\" width=\"16\" height=\"16\" fill=\"black\" stroke=\"none\" />");
  // Three rows of a line, a number and one square each.
  EXPECT_EQ(lines.size(), 1 + 6 + 9 + 1);
  EXPECT_EQ(lines.back(), "</svg>");
  EXPECT_EQ(lines[15],
            "<rect x=\"112\" y=\"142\" width=\"16\" height=\"16\" fill=\"black\" stroke=\"none\" />");
  // A save that fails says why, with the file's name.
  const QString nowhere = f1.bench.dir.filePath("missing/chart.svg");
  f1.bench.messages().clear();
  f1.bench.messages().queue(savefile{nowhere, "SVG (*.svg)"});
  f1.w->uasaveButton->click();
  EXPECT_EQ(f1.bench.messages().texts(),
            std::vector<QString>{"Error: Could not save \"" + nowhere + "\": No such file or directory"});

  // Markup characters in a name become references, so the file still reads as XML.
  uarun named(uasheet({"A&B<", "B\"", "C"}, {{"s1a", "S1", "001"},
                                             {"s1b", "S1", "010"},
                                             {"s1c", "S1", "100"},
                                             {"s2a", "S2", "001"},
                                             {"s2b", "S2", "010"},
                                             {"s2c", "S2", "100"}}));
  const QStringList escaped = svglines(named.bench, named.w);
  ASSERT_GE(escaped.size(), 5);
  EXPECT_TRUE(escaped[2].endsWith(">A&amp;B&lt;</text>")) << escaped[2].toStdString();
  EXPECT_TRUE(escaped[4].endsWith(">B&quot;</text>")) << escaped[4].toStdString();

  // F3 with discontinuities: y2 in UA 1 is crossed (column 3 after x1, x2 in the sorted order or
  // before them; its position is read from the table).
  uarun f3("unitary_f3.txt");
  f3.bench.setoption("observedCheck", "true");
  const int j = columnof(*f3.w->uaGrid, "y2") - 2;
  const QStringList crossed = svglines(f3.bench, f3.w);
  const int x = 20 * j + 92, y = 20 * 2 + 82;
  const QString first =
      QString("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke-width=\"1\" stroke=\"black\" />")
          .arg(x)
          .arg(y)
          .arg(x + 16)
          .arg(y + 16);
  const QString second =
      QString("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke-width=\"1\" stroke=\"black\" />")
          .arg(x + 16)
          .arg(y)
          .arg(x)
          .arg(y + 16);
  const qsizetype at = crossed.indexOf(first);
  ASSERT_GE(at, 0);
  EXPECT_EQ(crossed.value(at + 1), second);
  EXPECT_FALSE(crossed.contains(QString("<rect x=\"%1\" y=\"%2\" width=\"16\" height=\"16\" fill=\"black\" "
                                        "stroke=\"none\" />")
                                    .arg(x)
                                    .arg(y)));
}

TEST(unitarytables, correlationsreproducibilitydistributioncliques) {
  uarun f4("unitary_f4.txt");
  const Tresultgrid& corr = *f4.w->corrGrid;
  EXPECT_EQ(row(corr, 0), (cells{"Section", "Level", "First UA", "Last UA"}));
  EXPECT_EQ(row(corr, 1), (cells{"S1", "s1a", "3", "3"}));
  EXPECT_EQ(row(corr, 5), (cells{"S2", "s2b", "?", "?"}));
  EXPECT_EQ(corr.rowcount(), 6);

  uarun f3("unitary_f3.txt");
  TunitaryForm* w = f3.w;
  Tresultgrid& repro = *w->reproGrid;
  EXPECT_EQ(row(repro, 0, 1), (cells{"1", "2", "3", "4", "5"}));
  EXPECT_EQ(row(repro, 1), (cells{"2", "2", "2", "1", "0", "2"}));
  EXPECT_EQ(row(repro, 2), (cells{"1", "2", "2", "1", "2", "0"}));
  showpage(w, w->uaTabs, &repro);
  EXPECT_EQ(shade(repro, 1, 1, 10, 10), 0);
  EXPECT_EQ(shade(repro, 3, 1, 10, 10), 128);
  EXPECT_GT(shade(repro, 4, 1, 10, 10), 200);

  Tresultgrid& dist = *w->distributionGrid;
  EXPECT_EQ(w->taxdistribSpin->value(), 1);
  EXPECT_EQ(w->taxdistribSpin->maximum(), 4);
  EXPECT_EQ(w->taxLabel2->text(), "x1");
  EXPECT_EQ(w->taxLabel3->text(), "");
  EXPECT_EQ(row(dist, 0, 1), (cells{"1", "2", "3", "4", "5"}));
  EXPECT_EQ(row(dist, 2), (cells{"1", "2", "2", "0", "2", "0"}));
  EXPECT_EQ(row(dist, 1), (cells{"2", "0", "0", "0", "0", "0"}));
  // x2: in S3 only in a sample spanning both associations; in S4 in sample g, of UA 1 alone.
  w->taxdistribSpin->setValue(2);
  EXPECT_EQ(w->taxLabel2->text(), "x2");
  EXPECT_EQ(row(dist, 2), (cells{"1", "0", "0", "1", "2", "0"}));
  EXPECT_EQ(row(dist, 1), (cells{"2", "0", "0", "1", "1", "0"}));
  showpage(w, w->taxaTabs, &dist);
  EXPECT_EQ(shade(dist, 4, 2, 10, 10), 0);
  EXPECT_EQ(shade(dist, 3, 2, 10, 10), 128);
  EXPECT_GT(shade(dist, 1, 2, 10, 10), 200);

  uarun f2("unitary_f2.txt");
  Tresultgrid& cliq = *f2.w->maxcliqGrid;
  EXPECT_EQ(row(cliq, 0, 2), (cells{"A", "B", "C"}));
  EXPECT_EQ(row(cliq, 2), (cells{"1", "s2a", "0", "0", "1"}));
  EXPECT_EQ(row(cliq, 1), (cells{"2", "s2c*", "1", "1", "0"}));
  EXPECT_FALSE(f2.w->maxcliq_dictCheck->isChecked());
  EXPECT_FALSE(f2.w->maxcliq_dictCheck->isEnabled());
  EXPECT_EQ(cliq.headerrotation(), 90);
  showpage(f2.w, f2.w->cliquesTabs, &cliq);
  EXPECT_EQ(shade(cliq, 4, 2, 10, 10), 0);
  EXPECT_GT(shade(cliq, 2, 2, 10, 10), 200);
  EXPECT_EQ(shade(cliq, 2, 1, 10, 10), 0);
}

TEST(unitarytables, taxontables) {
  uarun f3("unitary_f3.txt");
  const Tresultgrid& co = *f3.w->cooccurGrid;
  EXPECT_EQ(row(co, 0),
            (cells{"Taxon 1", "Taxon 2", "Cooccurrences", "Superpositions", "Ratio", "FAD tax 1 (sol)"}));
  EXPECT_EQ(co.rowcount(), 3);
  EXPECT_EQ(row(co, 1), (cells{"x2", "x1", "1", "1", "1", "g"}));
  EXPECT_EQ(row(co, 2), (cells{"y2", "y1", "1", "1", "1", "h"}));
  const Tresultgrid& freq = *f3.w->taxfreqGrid;
  EXPECT_EQ(freq.colcount(), 2);
  EXPECT_EQ(row(freq, 0), (cells{"Taxon", "Localities"}));
  EXPECT_EQ(row(freq, 1), (cells{"x1", "3"}));
  EXPECT_EQ(row(freq, 2), (cells{"x2", "2"}));
  EXPECT_EQ(row(freq, 3), (cells{"y1", "3"}));
  EXPECT_EQ(row(freq, 4), (cells{"y2", "2"}));
  EXPECT_EQ(f3.w->virtualedgesGrid->rowcount(), 1);
  EXPECT_EQ(row(*f3.w->virtualedgesGrid, 0), (cells{"Taxon 1", "Taxon 2", "Frequency"}));

  uarun f2("unitary_f2.txt");
  EXPECT_EQ(f2.w->virtualedgesGrid->rowcount(), 2);
  EXPECT_EQ(row(*f2.w->virtualedgesGrid, 1), (cells{"B", "A", "1"}));
  // A and B count as co-occurring only because their order is contradicted: no section shows it.
  EXPECT_EQ(f2.w->cooccurGrid->rowcount(), 1);

  uarun f1("unitary_f1.txt");
  const Tresultgrid& dia = *f1.w->diachronGrid;
  EXPECT_EQ(row(dia, 0), (cells{"Taxon", "", "FADmin", "", "Section", "FADmax", "", "Section", "Da", "LADmin",
                                "", "Section", "LADmax", "", "Section", "Dd", "Dt"}));
  EXPECT_EQ(row(dia, 1),
            (cells{"1", "A", "1", "1", "1", "1", "1", "1", "0", "1", "1", "1", "1", "1", "1", "0", "0"}));
  EXPECT_EQ(dia.rowcount(), 4);

  uarun f4("unitary_f4.txt");
  const cells d = row(*f4.w->diachronGrid, 4);
  EXPECT_EQ(d[0], "4");
  EXPECT_EQ(d[1], "d");
  EXPECT_EQ(cells(d.begin() + 2, d.end()), cells(15, ""));
}

// F3's diachronism, worked by hand from the correlations of its samples: x2 appears in UAs 1-2 (S3)
// and UA 1 alone (S4), y2 in UAs 1-2 (S3) and UA 2 (S5), y1 in UA 2 in S1, S2 and S5.
TEST(unitarytables, diachronismranges) {
  uarun f3("unitary_f3.txt");
  const Tresultgrid& dia = *f3.w->diachronGrid;
  // x2: FADmin (1,1) of S4 is below (1,2) of S3 on the second key; FADmax (1,2) in S3; Da = 1 - 1.
  EXPECT_EQ(row(dia, 2),
            (cells{"2", "x2", "1", "1", "4", "1", "2", "3", "0", "1", "1", "4", "1", "2", "3", "0", "0"}));
  // y2: (1,2) in S3 and (2,2) in S5; on the equal upper end the larger lower one is FADmax.
  EXPECT_EQ(row(dia, 4),
            (cells{"4", "y2", "1", "2", "3", "2", "2", "5", "0", "1", "2", "3", "2", "2", "5", "0", "0"}));
  // y1 in UA 2 everywhere: ties keep the first section.
  EXPECT_EQ(row(dia, 3),
            (cells{"3", "y1", "2", "2", "1", "2", "2", "1", "0", "2", "2", "1", "2", "2", "1", "0", "0"}));
}

TEST(unitarytables, cliquetables) {
  uarun f3("unitary_f3.txt");
  TunitaryForm* w = f3.w;
  const Tresultgrid& stats = *w->statsGrid;
  EXPECT_EQ(row(stats, 0), (cells{"Clique", "Z", "Zfrac", "D", "Dfrac", "V", "Vfrac", "C", "Cfrac"}));
  EXPECT_EQ(row(stats, 1), (cells{"h", "0", "0", "1", "0.5", "0", "0", "1", "0.5"}));
  EXPECT_EQ(row(stats, 2), (cells{"g", "0", "0", "1", "0.5", "0", "0", "1", "0.5"}));
  const Tresultgrid& con = *w->contrasGrid;
  EXPECT_EQ(row(con, 0), (cells{"Clique i", "Clique j", "i below j", "j below i", "Ratio", "Details"}));
  EXPECT_EQ(row(con, 1), (cells{"2: h", "1: g", "1", "1", "1", "<a href=\"1\">Click</a>"}));
  EXPECT_EQ(w->contralist->front().ratio, 1.0);
  EXPECT_EQ(row(*w->realarcsGrid, 0), (cells{"UA above", "UA below", "Frequency"}));
  EXPECT_EQ(w->realarcsGrid->rowcount(), 2);
  EXPECT_EQ(row(*w->realarcsGrid, 1), (cells{"2", "1", "1"}));

  uarun f1("unitary_f1.txt");
  EXPECT_EQ(f1.w->realarcsGrid->rowcount(), 3);
  EXPECT_EQ(row(*f1.w->realarcsGrid, 1), (cells{"3", "2", "1"}));
  EXPECT_EQ(row(*f1.w->realarcsGrid, 2), (cells{"2", "1", "1"}));
  const Tresultgrid& path = *f1.w->longestGrid;
  EXPECT_EQ(path.fixedrows(), 0);
  EXPECT_EQ(path.rowcount(), 3);
  EXPECT_EQ(row(path, 0), (cells{"1", "s2a"}));
  EXPECT_EQ(row(path, 1), (cells{"2", "s2b"}));
  EXPECT_EQ(row(path, 2), (cells{"3", "s2c"}));
  for (const Tresultgrid* g : {f1.w->cherryGrid, f1.w->unmergedGrid}) {
    EXPECT_EQ(g->rowcount(), 1);
    EXPECT_EQ(row(*g, 0), (cells{"", ""}));
  }
  uarun f4("unitary_f4.txt");
  for (const Tresultgrid* g : {f4.w->cherryGrid, f4.w->unmergedGrid}) {
    EXPECT_EQ(g->rowcount(), 1);
    EXPECT_EQ(row(*g, 0), (cells{"4", "s2b"}));
  }
}

// Window states set up by hand: contradictions of chosen counts, and a run of a single association.
TEST(unitarytables, contradictionsorderandweight) {
  uabench bench;
  TunitaryForm* w = bench.open(fixturefile("unitary_f1.txt"));
  ASSERT_TRUE(w);
  // 2 / 6 x 2 for each clique of the pair.
  EXPECT_EQ(formatnumber(contradictionweight(2, 6), 4), "0.6667");
  EXPECT_EQ(formatnumber(contradictionweight(6, 2), 4), "0.6667");
  EXPECT_EQ(contradictionratio(3, 3), 1.0);
  EXPECT_EQ(contradictionratio(0, 4), 1.0);
  w->contralist = std::make_unique<std::vector<contraT>>();
  auto add = [&](const char* name, int a, int b) {
    contraT c;
    c.levelabel1 = name;
    c.levelabel2 = "q";
    c.cliq1 = 3, c.cliq2 = 1;
    c.ibelowj = a, c.jbelowi = b;
    w->contralist->push_back(c);
  };
  add("a", 2, 6);
  add("b", 5, 5);
  add("c", 6, 4);
  add("d", 1, 1);
  w->fillcontrasgrid();
  std::vector<QString> order;
  for (const contraT& c : *w->contralist)
    order.push_back(c.levelabel1);
  EXPECT_EQ(order, (std::vector<QString>{"b", "d", "c", "a"}));
  EXPECT_EQ(row(*w->contrasGrid, 1, 0, 4), (cells{"3: b", "1: q", "5", "5", "1"}));
  EXPECT_EQ(row(*w->contrasGrid, 3, 0, 5),
            (cells{"3: c", "1: q", "6", "4", "0.6667", "<a href=\"3\">Click</a>"}));
  EXPECT_EQ(w->contrasGrid->cell(4, 4), "0.3333");

  w->numspecies = 2;
  w->BGI = std::make_unique<Tlevellist>();
  newlevel(*w->BGI, 0, 1, 0);
  w->fillrealarcsgrid();
  EXPECT_EQ(w->realarcsGrid->rowcount(), 1);
  EXPECT_EQ(row(*w->realarcsGrid, 0), (cells{"UA above", "UA below", "Frequency"}));
}

TEST(unitarytables, dictionarynames) {
  uabench bench;
  // File > Open, not the bench's own open of a sheet text.
  bench.workbench::open(QString(LUMO_TEST_DATA) + "/unitary_dict.dat");
  ASSERT_EQ(bench.mainform().dictionarynum, 3);
  TunitaryForm* w = bench.run("all");
  ASSERT_TRUE(w);
  bench.compute(w);
  EXPECT_TRUE(w->dictCheck->isEnabled());
  EXPECT_FALSE(w->dictCheck->isChecked());
  Tresultgrid& g = *w->uaGrid;
  EXPECT_EQ(row(g, 0, 3), (cells{"T1", "T2", "T3"}));
  bench.setoption("dictCheck", "true");
  // The first entry of a code counts; a code without an entry keeps its name.
  EXPECT_EQ(row(g, 0, 3), (cells{"Alpha", "Beta", "T3"}));
  EXPECT_EQ(g.horizontalHeader()->height(), 128);
  EXPECT_EQ(row(g, 1), (cells{"3", "1", "2", "0", "0", "1"}));
  const Tresultgrid& freq = *w->taxfreqGrid;
  EXPECT_EQ(freq.colcount(), 3);
  EXPECT_EQ(row(freq, 0), (cells{"Taxon", "", "Localities"}));
  EXPECT_EQ(row(freq, 2), (cells{"T2", "Beta", "2"}));
  EXPECT_EQ(w->taxLabel2->text(), "T1");
  EXPECT_EQ(w->taxLabel3->text(), "Alpha");
  bench.setoption("dictCheck", "false");
  EXPECT_EQ(g.horizontalHeader()->height(), 80);
  EXPECT_EQ(row(g, 0, 3), (cells{"T1", "T2", "T3"}));
  // The SVG file takes the names the table shows.
  bench.setoption("dictCheck", "true");
  const QStringList lines = svglines(bench, w);
  ASSERT_GE(lines.size(), 3);
  EXPECT_TRUE(lines[2].endsWith(">Alpha</text>"));

  uarun plain("unitary_f1.txt");
  EXPECT_FALSE(plain.w->dictCheck->isEnabled());
  EXPECT_FALSE(plain.w->dictCheck->isChecked());
}

// Horizons far down the list: 10,050 sections of one horizon each, the last alone holding both taxa.
TEST(unitarytables, cooccurrencesbeyondmanyhorizons) {
  constexpr int count = 10050;
  uabench bench;
  TunitaryForm* w = bench.open(fixturefile("unitary_f1.txt"));
  ASSERT_TRUE(w);
  // The first two taxa of the sheet, A and B, stand for t1 and t2.
  w->numspecies = 2;
  w->BGB = std::make_unique<Tlevellist>();
  for (int s = 1; s <= count; ++s) {
    levelP h = newlevel(*w->BGB, s, 1, s);
    h->levelabel = QString("h%1").arg(s);
    if (s == count) includeset16(h->taxa, 1), includeset16(h->taxa, 2);
  }
  w->BGDOrig.setlength(3, 3, 0);
  w->BGDOrig[2][1] = w->BGDOrig[1][2] = -1;
  w->cooccurfillgrid();
  ASSERT_EQ(w->cooccurGrid->rowcount(), 2);
  EXPECT_EQ(row(*w->cooccurGrid, 1), (cells{"B", "A", "1", "1", "1", "h10050"}));
}

}  // namespace test_unitarytables
