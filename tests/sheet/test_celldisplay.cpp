#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QItemSelectionModel>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <cmath>

#include "graph/symbitmaps.h"
#include "numlib/numtext.h"
#include "sheet/celldelegate.h"
#include "sheet/celldisplay.h"
#include "sheet/gridmodel.h"
#include "sheet/maingrid.h"
#include "sheet/rowheader.h"

using namespace lumo;

namespace test_celldisplay {

// The program's decimal separator for the life of the object.
struct separator {
  char saved = decimalseparator();
  explicit separator(char s) { setdecimalseparator(s); }
  ~separator() { setdecimalseparator(saved); }
};

struct shownsheet : testing::Test {
  Tgridmodel grid;
  void SetUp() override { grid.initializeGrid(); }
  QString shown(int c, int r) { return grid.data(grid.index(r - 1, c - 1), Qt::DisplayRole).toString(); }
};

// Numbers wider than their cell show as many significant digits as fit, never a cut text: each
// result fits, is the value rounded to its digits, and one digit more would not fit.
TEST(fittednumbers, roundtofitthecell) {
  separator dot('.');
  const QFontMetrics m(QApplication::font());
  const int room = m.horizontalAdvance(QStringLiteral("0.1234567"));
  const char* const texts[] = {"0.301029995663981",    "0.1234567891",   "-1234567.89012345",
                               "1.23456789012345E-12", "12345678901234", "1234567890",
                               "-0.000123456789"};
  for (const char* t : texts) {
    const QString text = QString::fromLatin1(t);
    const auto fitted = fittednumbertext(text, m, room);
    ASSERT_TRUE(fitted) << t;
    EXPECT_LE(m.horizontalAdvance(*fitted), room) << t << " -> " << fitted->toStdString();
    EXPECT_NE(*fitted, text) << t;
    const double x = text.toDouble(), y = fitted->toDouble();
    // The digits shown: those of the mantissa.
    const QString mantissa = fitted->section(QLatin1Char('E'), 0, 0);
    int digits = 0;
    bool lead = true;
    for (QChar c : mantissa)
      if (c.isDigit() && !(lead && c == QLatin1Char('0'))) {
        ++digits;
        lead = false;
      }
    ASSERT_GE(digits, 1) << t;
    // Rounded to that many significant digits: within half a unit of the last one.
    const double unit = std::pow(10.0, std::floor(std::log10(std::fabs(x))) - digits + 1);
    EXPECT_LE(std::fabs(y - x), 0.5 * unit * (1 + 1e-9)) << t << " -> " << fitted->toStdString();
    // Every form with more digits is wider than the cell.
    for (int more = digits + 1; more <= 15; ++more) {
      const QString longer = QString::fromStdString(formatgeneral(x, more, 0, '.'));
      if (longer != *fitted)
        EXPECT_GT(m.horizontalAdvance(longer), room) << t << ": " << longer.toStdString() << " would fit";
    }
  }
  // What fits stays as written; a text that is no number is no business of this.
  EXPECT_EQ(fittednumbertext("3.5", m, room), QStringLiteral("3.5"));
  EXPECT_FALSE(fittednumbertext("Setosa", m, room));
  EXPECT_FALSE(fittednumbertext("", m, room));
}

// In the spreadsheet itself: a long number in a default-width column is rounded to fit and stands
// at the right; a text stays as it is; the bold header of the current column is drawn whole.
TEST(fittednumbers, spreadsheetcellsandheader) {
  separator dot('.');
  struct delegate : Tcelldelegate {
    using Tcelldelegate::initStyleOption;
  };
  Tgridmodel grid;
  grid.initializeGrid();
  Tmaingrid view(&grid);
  view.resize(800, 600);
  view.show();
  // The longest start of a typical name that the default column shows in the plain font: drawn
  // bold it would be cut at both ends.
  const QFontMetrics plain(view.horizontalHeader()->font());
  const int headroom =
      80 - 2 * view.horizontalHeader()->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, view.horizontalHeader());
  QString name = QStringLiteral("Sepal.Length.cm");
  while (plain.horizontalAdvance(name) > headroom)
    name.chop(1);
  grid.setcell(4, namerow, name);
  grid.setcell(5, namerow, QStringLiteral("x"));
  grid.setcell(4, 3, QStringLiteral("0.301029995663981"));
  grid.setcell(4, 4, QStringLiteral("Setosa"));
  delegate d;
  auto option = [&](int c, int r) {
    QStyleOptionViewItem o;
    o.initFrom(&view);
    o.widget = &view;
    const QModelIndex index = grid.index(r - 1, c - 1);
    o.rect = view.visualRect(index);
    d.initStyleOption(&o, index);
    return o;
  };
  const QStyleOptionViewItem number = option(4, 3);
  EXPECT_EQ(view.columnWidth(3), 80);  // a default column
  EXPECT_TRUE(number.text.startsWith(QLatin1String("0.30103"))) << number.text.toStdString();
  EXPECT_LT(number.text.size(), 17);
  EXPECT_LE(number.fontMetrics.horizontalAdvance(number.text), number.rect.width() - 2 * 3);
  EXPECT_EQ(number.displayAlignment, Qt::AlignRight | Qt::AlignVCenter);
  const QStyleOptionViewItem text = option(4, 4);
  EXPECT_EQ(text.text, "Setosa");
  EXPECT_FALSE(text.displayAlignment.testFlag(Qt::AlignRight));

