#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <vector>

#include "analyses/calibration/cabfacUnit.h"
#include "analyses/calibration/cabfacfile.h"
#include "analyses/calibration/cabreconUnit.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "numlib/numtext.h"
#include "numlib/randomgenerators.h"
#include "ordinationtesting.h"
#include "support/commandbench.h"
#include "support/taskbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_cabfac {

const char* const cabfacpath = "Multivariate/Ordination/Factor analysis (CABFAC)";
const char* const reconpath = "Multivariate/Calibration/Reconstruction from CABFAC";

// The calibration fixture: data column A is Temp, B..G the taxa T1..T6; rows 1..20 the modern samples
// m1..m20, rows 21..23 the downcore samples d1..d3 (Temp blank).
struct cabfacbench : taskbench<TcabfacForm> {
  cabfacbench() : taskbench<TcabfacForm>(cabfacpath) { sheet(datafixture("calibration.txt")); }
  // Runs the command on range answering the question with Yes (true), No (false) or Cancel.
  TcabfacForm* open(const QString& range, answer a) {
    messages().queue(std::move(a));
    return run(range);
  }
  QString label(const char* name) { return qobject_cast<QLabel*>(control(name))->text(); }
  Tresultgrid* grid(const char* name) { return qobject_cast<Tresultgrid*>(control(name)); }
  TcabreconForm* reconstruct(const QString& range, const QString& file) {
    EXPECT_TRUE(select(range));
    messages().queue(file);
    EXPECT_EQ(command(reconpath).status, outcome::ran);
    EXPECT_TRUE(waitidle());
    processevents();
    for (QWidget* w : windowsinorder())
      if (auto* r = qobject_cast<TcabreconForm*>(w)) return r;
    return nullptr;
  }
};

QStringList row(const Tresultgrid* g, int r) {
  QStringList s;
  for (int c = 0; c < g->colcount(); ++c)
    s << g->cell(c, r);
  return s;
}

