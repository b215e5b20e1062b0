#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QHeaderView>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <tuple>

#include "app/reporttext.h"
#include "app/resultanchors.h"
#include "app/resultgrid.h"

using namespace lumo;

TEST(richtexttoplain, tagsbreaksandtabs) {
  const std::pair<const char*, const char*> cases[] = {
      {"<b>Title</b><br>x<ind x=100>1<ind x=200>2 &LT; &gt;", "Title\r\nx\t1\t2 < &gt;"},
      {"a<BR>b", "ab"},  // only the lower-case break tag is a line break
      {"a<br/>b<br >c", "abc"},
      {"<ind>a<IND x=5>b<indent>c", "\tab\tc"},  // "<ind" in lower case, like "<br>"
      {"<font color=\"claBrown\">x</font> &lt;&Lt;&lT;", "x <<<"},
      {"&amp;lt; &gt;", "&amp;lt; &gt;"},
      {"<>>x", "x"},  // the character after "<" belongs to the tag
      {"", ""},
  };
  for (auto [in, out] : cases)
    EXPECT_EQ(richtexttoplain(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST(richtexttoplain, lessthanwithoutclosingiskepttext) {
  EXPECT_EQ(richtexttoplain("a < b"), "a < b");
  EXPECT_EQ(richtexttoplain("<b>p</b> < 0.05"), "p < 0.05");
  EXPECT_EQ(richtexttoplain("x<br>y <b"), "x\r\ny <b");
  EXPECT_EQ(richtexttoplain("<"), "<");
  EXPECT_EQ(richtexttoplain("end <>"), "end <>");
}

namespace test_resulttext {

void fill(Tresultgrid& g, const std::vector<std::vector<QString>>& rows) {
  g.setsize(int(rows[0].size()), int(rows.size()));
  for (int r = 0; r < int(rows.size()); ++r)
    for (int c = 0; c < int(rows[r].size()); ++c)
      g.Cells(c, r) = rows[r][c];
}

TEST(gridtotext, everycellwithheadersandcrlfafterrows) {
  Tresultgrid g;
  g.setfixedrows(1);
  g.setfixedcols(1);
  fill(g, {{"a", "b", "c"}, {"d", "e", "f"}});
  EXPECT_EQ(gridtotext(g), "a\tb\tc\r\nd\te\tf\r\n");

  // Nothing is quoted or escaped; empty cells keep their tabs.
  fill(g, {{"x\ty", "", "\"q\""}, {"", "", ""}});
  EXPECT_EQ(gridtotext(g), "x\ty\t\t\"q\"\r\n\t\t\r\n");

  g.setsize(1, 2);
  EXPECT_EQ(gridtotext(g), "x\ty\r\n\r\n");
  g.setsize(0, 0);
  EXPECT_EQ(gridtotext(g), "");
}

TEST(resultgrid, fixedrowandcolumnareheadersofview) {
  Tresultgrid g;
  g.setfixedrows(1);
  g.setfixedcols(1);
  fill(g, {{"", "N", "Mean"}, {"x", "4", "1.5"}, {"y", "5", "2"}});
  QAbstractItemModel* m = g.model();
  ASSERT_EQ(m->rowCount(), 2);
  ASSERT_EQ(m->columnCount(), 2);
  EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), "Mean");
  EXPECT_EQ(m->headerData(1, Qt::Vertical).toString(), "y");
  EXPECT_EQ(m->data(m->index(0, 1)).toString(), "1.5");
  EXPECT_FALSE(g.horizontalHeader()->isHidden());
  EXPECT_FALSE(g.verticalHeader()->isHidden());
  EXPECT_FALSE(m->flags(m->index(0, 0)) & Qt::ItemIsEditable);

  // Without fixed cells every cell is a cell of the view.
  g.setfixedrows(0);
  g.setfixedcols(0);
  EXPECT_EQ(m->rowCount(), 3);
  EXPECT_EQ(m->data(m->index(0, 2)).toString(), "Mean");
  EXPECT_TRUE(g.horizontalHeader()->isHidden());

  // A second fixed row is a cell in the header colour.
  g.setfixedrows(2);
  EXPECT_EQ(m->data(m->index(0, 0)).toString(), "x");
  EXPECT_EQ(m->data(m->index(0, 0), Qt::BackgroundRole).value<QBrush>(), g.palette().button());
}

// Numbers right-aligned so that their digits line up down a column; words, empty cells and the
// headers keep the view's own alignment.
TEST(resultgrid, numbersstandright) {
  Tresultgrid g;
  g.setfixedrows(1);
  g.setfixedcols(1);
  fill(g, {{"", "Mean", "p"}, {"x", "-1.5", "1.35E+05"}, {"y", "NA", " 12 "}, {"z", "", "(2, 3)"}});
  QAbstractItemModel* m = g.model();
  auto alignment = [&](int row, int col) {
    return m->data(m->index(row, col), Qt::TextAlignmentRole).value<Qt::Alignment>();
  };
  const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
  EXPECT_EQ(alignment(0, 0), right);
  EXPECT_EQ(alignment(0, 1), right);
  EXPECT_EQ(alignment(1, 1), right);
  for (auto [row, col] : {std::pair{1, 0}, {2, 0}, {2, 1}})
    EXPECT_NE(alignment(row, col), right) << row << " " << col;
  EXPECT_FALSE(m->headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).isValid());
}

// A number too long for its column shows rounded to the digits that fit (within half a unit of its
// last shown digit), not cut; Copy and cell() keep the whole value; a text, and a number that fits,
// show as they are; and the cell draws what showntext says (the same pixels as a cell holding it).
TEST(resultgrid, longnumbersshowroundedtothecolumn) {
  auto make = [](Tresultgrid& g, const QString& value) {
    g.setdefaultcolwidth(56);
    g.setfixedrows(1);
    g.setfixedcols(1);
    fill(g, {{"", "z", "t", "short"}, {"r", value, "Locality Whitby", "2.5"}});
    g.resize(300, 100);
    g.show();
    QCoreApplication::processEvents();
  };
  Tresultgrid g;
  const QString whole = QStringLiteral("3071.016931024");
  make(g, whole);
  const QString shown = g.showntext(1, 1);
  ASSERT_NE(shown, whole);
  EXPECT_LE(g.fontMetrics().horizontalAdvance(shown), 56);
  const qsizetype point = shown.indexOf('.');
  ASSERT_GT(point, 0) << shown.toStdString();
  EXPECT_TRUE(shown.startsWith(QLatin1String("3071."))) << shown.toStdString();
  const double unit = std::pow(10.0, -double(shown.size() - point - 1));
  EXPECT_LE(std::fabs(shown.toDouble() - 3071.016931024), 0.5 * unit + 1e-12) << shown.toStdString();
  EXPECT_EQ(g.cell(1, 1), whole);
  EXPECT_TRUE(gridtotext(g).contains(whole));
  EXPECT_EQ(g.showntext(2, 1), "Locality Whitby");
  EXPECT_EQ(g.showntext(3, 1), "2.5");

  Tresultgrid same;
  make(same, shown);
  const QRect cell = g.visualRect(g.model()->index(0, 0));
  EXPECT_EQ(g.viewport()->grab(cell).toImage(), same.viewport()->grab(cell).toImage());
}

TEST(resultgrid, backgroundsresizeandrange) {
  Tresultgrid g;
  fill(g, {{"a", "b"}, {"c", "d"}});
  g.setbackground(1, 1, 0xFFFAEBD7);
  QAbstractItemModel* m = g.model();
  EXPECT_EQ(m->data(m->index(1, 1), Qt::BackgroundRole).value<QColor>(), QColor(0xFA, 0xEB, 0xD7));
  EXPECT_FALSE(m->data(m->index(0, 0), Qt::BackgroundRole).isValid());

  g.setsize(3, 1);  // cells that fit stay, the new column is empty
  EXPECT_EQ(gridtotext(g), "a\tb\t\r\n");
  g.setsize(2, 2);
  EXPECT_EQ(g.background(1, 1), 0u);
  EXPECT_EQ(QString(g.Cells(1, 0)), "b");

  EXPECT_THROW(g.cell(2, 0), rangeerror);
  EXPECT_THROW(g.setcell(0, -1, "x"), rangeerror);
  EXPECT_THROW(g.setbackground(0, 2, 0), rangeerror);
  EXPECT_THROW(g.setsize(-1, 2), rangeerror);

  g.clearcells();
  EXPECT_EQ(gridtotext(g), "\t\r\n\t\r\n");
}

TEST(resultgrid, updatebracketshowschangesonce) {
  Tresultgrid g;
  g.setfixedrows(1);
  fill(g, {{"a", "b"}, {"c", "d"}});
  QAbstractItemModel* m = g.model();
  int cells = 0, headers = 0, resets = 0;
  QObject::connect(m, &QAbstractItemModel::dataChanged, [&] { ++cells; });
  QObject::connect(m, &QAbstractItemModel::headerDataChanged, [&] { ++headers; });
  QObject::connect(m, &QAbstractItemModel::modelReset, [&] { ++resets; });
  g.setcell(1, 1, "x");
  g.setcell(0, 0, "h");
  EXPECT_EQ(cells, 1);
  EXPECT_EQ(headers, 1);

  g.beginupdate();
  g.beginupdate();
  g.setcell(0, 1, "y");
  g.setbackground(1, 0, 0xFFFF0000);
  g.endupdate();
  EXPECT_EQ(resets, 0);
  g.endupdate();
  EXPECT_EQ(cells, 1);
  EXPECT_EQ(headers, 1);
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(m->data(m->index(0, 0)).toString(), "y");
  g.endupdate();  // an unmatched close changes nothing
  EXPECT_EQ(resets, 1);
}

// The fixed column shown as the row header keeps the width of its texts when the table is filled
// again while in view.
TEST(resultgrid, rowheaderfollowsitstexts) {
  Tresultgrid g;
  g.setfixedrows(1);
  g.setfixedcols(1);
  fill(g, {{"", "A"}, {"N", "1"}, {"Std. error", "2"}});
  g.show();
  QCoreApplication::processEvents();
  QHeaderView* h = g.verticalHeader();
  EXPECT_EQ(h->width(), h->sizeHint().width());
  const int before = h->width();
  for (int pass = 0; pass < 2; ++pass) {
    g.beginupdate();
    g.clearcells();
    g.setsize(4, 3);
    g.setcell(0, 1, "N");
    g.setcell(0, 2, pass ? "A much longer label" : "Std. error");
    g.setcell(1, 0, "A");
    g.endupdate();
    QCoreApplication::processEvents();
    EXPECT_EQ(h->width(), h->sizeHint().width()) << pass;
  }
  EXPECT_GT(h->width(), before);
  g.setcell(0, 2, "N");
  QCoreApplication::processEvents();
  EXPECT_EQ(h->width(), h->sizeHint().width());
}

// A table of 20,001 x 2,049 cells (41 million) shown in a view: only the texts that are read or come
// into view are made, and none is stored.
TEST(resultgrid, computedcellsaremadeonlywhenread) {
  Tresultgrid g;
  g.setfixedrows(1);
  g.setfixedcols(1);
  long made = 0;
  g.setcellsource(2049, 20001, [&made](int c, int r) {
    ++made;
    return QString("%1,%2").arg(c).arg(r);
  });
  EXPECT_TRUE(g.hascellsource());
  g.resize(400, 300);
  g.show();
  QApplication::processEvents();
  g.scrollTo(g.model()->index(15000, 1500));
  QApplication::processEvents();
  EXPECT_GT(made, 0);
  EXPECT_LT(made, 100000);
  EXPECT_EQ(g.rowcount(), 20001);
  EXPECT_EQ(g.colcount(), 2049);
  EXPECT_EQ(g.cell(2048, 20000), "2048,20000");
  QAbstractItemModel* m = g.model();
  EXPECT_EQ(m->data(m->index(4, 6)).toString(), "7,5");  // the header row and column come first
  EXPECT_EQ(m->headerData(6, Qt::Horizontal).toString(), "7,0");
  EXPECT_EQ(g.background(3, 3), 0u);
  EXPECT_THROW(g.cell(2049, 0), rangeerror);
  EXPECT_THROW(g.setcell(1, 1, "x"), std::logic_error);
  EXPECT_THROW(g.setbackground(1, 1, 0xFF000000), std::logic_error);

  // A stored table again: empty cells that take texts.
  g.setsize(2, 2);
  EXPECT_FALSE(g.hascellsource());
  EXPECT_EQ(g.cell(1, 1), "");
  g.setcell(1, 1, "x");
  EXPECT_EQ(gridtotext(g), "\t\r\n\tx\r\n");
}

// A title merged over the columns shows as one bold, centred cell; what it covers reads empty.
TEST(resultgrid, mergedtitlecells) {
  Tresultgrid g;
  fill(g, {{"x", "y", "z"}, {"a", "b", "c"}});
  g.mergecells(0, 0, 3);
  EXPECT_EQ(g.mergedspan(0, 0), 3);
  EXPECT_EQ(g.mergedspan(1, 0), 0);
  EXPECT_EQ(g.mergedspan(0, 1), 0);
  EXPECT_EQ(g.rowSpan(0, 0), 1);
  EXPECT_EQ(g.columnSpan(0, 0), 3);
  EXPECT_EQ(g.cell(0, 0), "x");
  EXPECT_EQ(g.cell(2, 0), "");
  EXPECT_EQ(gridtotext(g), "x\t\t\r\na\tb\tc\r\n");
  QAbstractItemModel* m = g.model();
  EXPECT_TRUE(m->data(m->index(0, 0), Qt::FontRole).value<QFont>().bold());
  EXPECT_EQ(m->data(m->index(0, 0), Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignCenter);
  EXPECT_FALSE(m->data(m->index(1, 0), Qt::FontRole).isValid());
  g.Cells(0, 0) = "title";  // the first cell holds the text
  EXPECT_EQ(g.cell(0, 0), "title");
  EXPECT_THROW(g.setcell(1, 0, "covered"), std::logic_error);
  EXPECT_THROW(g.mergecells(1, 0, 2), std::logic_error);  // overlaps the first
  EXPECT_THROW(g.mergecells(1, 1, 3), rangeerror);        // past the last column
  EXPECT_THROW(g.mergecells(0, 1, 0), rangeerror);

  // The span survives the update bracket's reset, and goes with a new size or emptied cells.
  g.beginupdate();
  g.Cells(1, 1) = "B";
  g.endupdate();
  EXPECT_EQ(g.columnSpan(0, 0), 3);
  g.clearcells();
  EXPECT_EQ(g.mergedspan(0, 0), 0);
  EXPECT_EQ(g.columnSpan(0, 0), 1);
  g.mergecells(1, 1, 2);
  g.setsize(3, 3);
  EXPECT_EQ(g.mergedspan(1, 1), 0);
  g.setcell(2, 1, "free again");

  // A merge stays out of the fixed rows and columns, which the view shows as headers.
  g.setfixedrows(1);
  EXPECT_THROW(g.mergecells(0, 0, 2), rangeerror);
  g.mergecells(0, 2, 3);
  EXPECT_EQ(g.columnSpan(1, 0), 3);  // model row 1 is grid row 2
}

namespace {

// The box around the pixels of an image darker than mid grey.
QRect inkbox(const QImage& image) {
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 128) box |= QRect(x, y, 1, 1);
  return box;
}

}  // namespace

// A window paints over the data cells after they are drawn; the header sections are left alone.
TEST(resultgrid, cellafterdrawpaintsdatacellsonly) {
  Tresultgrid g;
  g.setdefaultcolwidth(20);
  g.setdefaultrowheight(20);
  g.setfixedrows(1);
  g.setfixedcols(1);
  fill(g, {{"", "a", "b"}, {"r", "1", "0"}});
  std::vector<std::pair<int, int>> painted;
  g.setcellafterdraw([&](QPainter& canvas, const QRect& cell, int c, int r) {
    painted.emplace_back(c, r);
    if (g.cell(c, r) == "1")
      canvas.fillRect(QRect(cell.left() + 1, cell.top() + 1, cell.width() - 2, cell.height() - 2), Qt::black);
  });
  g.resize(200, 120);
  g.show();
  QCoreApplication::processEvents();
  const QImage image = g.viewport()->grab().toImage();
  std::sort(painted.begin(), painted.end());
  painted.erase(std::unique(painted.begin(), painted.end()), painted.end());
  EXPECT_EQ(painted, (std::vector<std::pair<int, int>>{{1, 1}, {2, 1}}));
  const QRect first = g.visualRect(g.model()->index(0, 0));
  EXPECT_EQ(qGray(image.pixel(first.center())), 0);
  EXPECT_EQ(qGray(image.pixel(first.left() + 1, first.top() + 1)), 0);
  // The unpainted cell is tested where the hook would fill it and its own "0" leaves no ink.
  const QRect second = g.visualRect(g.model()->index(0, 1));
  EXPECT_GT(qGray(image.pixel(second.left() + 1, second.top() + 1)), 200);
  EXPECT_GT(qGray(image.pixel(second.right() - 1, second.top() + 1)), 200);
}

// Turned header texts run along the height of their row; level ones along the width.
TEST(resultgrid, rotatedheaderrow) {
  Tresultgrid g;
  g.setdefaultcolwidth(40);
  g.setfixedrows(1);
  fill(g, {{"WWW", "x"}, {"1", "2"}});
  g.resize(200, 200);
  g.show();
  QCoreApplication::processEvents();
  QHeaderView* level = g.horizontalHeader();
  const QRect flat = inkbox(level->grab(QRect(0, 0, 40, level->height())).toImage());
  EXPECT_GT(flat.width(), flat.height());

  for (double angle : {-90.0, 90.0}) {
    g.setheaderrotation(angle, 64);
    QCoreApplication::processEvents();
    QHeaderView* h = g.horizontalHeader();
    EXPECT_EQ(g.headerrotation(), angle);
    EXPECT_EQ(h->height(), 64);
    EXPECT_EQ(h->sectionSize(0), 40);
    EXPECT_TRUE(h->isVisible());
    const QRect turned = inkbox(h->grab(QRect(0, 0, 40, 64)).toImage());
    EXPECT_GT(turned.height(), 2 * turned.width()) << angle;
    // -90 reads upward from the bottom of the section, 90 downward from its top.
    if (angle < 0)
      EXPECT_GT(turned.bottom(), 50);
    else
      EXPECT_LT(turned.top(), 14);
  }
}

namespace {

void clickcell(Tresultgrid& g, int modelrow, int modelcol) {
  const QPoint at = g.visualRect(g.model()->index(modelrow, modelcol)).center();
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent e(type, QPointF(at), QPointF(g.viewport()->mapToGlobal(at)), Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(g.viewport(), &e);
  }
}

}  // namespace

// A cell holding a link's markup shows its word and reports a click with its target; its text, and
// the table copied as text, keep the markup.
TEST(resultgrid, anchorcells) {
  Tresultgrid g;
  g.setfixedrows(1);
  fill(g, {{"Ratio", "Details"},
           {"1", "<a href=\"1\">Click</a>"},
           {"<a href=\"x\"", "<a href=\"12\">Click</a>"}});
  EXPECT_EQ(g.model()->data(g.model()->index(0, 1)).toString(), "Click");
  EXPECT_TRUE(g.model()->data(g.model()->index(0, 1), Qt::FontRole).value<QFont>().underline());
  // Not a whole link: shown as it stands.
  EXPECT_EQ(g.model()->data(g.model()->index(1, 0)).toString(), "<a href=\"x\"");
  EXPECT_FALSE(g.model()->data(g.model()->index(0, 0), Qt::FontRole).value<QFont>().underline());
  EXPECT_EQ(g.cell(1, 2), "<a href=\"12\">Click</a>");
  EXPECT_EQ(gridtotext(g),
            "Ratio\tDetails\r\n1\t<a href=\"1\">Click</a>\r\n<a href=\"x\"\t<a href=\"12\">Click</a>\r\n");

  std::vector<std::tuple<int, int, QString>> clicks;
  onanchorclick(g, [&](int c, int r, const QString& anchor) { clicks.emplace_back(c, r, anchor); });
  g.resize(300, 200);
  g.show();
  QCoreApplication::processEvents();
  clickcell(g, 1, 1);
  clickcell(g, 1, 0);  // no link there
  clickcell(g, 0, 1);
  EXPECT_EQ(clicks, (std::vector<std::tuple<int, int, QString>>{{1, 2, "12"}, {1, 1, "1"}}));
}

}  // namespace test_resulttext