  auto* header = qobject_cast<Tcolumnheader*>(view.horizontalHeader());
  ASSERT_TRUE(header);
  QFont bold = view.horizontalHeader()->font();
  bold.setBold(true);
  EXPECT_GT(QFontMetrics(bold).horizontalAdvance(name), headroom) << name.toStdString();
  for (int c : {4, 5}) {
    view.setCurrentIndex(grid.index(2, c - 1));
    view.selectionModel()->select(grid.index(2, c - 1), QItemSelectionModel::ClearAndSelect);
    const QStyleOptionHeader o = header->labeloption(c - 1);
    EXPECT_EQ(o.text, grid.cell(c, namerow));
    // The font it is drawn in holds the whole name within the section's margins.
    const bool on = o.state.testFlag(QStyle::State_On);
    const QFontMetrics drawn = on ? QFontMetrics(bold) : QFontMetrics(header->font());
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, &o, header);
    EXPECT_LE(drawn.horizontalAdvance(o.text), header->sectionSize(c - 1) - 2 * margin) << c;
    EXPECT_EQ(o.fontMetrics.horizontalAdvance(o.text), drawn.horizontalAdvance(o.text)) << c;
    if (c == 5) {
      EXPECT_TRUE(on);  // a name that fits in bold keeps the bold
    }
  }
}

constexpr QRgb red = 0xFFFF0000, white = 0xFFFFFFFF, black = 0xFF000000, grey = 0xFF808080;

TEST_F(shownsheet, decimalschangeonlywhatisshown) {
  separator dot('.');
  grid.setcell(4, 3, "3.14159");
  grid.setcell(4, 4, "?");
  grid.setcell(4, 5, "abc");
  grid.setcell(5, typerow, "String");
  grid.setcell(5, 3, "3.14159");
  grid.setcell(6, typerow, "Group");
  grid.setcell(6, 3, "3.14159");
  grid.setcell(7, typerow, "Ordinal");
  grid.setcell(7, 3, "1,5");  // the other separator still reads
  EXPECT_EQ(shown(4, 3), "3.14159");
  grid.setdecimals(2);
  EXPECT_EQ(shown(4, 3), "3.14");
  EXPECT_EQ(grid.cell(4, 3), "3.14159");
  EXPECT_EQ(grid.data(grid.index(2, 3), Qt::EditRole).toString(), "3.14159");  // the editor gets the text
  EXPECT_EQ(shown(4, 4), "?");
  EXPECT_EQ(shown(4, 5), "abc");
  EXPECT_EQ(shown(5, 3), "3.14159");
  EXPECT_EQ(shown(6, 3), "3.14159");
  EXPECT_EQ(shown(7, 3), "1.50");
  EXPECT_EQ(shown(4, 6), "");
  grid.setdecimals(shownasstored);
  EXPECT_EQ(shown(4, 3), "3.14159");
}