QByteArray readall(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString save(cabfacbench& bench, const QString& path) {
  bench.messages().queue(path);
  EXPECT_TRUE(bench.click("saveButton"));
  return path;
}

// Expected numbers from R on the modern rows: svd of the row-normalised taxa gives the eigenvalues
// (d^2) and U D; since the fitted quadratic does not depend on the varimax rotation,
// lm.fit(cbind(1, squares, products, linear terms of (U D)[, 1:k]), Temp) gives the fit, and the same
// refitted from the svd of the 19 training rows gives leave-one-out.
TEST(cabfac, modernsampleswithtemperature) {
  cabfacbench bench;
  TcabfacForm* w = bench.open("A1:G20", true);
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_EQ(bench.messages().questions,
            std::vector<QString>{"Does first column contain environmental data?"});
  EXPECT_EQ(w->windowTitle(), "CABFAC factor analysis");
  QStringList tabs;
  for (int i = 0; i < w->TabControl1->count(); ++i)
    tabs << w->TabControl1->tabText(i);
  EXPECT_EQ(tabs, QStringList({"Summary", "Scatter plot", "Factors", "Score plot", "Scores",
                               "Reconstruction plot", "Reconstruction"}));

  const Tresultgrid* summary = bench.grid("summaryGrid");
  ASSERT_EQ(summary->rowcount(), 7);
  EXPECT_EQ(row(summary, 0), QStringList({"PC", "Eigenvalue", "% variance"}));
  const QStringList eig = {"10.002", "5.3704", "2.9497", "1.2459", "0.39125", "0.041209"};
  const QStringList pct = {"50.01", "26.85", "14.75", "6.23", "1.96", "0.21"};
  for (int r = 1; r <= 6; ++r)
    EXPECT_EQ(row(summary, r), QStringList({QString::number(r), eig[r - 1], pct[r - 1]}));
  EXPECT_EQ(w->factorsSpin->value(), 4);
  EXPECT_EQ(w->factorsSpin->maximum(), 6);
  for (const char* c : {"pc1Combo", "pc2Combo", "compoCombo"}) {
    auto* combo = qobject_cast<QComboBox*>(bench.control(c));
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
      items << combo->itemText(i);
    EXPECT_EQ(items, QStringList({"Fac 1", "Fac 2", "Fac 3", "Fac 4"})) << c;
  }

  // A rotation keeps each sample's sum of squares over the factors: R sum((U D)[1, 1:4]^2).
  double ss = 0;
  for (int c = 1; c <= 4; ++c)
    ss += w->model.F[1][c] * w->model.F[1][c];
  EXPECT_NEAR(ss, 0.978407, 1e-6);
  const Tresultgrid* factors = bench.grid("factorsGrid");
  EXPECT_EQ(row(factors, 0), QStringList({"", "Factor 1", "Factor 2", "Factor 3", "Factor 4"}));
  EXPECT_EQ(factors->cell(0, 1), "m1");
  // The scores are orthonormal columns times the root of the 6 taxa (to the varimax routine's
  // rounded cosines).
  const Tresultgrid* scores = bench.grid("scoresGrid");
  ASSERT_EQ(scores->rowcount(), 7);
  EXPECT_EQ(scores->cell(0, 1), "T1");
  for (int c = 1; c <= 4; ++c) {
    double s = 0;
    for (int j = 1; j <= 6; ++j)
      s += w->A[j][c] * w->A[j][c];
    EXPECT_NEAR(s, 6, 1e-6);
  }

  EXPECT_EQ(w->model.b.length() - 1, 15);
  const Tresultgrid* recon = bench.grid("reconGrid");
  ASSERT_EQ(recon->rowcount(), 21);
  EXPECT_EQ(row(recon, 0), QStringList({"", "Temp", "Reconstructed", "Residual"}));
  EXPECT_EQ(row(recon, 1), QStringList({"m1", "6.75", "6.7531", "0.0030998"}));
  EXPECT_EQ(bench.label("r2Label"), "0.99977");
  EXPECT_EQ(bench.label("rmsepLabel"), "0.08711");
  bench.setoption("crossvalCombo", "Leave one out");
  EXPECT_EQ(bench.label("r2Label"), "0.99179");
  EXPECT_EQ(bench.label("rmsepLabel"), "0.5255");

  bench.setoption("crossvalCombo", "None");
  bench.setoption("factorsSpin", "2");
  EXPECT_EQ(w->model.b.length() - 1, 6);
  EXPECT_EQ(bench.label("r2Label"), "0.99557");
  EXPECT_EQ(bench.label("rmsepLabel"), "0.3807");
  // Exactly one item per factor after a recompute.
  EXPECT_EQ(w->pc1Combo->count(), 2);
  EXPECT_EQ(w->compoCombo->count(), 2);
  EXPECT_TRUE(bench.messages().messages.empty());
}

TEST(cabfac, withoutenvironmentalcolumnnotransferfunction) {
  cabfacbench bench;
  TcabfacForm* w = bench.open("B1:G20", false);
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(w->saveButton->isEnabled());
  EXPECT_FALSE(w->TabControl1->isTabEnabled(5));
  EXPECT_FALSE(w->TabControl1->isTabEnabled(6));
  EXPECT_TRUE(w->model.b.empty());
  EXPECT_EQ(bench.grid("summaryGrid")->cell(1, 1), "10.002");
  EXPECT_EQ(bench.grid("scoresGrid")->cell(0, 1), "T1");
}

TEST(cabfac, badinput) {
  {
    cabfacbench bench;
    TcabfacForm* w = bench.open("A1:G20", cancel{});
    EXPECT_FALSE(w && w->isVisible());
    EXPECT_TRUE(bench.messages().messages.empty());
  }
  {
    cabfacbench bench;
    bench.open("A1:G10", true);
    EXPECT_EQ(bench.messages().texts(),
              std::vector<QString>{"Error: Too few samples for this number of factors"});
    auto* w = qobject_cast<TcabfacForm*>(bench.commandwindow());
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->saveButton->isEnabled());
    EXPECT_EQ(bench.grid("reconGrid")->rowcount(), 0);
    bench.messages().clear();
    bench.setoption("factorsSpin", "2");
    EXPECT_TRUE(bench.messages().messages.empty());
    EXPECT_TRUE(w->saveButton->isEnabled());
    // R: the k = 2 fit of m1..m10.
    EXPECT_EQ(bench.label("r2Label"), "0.99435");
  }
  struct badcase {
    const char* range;
    bool env;
    const char* message;
  };
  for (const badcase& c : {badcase{"A20:G21", true, "Error: Missing values not supported"},
                           badcase{"A1:C1", true, "Error: At least 2 rows and 2 columns required"},
                           badcase{"A1:B20", true, "Error: At least 2 rows and 2 columns required"}}) {
    cabfacbench bench;
    TcabfacForm* w = bench.open(c.range, c.env);
    EXPECT_FALSE(w && w->isVisible()) << c.range;
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{c.message}) << c.range;
  }
  // m1's taxa sit in grid columns 5..10 of grid row 3.
  cabfacbench bench;
  for (int c = 5; c <= 10; ++c)
    bench.typeincell(c, 3, "0");
  TcabfacForm* w = bench.open("A1:G5", true);
  EXPECT_FALSE(w && w->isVisible());
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: Row m1 has sum zero - please remove"});
}

