/*
 * Checks reading and writing of NEXUS files: recognising them, their taxa, character and tree
 * blocks, their tokens, names and encodings. A test hands bytes to ReadNexusFile and looks at the
 * grid and forest, or fills these and compares what writeNexus puts out. Taxon t is grid row t + 2
 * with its name in column 3, and character k is column k + 3. Reading does not empty the grid by
 * itself, so tests that read several files call initializeGrid in between, while the trees of a
 * file replace the whole forest. Malformed input ends in one shown error, with what was read
 * before it kept.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "fileio/nexusUnit.h"
#include "numlib/laddertree.h"
#include "numlib/numtext.h"
#include "sheet/gridmodel.h"
#include "support/sheetfiletest.h"
#include "support/workbench.h"

using namespace lumo;
using lumo::test::workbench;

namespace test_nexus {

// Builds on the shared sheet fixture. The helper row(r, from, to) used below includes both ends,
// so row(3, 3, 6) is the name of the first taxon and its first three characters.
class nexus : public test::sheetfiletest {
protected:
  std::vector<QString> messages() { return wb.messages().texts(); }
  QString file(const QByteArray& content, const QString& name = QStringLiteral("t.nex")) {
    return sheetfiletest::file(content, name);
  }
  // Returns the reader's result and lets its exceptions through, so it suits input that is
  // expected to be read. Malformed input goes through readguarded.
  int read(const QByteArray& content) { return mf().ReadNexusFile(file(content)); }
  // Reads a malformed file as a command does: the reading error ends it and is shown.
  bool readguarded(const QByteArray& content) {
    // The file is written before the guarded part, so that the guard covers nothing but the
    // reading.
    QString path = file(content);
    return runguarded([&] { mf().ReadNexusFile(path); }, {}, fpcheck::off);
  }
  QByteArray written(const QString& path) { return bytes(path); }
  nodeP leaf(int taxon, double length) {
    nodeP n = newtreenode(taxon, 0);
    n->branchlength = length;
    return n;
  }
  // Both children are required, as their parent links are set without a check. Inner nodes get
  // taxon 0; leaves come from leaf(), and nested calls build a tree from the tips to the root.
  nodeP join(nodeP left, nodeP right, double length) {
    nodeP n = newtreenode(0, 0);
    n->left = left;
    n->right = right;
    left->parent = right->parent = n;
    n->branchlength = length;
    return n;
  }
  void addtree(nodeP root) { mf().mainForest->push_back(new treeT{0, root}); }
};

using cells = std::vector<QString>;

// The dimensions are fixed at two taxa and three characters, so a matrix passed here has to hold
// exactly that much unless a test is after the refusal.
QByteArray datablock(const QByteArray& format, const QByteArray& matrix) {
  return "#NEXUS\nbegin data;\n  dimensions ntax=2 nchar=3;\n  format " + format + ";\n  matrix\n" + matrix +
         "\n;\nend;\n";
}

// A comment, even a nested one, and white space may come before the #NEXUS word, which is matched
// in either case. Any other text before it makes the file something else. An empty or absent file
// gives false and raises no error.
TEST_F(nexus, recognised) {
  EXPECT_TRUE(isnexusFile(file("[c]#NEXUS\nbegin data;")));
  EXPECT_TRUE(isnexusFile(file("[a [nested] comment]\r\n  #nexus")));
  EXPECT_FALSE(isnexusFile(file("NEXUS\n")));
  EXPECT_FALSE(isnexusFile(file("x #NEXUS\n")));
  EXPECT_FALSE(isnexusFile(file("")));
  EXPECT_FALSE(isnexusFile(dir.filePath("absent.nex")));
}

TEST_F(nexus, matrixvalues) {
  struct testcase {
    QByteArray format, matrix;
  };
  // Gap and missing symbols both end up as "?" in the sheet, so the "-" of the first taxon and the
  // "?" of the second look the same afterwards.
  const cells a{"a", "0", "1", "?"}, b{"b", "1", "?", "0"};
  for (const testcase& t : {
           testcase{"missing=? gap=-", "a 01-\nb 1?0"}, testcase{"MISSING=? GAP=-", "a 0 1 -\r\nb 1 ? 0\r\n"},
           testcase{"gap=-", "a\t01\n  -\nb 1?0"},           // a row across two lines
           testcase{"missing=x gap=-", "[x] a 01-\nb 1x0"},  // any missing symbol becomes ?
       }) {
    SCOPED_TRACE(t.matrix.toStdString());
    mf().initializeGrid();
    EXPECT_EQ(read(datablock(t.format, t.matrix)), 0);
    EXPECT_EQ(row(3, 3, 6), a);
    EXPECT_EQ(row(4, 3, 6), b);
    // Row 5 lies below the two taxa and keeps its default name, which shows that no third row was
    // made from the end of the matrix.
    EXPECT_EQ(cell(3, 5), "3");
  }
  mf().initializeGrid();
  // Continuous values are whole tokens parted by white space, not single characters. The second
  // row goes on after the line break until it has its three values.
  EXPECT_EQ(read(datablock("datatype=continuous missing=?", "a 1.5 -2 3e4\nb ? 7\n 8")), 0);
  EXPECT_EQ(row(3, 3, 6), (cells{"a", "1.5", "-2", "3e4"}));
  EXPECT_EQ(row(4, 3, 6), (cells{"b", "?", "7", "8"}));
  EXPECT_TRUE(messages().empty());
}

// Quoted labels get an underscore for each blank on the way into the sheet. One more taxon or
// column than the labels name would have its default, here the row name 3 and the column name C.
TEST_F(nexus, labels) {
  EXPECT_EQ(read("#NEXUS\nbegin taxa;\n dimensions ntax=2;\n taxlabels 'Homo sapiens' Pan;\nend;\n"
                 "begin characters;\n dimensions nchar=2;\n charlabels 'leaf length' width;\nend;\n"),
            0);
  EXPECT_EQ(cell(3, 3), "Homo_sapiens");
  EXPECT_EQ(cell(3, 4), "Pan");
  EXPECT_EQ(cell(3, 5), "3");
  EXPECT_EQ(cell(4, 2), "leaf_length");
  EXPECT_EQ(cell(5, 2), "width");
  EXPECT_EQ(cell(6, 2), "C");
}

// 101 taxa fill rows 3 to 103 and 28 characters fill columns 4 to 31. With row 0 and column 0 that
// makes 104 rows and 32 columns.
TEST_F(nexus, rowsandcolumnsbeyondthegrid) {
  QByteArray matrix;
  for (int i = 1; i <= 101; ++i)
    matrix += "t" + QByteArray::number(i) + " 0123456789012345678901234567\n";
  EXPECT_EQ(read("#NEXUS\nbegin data; dimensions ntax=101 nchar=28; matrix\n" + matrix + ";\nend;"), 0);
  EXPECT_EQ(grid().rowcount(), 104);
  EXPECT_EQ(grid().colcount(), 32);
  // Rows added by the reader need the same defaults as the starting ones: number, colour, symbol
  // and cell backgrounds.
  EXPECT_EQ(row(103, 0, 3), (cells{"101", "Black", "Dot", "t101"}));
  EXPECT_EQ(grid().background(1, 103), opaqueblack);
  EXPECT_EQ(grid().background(3, 103), antiquewhite);
  EXPECT_EQ(cell(31, 1), "-");
  // The sequence repeats the ten digits, so its 28th character is 7. Column 29 is the 26th data
  // column and therefore the last with a letter for a name.
  EXPECT_EQ(cell(31, 103), "7");
  EXPECT_EQ(cell(29, 2), "Z");
  EXPECT_FALSE(grid().updating());
}

// A set in round or curly brackets counts as one character and stays in its cell as written. Three
// sets in the matrix still give a single message, and the reading goes on.
TEST_F(nexus, polymorphisms) {
  EXPECT_EQ(read(datablock("gap=-", "a (01)1{01}\nb 0 (12) -")), 0);
  EXPECT_EQ(row(3, 4, 6), (cells{"(01)", "1", "{01}"}));
  EXPECT_EQ(row(4, 4, 6), (cells{"0", "(12)", "?"}));
  EXPECT_EQ(messages(), std::vector<QString>{"Error: Polymorphisms not supported"});
}

// Each taxon appears once in each block, and its second line continues the row begun by the first.
// 15 characters and another 15 give 30, in columns 4 to 33. Blanks inside a line make no
// difference, as the first line of b shows.
TEST_F(nexus, interleaved) {
  EXPECT_EQ(read("#NEXUS\nbegin data;\n dimensions ntax=2 nchar=30;\n format interleave;\n matrix\n"
                 "a 010101010101010\n"
                 "b 1 1 1 1 1 0 0 0 0 0 1 1 1 1 1\n"
                 "\n"
                 "a 000001111100000\n"
                 "b 22222333334444?\n"
                 ";\nend;\n"),
            0);
  EXPECT_EQ(grid().colcount(), 34);
  cells a, b;
  for (QChar c : QStringLiteral("010101010101010000001111100000"))
    a.push_back(c);
  for (QChar c : QStringLiteral("11111000001111122222333334444?"))
    b.push_back(c);
  EXPECT_EQ(row(3, 4, 33), a);
  EXPECT_EQ(row(4, 4, 33), b);
  // Letters run out at Z in column 29, and from there a column is named by its number: column 30
  // is 30 - 3 = 27.
  EXPECT_EQ(row(2, 29, 33), (cells{"Z", "27", "28", "29", "30"}));
  EXPECT_EQ(row(1, 30, 33), (cells{"-", "-", "-", "-"}));

  mf().initializeGrid();
  EXPECT_EQ(
      read("#NEXUS\nbegin data; dimensions ntax=2 nchar=4;\n format datatype=continuous interleave=yes;\n"
           " matrix\na 1.5 2\nb 3 -4\na 5 6.25\nb 7e1 8\n;\nend;\n"),
      0);
  EXPECT_EQ(row(3, 4, 7), (cells{"1.5", "2", "5", "6.25"}));
  EXPECT_EQ(row(4, 4, 7), (cells{"3", "-4", "7e1", "8"}));

  // A bare INTERLEAVE keeps the subcommand after it.
  mf().initializeGrid();
  // A reader that took the word after INTERLEAVE for its value would lose missing=x, and the x
  // cells would not turn into "?".
  EXPECT_EQ(read(datablock("interleave missing=x", "a 0x\nb 11\na 1\nb x")), 0);
  EXPECT_EQ(row(3, 4, 6), (cells{"0", "?", "1"}));
  EXPECT_EQ(row(4, 4, 6), (cells{"1", "1", "?"}));

  // INTERLEAVE=NO turns it off again.
  mf().initializeGrid();
  // The second line is the bare 1 that completes the row of a. Read as interleaved, it would be
  // taken for a taxon name.
  EXPECT_EQ(read(datablock("interleave=no", "a 01\n1\nb 101")), 0);
  EXPECT_EQ(row(3, 4, 6), (cells{"0", "1", "1"}));
}

// Rows that disagree with NTAX or NCHAR have been misread (a name of two words, a sequence cut
// short): the matrix is refused, its message naming both.
TEST_F(nexus, matrixthatdisagreeswithitsdimensions) {
  struct testcase {
    QByteArray text, message;
  };
  // The third case shows what an unquoted name of two words does: "one" supplies the three
  // characters of a taxon called "taxon", so 010 stands where the next name is due and the rows
  // outnumber NTAX.
  for (const testcase& t : {
           testcase{"dimensions ntax=2 nchar=3; matrix\na 01\n;", "taxon 'a' has 2 characters"},
           testcase{"dimensions ntax=3 nchar=3; matrix\na 010\nb 111\n;", "it holds 2 taxa"},
           testcase{"dimensions ntax=2 nchar=3; matrix\ntaxon one 010\nb 111\n;",
                    "it holds more than 2 taxa"},
           testcase{"dimensions ntax=2 nchar=4; format interleave; matrix\na 01\nb 11\n;",
                    "it holds 2 characters"},
           testcase{"dimensions ntax=2 nchar=2; format interleave; matrix\na 01\nb 11\na 1\nb 0\n;",
                    "it holds more than 2 characters"},
       }) {
    SCOPED_TRACE(t.text.toStdString());
    mf().initializeGrid();
    wb.messages().clear();
    // Picks the declared numbers out of the case's own text, so that the expected message need not
    // repeat them. Exactly one digit is taken for each, which limits the cases to dimensions below
    // 10.
    const QByteArray dims = t.text.mid(t.text.indexOf("ntax"), t.text.indexOf(";") - t.text.indexOf("ntax"));
    EXPECT_FALSE(readguarded("#NEXUS\nbegin data; " + t.text + "\nend;\n"));
    const QByteArray ntax = dims.mid(5, 1), nchar = dims.mid(dims.indexOf("nchar=") + 6, 1);
    EXPECT_EQ(
        messages(),
        std::vector<QString>{
            QString("Error: The matrix does not fit NTAX=%1 and NCHAR=%2: %3").arg(ntax, nchar, t.message)});
  }
  // NTAX not declared: the matrix is what the rows are.
  mf().initializeGrid();
  EXPECT_EQ(read("#NEXUS\nbegin data; dimensions nchar=2; matrix\na 01\nb 10\nc 11\n;\nend;\n"), 0);
  EXPECT_EQ(row(5, 3, 5), (cells{"c", "1", "1"}));
}

// Here the file stops before the matrix is closed by its semicolon. That is no error: a short row
// is kept with its last cell empty, and an open set, quote or comment ends where the file ends.
// The same row closed by a semicolon is refused in the test above.
TEST_F(nexus, endoffileendswhatisopen) {
  EXPECT_EQ(read("#NEXUS\nbegin data; dimensions ntax=2 nchar=3; matrix\na 01"), 0);
  EXPECT_EQ(row(3, 3, 6), (cells{"a", "0", "1", ""}));
  EXPECT_EQ(read("#NEXUS\nbegin data; dimensions ntax=2 nchar=3; matrix\nb (01"), 0);
  EXPECT_EQ(row(3, 3, 4), (cells{"b", "(01"}));
  EXPECT_EQ(read("#NEXUS\nbegin taxa; taxlabels 'open quote"), 0);
  EXPECT_EQ(cell(3, 3), "open_quote");
  EXPECT_EQ(read("#NEXUS\nbegin data; [never closed"), 0);
  EXPECT_FALSE(grid().updating());
}

// Two trees are there beforehand and one remains, so the forest is replaced and not added to. The
// leaves 1 and 2 go through TRANSLATE to names and from there to the rows that TAXLABELS filled.
TEST_F(nexus, treesreplacethecollection) {
  addtree(join(leaf(1, 1), leaf(2, 1), 1));
  addtree(join(leaf(2, 1), leaf(1, 1), 1));
  EXPECT_EQ(read("#NEXUS\nbegin taxa; dimensions ntax=2; taxlabels Homo Pan; end;\n"
                 "begin trees;\n  translate 1 Homo, 2 Pan;\n  tree one = (1:0.5,2:0.25):1;\nend;\n"),
            0);
  ASSERT_EQ(mf().mainForest->size(), 1u);
  treeP t = mf().mainForest->front();
  EXPECT_EQ(t->length, 0);
  nodeP r = t->root;
  ASSERT_TRUE(r && r->left && r->right);
  EXPECT_EQ(r->parent, nullptr);
  EXPECT_EQ(r->branchlength, 1);
  EXPECT_EQ(r->left->parent, r);
  EXPECT_EQ(r->left->taxon, 1);
  EXPECT_EQ(r->left->leafname, "Homo");
  EXPECT_EQ(r->left->branchlength, 0.5);
  EXPECT_EQ(r->right->taxon, 2);
  EXPECT_EQ(r->right->leafname, "Pan");
  EXPECT_EQ(r->right->branchlength, 0.25);
  EXPECT_EQ(mf().translatenames[1], "Homo");
  // Without an entry of its own a number stands for itself, so entry 3 is the text "3".
  EXPECT_EQ(mf().translatenames[3], "3");
}

// Rows 3 to 5 make A taxon 1, B taxon 2 and the two-word name taxon 3. The numbers of a case are
// the taxa expected left and right, then the two branch lengths and that of the root; a length
// that is not given is 1.
TEST_F(nexus, treeforms) {
  grid().setcell(3, 3, "A");
  grid().setcell(3, 4, "B");
  grid().setcell(3, 5, "Homo sapiens");
  struct testcase {
    QByteArray trees;
    int left, right;
    double l1, l2, root;
  };
  for (const testcase& t : {
           testcase{"tree t = (A, B);", 1, 2, 1.0, 1.0, 1.0},
           testcase{"utree t = [&U] (B:2,1:3e-1);", 2, 1, 2, 0.3, 1},
           testcase{"tree t = (A[&rate=1]:0.5,'B'[&r]:0.25)[&x]:1.5;", 1, 2, 0.5, 0.25, 1.5},
           // The star of the default tree, an underscore for a blank, a quoted name as it stands.
           testcase{"TREE * UNTITLED = [&R] (A:1,Homo_sapiens:2);", 1, 3, 1, 2, 1},
           testcase{"tree = ('Homo_sapiens':0.5,B);", 3, 2, 0.5, 1, 1},
           // Names of two words unquoted in TRANSLATE, as some writers leave them.
           testcase{"translate 1 Homo sapiens, 2 A; tree * t = (1,2);", 3, 1, 1, 1, 1},
           testcase{"translate 1 B 2 Homo_sapiens; tree t = (1,2);", 2, 3, 1, 1, 1},
           testcase{"translate 1 'Homo sapiens' 2 A; tree t = (1:1E-05,2);", 3, 1, 1e-5, 1, 1},
       }) {
    SCOPED_TRACE(t.trees.toStdString());
    EXPECT_EQ(read("#NEXUS\nbegin trees;\n" + t.trees + "\nend;\n"), 0);
    ASSERT_EQ(mf().mainForest->size(), 1u);
    nodeP r = mf().mainForest->front()->root;
    ASSERT_TRUE(r->left && r->right);
    EXPECT_EQ(r->left->taxon, t.left);
    EXPECT_EQ(r->right->taxon, t.right);
    EXPECT_DOUBLE_EQ(r->left->branchlength, t.l1);
    EXPECT_DOUBLE_EQ(r->right->branchlength, t.l2);
    EXPECT_DOUBLE_EQ(r->branchlength, t.root);
  }
  // This is the table of the last case, in which the quoted name leads straight into the next pair
  // without a comma.
  EXPECT_EQ(mf().translatenames[1], "Homo sapiens");
  EXPECT_EQ(mf().mainForest->front()->root->left->leafname, "Homo sapiens");
}

// Each case follows a good data block, so the row "keep" shows whether what was read before the
// error has stayed.
TEST_F(nexus, badinputstopsthereading) {
  const QByteArray before = "#NEXUS\nbegin data; dimensions ntax=1 nchar=2; matrix\nkeep 01\n;\nend;\n";
  struct testcase {
    QByteArray rest;
    QString message;  // empty: any one error message
  };
  // The permitted depth goes with the number of taxa in the sheet: 20,000 levels are too many
  // here, while deeptreeroundtrip reads nearly 100,000 over a sheet that has the rows for them.
  QByteArray deep = "begin trees; tree t = " + QByteArray(20000, '(') + "1,2);\nend;";
  // Far deeper than this sheet has taxa: refused before it can take the memory of a million nodes.
  QByteArray deeper = "begin trees; tree t = " + QByteArray(1000000, '(') + "1,2);\nend;";
  // In the fifth case "keep" is a row name, yet it is refused: with TRANSLATE given, a leaf has to
  // be an entry of the table or a number. In treeforms, without a table, leaves are found by row
  // name. 5000 taxa of 5000 characters would need 25,000,000 cells, more than a sheet can hold.
  for (const testcase& t : {
           testcase{"begin trees; translate 1 keep; tree t = (1,12000); end;", {}},
           testcase{"begin trees; tree t = (1,150); end;", {}},
           testcase{"begin trees; tree t = (0,1); end;", {}},
           testcase{"begin trees; tree t = (1,Homo); end;", "'Homo' is not a valid integer value"},
           testcase{"begin trees; translate 1 keep; tree t = (keep,2); end;",
                    "'keep' is not a valid integer value"},
           testcase{"begin trees; tree t = (1:x,2); end;", {}},
           testcase{"begin trees; translate 10000 a; end;", {}},
           testcase{"begin trees; translate -1 a; end;", {}},
           testcase{deep, "Tree nested too deeply"},
           testcase{deeper, "Tree nested too deeply"},
           testcase{"begin trees; tree t = (1,2,3); end;", {}},
           testcase{"begin data; dimensions ntax=x nchar=2; end;", "'x' is not a valid integer value"},
           testcase{"begin data; dimensions ntax=100000 nchar=2; end;", {}},
           testcase{"begin data; dimensions ntax=2 nchar=-1; end;", {}},
           testcase{"begin data; dimensions ntax=5000 nchar=5000; end;\n[" + QByteArray(6000, 'x') + "]", {}},
           testcase{"begin data; format missing=; end;", {}},
           testcase{"begin data; dimensions ntax=0; format interleave; matrix a 01\n;\nend;", {}},
       }) {
    SCOPED_TRACE(t.rest.left(80).toStdString());
    mf().initializeGrid();
    // The forest starts empty for each case, so the count at the end of the loop shows what this
    // file alone has left.
    disposetreelist(mf().mainForest);
    mf().mainForest = new Ttreelist;
    wb.messages().clear();
    // A tree read before the failing one stays.
    QByteArray trees = t.rest;
    // Puts a good tree before the failing one. Cases without a trees block are not changed by
    // this, which is why 0 trees are expected for them.
    trees.replace("begin trees;", "begin trees; tree first = (1,1);");
    EXPECT_FALSE(readguarded(before + trees));
    std::vector<QString> shown = messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].startsWith("Error: "));
    if (!t.message.isEmpty()) {
      EXPECT_EQ(shown[0], "Error: " + t.message);
    }
    EXPECT_EQ(row(3, 3, 5), (cells{"keep", "0", "1"}));
    EXPECT_EQ(mf().mainForest->size(), t.rest.startsWith("begin trees;") ? 1u : 0u);
    EXPECT_FALSE(grid().updating());
  }
}

// The empty third cell of a is written as "?", so the rows come out equally long. A data block
// followed by trees is closed with "endblock;", and the second half of the test shows "end;" when
// no trees follow. Success clears the changed flag.
TEST_F(nexus, writer) {
  for (auto [c, r, text] :
       {std::tuple{3, 3, "a"}, {4, 3, "0"}, {5, 3, "1"}, {3, 4, "b"}, {4, 4, "1"}, {5, 4, "0"}, {6, 4, "1"}})
    grid().setcell(c, r, text);
  addtree(join(leaf(1, 1), leaf(2, 1), 1));
  mf().dirtyflag = true;
  QString path = dir.filePath("w.nex");
  EXPECT_EQ(mf().writeNexus(path), 0);
  EXPECT_FALSE(mf().dirtyflag);
  EXPECT_EQ(written(path),
            "#NEXUS\r\nbegin data;\r\n  dimensions ntax=2 nchar=3;\r\n  format missing=?;\r\n  matrix\r\n"
            "a\t01?\r\nb\t101\r\n;\r\nendblock;\r\nbegin trees;\r\n  translate\r\n    1 a,\r\n    2 b\r\n"
            "    ;\r\n  tree LUMO_1 = [&U] (1:1,2:1):1;\r\nend;\r\n");

  // Without trees the data block ends with end;
  disposetreelist(mf().mainForest);
  mf().mainForest = new Ttreelist;
  EXPECT_EQ(mf().writeNexus(path), 0);
  EXPECT_TRUE(written(path).endsWith("b\t101\r\n;\r\nend;\r\n"));
}

// The lines are split at LF and keep their CR, which the expected texts therefore include. The
// name of two words is written with an underscore in the matrix but in quotes in the translate
// list.
TEST_F(nexus, writerlayout) {
  for (int r = 3; r <= 5; ++r) {
    grid().setcell(3, r, "n" + QString::number(r));
    for (int c = 4; c <= 10; ++c)
      grid().setcell(c, r, "x");
  }
  grid().setcell(3, 4, "Homo sapiens");
  addtree(join(leaf(1, 0.5), join(leaf(2, 0.125), leaf(3, 1e-6), 2), 1));
  addtree(join(leaf(3, 1), leaf(1, 1234.5), 1));
  QString path = dir.filePath("w.nex");
  EXPECT_EQ(mf().writeNexus(path), 0);
  QList<QByteArray> lines = written(path).split('\n');
  EXPECT_EQ(lines[2], "  dimensions ntax=3 nchar=7;\r");
  // No blank inside a sequence or a name: other programs' matrix readers take none.
  EXPECT_EQ(lines[5], "n3\txxxxxxx\r");
  EXPECT_EQ(lines[6], "Homo_sapiens\txxxxxxx\r");
  EXPECT_EQ(lines[7], "n5\txxxxxxx\r");
  EXPECT_EQ(lines[12], "    1 n3,\r");
  EXPECT_EQ(lines[13], "    2 'Homo sapiens',\r");
  EXPECT_EQ(lines[14], "    3 n5\r");
  // Small and large lengths are written with an exponent, 1e-6 as 1E-06 and 1234.5 as 1.23E03,
  // while 0.125 stays as it is.
  EXPECT_EQ(lines[16], "  tree LUMO_1 = [&U] (1:0.5,(2:0.125,3:1E-06):2):1;\r");
  EXPECT_EQ(lines[17], "  tree LUMO_2 = [&U] (3:1,1:1.23E03):1;\r");
  EXPECT_EQ(lines[18], "end;\r");
}

// A sheet that holds only trees (read from a tree file) writes its taxa, so that the trees have
// their names in the file.
TEST_F(nexus, treeonlydocumentwritesitstaxa) {
  // TAXLABELS turns 'B b' into B_b, and the tree finds its second leaf under that spelling. As no
  // cell holds data, the writer puts out a taxa block in place of a data block.
  ASSERT_EQ(read("#NEXUS\nbegin taxa; dimensions ntax=3; taxlabels A 'B b' C; end;\n"
                 "begin trees; tree t = ((A:1,B_b:2):0.5,C:3); end;\n"),
            0);
  QString path = dir.filePath("w.nex");
  EXPECT_EQ(mf().writeNexus(path), 0);
  EXPECT_EQ(
      written(path).toStdString(),
      "#NEXUS\r\nbegin taxa;\r\n  dimensions ntax=3;\r\n  taxlabels\r\n    A\r\n    B_b\r\n    C\r\n  ;\r\n"
      "end;\r\nbegin trees;\r\n  translate\r\n    1 A,\r\n    2 B_b,\r\n    3 C\r\n    ;\r\n"
      "  tree LUMO_1 = [&U] ((1:1,2:2):0.5,3:3):1;\r\nend;\r\n");
  mf().initializeGrid();
  ASSERT_EQ(mf().ReadNexusFile(path), 0);
  // Taxon 3 is row 2 + 3 = 5; its name can only have come from the taxa block, since the grid was
  // emptied before reading.
  EXPECT_EQ(row(2 + 3, 3, 3), cells{"C"});
  nodeP r = mf().mainForest->front()->root;
  EXPECT_EQ(r->left->right->taxon, 2);
  EXPECT_EQ(r->left->right->branchlength, 2);
}

TEST_F(nexus, writtenfilereadsback) {
  grid().setcell(3, 3, "Homo sapiens");
  grid().setcell(4, 3, "1.5");
  grid().setcell(5, 3, "2");
  grid().setcell(3, 4, "O'Brien");
  grid().setcell(4, 4, "3");
  grid().setcell(5, 4, "-0.25");
  addtree(join(leaf(1, 0.5), leaf(2, 1.25), 1));
  // With a comma as separator the file must still hold points, in the matrix as well as in the
  // tree, because the comma parts branches in a tree.
  setdecimalseparator(',');
  QString path = dir.filePath("w.nex");
  int result = mf().writeNexus(path);
  QByteArray bytes = written(path);
  mf().initializeGrid();
  disposetreelist(mf().mainForest);
  mf().mainForest = new Ttreelist;
  int readresult = mf().ReadNexusFile(path);
  // The point is put back before the first check, so a failing ASSERT that leaves the test early
  // cannot pass the comma on to the tests after it.
  setdecimalseparator('.');
  EXPECT_EQ(result, 0);
  EXPECT_EQ(readresult, 0);
  // Values such as 1.5 are more than one symbol long and make the matrix continuous. Each is then
  // followed by a blank, or 1.5 and 2 would run together.
  EXPECT_TRUE(bytes.contains("  format datatype=continuous missing=?;\r\n"));
  EXPECT_TRUE(bytes.contains("Homo_sapiens\t1.5 2 \r\n'O''Brien'\t3 -0.25 \r\n"));
  EXPECT_EQ(row(3, 3, 5), (cells{"Homo sapiens", "1.5", "2"}));
  EXPECT_EQ(row(4, 3, 5), (cells{"O'Brien", "3", "-0.25"}));
  ASSERT_EQ(mf().mainForest->size(), 1u);
  nodeP r = mf().mainForest->front()->root;
  EXPECT_EQ(r->left->taxon, 1);
  EXPECT_EQ(r->left->leafname, "Homo sapiens");
  EXPECT_EQ(r->left->branchlength, 0.5);
  EXPECT_EQ(r->right->branchlength, 1.25);
}

// A bracketed set does not make the matrix continuous: it is one character, and the row "(01)1"
// holds two. The empty name has to be written as a pair of quotes, or the reader would take the
// sequence for the name. The message comes from reading the set, not from writing it.
TEST_F(nexus, statesetsandemptynamesreadback) {
  grid().setcell(3, 3, "a");
  grid().setcell(4, 3, "(01)");
  grid().setcell(5, 3, "1");
  grid().setcell(3, 4, "");
  grid().setcell(4, 4, "0");
  QString path = dir.filePath("w.nex");
  EXPECT_EQ(mf().writeNexus(path), 0);
  QByteArray bytes = written(path);
  EXPECT_TRUE(bytes.contains("  format missing=?;\r\n  matrix\r\na\t(01)1\r\n''\t0?\r\n;"));
  mf().initializeGrid();
  EXPECT_EQ(mf().ReadNexusFile(path), 0);
  EXPECT_EQ(row(3, 3, 5), (cells{"a", "(01)", "1"}));
  EXPECT_EQ(row(4, 3, 5), (cells{"", "0", "?"}));
  EXPECT_EQ(messages(), std::vector<QString>{"Error: Polymorphisms not supported"});
}

// The accented letter and the euro sign are single bytes of the code page, E4 and 80, and the
// blank turns into an underscore. Reading reverses both, so the cell returns with its blank.
TEST_F(nexus, codepage) {
  grid().setcell(3, 3, QStringLiteral("B\u00e4ume \u20ac"));
  grid().setcell(4, 3, "1");
  QString path = dir.filePath("w.nex");
  EXPECT_EQ(mf().writeNexus(path), 0);
  EXPECT_TRUE(written(path).contains("B\xe4ume_\x80\t1\r\n"));
  mf().initializeGrid();
  EXPECT_EQ(mf().ReadNexusFile(path), 0);
  EXPECT_EQ(cell(3, 3), QStringLiteral("B\u00e4ume \u20ac"));
}

// A file is UTF-8 when it is well-formed UTF-8 throughout (or has the mark), else the code page, also
// when the first byte past ASCII comes after a long stretch the reader takes in pieces.
TEST_F(nexus, encodings) {
  // The literal is in two parts because a hex escape takes in every hex digit that follows: with
  // the d joined on, B3 and d would form one escape.
  const QByteArray lodz =
      "\xC5\x81\xC3\xB3"
      "d\xC5\xBA";  // Łódź in UTF-8
  const QByteArray comment = "[" + QByteArray(200000, 'x') + "]";
  struct testcase {
    const char* what;
    QByteArray bytes;
    QString name;
  };
  // In the last case the bytes C3 A9 would be one letter in UTF-8, but the lone E9 at the end is
  // not valid UTF-8. The whole file is then read in the code page, where the pair gives two
  // characters. The long comment between them shows that the choice cannot be made on the first
  // piece read.
  for (const testcase& t : {
           testcase{"UTF-8", datablock("missing=?", "'" + lodz + "' 011\nb 110"), QString::fromUtf8(lodz)},
           testcase{"UTF-8 after a long comment",
                    comment + datablock("missing=?", "'" + lodz + "' 011\nb 110"), QString::fromUtf8(lodz)},
           testcase{"UTF-8 with a mark", "\xEF\xBB\xBF" + datablock("missing=?", "'" + lodz + "' 011\nb 110"),
                    QString::fromUtf8(lodz)},
           testcase{"Windows-1252 after a long comment",
                    comment + datablock("missing=?", "'Caf\xE9' 011\nb 110"),
                    QString::fromUtf8("Caf\xC3\xA9")},
           // A well-formed pair early and a lone code-page byte late: the whole file is the code page.
           testcase{"mixed", datablock("missing=?", "'\xC3\xA9' 011\nb 110") + comment + "[\xE9]",
                    QString::fromUtf8("\xC3\x83\xC2\xA9")},
       }) {
    mf().initializeGrid();
    ASSERT_EQ(read(t.bytes), 0) << t.what;
    EXPECT_EQ(cell(3, 3), t.name) << t.what;
    EXPECT_EQ(row(3, 4, 6), (cells{"0", "1", "1"})) << t.what;
    EXPECT_EQ(cell(3, 4), "b") << t.what;
  }
  // Recognition has to look past the byte-order mark too, or the file would seem to start with
  // other text.
  EXPECT_TRUE(isnexusFile(file("\xEF\xBB\xBF#NEXUS\n")));
}

TEST_F(nexus, namesthatneedquotes) {
  struct testcase {
    QString name, written;
  };
  // Characters with a meaning in the format force quotes, an apostrophe inside is doubled, and an
  // empty name becomes two quotes so that it still counts as a token. nexusname also quotes a
  // blank; nexusmatrixname does so only where something else in the name already calls for quotes,
  // as the brackets in "Homo sapiens (x)" do.
  for (const testcase& t : {testcase{"plain", "plain"}, testcase{"Homo sapiens (x)", "'Homo sapiens (x)'"},
                            testcase{"a,b", "'a,b'"}, testcase{"a:b;c", "'a:b;c'"},
                            testcase{"it's", "'it''s'"}, testcase{"[x]", "'[x]'"}, testcase{"", "''"}})
    EXPECT_EQ(nexusname(t.name), t.written) << t.name.toStdString();
  // In a matrix a blank is written as the underscore that reads back as one, and a name with an
  // underscore of its own is quoted, which keeps it.
  for (const testcase& t :
       {testcase{"plain", "plain"}, testcase{"Homo sapiens", "Homo_sapiens"},
        testcase{"Pan_troglodytes", "'Pan_troglodytes'"}, testcase{"Homo sapiens (x)", "'Homo sapiens (x)'"},
        testcase{"it's", "'it''s'"}, testcase{"", "''"}})
    EXPECT_EQ(nexusmatrixname(t.name), t.written) << t.name.toStdString();
}

// A write that fails returns 1, shows one error and leaves the changed flag set, so the sheet
// still counts as unsaved.
TEST_F(nexus, writerfailure) {
  grid().setcell(4, 3, "1");
  mf().dirtyflag = true;
  EXPECT_EQ(mf().writeNexus(dir.filePath("no such folder/w.nex")), 1);
  EXPECT_TRUE(mf().dirtyflag);
  std::vector<QString> shown = messages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0].startsWith("Error: "));
}

// One function serves both file types. The spaced form names its leaves by their rows and is the
// one found in the tree lines of the sheet format; the plain form gives taxon numbers, which the
// translate list explains.
TEST_F(nexus, spacednewick) {
  grid().setcell(3, 3, "A");
  grid().setcell(3, 4, "B");
  grid().setcell(3, 5, "C");
  nodeP root = join(join(leaf(1, 1), leaf(2, 1), 1), leaf(3, 1), 1);
  QString spaced, plain;
  writenexusnode(spaced, root, true, grid());
  writenexusnode(plain, root, false, grid());
  EXPECT_EQ(spaced, "( ( A : 1  B : 1 ) : 1  C : 1 ) : 1 ");
  EXPECT_EQ(plain, "((1:1,2:1):1,3:1):1");
  // This tree was never put into the forest, so the test has to free it itself.
  disposesubtree(root);
}

TEST_F(nexus, tokenizer) {
  // A comment vanishes without ending the word around it: "begin[c[nested]]x" is the single token
  // beginx. Punctuation stands as a token of its own, and inside quotes it is plain text.
  Tnexusfile f(file("  begin[c[nested]]x 'it''s a name'(a,b):c=d;\n e[x]f 'a;'"));
  std::vector<QString> tokens;
  std::vector<bool> quoted;
  // An empty token means the end of the file only if it was not quoted, since '' is a token with
  // no text. A loop that tested the text alone would stop at an empty name.
  for (QString t = NextToken(f); !t.isEmpty() || f.quoted; t = NextToken(f)) {
    tokens.push_back(t);
    quoted.push_back(f.quoted);
  }
  EXPECT_EQ(tokens, (cells{"beginx", "it's a name", "(", "a", "b", ")", "c", "=", "d", ";", "ef", "a;"}));
  EXPECT_TRUE(quoted[1]);
  EXPECT_TRUE(quoted.back());
  // Token 9 is the bare semicolon. The flag lets a caller tell it from a quoted name that happens
  // to contain one, such as the last token.
  EXPECT_FALSE(quoted[9]);
}

// A ladder tree nests as deep as it has taxa; 100,000 taxa must read, write and read again.
TEST_F(nexus, deeptreeroundtrip) {
  constexpr int leaves = 100000;
  {
    Tgridupdate bracket(grid());
    grid().setsize(30, leaves + 3);
    for (int r = 3; r < leaves + 3; ++r) {
      grid().setcell(3, r, "t" + QString::number(r - 2));
      // A value in each row makes the writer put out a full data block, so the second reading has
      // a matrix of 100,000 taxa to take in as well as the tree.
      grid().setcell(4, r, "0");
    }
  }
  QByteArray translate = "begin trees; translate";
  for (int t = 1; t <= leaves; ++t)
    translate += (t > 1 ? ",\n" : "\n") + QByteArray::number(t) + " t" + QByteArray::number(t);
  // The tree is generated as text and must come out of the writer unchanged, so the shape is
  // checked once through isladder and once through the bytes.
  const QByteArray newick = QByteArray::fromStdString(test::laddernewick(leaves));
  ASSERT_EQ(read("#NEXUS\n" + translate + ";\ntree ladder = " + newick + ";\nend;\n"), 0);
  ASSERT_EQ(mf().mainForest->size(), 1u);
  EXPECT_TRUE(test::isladder(mf().mainForest->front()->root, leaves));

  QString path = dir.filePath("ladder.nex");
  ASSERT_EQ(mf().writeNexus(path), 0);
  QByteArray bytes = written(path);
  // The last pair of the list has no comma after it; the one before it does.
  EXPECT_TRUE(bytes.contains("\r\n    99999 t99999,\r\n    100000 t100000\r\n"));
  EXPECT_TRUE(bytes.contains("\r\n  tree LUMO_1 = [&U] " + newick + ";\r\nend;\r\n"));

  disposetreelist(mf().mainForest);
  mf().mainForest = new Ttreelist;
  ASSERT_EQ(mf().ReadNexusFile(path), 0);
  ASSERT_EQ(mf().mainForest->size(), 1u);
  EXPECT_TRUE(test::isladder(mf().mainForest->front()->root, leaves));
  // The last leaf added to the ladder hangs directly on the root, on its right side, and has to
  // carry the name from the list.
  EXPECT_EQ(mf().mainForest->front()->root->right->leafname, "t100000");
  ASSERT_EQ(mf().writeNexus(path), 0);
  EXPECT_EQ(written(path), bytes);
}

}  // namespace test_nexus