TEST_F(shownsheet, headersshownamesandtheattributecellsthemselves) {
  grid.setcell(namecol, 5, "r3");
  grid.setcell(4, namerow, "Weight");
  grid.setdecimals(1);
  grid.setcell(symbolcol, 4, "Dot");
  EXPECT_EQ(grid.headerData(4, Qt::Vertical).toString(), "r3");
  EXPECT_EQ(grid.headerData(3, Qt::Horizontal).toString(), "Weight");
  EXPECT_EQ(grid.headerData(0, Qt::Vertical).toString(), "Type");
  EXPECT_EQ(grid.headerData(0, Qt::Horizontal).toString(), "Color");
  EXPECT_EQ(grid.cell(0, 5), "3");  // stored headers stay
  EXPECT_EQ(grid.cell(4, 0), "A");
  grid.setcell(namecol, 6, "2.5");  // names are never reformatted
  EXPECT_EQ(shown(namecol, 6), "2.5");
  EXPECT_EQ(grid.headerData(5, Qt::Vertical).toString(), "2.5");
}

TEST(celldisplay, fixeddecimals) {
  separator dot('.');
  const std::tuple<const char*, int, const char*> cases[] = {
      {"3.14159", 2, "3.14"},
      {"3.14159", 0, "3"},
      {"-2.71828", 4, "-2.7183"},
      {"1e3", 1, "1000.0"},
      {"0.00001", 4, "0.0000"},
      {"12", 3, "12.000"},
      // Fifteen significant digits at most: the digits beyond are zeros.
      {"1234567890123.456", 4, "1234567890123.4600"},
      {"123456789012345.6", 2, "123456789012346.00"},
  };
  for (auto [text, decimals, expected] : cases)
    EXPECT_EQ(fixeddecimaltext(text, decimals).value_or("none"), expected) << text << " " << decimals;
  for (const char* text : {"abc", "", "1 2", "1.2.3", "?"})
    EXPECT_FALSE(fixeddecimaltext(text, 2)) << text;
}

TEST(celldisplay, commaseparator) {
  separator comma(',');
  EXPECT_EQ(fixeddecimaltext("2.5", 2).value_or("none"), "2,50");
  EXPECT_EQ(fixeddecimaltext("2,5", 2).value_or("none"), "2,50");
}

TEST(celldisplay, binaryfill) {
  separator dot('.');
  EXPECT_EQ(binaryfill("0"), white);
  EXPECT_EQ(binaryfill("1"), black);
  EXPECT_EQ(binaryfill("2.5"), black);
  EXPECT_EQ(binaryfill("-0.001"), black);
  for (const char* text : {"?", "", "abc", "2147483647", "2,5"})
    EXPECT_FALSE(binaryfill(text)) << text;
}

namespace {

// A white 100 x 20 header cell with the row's glyph drawn over it.
QImage headercell(const QString& colortext, const QString& symbol) {
  QImage image(100, 20, QImage::Format_ARGB32);
  image.fill(white);
  QPainter p(&image);
  drawrowsymbol(p, image.rect(), colortext, symbol);
  return image;
}

bool allwhite(const QImage& image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != white) return false;
  return true;
}

}  // namespace

TEST(rowheader, glyphboxfilledinthecolourofitsrow) {
  // The glyph box runs from (90, 7) to (96, 13) in a 100 x 20 cell.
  QImage image = headercell("Red", "Fill square");
  EXPECT_EQ(image.pixel(90, 7), red);
  EXPECT_EQ(image.pixel(93, 10), red);
  EXPECT_EQ(image.pixel(95, 12), red);
  EXPECT_EQ(image.pixel(88, 10), white);
  EXPECT_EQ(image.pixel(98, 10), white);
  EXPECT_EQ(image.pixel(93, 4), white);

  // A hollow square leaves its middle; an unknown symbol is a dot; an unreadable colour is black.
  QImage square = headercell("#FF0000FF", "Square");
  EXPECT_EQ(square.pixel(90, 10), 0xFF0000FFu);
  EXPECT_EQ(square.pixel(93, 10), white);
  EXPECT_EQ(headercell("Blak", "Nonsense").pixel(93, 10), black);
  QImage dash = headercell("Red", "Dash");
  EXPECT_EQ(dash.pixel(93, 10), red);
  EXPECT_EQ(dash.pixel(93, 7), white);
}

