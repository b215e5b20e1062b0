/*
 * Exercises the spreadsheet's grid model from two sides: as a table of cells addressed by column
 * then row, and as a Qt item model whose indexes give row then column and leave out the two header
 * lines. The fixture tests start from a newly initialised grid, change it through its setters and
 * compare texts, backgrounds, header icons and sizes with fixed expectations. The last fixture
 * test listens to the model's signals and pins down when a bracket of changes is reported as a
 * rectangle and when as a reset. Two plain tests cover the helpers that check symbol names and
 * supply type icons.
 */
#include <gtest/gtest.h>

#include "sheet/gridmodel.h"
#include "sheet/typeicons.h"

using namespace lumo;

namespace test_gridmodel {

struct freshgrid : testing::Test {
  Tgridmodel grid;
  // gtest builds a new fixture for each test, so no test sees the edits of another and their order
  // does not matter.
  void SetUp() override { grid.initializeGrid(); }

  // Every data cell and column name of the grid, and the header icons, to see that fixgrid leaves them.
  std::vector<QString> untouchable() const {
    // The type row and the colour, symbol and row-name columns of the data rows are left out on
    // purpose: those are the attributes fixgrid may rewrite.
    std::vector<QString> out;
    for (int c = 0; c < grid.colcount(); ++c) {
      out.push_back(grid.headericon(c));
      out.push_back(grid.cell(c, namerow));
      for (int r = firstdatarow; r < grid.rowcount(); ++r)
        if (c >= firstdatacol) out.push_back(grid.cell(c, r));
    }
    return out;
  }
};

TEST_F(freshgrid, startinglayout) {
  // 3 rows (header, type, name) and 99 data rows make 102; 4 leading columns and the letters A to
  // Z make 30. Row r is therefore labelled r - 2, as row 101 is "99".
  EXPECT_EQ(grid.rowcount(), 102);
  EXPECT_EQ(grid.colcount(), 30);
  EXPECT_EQ(grid.cell(1, 0), "Color");
  EXPECT_EQ(grid.cell(2, 0), "Symbol");
  EXPECT_EQ(grid.cell(3, 0), "Name");
  EXPECT_EQ(grid.cell(4, 0), "A");
  EXPECT_EQ(grid.cell(29, 0), "Z");
  EXPECT_EQ(grid.cell(29, namerow), "Z");
  EXPECT_EQ(grid.cell(0, 1), "Type");
  EXPECT_EQ(grid.cell(0, 2), "Name");
  EXPECT_EQ(grid.cell(0, 3), "1");
  EXPECT_EQ(grid.cell(0, 101), "99");
  EXPECT_EQ(grid.cell(3, 3), "1");
  EXPECT_EQ(grid.cell(3, 101), "99");
  // ASSERT ends the test at the first wrong cell, where EXPECT would repeat the same failure for
  // every row.
  for (int r = firstdatarow; r < grid.rowcount(); ++r) {
    ASSERT_EQ(grid.cell(colorcol, r), "Black");
    ASSERT_EQ(grid.background(colorcol, r), 0xFF000000u);
    ASSERT_EQ(grid.cell(symbolcol, r), "Dot");
    ASSERT_EQ(grid.background(symbolcol, r), 0xFFFAEBD7u);
    ASSERT_EQ(grid.background(namecol, r), 0xFFFAEBD7u);
  }
  for (int c = firstdatacol; c < grid.colcount(); ++c) {
    ASSERT_EQ(grid.cell(c, typerow), "-");
    ASSERT_EQ(grid.background(c, typerow), 0xFFFAEBD7u);
    ASSERT_EQ(grid.background(c, namerow), 0xFFFAEBD7u);
    ASSERT_EQ(grid.headericon(c), "");
    for (int r = firstdatarow; r < grid.rowcount(); ++r)
      ASSERT_EQ(grid.cell(c, r), "");
  }
  EXPECT_EQ(grid.cell(4, 1), "-");
  EXPECT_EQ(grid.cell(4, 2), "A");
  EXPECT_EQ(grid.background(4, 3), 0u);  // data cells have no background of their own
}

// A used sheet, grown and iconed, comes back to the empty starting state.
TEST_F(freshgrid, initializeclearsaused) {
  // Larger than the starting size both ways, so initializeGrid has to shrink the grid as well as
  // empty it.
  grid.setsize(40, 300);
  grid.setcell(35, 250, "7");
  grid.setcell(5, 5, "x");
  grid.setcell(colorcol, 10, "Red");
  grid.setbackground(colorcol, 10, 0xFFFF0000);
  grid.setcell(6, typerow, "Group");
  grid.setheadericon(6, "g_blue");
  grid.initializeGrid();
  EXPECT_EQ(grid.rowcount(), 102);
  EXPECT_EQ(grid.colcount(), 30);
  EXPECT_EQ(grid.cell(5, 5), "");
  EXPECT_EQ(grid.cell(colorcol, 10), "Black");
  EXPECT_EQ(grid.background(colorcol, 10), 0xFF000000u);
  EXPECT_EQ(grid.cell(6, typerow), "-");
  EXPECT_EQ(grid.headericon(6), "");
  // Starting from -1 shows that boundgrid itself writes the zeros it reports for a grid without
  // data.
  int maxrow = -1, maxcol = -1;
  grid.boundgrid(maxrow, maxcol);
  EXPECT_EQ(maxrow, 0);
  EXPECT_EQ(maxcol, 0);
}

TEST_F(freshgrid, fixgridrepairsattributesonly) {
  struct attributecase {
    int c, r;
    QString before, after;
    Talphacolor background;  // of a colour cell after fixgrid; 0 where not checked
  };
  // An empty row name is replaced by the row's data number: row 7 gives 7 - 2 = "5". Colour,
  // symbol and type names count only when spelled exactly, so "dot" becomes "Dot" but "group"
  // falls back to "-". A colour may also be a # code, which stays as text and sets the background.
  const attributecase cases[] = {
      {colorcol, 3, "#FF0000FF", "#FF0000FF", 0xFF0000FF},
      {colorcol, 4, "Blak", "Black", 0xFF000000},
      {colorcol, 5, "", "Black", 0xFF000000},
      {colorcol, 6, "Red", "Red", 0xFFFF0000},
      {symbolcol, 3, "dot", "Dot", 0},
      {symbolcol, 4, "Fill diamond", "Fill diamond", 0},
      {symbolcol, 5, "Image 9", "Dot", 0},
      {symbolcol, 6, "Image 8", "Image 8", 0},
      {namecol, 7, "", "5", 0},
      {namecol, 8, "Site 4", "Site 4", 0},
      {4, typerow, "group", "-", 0},
      {5, typerow, "Group", "Group", 0},
      {6, typerow, "String", "String", 0},
      {7, typerow, "", "-", 0},
  };
  for (const auto& k : cases)
    grid.setcell(k.c, k.r, k.before);
  grid.setbackground(colorcol, 4, 0xFF123456);  // a stale background goes with the repaired text
  grid.setcell(5, typerow, "Group");
  grid.setheadericon(5, "g_blue");
  grid.setheadericon(4, "g_blue");  // the icon of a repaired type stays as it was
  grid.setcell(4, 10, "3.5");
  grid.setcell(8, namerow, "");
  // Taken after all the writes above and before fixgrid, so that a difference can only come from
  // the repair.
  std::vector<QString> kept = untouchable();

  grid.fixgrid();

  for (const auto& k : cases) {
    SCOPED_TRACE(k.before.toStdString());
    EXPECT_EQ(grid.cell(k.c, k.r), k.after);
    if (k.background) {
      EXPECT_EQ(grid.background(k.c, k.r), k.background);
    }
  }
  EXPECT_EQ(untouchable(), kept);
  EXPECT_EQ(grid.headericon(4), "g_blue");
  EXPECT_EQ(grid.cell(8, namerow), "");
}

TEST(validsymbol, exactnamesonly) {
  // Case and trailing blanks matter. "Image 0" and "Image 9" lie just outside the accepted "Image
  // 1" and "Image 8".
  const std::pair<QString, QString> cases[] = {{"Image 9", "Dot"},
                                               {"", "Dot"},
                                               {"Image 8", "Image 8"},
                                               {"Image 1", "Image 1"},
                                               {"dot", "Dot"},
                                               {"Dot ", "Dot"},
                                               {"Label text", "Label text"},
                                               {"Inv. triang", "Inv. triang"},
                                               {"Fill inv. tri", "Fill inv. tri"},
                                               {"Image 0", "Dot"}};
  for (const auto& [in, out] : cases)
    EXPECT_EQ(validsymbol(in), out) << in.toStdString();
}

TEST_F(freshgrid, boundgridlooksatdatacellsonly) {
  struct step {
    std::vector<std::tuple<int, int, QString>> writes;  // written before the step, cumulatively
    int maxrow, maxcol;
  };
  // The writes give column before row, but the expected pair is row before column: a value at {6,
  // 10} is expected as 10, 6. In the fourth step row 30 comes from column 4 and column 12 from row
  // 5, though cell (12, 30) itself is empty.
  const step steps[] = {
      {{}, 0, 0},
      {{{6, 10, "2.5"}}, 10, 6},
      // A row with only a name or a colour, a column name or type beyond the block: nothing changes.
      {{{namecol, 50, "lonely"}, {colorcol, 60, "Red"}, {20, namerow, "far"}, {21, typerow, "Group"}}, 10, 6},
      // The row and the column come from different cells; a blank is not empty.
      {{{4, 30, " "}, {12, 5, "x"}}, 30, 12},
      // The last row and column of the grid count.
      {{{29, 101, "1"}}, 101, 29},
  };
  for (const step& s : steps) {
    for (const auto& [c, r, text] : s.writes)
      grid.setcell(c, r, text);
    int maxrow = -1, maxcol = -1;
    grid.boundgrid(maxrow, maxcol);
    EXPECT_EQ(maxrow, s.maxrow);
    EXPECT_EQ(maxcol, s.maxcol);
  }
}

TEST_F(freshgrid, outofrangecellsthrow) {
  // Indexes start at 0, so 30 and 102 are the first column and row outside the grid, and (29, 101)
  // below is the last cell inside.
  EXPECT_THROW(grid.cell(30, 0), rangeerror);
  EXPECT_THROW(grid.cell(0, 102), rangeerror);
  EXPECT_THROW(grid.setcell(-1, 3, "x"), rangeerror);
  EXPECT_THROW(grid.setbackground(4, 200, 1), rangeerror);
  EXPECT_NO_THROW(grid.cell(29, 101));
}

TEST_F(freshgrid, resizekeepscells) {
  grid.setcell(5, 7, "a");
  grid.setbackground(5, 7, 0xFF00FF00);
  grid.setcell(29, 101, "corner");
  grid.setheadericon(6, "n_blue");
  // Both dimensions grow, so the contents must be kept by column and row; keeping them by position
  // in a flat list would shift them.
  grid.setsize(40, 150);
  EXPECT_EQ(grid.cell(5, 7), "a");
  EXPECT_EQ(grid.background(5, 7), 0xFF00FF00u);
  EXPECT_EQ(grid.cell(29, 101), "corner");
  EXPECT_EQ(grid.cell(39, 149), "");
  EXPECT_EQ(grid.headericon(6), "n_blue");
  // Row 7 is the last of the 8 rows left, so the cell checked next sits on the edge of what must
  // survive.
  grid.setsize(10, 8);
  EXPECT_EQ(grid.cell(5, 7), "a");
  grid.setrowcount(102);  // rows come back empty
  EXPECT_EQ(grid.cell(5, 50), "");
}

TEST_F(freshgrid, viewsseegridthroughheaders) {
  EXPECT_EQ(grid.rowCount(), 101);
  EXPECT_EQ(grid.columnCount(), 29);
  // Grid cell (c, r) is model item (r - 1, c - 1); row 0 and column 0 are the header sections.
  EXPECT_EQ(grid.data(grid.index(2, 0)), "Black");
  // Model item (2, 0) is grid cell (1, 3), the colour of the first data row.
  EXPECT_EQ(grid.data(grid.index(2, 0), Qt::BackgroundRole).value<QColor>().rgba(), 0xFF000000u);
  EXPECT_EQ(grid.data(grid.index(2, 1)), "Dot");
  EXPECT_EQ(grid.headerData(3, Qt::Horizontal), "A");
  EXPECT_EQ(grid.headerData(2, Qt::Vertical), "1");
  // Cell (4, 3) has background 0, which reaches the view as an invalid value, so the view paints
  // its own background.
  EXPECT_FALSE(grid.data(grid.index(2, 3), Qt::BackgroundRole).isValid());

  grid.setcell(5, typerow, "Ordinal");
  // The icon is set apart from the type text, by the name that typeiconname gives for the type.
  grid.setheadericon(5, typeiconname("Ordinal"));
  QPixmap icon = grid.headerData(4, Qt::Horizontal, Qt::DecorationRole).value<QPixmap>();
  EXPECT_EQ(icon.size(), QSize(16, 16));
  EXPECT_FALSE(grid.headerData(3, Qt::Horizontal, Qt::DecorationRole).isValid());

  std::vector<std::pair<int, int>> edited;
  // The signal carries grid coordinates, not model ones: editing item (2, 3) reports column 4, row
  // 3.
  QObject::connect(&grid, &Tgridmodel::celledited, [&](int c, int r) { edited.push_back({c, r}); });
  EXPECT_TRUE(grid.setData(grid.index(2, 3), QStringLiteral("5")));
  EXPECT_EQ(grid.cell(4, 3), "5");
  EXPECT_EQ(edited, (std::vector<std::pair<int, int>>{{4, 3}}));
}

TEST(typeicons, oneforeachnonnumerictype) {
  const std::pair<QString, QString> cases[] = {{"Group", "g_blue"},   {"Ordinal", "o_blue"},
                                               {"Nominal", "n_blue"}, {"Binary", "b_blue"},
                                               {"String", "s_blue"},  {"-", ""},
                                               {"group", ""},         {"", ""}};
  for (const auto& [type, icon] : cases)
    EXPECT_EQ(typeiconname(type), icon) << type.toStdString();
  QImage g = typeicon("g_blue").toImage(), o = typeicon("o_blue").toImage();
  ASSERT_EQ(g.size(), QSize(16, 16));
  EXPECT_NE(g, o);  // the letters differ
  QColor corner = g.pixelColor(0, 0);
  EXPECT_GT(corner.blue(), corner.red());
  // One pure white pixel anywhere is enough, so the check does not depend on where the letter is
  // drawn.
  bool haswhite = false;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      haswhite |= g.pixelColor(x, y) == Qt::white;
  EXPECT_TRUE(haswhite);
  EXPECT_TRUE(typeicon("x_blue").isNull());
}

namespace {

// The signals a view gets from the grid, recorded as they come.
struct signalcount {
  int reset = 0;
  std::vector<std::pair<QModelIndex, QModelIndex>> changed;
  std::vector<std::pair<int, int>> header;  // first and last section
  // Owns the connections: Qt drops them when it is destroyed, so a recorder can go out of scope
  // while the grid lives on. Being the last member it is destroyed first, before the vectors the
  // lambdas write to.
  QObject context;
  explicit signalcount(Tgridmodel& grid) {
    // The lambdas keep this pointer, so the recorder must stay where it was built; its QObject
    // member already forbids copying.
    QObject::connect(&grid, &QAbstractItemModel::modelReset, &context, [this] { ++reset; });
    QObject::connect(&grid, &QAbstractItemModel::dataChanged, &context,
                     [this](const QModelIndex& tl, const QModelIndex& br) {
                       changed.push_back({tl, br});
                     });
    QObject::connect(&grid, &QAbstractItemModel::headerDataChanged, &context,
                     [this](Qt::Orientation, int first, int last) {
                       header.push_back({first, last});
                     });
  }
};

}  // namespace

TEST_F(freshgrid, updatebracketsignalsoncewhenoutermostcloses) {
  {
    signalcount spy(grid);
    grid.beginupdate();
    grid.setcell(5, 4, "1");
    grid.beginupdate();
    grid.setcell(8, 9, "2");
    // A background counts as a change like a text does, and this one stretches the rectangle left
    // to column 1 and down to row 20.
    grid.setbackground(1, 20, 0xFF00FF00);
    grid.endupdate();
    EXPECT_EQ(spy.changed.size(), 0u);  // the inner close repaints nothing
    // A write to row 0 is reported as a header change: column 6 is section 5. It must not pull the
    // rectangle up to row 0.
    grid.setcell(6, 0, "header");
    grid.endupdate();
    // A reset makes views drop their selection and current item, so changes of cells alone must
    // not cause one.
    EXPECT_EQ(spy.reset, 0);
    ASSERT_EQ(spy.changed.size(), 1u);
    // One rectangle over grid cells (1, 4) to (8, 20): model rows 3 to 19, columns 0 to 7.
    auto [tl, br] = spy.changed[0];
    EXPECT_EQ(tl.row(), 3);
    EXPECT_EQ(tl.column(), 0);
    EXPECT_EQ(br.row(), 19);
    EXPECT_EQ(br.column(), 7);
    ASSERT_EQ(spy.header.size(), 1u);
    EXPECT_EQ(spy.header[0], (std::pair<int, int>{5, 5}));
  }
  {
    // A change of size inside the bracket makes it one reset, and nothing else.
    signalcount spy(grid);
    {
      // The guard opens the bracket when built and closes it when destroyed, so the braces decide
      // when the signals come.
      Tgridupdate outer(grid);
      {
        Tgridupdate inner(grid);
        grid.setcell(4, 3, "x");
        grid.setrowcount(200);
        // Row 199 can be written at once, although the views learn of the new size only when the
        // outer bracket closes.
        grid.setcell(4, 199, "y");
        grid.setcolcount(31);
      }
      EXPECT_EQ(spy.reset, 0);
      grid.setcell(4, 5, "z");
    }
    EXPECT_EQ(spy.reset, 1);
    EXPECT_EQ(spy.changed.size(), 0u);
    EXPECT_EQ(spy.header.size(), 0u);
    EXPECT_EQ(grid.rowCount(), 199);
    EXPECT_EQ(grid.cell(4, 199), "y");
  }
  {
    signalcount spy(grid);
    grid.beginupdate();
    grid.setrowcount(150);
    grid.endupdate();
    EXPECT_EQ(spy.reset, 1);
    EXPECT_EQ(spy.changed.size(), 0u);
    EXPECT_EQ(spy.header.size(), 0u);
    // Outside a bracket every change is signalled at once; writing the same text again is no change.
    grid.setcell(4, 3, "w");
    // The first write turns "x" into "w" and is signalled; this one finds "w" already there, so
    // the count stays at 1.
    grid.setcell(4, 3, "w");
    EXPECT_EQ(spy.changed.size(), 1u);
    grid.initializeGrid();  // its own bracket: one reset for the whole of it
    EXPECT_EQ(spy.reset, 2);
    // Still the one change from before: the cells that initializeGrid rewrites are covered by its
    // reset and not signalled again.
    EXPECT_EQ(spy.changed.size(), 1u);
  }
}

}  // namespace test_gridmodel
