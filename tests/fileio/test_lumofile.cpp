/*
 * Checks saving and opening of the tab-separated sheet format, of an older layout whose files
 * start with a dot, and of the chart settings carried in tagged lines. A test fills the grid,
 * forest or chart of a workbench main form and saves it through writeLumo, or feeds hand-written
 * bytes to a reader, then compares bytes or the resulting state. Cells are addressed column first:
 * row 1 holds column types, row 2 column names, columns 1 to 3 colour, symbol and row name, and
 * data start at column 4, row 3. Reading adds trees to the forest already there, so round trips of
 * trees put an empty forest in place first.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>

#include "analyses/stratigraphy/stratchartUnit.h"
#include "app/mainUnit.h"
#include "app/numberbox.h"
#include "fileio/lumofileUnit.h"
#include "graph/symbitmaps.h"
#include "numlib/laddertree.h"
#include "numlib/numtext.h"
#include "sheet/gridmodel.h"
#include "sheet/maingrid.h"
#include "support/filefixture.h"
#include "support/qtprint.h"
#include "support/workbench.h"

using namespace lumo;
using lumo::test::workbench;

namespace test_lumofile {

// Taxon numbers in the trees below count data rows from 1, so taxon t is the sheet row t + 2 and
// takes its name from column 3 of that row. Taxon 1 is row 3, taxon 3 is row 5.
class lumofile : public ::testing::Test {
protected:
  workbench wb;
  QTemporaryDir dir;

  // The decimal separator and the symbol bitmaps are shared state outside the fixture. Tests set a
  // comma or load pictures, and without this reset a later test would format its numbers with the
  // comma or find slots already filled.
  ~lumofile() override {
    setdecimalseparator('.');
    symbitmaps().clear();
  }

  TmainForm& mf() { return wb.mainform(); }
  Tgridmodel& grid() { return mf().grid(); }
  QString cell(int c, int r) { return grid().cell(c, r); }

  // Writes the bytes unchanged under the temporary folder and returns the path. A second call with
  // the same name reuses that path, so a test that needs two files at once has to pass a name of
  // its own.
  QString file(const QByteArray& content, const QString& name = QStringLiteral("t.dat")) {
    bool ok = false;
    QString path = test::writefile(dir.filePath(name), content, &ok);
    EXPECT_TRUE(ok);
    return path;
  }
  QByteArray contents(const QString& path) { return test::readfile(path); }
  // The lines of the written file, which must each end with CR LF.
  QList<QByteArray> write() {
    QString path = dir.filePath("w.dat");
    EXPECT_EQ(mf().writeLumo(path), 0);
    QByteArray bytes = contents(path);
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    // Equal counts prove that no LF stands without its CR; the check on the ending alone would
    // miss one in the middle of the file.
    EXPECT_EQ(bytes.count("\r\n"), bytes.count('\n'));
    QList<QByteArray> lines = bytes.split('\n');
    // Splitting at LF leaves an empty piece after the last line end. It goes first, and the loop
    // then takes the CR off each real line, which needs a line of at least one byte.
    lines.removeLast();
    for (QByteArray& l : lines)
      l.chop(1);
    return lines;
  }
  // Reads as the open dispatch does: on an emptied sheet; false when the reading error was shown.
  bool read(const QByteArray& content) {
    // Only the grid is emptied here. Trees and polygons set before the call are still there when
    // the reader starts, which treesareappendedandpolygonskept relies on.
    grid().initializeGrid();
    try {
      mf().readlumofile(file(content));
      return true;
    } catch (const lumoerror&) {
      return false;
    }
  }
  // Builds a tree bottom up: the arguments are made first and then get this node as their parent.
  // Inner nodes are given taxon 0. A left child needs a right one beside it, because both parent
  // links are set together.
  nodeP node(int taxon, double length, nodeP left = nullptr, nodeP right = nullptr) {
    nodeP n = newtreenode(taxon, 0);
    n->branchlength = length;
    n->left = left;
    n->right = right;
    if (left) left->parent = right->parent = n;
    return n;
  }
  // Counts from 0, while the tags in a file count from 1: the tree saved as "<tree 1" is root(0)
  // when the forest was empty before reading.
  const nodeT* root(int k) { return (*mf().mainForest)[k]->root; }
};

// One filled cell fixes how much is written: column 6, row 10 gives rows 1 to 10, hence ten lines,
// and data columns 4 to 6, hence three types and the names A, B, C. Untouched rows in that range
// carry their defaults, so row 10 is written with the name 8.
TEST_F(lumofile, writesthegridlines) {
  grid().setcell(6, 10, "7");
  QList<QByteArray> lines = write();
  ASSERT_EQ(lines.size(), 10);
  EXPECT_EQ(lines[0], ":\t\t\t-\t-\t-\t");
  EXPECT_EQ(lines[1], "\t\t\tA\tB\tC\t");
  EXPECT_EQ(lines[2], "Black\tDot\t1\t\t\t\t");
  EXPECT_EQ(lines[9], "Black\tDot\t8\t\t\t7\t");
}

// The cell at column 6, row 10 again gives ten grid lines, so the tagged lines start at index 10.
// Their order is fixed as decimals, polygon, widths, tree. The tree names its leaves by the row
// names A, B and C set here, not by taxon number.
TEST_F(lumofile, writesthetaggedlinesinorder) {
  grid().setcell(6, 10, "7");
  for (int r = 3; r <= 5; ++r)
    grid().setcell(3, r, QString(QChar('A' + r - 3)));
  // One width that differs from 80 is enough to write the widths of the whole data range, so
  // columns 4 to 6 give "80 120 80".
  mf().MainGrid->setcolwidth(5, 120);
  mf().decimalCombo->setCurrentText("2");
  mf().landmarkpolygons = {{1, 2, 3}};
  mf().mainForest->push_back(new treeT{0, node(0, 1, node(0, 1, node(1, 1), node(2, 1)), node(3, 1))});
  QList<QByteArray> lines = write();
  ASSERT_EQ(lines.size(), 14);
  EXPECT_EQ(lines.mid(10), (QList<QByteArray>{"<decimals>2", "<polygon 1 2 3 >", "<colwidths 80 120 80 >",
                                              "<tree 1 = ( ( A : 1  B : 1 ) : 1  C : 1 ) : 1  >"}));

  // All data columns 80 wide: no width line.
  mf().MainGrid->setcolwidth(5, 80);
  EXPECT_FALSE(write().join('\n').contains("<colwidths"));
}

// Text the code page holds is written in it, byte for byte as the program always has; one character
// it lacks (once "?", lost for good) makes the file UTF-8 behind a byte-order mark.
TEST_F(lumofile, writesthecodepage) {
  // Both characters exist in the code page as single bytes: the accented e becomes E9 and the euro
  // sign 80. With the third character added below, the same two take the longer forms C3 A9 and E2
  // 82 AC, since the encoding is chosen for the file as a whole and not cell by cell.
  grid().setcell(4, 3, QStringLiteral("\u00e9\u20ac"));
  QList<QByteArray> lines = write();
  EXPECT_EQ(lines[0], ":\t\t\t-\t");
  EXPECT_EQ(lines[2], "Black\tDot\t1\t\xe9\x80\t");

  grid().setcell(4, 3, QStringLiteral("\u00e9\u20ac\u4e00"));
  lines = write();
  EXPECT_EQ(lines[0], "\xEF\xBB\xBF:\t\t\t-\t");
  EXPECT_EQ(lines[2], "Black\tDot\t1\t\xC3\xA9\xE2\x82\xAC\xE4\xB8\x80\t");
  ASSERT_TRUE(read(contents(dir.filePath("w.dat"))));
  EXPECT_EQ(cell(4, 3), QStringLiteral("\u00e9\u20ac\u4e00"));
}

// The third line packs the field rules into one row. Unquoted .5 comes back as an empty cell, "a
// b" loses its quotes, a quote that never closes stays as text, a doubled quote inside a quoted
// field becomes a single one, and what follows the closing quote is dropped. The last field needs
// no TAB after it.
TEST_F(lumofile, readsthegrid) {
  mf().decimalCombo->setCurrentText("2");
  ASSERT_TRUE(
      read(":\t\tT\tOrdinal\t-\t\n"
           "\t\t\tfirst\tsecond\t\n"
           "Red\tStar\trow1\t.5\t\"a b\"\t\"x\t\"say \"\"hi\"\"\" tail\n"));
  EXPECT_EQ(grid().rowcount(), 40);
  EXPECT_EQ(cell(1, 1), "");  // the marker is no cell text
  EXPECT_EQ(cell(3, 1), "T");
  EXPECT_EQ(cell(4, 1), "Ordinal");
  EXPECT_EQ(grid().headericon(4), "o_blue");
  EXPECT_EQ(grid().headericon(5), "");
  EXPECT_EQ(cell(4, 2), "first");
  EXPECT_EQ(cell(1, 3), "Red");
  EXPECT_EQ(cell(2, 3), "Star");
  EXPECT_EQ(cell(3, 3), "row1");
  EXPECT_EQ(cell(4, 3), "");
  EXPECT_EQ(cell(5, 3), "a b");
  EXPECT_EQ(cell(6, 3), "\"x");
  EXPECT_EQ(cell(7, 3), "say \"hi\"");
  // The file ends at row 3, and the rows below show the defaults of an emptied sheet, where the
  // row name is the row number less 2: row 4 is named 2 and row 39 is named 37.
  for (int r = 4; r <= 39; ++r) {
    EXPECT_EQ(cell(1, r), "Black");
    EXPECT_EQ(cell(2, r), "Dot");
    EXPECT_EQ(cell(3, r), QString::number(r - 2));
  }
  // The 2 chosen before reading must not survive, as this file has no decimals line.
  EXPECT_EQ(mf().decimalCombo->currentText(), "-");
}

// The file outgrows the starting sheet both ways. Each data line puts 1 in column 4, and the 30
// TABs after it lead to column 34, where the 9 lands. Counts include row 0 and column 0, so the
// sheet ends up with 121 rows and 35 columns.
TEST_F(lumofile, gridgrowswiththefile) {
  QByteArray content = ":\t\t\t-\t\n\t\t\tA\t\n";
  for (int r = 3; r <= 120; ++r)
    content += "Black\tDot\tr" + QByteArray::number(r) + "\t1" + QByteArray(30, '\t') + "9\n";
  ASSERT_TRUE(read(content));
  EXPECT_EQ(grid().rowcount(), 121);
  EXPECT_EQ(grid().colcount(), 35);
  EXPECT_EQ(cell(3, 120), "r120");
  // Column 0 numbers the data rows: row 120 shows 120 - 2 = 118. Row 1 of a column that the header
  // line does not mention still gets the default type "-".
  EXPECT_EQ(cell(0, 120), "118");
  EXPECT_EQ(cell(34, 120), "9");
  EXPECT_EQ(cell(34, 0), "");
  EXPECT_EQ(cell(34, 1), "-");
}

// The tree made here keeps index 0, and the two from the file follow as 1 and 2. Polygons behave
// differently: a file without polygon lines leaves the old ones alone, while a file that has them
// replaces the whole set.
TEST_F(lumofile, treesareappendedandpolygonskept) {
  mf().landmarkpolygons = {{4, 5}};
  mf().mainForest->push_back(new treeT{0, node(0, 1, node(1, 1), node(2, 1))});
  ASSERT_TRUE(
      read(":\t\t\t-\t\n\t\t\tA\t\nBlack\tDot\tA\t1\t\nBlack\tDot\tB\t2\t\nBlack\tDot\tC\t3\t\n"
           "<tree 1 = ( ( A : 1  B : 1 ) : 1  C : 1 ) : 1  >\n"
           "<tree 2 = ( \"C\" 2 ) >\n"));
  ASSERT_EQ(mf().mainForest->size(), 3u);
  const nodeT* t = root(1);
  ASSERT_TRUE(t->left && t->right && t->left->left);
  EXPECT_EQ(t->left->left->taxon, 1);
  EXPECT_EQ(t->left->right->taxon, 2);
  EXPECT_EQ(t->right->taxon, 3);
  EXPECT_EQ(t->left->branchlength, 1.0);
  EXPECT_EQ(t->right->branchlength, 1.0);
  EXPECT_EQ(t->left->left->leafname, "A");
  // A quoted name and a taxon number; without ": length" the length stays 1.
  EXPECT_EQ(root(2)->left->taxon, 3);
  EXPECT_EQ(root(2)->right->taxon, 2);
  EXPECT_EQ(root(2)->right->branchlength, 1.0);
  EXPECT_EQ(mf().landmarkpolygons, (std::vector<std::vector<int>>{{4, 5}}));

  ASSERT_TRUE(read(":\t\n<polygon 1 2 3 >\n<polygon 7 >\n"));
  EXPECT_EQ(mf().landmarkpolygons, (std::vector<std::vector<int>>{{1, 2, 3}, {7}}));
}

// The first width belongs to column 4, the first data column, and the next to column 5. Zero is an
// accepted width and must not be taken for a missing one.
TEST_F(lumofile, decimalsandwidthsread) {
  ASSERT_TRUE(read(":\t\t\t-\t-\t\n\t\t\tA\tB\t\nBlack\tDot\t1\t1\t2\t\n<decimals>3\n<colwidths 120 0 >\n"));
  EXPECT_EQ(mf().decimalCombo->currentText(), "3");
  EXPECT_EQ(mf().MainGrid->colwidth(4), 120);
  EXPECT_EQ(mf().MainGrid->colwidth(5), 0);
}

// Written as they are, the first two texts would be changed by the field rules in readsthegrid,
// and a row that begins with "<" would be taken for a tagged line. The writer has to protect all
// three. TAB and line feed separate fields and lines, so inside a cell each turns into a blank and
// does not come back.
TEST_F(lumofile, cellsthereaderwouldchangeroundtrip) {
  grid().setcell(4, 3, ".5");
  grid().setcell(5, 3, "\"q\" x");
  grid().setcell(6, 3, "a\tb\nc");
  grid().setcell(1, 2, "<odd");
  QString path = dir.filePath("r.dat");
  ASSERT_EQ(mf().writeLumo(path), 0);
  grid().initializeGrid();
  mf().readlumofile(path);
  EXPECT_EQ(cell(4, 3), ".5");
  EXPECT_EQ(cell(5, 3), "\"q\" x");
  EXPECT_EQ(cell(6, 3), "a b c");
  EXPECT_EQ(cell(1, 2), "<odd");
}

// With no data cell filled the file must still begin with the ":" marker, as islumofile has to
// recognise it. The leaves have no rows with data behind them and yet return as taxa 1 and 2 with
// their lengths.
TEST_F(lumofile, sheetwithoutdatakeepsitstree) {
  mf().mainForest->push_back(new treeT{0, node(0, 2.5, node(1, 0.5), node(2, 1))});
  QString path = dir.filePath("t.dat");
  ASSERT_EQ(mf().writeLumo(path), 0);
  EXPECT_TRUE(contents(path).startsWith(":\t"));
  EXPECT_TRUE(mf().islumofile(path));
  disposetreelist(mf().mainForest);
  // The list was just disposed of, so mainForest gets a new empty one before anything uses it
  // again. The reader appends, and the size of 1 checked below therefore counts what came from the
  // file.
  mf().mainForest = new Ttreelist;
  grid().initializeGrid();
  mf().readlumofile(path);
  ASSERT_EQ(mf().mainForest->size(), 1u);
  EXPECT_EQ(root(0)->left->taxon, 1);
  EXPECT_EQ(root(0)->left->branchlength, 0.5);
  EXPECT_EQ(root(0)->branchlength, 2.5);
}

// A ladder tree of 100,000 taxa nests 100,000 levels: it must save, open and save again.
TEST_F(lumofile, deeptreeroundtrip) {
  constexpr int leaves = 100000;
  {
    // The bracket lasts for this inner block only, so the 400,000 cell changes are made inside one
    // grid update that is over before the sheet is saved.
    Tgridupdate bracket(grid());
    // Row 0, the two header rows and one row for each leaf make leaves + 3 rows, so the last leaf
    // sits in row leaves + 2.
    grid().setsize(30, leaves + 3);
    for (int r = 3; r < leaves + 3; ++r) {
      grid().setcell(1, r, "Black");
      grid().setcell(2, r, "Dot");
      grid().setcell(3, r, "t" + QString::number(r - 2));
      grid().setcell(4, r, "1");
    }
  }
  mf().mainForest->push_back(new treeT{0, test::laddertree(leaves)});
  QString path = dir.filePath("ladder.dat");
  ASSERT_EQ(mf().writeLumo(path), 0);
  const QByteArray bytes = contents(path);
  // The spaced form, written out by hand from the ladder's shape.
  QByteArray tree = "<tree 1 = ";
  // A ladder of n leaves opens n - 1 brackets before its first name, and each later leaf closes
  // one. For three leaves the loops give "( ( t1 : 1  t2 : 1 ) : 1  t3 : 1 ) : 1 ". The double
  // blank comes from the one that ends a length and the one that separates two branches.
  for (int t = 1; t < leaves; ++t)
    tree += "( ";
  tree += "t1 : 1 ";
  for (int t = 2; t <= leaves; ++t)
    tree += " t" + QByteArray::number(t) + " : 1 ) : 1 ";
  EXPECT_TRUE(bytes.endsWith("\r\n" + tree + " >\r\n"));

  disposetreelist(mf().mainForest);
  mf().mainForest = new Ttreelist;
  grid().initializeGrid();
  mf().readlumofile(path);
  ASSERT_EQ(mf().mainForest->size(), 1u);
  EXPECT_TRUE(test::isladder(root(0), leaves));
  // Saving what was read must give the same bytes again, which covers names, lengths and nesting
  // without a walk through the tree.
  ASSERT_EQ(mf().writeLumo(path), 0);
  EXPECT_EQ(contents(path), bytes);
}

// A leaf name with a blank or a bracket is put in quotes. The name in row 4 holds a double quote,
// which a quoted token cannot contain, so that leaf is written by its number 2 and still finds its
// row on reading.
TEST_F(lumofile, treenamesthetokenizercannotcarry) {
  // A value in row 5 carries the written range down to the third taxon, so the row names that the
  // quoted leaves refer to are in the file too.
  grid().setcell(4, 5, "1");
  grid().setcell(3, 3, "two words");
  grid().setcell(3, 4, "say \"x\"");
  grid().setcell(3, 5, "(odd");
  mf().mainForest->push_back(new treeT{0, node(0, 1, node(0, 1, node(1, 1), node(2, 1)), node(3, 0.125))});
  QString path = dir.filePath("n.dat");
  ASSERT_EQ(mf().writeLumo(path), 0);
  EXPECT_TRUE(
      contents(path).contains("<tree 1 = ( ( \"two words\" : 1  2 : 1 ) : 1  \"(odd\" : 0.125 ) : 1  >"));
  grid().initializeGrid();
  disposetreelist(mf().mainForest);
  mf().mainForest = new Ttreelist;
  mf().readlumofile(path);
  ASSERT_EQ(mf().mainForest->size(), 1u);
  EXPECT_EQ(root(0)->left->left->taxon, 1);
  EXPECT_EQ(root(0)->left->right->taxon, 2);
  EXPECT_EQ(root(0)->right->taxon, 3);
}

// Lengths with a point and with a comma have to be read alike while the comma is the separator, so
// files from machines with either setting open with the same lengths. The fixture's destructor
// puts the point back.
TEST_F(lumofile, lengthswiththedecimalcomma) {
  setdecimalseparator(',');
  ASSERT_TRUE(
      read(":\t\t\t-\t\n\t\t\tA\t\nBlack\tDot\tA\t1\t\nBlack\tDot\tB\t2\t\n<tree 1 = ( A : 0.5  B : 1,25 ) : "
           "1  >\n"));
  EXPECT_EQ(root(0)->left->branchlength, 0.5);
  EXPECT_EQ(root(0)->right->branchlength, 1.25);
}

// Each line is placed between two good grid lines. The reader must raise lumoerror at the bad
// line, keep the row before it and leave the row after it unread. Several cases merely lack the
// closing ">", which ends every list of values.
TEST_F(lumofile, malformedlinesstopthereading) {
  const char* cases[] = {
      "<decimals>x\n",
      "<decimals>7\n",
      "<decimals>-1\n",
      "<colwidths 80 20000 >\n",
      "<colwidths 80 x >\n",
      "<colwidths 80 120\n",
      "<image 9>x.png\n",
      "<image\n",
      "<polygon 1 2\n",
      "<tree 1 = ( A : 1  B : 1 ) : 1  >\n",         // no row named A, and A is no number
      "<tree 1 = ( 1 : 1  150 : 1 ) : 1  >\n",       // taxon 150 of a 40-row grid
      "<tree 1 = ( 1 : 1  2 : 1  3 : 1 ) : 1  >\n",  // three branches
      "<tree 1 = ( 1 : x  2 : 1 ) : 1  >\n",         // length no number
      "<tree 1 = ( 1 : 1 \n",
      "<stratchart 375 0.5 100 -1 \"Arial 10 11 >\n",  // no closing quote
      "<stratchart 375 x 100 -1 \"Arial\" 10 11 >\n",
      "<stratchart 375 0.5 100 >\n",
  };
  for (const char* c : cases) {
    QByteArray content =
        QByteArray(":\t\t\t-\t\n\t\t\tA\t\nBlack\tDot\tfirst\t1\t\n") + c + "Black\tDot\tlast\t2\t\n";
    EXPECT_FALSE(read(content)) << c;
    // What came before the line stays; what follows it is not read.
    EXPECT_EQ(cell(3, 3), "first") << c;
    EXPECT_NE(cell(3, 4), "last") << c;
    // An error in mid-read must not leave the grid in its updating state, or the sheet would stay
    // in the middle of an update after the message.
    EXPECT_FALSE(grid().updating()) << c;
  }
}

TEST_F(lumofile, oversizedgridisrefused) {
  // 41 grid lines, the first of 600,000 cells (each TAB ends one): 42 rows of 600,001 columns.
  QByteArray wide = ":" + QByteArray(600000, '\t') + "\n";
  QByteArray content = wide;
  for (int i = 0; i < 40; ++i)
    content += "x\t\n";
  // Calls readlumofile directly, since read() swallows the exception and the message is what
  // matters here. 42 rows times 600,001 columns is the 25,200,042 in the text.
  grid().initializeGrid();
  try {
    mf().readlumofile(file(content));
    ADD_FAILURE() << "read";
  } catch (const lumoerror& e) {
    EXPECT_STREQ(e.what(), "The spreadsheet holds at most 20,000,000 cells; the file has 25,200,042");
  }
  // The refusal has to come before the grid is resized, so the sheet is still within its limit.
  // One factor is widened to 64 bits so that the product cannot overflow an int.
  EXPECT_LE(qint64(grid().rowcount()) * grid().colcount(), maxsheetcells);
}

// Slot 2 gets a real picture; the others name a FIFO, an absent file and a folder. None of these
// stops the reading: the slot stays empty, its name too, and only slot 2 is written again.
TEST_F(lumofile, images) {
  QImage picture(4, 3, QImage::Format_ARGB32);
  picture.fill(Qt::red);
  QString png = dir.filePath("p.png");
  ASSERT_TRUE(picture.save(png));
  QString fifo = dir.filePath("fifo");
  // Opening a FIFO that has no writer blocks, so a reader that simply opened this path would hang
  // the test instead of failing it.
  ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
  ASSERT_TRUE(read(":\t\n<image 2>" + png.toLocal8Bit() + "\n<image 1>" + fifo.toLocal8Bit() + "\n<image 3>" +
                   dir.filePath("none.png").toLocal8Bit() + "\n<image 4>" + dir.path().toLocal8Bit() + "\n"));
  EXPECT_EQ(symbitmaps()[2].size(), QSize(4, 3));
  EXPECT_EQ(mf().symbitmapnames[2], png);
  for (int slot : {1, 3, 4}) {
    EXPECT_TRUE(symbitmaps()[slot].isNull()) << slot;
    EXPECT_EQ(mf().symbitmapnames[slot], "") << slot;
  }
  QList<QByteArray> lines = write();
  EXPECT_TRUE(lines.contains("<image 2>" + png.toLocal8Bit()));
  EXPECT_EQ(
      std::count_if(lines.begin(), lines.end(), [](const QByteArray& l) { return l.startsWith("<image"); }),
      1);
}

// Positions count from 1, so 3 is the blank after "<x", and each call moves tpos past the token it
// returns. Quoted text comes back without its quotes and with its decimal sign untouched. The
// third case shows that a TAB does not separate tokens but is part of one.
TEST_F(lumofile, tokenizer) {
  struct tokencase {
    const char* line;
    int from;
    bool transdecimal;
    std::vector<const char*> tokens;  // up to and with ">"
  };
  const tokencase cases[] = {
      {"<x 1.5 \"a b\"  2,5 >", 3, true, {"1.5", "a b", "2.5", ">"}},
      {"<x 1.5 \"1.5\" >", 3, false, {"1.5", "1.5", ">"}},
      {"<x \t1 >", 3, false, {"\t1", ">"}},
  };
  for (const tokencase& c : cases) {
    int tpos = c.from;
    std::vector<QString> got;
    do
      got.push_back(nextoken(QString::fromLatin1(c.line), tpos, c.transdecimal));
    while (got.back() != ">");
    std::vector<QString> want(c.tokens.begin(), c.tokens.end());
    EXPECT_EQ(got, want) << c.line;
    // ">" stays where it is.
    EXPECT_EQ(nextoken(QString::fromLatin1(c.line), tpos, false), ">");
  }
  // The unquoted number is turned to the current separator, giving 0,5, while the quoted one keeps
  // its point: a title such as "0.5" is text, not a number.
  setdecimalseparator(',');
  int tpos = 1;
  EXPECT_EQ(nextoken("0.5 \"0.5\" ", tpos, true), "0,5");
  EXPECT_EQ(nextoken("0.5 \"0.5\" ", tpos, true), "0.5");
  // A token has to be ended within the line. Text that runs into the end, blanks with nothing
  // after them and an open quote each raise lumoerror, which is how lines cut short are noticed in
  // malformedlinesstopthereading.
  for (const char* end : {"abc", "  ", "\"abc"}) {
    tpos = 1;
    EXPECT_THROW(nextoken(end, tpos, false), lumoerror) << end;
  }
}

// Fields of the old layout are separated by blanks as well as TABs, and a prefix that begins with
// "_" carries the column type or the colour and symbol of a row. The prefix is taken off the name:
// "_1_Weight" becomes an Ordinal column named Weight. A lone "." is an empty cell.
TEST_F(lumofile, oldlayout) {
  QString path = file(
      ".\t_1_Weight\tLength _4_Label\n"
      "_3-Fox 1 2 \"a b\" c\n"
      "_12_Bird\t.\t5\n"
      "Plain 3 4\n");
  ASSERT_TRUE(mf().isoldlumofile(path));
  EXPECT_FALSE(mf().islumofile(path));
  grid().initializeGrid();
  ASSERT_EQ(mf().readoldlumofile(path), 0);
  EXPECT_EQ(grid().rowcount(), 6);
  EXPECT_EQ(cell(4, 2), "Weight");
  EXPECT_EQ(cell(4, 1), "Ordinal");
  EXPECT_EQ(grid().headericon(4), "o_blue");
  EXPECT_EQ(cell(5, 2), "Length");
  EXPECT_EQ(cell(6, 2), "Label");
  EXPECT_EQ(cell(6, 1), "String");
  EXPECT_EQ(cell(3, 3), "Fox");
  EXPECT_EQ(cell(2, 3), "X");
  EXPECT_EQ(cell(1, 3), "Green");
  EXPECT_EQ(cell(6, 3), "a b");
  // The first data line has a fourth value, c, but the header names three columns, so column 7
  // stays empty.
  EXPECT_EQ(cell(7, 3), "");
  EXPECT_EQ(cell(3, 4), "Bird");
  EXPECT_EQ(cell(2, 4), "Fill triang");
  EXPECT_EQ(cell(1, 4), "Yellow");
  EXPECT_EQ(cell(4, 4), "");
  EXPECT_EQ(cell(5, 4), "5");
  EXPECT_EQ(cell(3, 5), "Plain");

  // A coded row name needs three characters.
  QString bad = file(".\tA\n_3\t1\nlater\t2\n", "bad.dat");
  grid().initializeGrid();
  EXPECT_THROW(mf().readoldlumofile(bad), lumoerror);
  EXPECT_NE(cell(3, 4), "later");
  EXPECT_FALSE(grid().updating());
}

// The mark stands before the dot by which the layout is known, so isoldlumofile has to look past
// it. Without a mark the single byte E9 is read in the code page and gives the same letter.
TEST_F(lumofile, oldlayoutbyteordermark) {
  QString path = file("\xEF\xBB\xBF.\tCaf\xC3\xA9\nr 1\n");
  ASSERT_TRUE(mf().isoldlumofile(path));
  grid().initializeGrid();
  mf().readoldlumofile(path);
  EXPECT_EQ(cell(4, 2), QStringLiteral("Caf\u00e9"));
  QString ansi = file(".\tCaf\xE9\nr 1\n", "a.dat");
  mf().readoldlumofile(ansi);
  EXPECT_EQ(cell(4, 2), QStringLiteral("Caf\u00e9"));
}

// The folder does not exist, so the file cannot be created. The writer reports this by its result
// 1 and one error message, and the flag stays set because the changes are still unsaved.
TEST_F(lumofile, failedwritekeepsthechangedflag) {
  mf().dirtyflag = true;
  EXPECT_EQ(mf().writeLumo(dir.filePath("no such folder/x.dat")), 1);
  EXPECT_TRUE(mf().dirtyflag);
  ASSERT_EQ(wb.messages().messages.size(), 1u);
  EXPECT_EQ(wb.messages().messages[0].kind, platform::msgkind::error);
}

namespace {

// Adds a chart to the sheet tests. data() fills three columns with row times column, so column 4
// holds 12, 16, 20, column 5 holds 15, 20, 25 and column 6 holds 18, 24, 30; the smallest value,
// 12, turns up later as the X start.
class chartfile : public lumofile {
protected:
  TstratchartForm& chart() { return *stratchartForm(); }
  void data() {
    grid().setcell(4, 2, "depth");
    grid().setcell(5, 2, "a");
    grid().setcell(6, 2, "b");
    for (int r = 3; r <= 5; ++r)
      for (int c = 4; c <= 6; ++c)
        grid().setcell(c, r, QString::number(r * c));
  }
};

TEST_F(chartfile, settingsandpanelsroundtrip) {
  data();
  chart().heightNumber->settext("375");
  chart().depthCheck->setChecked(true);
  chart().FontNamePicker1->setCurrentText("Arial");
  chart().FontSizePicker1->setCurrentText("10");
  chart().leveltickSpinBox->setValue(11);
  wb.selectcells(1, 1, grid().colcount() - 1, grid().rowcount() - 1);
  // Panels choose among the columns that execute() takes from the selection, so it has to run
  // before addgraph().
  chart().execute();
  ASSERT_TRUE(chart().columns);
  chart().addgraph();
  ASSERT_EQ(chart().graphs.size(), 1u);
  Tspanel& p = *chart().graphs[0];
  EXPECT_EQ(p.widthEdit->text(), "100");
  EXPECT_EQ(p.dataCombo->count(), 3);
  p.titleEdit->setText("core 1");
  p.depthCombo->setCurrentIndex(1);
  p.data2combo->setCurrentIndex(2);
  p.typecombo->setCurrentIndex(3);
  p.levelsCheck->setChecked(true);
  p.levelsrCheck->setChecked(false);
  // Choosing the level column took its levels; the range is narrowed after it.
  chart().bottomlevelNumber->settext("0.5");
  chart().toplevelNumber->settext("100");
  QList<QByteArray> lines = write();
  // Checked boxes are written as -1 and cleared ones as 0. The line holds height, bottom level,
  // top level, the depth box, font, font size and ticks; the panel line below holds width, title,
  // level column, both data columns, type, the two level boxes and X start.
  EXPECT_TRUE(lines.contains("<stratchart 375 0.5 100 -1 \"Arial\" 10 11 >"));
  // X start: the smallest of the data columns 1 to 3 (12, 15, 18 ...) on the last reset.
  EXPECT_TRUE(lines.contains("<stratpanel 100 \"core 1\" 1 0 2 3 -1 0 12  >"));
  // A double quote would end the quoted value early.
  p.titleEdit->setText("core \"1\"");
  chart().FontNamePicker1->setCurrentText("F\"x");
  lines = write();
  EXPECT_TRUE(lines.contains("<stratchart 375 0.5 100 -1 \"F'x\" 10 11 >"));
  EXPECT_TRUE(lines.contains("<stratpanel 100 \"core '1'\" 1 0 2 3 -1 0 12  >"));
  // The plain names are put back before the last write(), because the w.dat it leaves is the file
  // opened below.
  p.titleEdit->setText("core 1");
  chart().FontNamePicker1->setCurrentText("Arial");
  lines = write();

  // Read on a machine whose separator is ",", into a chart that was changed since.
  QString path = dir.filePath("w.dat");
  chart().clearpanels();
  chart().bottomlevelNumber->settext("7");
  chart().depthCheck->setChecked(false);
  chart().hide();
  setdecimalseparator(',');
  grid().initializeGrid();
  mf().readlumofile(path);
  EXPECT_EQ(chart().heightNumber->text(), "375");
  // The file has 0.5 with a point; the edit shows it with the comma now in force, while the number
  // behind it is 0.5 all the same.
  EXPECT_EQ(chart().bottomlevelNumber->text(), "0,5");
  EXPECT_EQ(chart().toplevelNumber->text(), "100");
  EXPECT_EQ(chart().chartheight, 375);
  EXPECT_EQ(chart().bottomlevel, 0.5);
  EXPECT_EQ(chart().toplevel, 100);
  EXPECT_TRUE(chart().depthCheck->isChecked());
  EXPECT_EQ(chart().FontNamePicker1->currentText(), "Arial");
  EXPECT_EQ(chart().FontSizePicker1->currentText(), "10");
  EXPECT_EQ(chart().leveltickSpinBox->value(), 11);
  EXPECT_TRUE(chart().isVisible());
  ASSERT_EQ(chart().graphs.size(), 1u);
  Tspanel& q = *chart().graphs[0];
  EXPECT_EQ(q.widthEdit->text(), "100");
  EXPECT_EQ(q.titleEdit->text(), "core 1");
  EXPECT_EQ(q.depthCombo->currentIndex(), 1);
  EXPECT_EQ(q.dataCombo->currentIndex(), 0);
  EXPECT_EQ(q.data2combo->currentIndex(), 2);
  EXPECT_EQ(q.typecombo->currentText(), "Silhouette");
  EXPECT_TRUE(q.levelsCheck->isChecked());
  EXPECT_FALSE(q.levelsrCheck->isChecked());
  EXPECT_EQ(q.xstartEdit->text(), "12");
  // Opening a file with a chart line leaves the whole sheet selected, the same range that was
  // selected when the chart was made.
  EXPECT_EQ(mf().MainGrid->selection(),
            Tgridselection::cellrange(1, 1, grid().colcount() - 1, grid().rowcount() - 1));
}

// A panel line needs a chart with columns before it. Here it stands alone, and is passed over
// without an error: read() still returns true.
TEST_F(chartfile, panelwithoutchartisignored) {
  data();
  QString panel = "<stratpanel 100 \"core 1\" 1 0 2 3 -1 0 0  >\n";
  ASSERT_TRUE(read(":\t\t\t-\t\n\t\t\tA\t\nBlack\tDot\t1\t1\t\n" + panel.toLatin1()));
  EXPECT_TRUE(chart().graphs.empty());
  EXPECT_FALSE(chart().isVisible());
  // A chart over columns that hold no data leaves no columns to restore panels on.
  wb.messages().clear();
  ASSERT_TRUE(
      read(":\t\t\tGroup\t\n\t\t\tA\t\nBlack\tDot\t1\tg\t\n<stratchart 300 0 10 0 \"Arial\" 10 5 >\n" +
           panel.toLatin1()));
  EXPECT_EQ(wb.messages().texts(), std::vector<QString>{"Error: No data selected"});
  EXPECT_FALSE(chart().columns);
  EXPECT_TRUE(chart().graphs.empty());
  EXPECT_EQ(chart().chartheight, 300);
  EXPECT_FALSE(chart().isVisible());
}

// Two panels, the second over the third column as its levels: opened twice, the chart is as wide
// as its panels both times and holds what the file says.
TEST_F(chartfile, twopanelsopenedtwice) {
  const QByteArray content =
      ":\t\t\t-\t-\t-\tGroup\t\n\t\t\tdepth\tx\ty\tg\t\n"
      "Black\tDot\t1\t0\t2\t5\ta\t\nBlack\tDot\t2\t10\t4\t6\ta\t\nBlack\tDot\t3\t20\t3\t7\tb\t\n"
      "<stratchart 375 0.5 100 0 \"Arial\" 10 11 >\n"
      "<stratpanel 100 \"core 1\" 0 1 1 0 -1 0 2.5  >\n"
      "<stratpanel 150 \"core 2\" 2 1 2 4 0 -1 3  >\n";
  for (int pass = 1; pass <= 2; ++pass) {
    SCOPED_TRACE(pass);
    ASSERT_TRUE(read(content));
    // The panels are 100 and 150 wide and the chart adds 60, which gives 310. Panels left over
    // from the first pass would make the second one wider.
    EXPECT_EQ(chart().chartwidth, 310);
    EXPECT_EQ(chart().bitmap.width(), 310);
    ASSERT_EQ(chart().graphs.size(), 2u);
    const Tspanel& p = *chart().graphs[0];
    const Tspanel& q = *chart().graphs[1];
    EXPECT_EQ(std::pair(p.widthEdit->text(), q.widthEdit->text()), std::pair(QString("100"), QString("150")));
    EXPECT_EQ(std::pair(p.titleEdit->text(), q.titleEdit->text()),
              std::pair(QString("core 1"), QString("core 2")));
    EXPECT_EQ(std::tuple(p.depthCombo->currentIndex(), p.dataCombo->currentIndex(),
                         p.data2combo->currentIndex(), p.typecombo->currentIndex()),
              std::tuple(0, 1, 1, 0));
    EXPECT_EQ(std::tuple(q.depthCombo->currentIndex(), q.dataCombo->currentIndex(),
                         q.data2combo->currentIndex(), q.typecombo->currentText()),
              std::tuple(2, 1, 2, QString("Bars")));
    EXPECT_TRUE(p.levelsCheck->isChecked() && !p.levelsrCheck->isChecked());
    EXPECT_TRUE(!q.levelsCheck->isChecked() && q.levelsrCheck->isChecked());
    // The smallest x value is 2, so starts of 2.5 and 3 can only come from the file and not from a
    // reset to the data.
    EXPECT_EQ(std::pair(p.xstartEdit->text(), q.xstartEdit->text()), std::pair(QString("2.5"), QString("3")));
    EXPECT_EQ(p.xstart, 2.5);
    EXPECT_EQ(std::pair(chart().bottomlevelNumber->text(), chart().toplevelNumber->text()),
              std::pair(QString("0.5"), QString("100")));
    // The level columns run from 0 to 20 and from 5 to 7. The range 0.5 to 100 of the chart line
    // must hold even after the panels have been given those columns.
    EXPECT_EQ(std::pair(chart().bottomlevel, chart().toplevel), std::pair(0.5, 100.0));
  }
  EXPECT_TRUE(wb.messages().messages.empty());

  // Without the second panel's level column: both panels stay, the first is drawn whole, the
  // second only as far as its title and level axis.
  wb.selectcells(4, 3, 5, 5);
  ASSERT_EQ(wb.command("Stratigraphy/Stratigraphic chart").status, workbench::outcome::ran);
  EXPECT_EQ(wb.messages().texts(),
            std::vector<QString>{"Error: Mismatch between data selection and chart setup"});
  ASSERT_EQ(chart().graphs.size(), 2u);
  // Pixel row 335 carries the X axis of the first panel. At x = 200 the same row lies in the
  // second panel and must be white, while the black pixel at 280, 200 belongs to that panel's
  // level axis on the right.
  for (int x = 50; x <= 130; ++x)
    EXPECT_EQ(chart().bitmap.pixel(x, 335), qRgb(0, 0, 0)) << x;
  EXPECT_EQ(chart().bitmap.pixel(280, 200), qRgb(0, 0, 0));
  EXPECT_EQ(chart().bitmap.pixel(200, 335), qRgb(255, 255, 255));

  // A selection of its group column alone leaves the chart without a copy, and its panels without
  // levels.
  wb.messages().clear();
  wb.selectcells(7, 3, 7, 5);
  ASSERT_EQ(wb.command("Stratigraphy/Stratigraphic chart").status, workbench::outcome::ran);
  EXPECT_EQ(wb.messages().texts(), std::vector<QString>{"Error: No data selected"});
  EXPECT_FALSE(chart().columns);
  EXPECT_EQ(chart().graphs.size(), 2u);
  double bottoml = 0, topl = 0;
  chart().bracketlevels(bottoml, topl);
  // With no levels found both bounds keep the start values of the search, bottom far above top.
  // Once the three columns are selected again, the levels 0 to 20 and 5 to 7 together give 0 to
  // 20.
  EXPECT_EQ(std::pair(bottoml, topl), std::pair(2147483647.0, -2147483647.0));
  wb.selectcells(4, 3, 6, 5);
  ASSERT_EQ(wb.command("Stratigraphy/Stratigraphic chart").status, workbench::outcome::ran);
  chart().bracketlevels(bottoml, topl);
  EXPECT_EQ(std::pair(bottoml, topl), std::pair(0.0, 20.0));
}

TEST_F(chartfile, startingvaluesandpanelbuttons) {
  EXPECT_EQ(chart().heightNumber->text(), "375");
  EXPECT_EQ(chart().bottomlevelNumber->text(), "0");
  EXPECT_EQ(chart().toplevelNumber->text(), "0");
  EXPECT_EQ(chart().FontNamePicker1->currentText(), "Arial");
  EXPECT_EQ(chart().FontSizePicker1->currentText(), "9");
  EXPECT_EQ(chart().leveltickSpinBox->minimum(), 1);
  EXPECT_EQ(chart().leveltickSpinBox->maximum(), 25);
  EXPECT_EQ(chart().leveltickSpinBox->value(), 11);
  // Input out of range is pulled back to the largest height, 99999, and text that is no number
  // turns into 0.
  chart().heightNumber->settext("123456");
  EXPECT_EQ(chart().chartheight, 99999);
  EXPECT_EQ(chart().PaintBox1->height(), 99999);
  chart().toplevelNumber->settext("abc");
  EXPECT_EQ(chart().toplevelNumber->text(), "0");

  data();
  wb.selectcells(4, 2, 6, 5);
  chart().execute();
  chart().addgraph();
  chart().addgraph();
  // Two new panels of 100 plus 60 give 260. Swapping them leaves the width alone, and deleting one
  // brings it down to 160.
  EXPECT_EQ(chart().PaintBox1->width(), 260);
  Tspanel* first = chart().graphs[0];
  Tspanel* second = chart().graphs[1];
  first->rightbutton->click();
  EXPECT_EQ(chart().graphs, (std::vector<Tspanel*>{second, first}));
  second->deletebutton->click();
  EXPECT_EQ(chart().graphs, (std::vector<Tspanel*>{first}));
  EXPECT_EQ(chart().PaintBox1->width(), 160);
}

}  // namespace

}  // namespace test_lumofile