TEST(rowheader, imagesymbols) {
  symbitmaps().clear();
  EXPECT_TRUE(allwhite(headercell("Red", "Image 3")));
  QImage green(10, 10, QImage::Format_ARGB32);
  green.fill(0xFF00FF00);
  symbitmaps()[3] = green;
  QImage image = headercell("Red", "Image 3");
  symbitmaps().clear();
  // Scaled to the cell height less 2 and right-aligned: (81, 1) to (99, 19).
  EXPECT_EQ(image.pixel(82, 2), 0xFF00FF00u);
  EXPECT_EQ(image.pixel(97, 17), 0xFF00FF00u);
  EXPECT_EQ(image.pixel(79, 10), white);
  EXPECT_EQ(image.pixel(90, 0), white);
}

TEST(celleditors, listsandtheirorder) {
  EXPECT_EQ(MainGridGetCellEditorType(1, 3), Tcelleditor::color);
  EXPECT_EQ(MainGridGetCellEditorType(2, 50), Tcelleditor::symbol);
  EXPECT_EQ(MainGridGetCellEditorType(4, 1), Tcelleditor::type);
  for (auto [c, r] : {std::pair{1, 2}, {2, 1}, {3, 3}, {4, 2}, {4, 3}, {3, 1}})
    EXPECT_EQ(MainGridGetCellEditorType(c, r), Tcelleditor::text) << c << "," << r;

  QStringList symbols = MainGridGetCellEditorProperties(Tcelleditor::symbol);
  ASSERT_EQ(symbols.size(), 25);
  EXPECT_EQ(symbols.mid(0, 5), QStringList({"Dot", "Plus", "Square", "Fill square", "X"}));
  EXPECT_EQ(symbols[8], "Triangle");
  EXPECT_EQ(symbols[16], "Label text");
  EXPECT_EQ(symbols[17], "Image 1");
  EXPECT_EQ(symbols[24], "Image 8");
  EXPECT_EQ(MainGridGetCellEditorProperties(Tcelleditor::type),
            QStringList({"-", "Group", "Ordinal", "Nominal", "Binary", "String"}));
  QStringList colors = MainGridGetCellEditorProperties(Tcelleditor::color);
  for (const char* name : {"Black", "Red", "Aqua", "Fuchsia", "Gray", "SkyBlue"})
    EXPECT_TRUE(colors.contains(name)) << name;
  for (const char* name : {"Cyan", "Magenta", "Grey", "Null"})
    EXPECT_FALSE(colors.contains(name)) << name;  // one name per colour, none transparent
}

TEST_F(shownsheet, coloureditorwritesthecolourstextform) {
  Tcelldelegate delegate;
  QWidget parent;
  QStyleOptionViewItem option;
  QModelIndex colour = grid.index(4, 0);  // grid cell (1, 5)
  std::unique_ptr<QWidget> editor(delegate.createEditor(&parent, option, colour));
  auto* combo = qobject_cast<QComboBox*>(editor.get());
  ASSERT_TRUE(combo);
  EXPECT_FALSE(combo->itemIcon(0).isNull());  // a swatch beside each name
  delegate.setEditorData(combo, colour);
  EXPECT_EQ(combo->currentText(), "Black");
  combo->setCurrentIndex(combo->findText("Red"));
  delegate.setModelData(combo, &grid, colour);
  EXPECT_EQ(grid.cell(1, 5), "Red");
  // Typed in the "#" form of a named colour, the name is written; a text that names none is black.
  combo->setEditText("#ff00ff00");
  delegate.setModelData(combo, &grid, colour);
  EXPECT_EQ(grid.cell(1, 5), "Lime");
  combo->setEditText("#80FF0000");
  delegate.setModelData(combo, &grid, colour);
  EXPECT_EQ(grid.cell(1, 5), "#80FF0000");
  combo->setEditText("Blak");
  delegate.setModelData(combo, &grid, colour);
  EXPECT_EQ(grid.cell(1, 5), "Black");

  QModelIndex data = grid.index(2, 3);
  std::unique_ptr<QWidget> texteditor(delegate.createEditor(&parent, option, data));
  EXPECT_FALSE(qobject_cast<QComboBox*>(texteditor.get()));
}