TEST(cabfac, foldsandpermutation) {
  // trunc((f - 1) (n / K) + 1) in floating point.
  struct boundcase {
    int n, K;
    std::vector<std::int32_t> bounds;
  };
  for (const boundcase& c :
       {boundcase{5, 2, {1, 3, 6}}, boundcase{20, 10, {1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21}},
        boundcase{7, 5, {1, 2, 3, 5, 6, 8}}, boundcase{4, 4, {1, 2, 3, 4, 5}}})
    EXPECT_EQ(elements(cabfacfoldbounds(c.n, c.K)), c.bounds) << c.n << " " << c.K;

  // The exchanges run from r = n down to 3: n - 2 draws, and a permutation of 1..n.
  setrandomseed(-7);
  const TarrayI perm = cabfacpermutation(20);
  std::vector<std::int32_t> sorted = elements(perm);
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < 20; ++i)
    EXPECT_EQ(sorted[static_cast<std::size_t>(i)], i + 1);
  const double next = uniformrandom();
  setrandomseed(-7);
  for (int i = 0; i < 18; ++i)
    uniformrandom();
  EXPECT_EQ(next, uniformrandom());
  // Two samples are never exchanged.
  setrandomseed(-7);
  EXPECT_EQ(elements(cabfacpermutation(2)), (std::vector<std::int32_t>{1, 2}));
}

