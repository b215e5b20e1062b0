// Files written by the programs users exchange data with (R's ape and phangorn, base R, pandas),
// made once by tests/data/peers/make_peers.R and make_peers.py and checked in: each opens with
// every name and value, cell by cell, and a tree with its topology and branch lengths.
#include <gtest/gtest.h>

#include <QFile>
#include <QPushButton>
#include <QRadioButton>

#include "app/mainUnit.h"
#include "fileio/importfileUnit.h"
#include "fileio/nexusUnit.h"
#include "support/rscript.h"
#include "support/sheetfiletest.h"
#include "support/testdata.h"

using namespace lumo;

namespace test_peerfiles {

using cells = std::vector<QString>;

class peerfiles : public test::sheetfiletest {
protected:
  static QString peer(const QString& name) { return QString(LUMO_TEST_DATA) + "/peers/" + name; }
  // Opens the file as File > Open does; a file that goes to the text import is imported with the
  // choices the window starts with.
  void openpeer(const QString& name) {
    wb.open(peer(name));
    if (auto* importwindow = mf().findChild<TimportfileForm*>()) {
      commachosen = importwindow->commaRadio->isChecked();
      importwindow->okButton->click();
      wb.processevents();
    }
  }
  std::vector<QString> messages() { return wb.messages().texts(); }
  // The states of a data row as one text.
  QString states(int r, int nchar) {
    QString s;
    for (int c = 4; c < 4 + nchar; ++c)
      s += cell(c, r);
    return s;
  }
  bool commachosen = false;
};

// The sequences of make_peers.R.
const QString lodz = QString::fromUtf8(
    "\xC5\x81\xC3\xB3"
    "d\xC5\xBA");
const QString hellas = QString::fromUtf8("\xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1");
const QString tokyo = QString::fromUtf8("\xE6\x9D\xB1\xE4\xBA\xAC");
const QString seq1 = "acgtacgtacgtacgtacgtacgtacgtacgtacgtacgtacgtacgtacgtacgtacgtacgtacgtacgtacg";
const QString seq2 = "acgtacgtacgtacgtacgtacgtacgtacgtacgtacgtacgtacgtacgtacgtacgtacgtacgtacg-acg";
const QString seq3 = "ttgtacgtacgtacgtacgtaagtacgtacgtacgtacgtacgtacgtacgtacgtacgtacgtacgtacgta?g";
const QString seq4 = "acgtacgtacgaacgtacgtacgtacgtacgtacgtacgtacctacgtacgtacgtacgtacgtacgtacgtacc";

TEST_F(peerfiles, sequencematrices) {
  struct testcase {
    const char* file;
    QString first;  // the name of the first taxon: NEXUS reads its underscore as a blank
    bool nexus;     // NEXUS: the gap "-" becomes "?"
  };
  for (const testcase& t :
       {testcase{"ape_data.nex", "Homo sapiens", true}, testcase{"phangorn.nex", "Homo sapiens", true},
        testcase{"ape_sequential.phy", "Homo_sapiens", false},
        testcase{"ape_interleaved.phy", "Homo_sapiens", false},
        testcase{"phangorn.phy", "Homo_sapiens", false}}) {
    SCOPED_TRACE(t.file);
    mf().initializeGrid();
    wb.messages().clear();
    openpeer(t.file);
    EXPECT_EQ(messages(), std::vector<QString>{});
    EXPECT_EQ(mf().findChild<TimportfileForm*>(), nullptr);
    if (!t.nexus) {
      EXPECT_EQ(grid().rowcount(), 7);
      EXPECT_EQ(grid().colcount(), 79);
      EXPECT_EQ(cell(78, 2), "75");
    }
    EXPECT_EQ((cells{cell(3, 3), cell(3, 4), cell(3, 5), cell(3, 6)}), (cells{t.first, lodz, hellas, tokyo}));
    QString gapped = seq2;
    if (t.nexus) gapped.replace(u'-', u'?');
    EXPECT_EQ(states(3, 75), seq1);
    EXPECT_EQ(states(4, 75), gapped);
    EXPECT_EQ(states(5, 75), seq3);
    EXPECT_EQ(states(6, 75), seq4);
    EXPECT_EQ(cell(4, 5), "t");  // one state a cell
  }
}

TEST_F(peerfiles, standardcharacters) {
  openpeer("ape_standard.nex");
  EXPECT_EQ(row(3, 3, 7), (cells{"t1", "0", "1", "1", "?"}));
  EXPECT_EQ(row(4, 3, 7), (cells{"t2", "1", "0", "1", "1"}));
}

// ape writes a name of two words unquoted in the matrix: the rows no longer fit the dimensions, and
// the file is refused rather than read into the wrong cells.
TEST_F(peerfiles, nameoftwowordsisrefused) {
  openpeer("ape_blankname.nex");
  const std::vector<QString> shown = messages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0].startsWith("Error: The matrix does not fit NTAX=2 and NCHAR=3"))
      << shown[0].toStdString();
  EXPECT_EQ(mf().findChild<TimportfileForm*>(), nullptr);
}