TEST_F(shownsheet, binaryviewcoversnumbers) {
  separator dot('.');
  Tcelldelegate delegate;
  auto paint = [&](const QString& text, bool binary) {
    grid.setcell(4, 3, text);
    delegate.setbinaryview(binary);
    QImage image(80, 20, QImage::Format_ARGB32);
    image.fill(grey);
    QPainter p(&image);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    option.state = QStyle::State_Enabled;
    delegate.paint(&p, option, grid.index(2, 3));
    return image;
  };
  QImage zero = paint("0", true);
  EXPECT_EQ(zero.pixel(40, 10), white);
  EXPECT_EQ(zero.pixel(2, 2), white);
  EXPECT_EQ(zero.pixel(77, 17), white);
  EXPECT_EQ(zero.pixel(1, 1), grey);
  EXPECT_EQ(zero.pixel(78, 18), grey);
  EXPECT_EQ(paint("1", true).pixel(40, 10), black);
  EXPECT_EQ(paint("2.5", true).pixel(40, 10), black);
  EXPECT_EQ(paint("?", true).pixel(40, 10), grey);
  EXPECT_EQ(paint("", true).pixel(40, 10), grey);
  EXPECT_EQ(paint("1", false).pixel(40, 10), grey);
}

}  // namespace test_celldisplay

// A type icon leaves its column's name whole beside it: a short name stays as it is, a long one is
// shortened to the room beside the icon, and no letter is drawn over the icon (its pixels keep the
// icon's blue, or the white of its own letter, which a dark text drawn over it would darken).
TEST(fittednumbers, typeiconleavesthenamebesideit) {
  Tgridmodel grid;
  grid.initializeGrid();
  Tmaingrid view(&grid);
  view.resize(800, 600);
  view.show();
  const QString longname = QStringLiteral("Locality.name.of.sample");
  for (int c : {4, 5}) {
    grid.setcell(c, typerow, QStringLiteral("Group"));
    grid.setheadericon(c, "g_blue");
  }
  grid.setcell(4, namerow, QStringLiteral("x"));
  grid.setcell(5, namerow, longname);
  auto* header = qobject_cast<Tcolumnheader*>(view.horizontalHeader());
  ASSERT_TRUE(header);
  const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header),
            icon = header->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, header);
  for (bool selected : {false, true}) {
    if (selected) {
      view.setCurrentIndex(grid.index(2, 4));
      view.selectionModel()->select(grid.index(2, 4), QItemSelectionModel::ClearAndSelect);
    }
    const QStyleOptionHeader shortlabel = header->labeloption(3), longlabel = header->labeloption(4);
    EXPECT_EQ(shortlabel.text, "x");
    EXPECT_NE(longlabel.text, longname);
    EXPECT_TRUE(longlabel.text.startsWith(QLatin1String("Loc"))) << longlabel.text.toStdString();
    EXPECT_LE(longlabel.fontMetrics.horizontalAdvance(longlabel.text),
              header->sectionSize(4) - 3 * margin - icon) << selected;

    const QImage image = header->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const int x0 = header->sectionViewportPosition(4), x1 = x0 + header->sectionSize(4);
    int left = x1, right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y)
      for (int x = x0; x < x1; ++x)
        if (image.pixel(x, y) == 0xFF2050C8u) {
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    ASSERT_GT(right, left) << "no icon drawn";
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x)
        ASSERT_GE(qBlue(image.pixel(x, y)), 0xC0) << "text over the icon at " << x << "," << y << " " << selected;
  }
}