// R: the k = 2 model fitted to the even modern rows alone (svd of their scaled taxa), predicting
// m1, m3 and m19.
TEST(cabfac, foldfitrebuildsthemodelfromthetrainingrows) {
  cabfacbench bench;
  TcabfacForm* w = bench.open("A1:G20", true);
  ASSERT_TRUE(w);
  const Tcabfacmodel before = w->model;
  std::vector<int> train;
  for (int i = 2; i <= 20; i += 2)
    train.push_back(i);
  TarrayD recon(21, 0.0);
  cabfacfoldfit(w->arr->arr, 6, 2, train, {1, 3, 19}, recon);
  EXPECT_NEAR(recon[1], 7.47874547, 1e-6);
  EXPECT_NEAR(recon[3], 8.61591824, 1e-6);
  EXPECT_NEAR(recon[19], 24.40168893, 1e-6);
  EXPECT_EQ(recon[2], 0.0);
  // Fewer training rows than the 6 coefficients: the missing value, without a message.
  cabfacfoldfit(w->arr->arr, 6, 2, {2, 4, 6, 8, 10}, {1}, recon);
  EXPECT_EQ(recon[1], missingvalue);
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_EQ(elements(w->model.b), elements(before.b));

  // Any cross-validation leaves the model as it was: the saved file is the same byte for byte.
  QTemporaryDir dir;
  const QByteArray first = readall(save(bench, dir.filePath("a.txt")));
  ASSERT_FALSE(first.isEmpty());
  for (const char* choice : {"5-fold", "Leave one out", "2-fold"}) {
    setrandomseed(-3);
    bench.setoption("crossvalCombo", choice);
    // Every choice draws the n - 2 numbers of the permutation.
    const double next = uniformrandom();
    setrandomseed(-3);
    for (int i = 0; i < 18; ++i)
      uniformrandom();
    EXPECT_EQ(next, uniformrandom()) << choice;
    bench.setoption("crossvalCombo", "None");
  }
  EXPECT_EQ(readall(save(bench, dir.filePath("b.txt"))), first);
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>{});
}

TEST(cabfac, transferfunctionfile) {
  cabfacbench bench;
  ASSERT_TRUE(bench.open("A1:G20", true));
  QTemporaryDir dir;
  const QByteArray bytes = readall(save(bench, dir.filePath("tf.txt")));
  ASSERT_TRUE(bytes.endsWith("\r\n"));
  QStringList lines = QString::fromLatin1(bytes).split("\r\n");
  lines.removeLast();
  ASSERT_EQ(lines.size(), 46);
  EXPECT_EQ(bytes.count('\n'), 46);
  EXPECT_EQ(lines.mid(0, 4), QStringList({"6", "20", "6", "4"}));
  for (int l = 4; l < 30; ++l) {
    EXPECT_TRUE(lines[l].endsWith('\t')) << l;
    EXPECT_EQ(lines[l].count('\t'), 6) << l;
  }
  EXPECT_EQ(lines[30], "15");
  const QRegularExpression coefficient("^[ -][0-9]\\.[0-9]{14}E[+-][0-9]{4}$");
  for (int l = 31; l < 46; ++l)
    EXPECT_TRUE(coefficient.match(lines[l]).hasMatch()) << lines[l].toStdString();

  // The reconstruction window. R: the k = 4 fit of the test above predicting the scaled rows times the
  // first 4 eigenvectors.
  const QString file = dir.filePath("tf.txt");
  TcabreconForm* r = bench.reconstruct("B21:G23", file);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->isVisible());
  EXPECT_EQ(r->windowTitle(), "Reconstruction from CABFAC");
  ASSERT_EQ(r->stringGrid1->rowcount(), 3);
  EXPECT_EQ(row(r->stringGrid1, 0), QStringList({"d1", "10.4"}));
  EXPECT_EQ(row(r->stringGrid1, 1), QStringList({"d2", "15.7"}));
  EXPECT_EQ(row(r->stringGrid1, 2), QStringList({"d3", "21.5"}));
  r->close();
  bench.processevents();
  // The training samples themselves give the window's "Reconstructed" column to 3 digits.
  r = bench.reconstruct("B1:G3", file);
  ASSERT_TRUE(r);
  EXPECT_EQ(QStringList({r->stringGrid1->cell(1, 0), r->stringGrid1->cell(1, 1), r->stringGrid1->cell(1, 2)}),
            QStringList({"6.75", "7.44", "8.43"}));
  r->close();
  bench.processevents();
  EXPECT_TRUE(bench.messages().messages.empty());

  for (const char* range : {"B21:F23", "A1:G3"}) {
    r = bench.reconstruct(range, file);
    ASSERT_TRUE(r) << range;
    EXPECT_FALSE(r->isVisible()) << range;
    EXPECT_EQ(bench.messages().texts(),
              std::vector<QString>{"Error: Unequal number of species in spreadsheet and transfer function"});
    bench.messages().clear();
  }
  ASSERT_TRUE(bench.select("B21:G23"));
  bench.messages().queue(cancel{});
  bench.command(reconpath);
  bench.processevents();
  for (QWidget* w : windowsinorder())
    EXPECT_FALSE(qobject_cast<TcabreconForm*>(w));
  // A chosen file that cannot be read is said so, and no window stays.
  EXPECT_TRUE(bench.messages().texts().empty());
  r = bench.reconstruct("B21:G23", file + ".gone");
  EXPECT_FALSE(r && r->isVisible());
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: Could not open file"});
}