// R: tr$tip.label, and the tree ((1:0.125,2:0.25):0.5,((3:0.375,4:1.5):0.75,(5:0.0625,6:2)g:0.3)h:0.875)
// with the inner labels g and h.
TEST_F(peerfiles, apetrees) {
  for (const char* file : {"ape_trees.nex", "ape_trees_notranslate.nex"}) {
    SCOPED_TRACE(file);
    mf().initializeGrid();
    wb.messages().clear();
    openpeer(file);
    EXPECT_EQ(messages(), std::vector<QString>{});
    // The taxa as rows, their blanks as underscores.
    EXPECT_EQ(row(3, 3, 3), cells{"Homo_sapiens"});
    EXPECT_EQ((cells{cell(3, 4), cell(3, 5), cell(3, 6), cell(3, 7), cell(3, 8)}),
              (cells{"Pan_troglodytes", lodz, hellas, tokyo, "Pongo_abelii"}));
    ASSERT_EQ(mf().mainForest->size(), 1u);
    const nodeT* root = mf().mainForest->front()->root;
    QString newick;
    writenexusnode(newick, root, false, grid());
    EXPECT_EQ(newick, "((1:0.125,2:0.25):0.5,((3:0.375,4:1.5):0.75,(5:0.0625,6:2):0.3):0.875):1");
    EXPECT_EQ(root->left->left->leafname, "Homo sapiens");
    EXPECT_EQ(root->right->right->right->leafname, "Pongo abelii");
    EXPECT_EQ(root->right->left->left->leafname, lodz.toStdString());
  }
}

// The tree as R's write.tree writes it: leaf names, lengths with 10 significant digits, the root
// without a length.
std::string rnewick(const nodeT* root) {
  std::string out;
  struct step {
    const nodeT* node;
    int done;
  };
  std::vector<step> stack{{root, 0}};
  auto length = [](const nodeT* n) {
    char b[40];
    std::snprintf(b, sizeof b, ":%.10g", n->branchlength);
    return std::string(b);
  };
  while (!stack.empty()) {
    step& s = stack.back();
    const nodeT* n = s.node;
    if (!n->left) {
      out += n->leafname + length(n);
      stack.pop_back();
    } else if (s.done == 0) {
      out += '(';
      s.done = 1;
      stack.push_back({n->left, 0});
    } else if (s.done == 1) {
      out += ',';
      s.done = 2;
      stack.push_back({n->right, 0});
    } else {
      out += ')';
      if (n != root) out += length(n);
      stack.pop_back();
    }
  }
  return out + ';';
}

TEST_F(peerfiles, thousandtaxa) {
  openpeer("ape_tree1000.nex");
  EXPECT_EQ(messages(), std::vector<QString>{});
  ASSERT_EQ(mf().mainForest->size(), 1u);
  QFile expected(peer("ape_tree1000.newick"));
  ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
  EXPECT_EQ(rnewick(mf().mainForest->front()->root), expected.readAll().trimmed().toStdString());
  EXPECT_EQ(grid().rowcount(), 1003);
}

