// lumo-probe drives what a user drives: the values of every tab, the file types of the save dialogs,
// the text import's choices, the buttons of the command's own window and its tool bar, Stop, and
// the messages of the numeric routines.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>

#include "support/filefixture.h"
#include "support/proberun.h"
#include "support/testdata.h"

using namespace lumo::test;

namespace test_probedriving {

// The spreadsheet's block after "## sheet".
QString sheetof(const proberun& r) { return r.out.mid(r.out.indexOf("## sheet\n")); }

QString remove4x3() { return QString(LUMO_TEST_DATA) + "/remove4x3.dat"; }

// Four taxa, three binary characters. By hand: the shortest tree ((t1,t2),(t3,t4)) takes 1 + 1 + 2
// = 4 steps, each other tree 5; the minimum is one step a character, M = 3; on the bush each
// character takes min(2, 2) = 2 steps, G = 6. CI = M/L = 0.75, RI = (G - L)/(G - M) = 2/3.
TEST(probedriving, labelsofeverytab) {
  QTemporaryDir dir;
  const QString file =
      writefile(dir.filePath("taxa.txt"),
                "\t-\t-\t-\n\tc1\tc2\tc3\nt1\t0\t0\t0\nt2\t0\t0\t1\nt3\t1\t1\t0\nt4\t1\t1\t1\n");
  proberun r = probe({file, "--type", "rownameRadio=true", "--type", "columntypeRadio=true", "--command",
                      "Multivariate/Phylogenetic/Parsimony (cladistic)", "--click", "computeButton"});
  ASSERT_EQ(r.status, 0) << r.out.toStdString() << r.err.toStdString();
  // The tree's figures are on "Trees", not on the current tab "Search", whose labels are named too.
  EXPECT_EQ(probelabel(r.out, "Trees/lengthLabel"), "4") << r.out.toStdString();
  EXPECT_EQ(probelabel(r.out, "Trees/ensembleCILabel").toDouble(), 0.75);
  EXPECT_NEAR(probelabel(r.out, "Trees/ensembleRILabel").toDouble(), 2.0 / 3, 1e-4);
  EXPECT_EQ(probelabel(r.out, "Search/sLabel"), "4");
  // A label is printed once, under its tab only.
  EXPECT_EQ(r.out.count("lengthLabel\n"), 1);
  EXPECT_FALSE(r.out.contains("## label lengthLabel\n"));
}

// A save dialog takes the type the name's extension names: each writer, read back.
TEST(probedriving, saveastypefromextension) {
  QTemporaryDir dir;
  auto save = [&](const QString& from, const QString& name, QStringList more = {}) {
    proberun r = probe(QStringList{from} + more +
                       QStringList{"--command", "File/Save as ...", "--answer", dir.filePath(name)});
    EXPECT_EQ(r.status, 0) << name.toStdString() << ": " << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath(name))) << QDir(dir.path()).entryList().join(' ').toStdString();
  };
  auto reopen = [&](const QString& name, QStringList more = {}) {
    return sheetof(probe(QStringList{dir.filePath(name)} + more +
                         QStringList{"--command", "Edit/Select all", "--sheet"}));
  };
  const QString rows = "1\tBlack\tDot\tr1\t1\t2\t3\r\n2\tBlack\tDot\tr2\t4\t5\t6\r\n";
  for (const char* name : {"out.nex", "out.nts"}) {
    save(remove4x3(), name);
    EXPECT_TRUE(reopen(name).contains(rows)) << name << ": " << reopen(name).toStdString();
  }
  // TPS holds landmarks: the first two columns as one point per row.
  save(remove4x3(), "out.tps");
  EXPECT_TRUE(reopen("out.tps").contains("1\tBlack\tDot\tr1\t1\t2\r\n")) << reopen("out.tps").toStdString();
  // The workbook's attribute columns and type row are read back as the Excel settings choose.
  save(remove4x3(), "out.xls");
  EXPECT_TRUE(
      reopen("out.xls", {"--type", "rowcolorRadio=true", "--type", "columntypeRadio=true"}).contains(rows));
  // The text writer's columns are cut at blanks.
  save(remove4x3(), "out.txt");
  const QByteArray bytes = readfile(dir.filePath("out.txt"));
  QStringDecoder decode(QStringDecoder::encodingForData(bytes).value_or(QStringDecoder::Utf8));
  const QString text = decode(bytes);
  static const QRegularExpression blanks("\\s+");
  QStringList cut;
  for (const QString& line : text.split('\n'))
    cut << line.split(blanks, Qt::SkipEmptyParts).join(' ');
  EXPECT_TRUE(cut.contains("Black Dot r2 4 5 6")) << text.toStdString();
  // FASTA: a name line and the sequence.
  const QString fasta = writefile(dir.filePath("in.fas"), ">s1\nACGT\n>s2\nAGGT\n");
  save(fasta, "out.fas");
  EXPECT_TRUE(readfile(dir.filePath("out.fas")).startsWith(">s1"))
      << readfile(dir.filePath("out.fas")).constData();
  EXPECT_TRUE(readfile(dir.filePath("out.fas")).contains("AGGT"));
  // Nothing went to the native file under the names typed.
  EXPECT_FALSE(QFile::exists(dir.filePath("out.dat")));

  // A type chosen by --type names the file when the name has no extension; one the dialog lacks
  // cancels it.
  save(remove4x3(), "book.xls", {"--type", "Save=Excel (*.xls)"});
  QFile::remove(dir.filePath("book.xls"));
  proberun r = probe({remove4x3(), "--type", "Save=Word (*.doc)", "--command", "File/Save as ...", "--answer",
                      dir.filePath("book")});
  EXPECT_TRUE(r.out.contains("offers no type \"Word (*.doc)\"")) << r.out.toStdString();
  EXPECT_TRUE(QDir(dir.path()).entryList({"book*"}).isEmpty());
}