// Written under one decimal separator and read under the other, both ways: the same reconstruction.
TEST(cabfac, filereadsundereitherseparator) {
  const char before = decimalseparator();
  for (char writer : {',', '.'}) {
    cabfacbench bench;
    setdecimalseparator('.');
    ASSERT_TRUE(bench.open("A1:G20", true));
    QTemporaryDir dir;
    const QString file = dir.filePath("tf.txt");
    setdecimalseparator(writer);
    save(bench, file);
    if (writer == ',') {
      EXPECT_TRUE(readall(file).contains(','));
    }
    setdecimalseparator(writer == ',' ? '.' : ',');
    TcabreconForm* r = bench.reconstruct("B21:G23", file);
    setdecimalseparator('.');
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->isVisible());
    const QString sep = writer == ',' ? "." : ",";
    EXPECT_EQ(
        QStringList({r->stringGrid1->cell(1, 0), r->stringGrid1->cell(1, 1), r->stringGrid1->cell(1, 2)}),
        QStringList({"10.4", "15.7", "21.5"}).replaceInStrings(".", sep));
  }
  setdecimalseparator(before);
}

TEST(cabfac, malformedfilesandfailedsave) {
  cabfacbench bench;
  ASSERT_TRUE(bench.open("A1:G20", true));
  QTemporaryDir dir;
  // A folder that does not exist: the save's message, and nothing written.
  const QString missing = dir.filePath("nofolder/tf.txt");
  save(bench, missing);
  EXPECT_EQ(bench.messages().messages.size(), 1u);
  EXPECT_EQ(bench.messages().messages[0].text.toStdString(),
            "Could not save \"" + missing.toStdString() + "\": No such file or directory");
  EXPECT_FALSE(QFile::exists(missing));
  bench.messages().clear();

  const QString good = save(bench, dir.filePath("tf.txt"));
  const QStringList lines = QString::fromLatin1(readall(good)).split("\r\n");
  auto variant = [&](int line, const QString& text) {
    QStringList l = lines;
    if (text.isNull())
      l = l.mid(0, line);
    else
      l[line] = text;
    return l.join("\r\n");
  };
  struct filecase {
    const char* what;
    QString text;
  };
  const std::vector<filecase> cases = {
      {"count 14 for k = 4", variant(30, "14")},
      {"k above r", variant(3, "7")},
      {"k of 0", variant(3, "0")},
      {"M of 0", variant(1, "0")},
      {"a value short", variant(4, lines[4].section('\t', 0, 4) + "\t")},
      {"a value not a number", variant(5, "x\t" + lines[5].section('\t', 1))},
      {"an infinite coefficient", variant(31, " 1.0E+9999")},
      {"ends early", variant(40, QString())},
      {"huge M", variant(1, "2000000")},
  };
  for (const filecase& c : cases) {
    const QString path = dir.filePath("bad.txt");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(c.text.toLatin1());
    f.close();
    TcabreconForm* r = bench.reconstruct("B21:G23", path);
    EXPECT_FALSE(r && r->isVisible()) << c.what;
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: Invalid transfer function file"})
        << c.what;
    bench.messages().clear();
  }
}

}  // namespace test_cabfac