// write.csv and pandas: quoted names and groups, a comma and doubled quotes in a name, a line end
// in one; NA (R) and the empty field (pandas) are missing values, a quoted "NA" is a name.
TEST_F(peerfiles, csvtables) {
  struct testcase {
    const char* file;
    QString lastname;
    cells values;
  };
  for (const testcase& t :
       {testcase{"r_write.csv", "NA", {"1.5", "", "-3", "2e+10", "0.25", "7"}},
        testcase{"pandas.csv", tokyo, {"1.5", "", "-3.0", "20000000000.0", "0.25", "7.0"}}}) {
    SCOPED_TRACE(t.file);
    mf().initializeGrid();
    wb.messages().clear();
    openpeer(t.file);
    EXPECT_TRUE(commachosen);
    EXPECT_EQ(messages(), std::vector<QString>{});
    EXPECT_EQ(row(2, 3, 6), (cells{"name", "group", "value", "3"}));
    const cells names{lodz,
                      hellas,
                      QString::fromUtf8("\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0"),
                      "x, \"quoted\" y",
                      "two\nlines",
                      t.lastname};
    const cells groups{"007", "0012", "1E3", "A", "B", ""};
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(cell(3, i + 3), names[i]) << i;
      EXPECT_EQ(cell(4, i + 3), groups[i]) << i;
      EXPECT_EQ(cell(5, i + 3), t.values[i]) << i;
    }
    EXPECT_EQ(grid().rowcount(), 9);
    EXPECT_EQ(cell(6, 3), "");
  }
}

// The program's data matrix read by R's ape and phangorn with every name and state. The R output on
// this file, run once here (R 4.2.2, ape 5.7-1, phangorn 2.11.1), pasted as the expected text.
TEST_F(peerfiles, datamatrixreadbyapeandphangorn) {
  const QString cairo = QString::fromUtf8("\xD8\xA7\xD9\x84\xD9\x82\xD8\xA7\xD9\x87\xD8\xB1\xD8\xA9");
  wb.fill(lodz + "\ta\tc\tg\tt\n" + hellas + "\ta\t-\tg\tt\n" + tokyo + "\tt\tc\t?\tt\n" + cairo +
              "\tg\tc\tg\tt\nHomo sapiens\ta\ta\ta\ta\nPan_troglodytes\tc\tc\tc\tc",
          namecol);
  const QString nex = path("matrix.nex");
  ASSERT_EQ(mf().writeNexus(nex), 0);
  const auto out = test::runrscript(
      "f <- commandArgs(TRUE)[1]; d <- read.nexus.data(f);"
      "for (n in names(d)) cat(n, paste(d[[n]], collapse=''), '\\n');"
      "p <- as.character(phangorn::read.phyDat(f, format='nexus', type='DNA'));"
      "for (n in rownames(p)) cat(n, paste(p[n, ], collapse=''), '\\n')",
      nex, {"ape", "phangorn"});
  if (!out) GTEST_SKIP() << "no Rscript with ape and phangorn";
  // Both read the blank of "Homo sapiens" as the underscore the file holds, and Pan_troglodytes,
  // quoted in the file, as it stands; ape and phangorn the same.
  const std::string rows =
      "\xC5\x81\xC3\xB3"
      "d\xC5\xBA acgt \n\xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1 a-gt \n\xE6\x9D\xB1\xE4\xBA\xAC "
      "tc?t \n"
      "\xD8\xA7\xD9\x84\xD9\x82\xD8\xA7\xD9\x87\xD8\xB1\xD8\xA9 gcgt \nHomo_sapiens aaaa \nPan_troglodytes "
      "cccc \n";
  EXPECT_EQ(out->toStdString(), rows + rows);
  // And the program reads its own file back as it was.
  mf().initializeGrid();
  ASSERT_EQ(mf().ReadNexusFile(nex), 0);
  EXPECT_EQ((cells{cell(3, 3), cell(3, 6), cell(3, 7), cell(3, 8)}),
            (cells{lodz, cairo, "Homo sapiens", "Pan_troglodytes"}));
  EXPECT_EQ(row(4, 4, 7), (cells{"a", "-", "g", "t"}));
}

}  // namespace test_peerfiles