// A graph's "Save as..." writes the format the name's extension names.
TEST(probedriving, graphsaveastypefromextension) {
  QTemporaryDir dir;
  for (const char* name : {"pie.pdf", "pie.svg", "pie.png"}) {
    proberun r = probe({remove4x3(), "--command", "Plot/Pie chart", "--click", "graphsetButton", "--click",
                        "expImageButton", "--answer", dir.filePath(name)});
    ASSERT_EQ(r.status, 0) << name << ": " << r.out.toStdString() << r.err.toStdString();
    const QByteArray bytes = readfile(dir.filePath(name));
    if (QString(name).endsWith(".pdf"))
      EXPECT_TRUE(bytes.startsWith("%PDF-")) << name;
    else if (QString(name).endsWith(".svg"))
      EXPECT_TRUE(bytes.contains("<svg")) << name;
    else
      EXPECT_EQ(QImage::fromData(bytes, "PNG").isNull(), false) << name;
  }
}

// The text import's choices: a CSV split at commas, a table split at blanks; TAB chosen leaves each
// line of the CSV in one cell, and with no choice given the dialog's own guess splits it at commas.
TEST(probedriving, textimportchoices) {
  QTemporaryDir dir;
  const QString csv = writefile(dir.filePath("t.csv"), "name,a,b\r\nr1,1.5,2\r\nr2,3,4.25\r\n");
  const QString blank = writefile(dir.filePath("t.txt"), "name  a   b\r\nr1  1.5  2\r\nr2 3\t4.25\r\n");
  const QString rows = "Name\t\t\tname\ta\tb\r\n1\tBlack\tDot\tr1\t1.5\t2\r\n2\tBlack\tDot\tr2\t3\t4.25\r\n";
  for (const auto& [file, choice] :
       {std::pair{csv, "commaRadio=true"}, std::pair{blank, "whitespaceRadio=true"}}) {
    proberun r = probe({file, "--type", choice, "--command", "Edit/Select all", "--sheet"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(sheetof(r).contains(rows)) << choice << ": " << sheetof(r).toStdString();
  }
  EXPECT_TRUE(sheetof(probe({csv, "--type", "tabRadio=true", "--command", "Edit/Select all", "--sheet"}))
                  .contains("Name\t\t\tname,a,b\r\n"));
  EXPECT_TRUE(sheetof(probe({csv, "--command", "Edit/Select all", "--sheet"})).contains(rows));
}

// The steps run in the order given: a panel's controls, made by "Add panel", can be set after it,
// and its "X start:" and "X end:" then hold the range of the column chosen. Before the button
// there is no such control.
TEST(probedriving, stepsinthegivenorder) {
  QTemporaryDir dir;
  const QString file =
      writefile(dir.filePath("core.txt"), "\tDepth\tPinus\nS1\t0\t30\nS2\t10\t55\nS3\t20\t45\n");
  const QStringList chart{file, "--command", "Stratigraphy/Stratigraphic chart"};
  proberun r = probe(
      chart + QStringList{"--click", "addgraphButton", "--set", "dataCombo=Pinus", "--svg", dir.path()});
  ASSERT_EQ(r.status, 0) << r.out.toStdString() << r.err.toStdString();
  EXPECT_EQ(probelabel(r.out, "xstartEdit"), "30");
  EXPECT_EQ(probelabel(r.out, "xendEdit"), "55");
  // The chart's own picture is written with the window's graphs.
  QFile svg(dir.filePath("PaintBox1.svg"));
  ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
  EXPECT_TRUE(svg.readAll().contains("<svg"));
  r = probe(chart + QStringList{"--set", "dataCombo=Pinus", "--click", "addgraphButton"});
  EXPECT_EQ(r.status, 2) << r.out.toStdString();
  EXPECT_TRUE(r.err.contains("\"dataCombo\"")) << r.err.toStdString();
}

// A button or control the command's window lacks ends the run with status 2, also when another
// window (the script window, made at start) has one of that name.
TEST(probedriving, unknownobjectnamefails) {
  const QStringList cases[] = {
      {"--click", "noSuchButton"}, {"--set", "noSuchBox=1"}, {"--click", "runSpeedButton"}};
  for (const QStringList& c : cases) {
    proberun r = probe(QStringList{remove4x3(), "--command", "Plot/Pie chart"} + c);
    EXPECT_EQ(r.status, 2) << c.join(' ').toStdString();
    const QString name = c[1].section('=', 0, 0);
    EXPECT_TRUE(r.err.contains("the window \"Pie chart\" has no ")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("\"" + name + "\"")) << r.err.toStdString();
    EXPECT_FALSE(r.out.contains("## window Script output"));
  }
}

// A tool bar's action is pressed by its objectName: Measure on image's "Open" asks for the image.
TEST(probedriving, toolbaraction) {
  QTemporaryDir dir;
  const QString image = dir.filePath("dot.png");
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(Qt::white);
  ASSERT_TRUE(picture.save(image));
  proberun r = probe(
      {remove4x3(), "--command", "Geometry/Measure on image", "--click", "openAction", "--answer", image});
  EXPECT_EQ(r.status, 0) << r.out.toStdString() << r.err.toStdString();
  EXPECT_FALSE(r.out.contains("no --answer left")) << r.out.toStdString();
  r = probe({remove4x3(), "--command", "Geometry/Measure on image", "--click", "openAction", "--answer",
             writefile(dir.filePath("no.png"), "text")});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.out.contains("message: Error: Could not open file")) << r.out.toStdString();
}

// The results up to the labels (the options a run's steps change are among those).
QString results(const QString& out) { return out.left(out.indexOf("## label ")); }

// Stop pressed in a long run leaves what the window showed before it: the first run's 9999
// permutations, not the million of the stopped one.
TEST(probedriving, stoppedrunleavesearlierresults) {
  QTemporaryDir dir;
  QString text = "\t-\t-\tGroup\n\tx\ty\tg";
  for (int i = 1; i <= 300; ++i)
    text += QString("\nr%1\t%2\t%3\t%4")
                .arg(i)
                .arg(i * 37 % 101)
                .arg(i * 53 % 97 + i % 2 * 5)
                .arg(i % 2 ? "a" : "b");
  const QString file = writefile(dir.filePath("groups.txt"), text.toUtf8());
  const QStringList open = {file,
                            "--type",
                            "rownameRadio=true",
                            "--type",
                            "columntypeRadio=true",
                            "--command",
                            "Multivariate/Tests/One-way ANOSIM"};
  proberun first = probe(open);
  ASSERT_EQ(first.status, 0) << first.err.toStdString();
  ASSERT_TRUE(first.out.contains("Permutation N:\t9999")) << first.out.toStdString();
  proberun stopped = probe(
      open + QStringList{"--set", "nNumber=1000000", "--click", "recomputeButton", "--stop-after", "300"});
  ASSERT_EQ(stopped.status, 0) << stopped.out.toStdString() << stopped.err.toStdString();
  EXPECT_FALSE(stopped.err.contains("no run was left to stop")) << stopped.err.toStdString();
  EXPECT_FALSE(stopped.out.contains("## still running"));
  EXPECT_EQ(results(stopped.out), results(first.out));
  EXPECT_EQ(probelabel(stopped.out, "Summary/nNumber"), "1000000");
  // A run that ends before the time has nothing to stop, and says so.
  proberun quick = probe(open + QStringList{"--stop-after", "60000"});
  EXPECT_EQ(quick.status, 0);
  EXPECT_TRUE(quick.err.contains("no run was left to stop after 60000 ms")) << quick.err.toStdString();
  EXPECT_EQ(results(quick.out), results(first.out));
  for (const char* bad : {"-1", "x", "1.5"})
    EXPECT_EQ(probe(open + QStringList{"--stop-after", bad}).status, 2) << bad;
}

// The numeric routines' messages reach the probe as the program shows them.
TEST(probedriving, numericmessages) {
  QTemporaryDir dir;
  // Rows 1 and 2 share no known value.
  const QString file = writefile(dir.filePath("gaps.txt"), "x\ta\tb\r\nr1\t1\t?\r\nr2\t?\t2\r\nr3\t3\t4\r\n");
  proberun r = probe({file, "--command", "Multivariate/Clustering/Classical clustering"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.out.contains("message: Error: Matrix contains pairs of rows with no common known values"))
      << r.out.toStdString();
}

// What a script writes, tabulates and draws is printed and written as the window's own results.
TEST(probedriving, scriptoutput) {
  QTemporaryDir dir;
  proberun r = probe({remove4x3(), "--command", "Script/Open scripting", "--set",
                      "TMSFMXMemo1=textout(1.5); textout('two'); tablesize(2, 2); tableout(1, 1, 'x');"
                      " drawline(0, 0, 1, 1, red)",
                      "--click", "runSpeedButton", "--svg", dir.path()});
  ASSERT_EQ(r.status, 0) << r.out.toStdString() << r.err.toStdString();
  const QString out = r.out.mid(r.out.indexOf("## window Script output\n"));
  EXPECT_TRUE(out.startsWith("## window Script output\n## text Memo1\n1.5\ntwo\n")) << r.out.toStdString();
  EXPECT_TRUE(out.contains("## grid TMSFMXGrid1\n\t\r\n\tx\r\n")) << out.toStdString();
  const QByteArray svg = readfile(dir.filePath("PaintBox1.svg"));
  EXPECT_TRUE(svg.contains("<svg")) << QDir(dir.path()).entryList().join(' ').toStdString();
  // Without a run the window is not shown, and nothing of it is printed.
  EXPECT_FALSE(probe({remove4x3(), "--command", "Script/Open scripting"}).out.contains("## window"));
}

}  // namespace test_probedriving
