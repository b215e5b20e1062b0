/*
 * Draws what the spreadsheet's headers show beyond Qt's own painting. For columns, Tcolumnheader
 * steps in while Qt fills the style option of a section and settles there whether the label is
 * bold, plain or shortened; labeloption() takes the same path, so its answer matches the painting.
 * For rows, Trowheader lets Qt paint the section and then has drawrowsymbol() add the glyph, from
 * the texts the grid holds at that moment.
 */
#include "sheet/rowheader.h"

#include <algorithm>

#include <QPainter>
#include <QPolygonF>
#include <QStyle>

#include "graph/symbitmaps.h"
#include "numlib/colornames.h"
#include "sheet/gridmodel.h"

namespace lumo {

namespace {

// Gives 1 to Tsymbitmaps::count for an image symbol and 0 for anything else. The length test
// allows one character after the prefix, so "Image 12" gives 0; digitValue() is -1 for a character
// that is no digit, and the range test drops it.
int imageslot(const QString& symbol) {
  static const QString prefix = QStringLiteral("Image ");
  if (!symbol.startsWith(prefix) || symbol.size() != prefix.size() + 1) return 0;
  int k = symbol.back().digitValue();
  return k >= 1 && k <= Tsymbitmaps::count ? k : 0;
}

}  // namespace

Tcolumnheader::Tcolumnheader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
  // Qt sets State_On for the section of a selected cell only with highlighting on, and the choice
  // between bold and plain depends on that flag.
  setHighlightSections(true);
}

QStyleOptionHeader Tcolumnheader::labeloption(int logicalIndex) const {
  QStyleOptionHeaderV2 option;
  // The general header state comes first and the section's own second, as in Qt's painting of a
  // section.
  initStyleOption(&option);
  initStyleOptionForIndex(&option, logicalIndex);
  return option;
}

void Tcolumnheader::initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const {
  // The base class has to run first: it supplies the text, icon and state examined below.
  QHeaderView::initStyleOptionForIndex(option, logicalIndex);
  if (option->text.isEmpty()) return;
  // The room of the label: the section less the style's margins and the type icon.
  const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, option, this);
  // For example, a section of 100 with margin 4 and an icon of 16 leaves 100 - 8 - 20 = 72.
  int room = sectionSize(logicalIndex) - 2 * margin;
  if (!option->icon.isNull()) room -= style()->pixelMetric(QStyle::PM_SmallIconSize, option, this) + margin;
  // With a room of 72, a name 80 wide in bold and 70 in plain loses the flag and is drawn plain;
  // if plain took 75, it would stay bold and be shortened below.
  if (option->state.testFlag(QStyle::State_On)) {
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics boldmetrics(bold);
    if (boldmetrics.horizontalAdvance(option->text) <= room) {
      option->fontMetrics = boldmetrics;
    } else if (option->fontMetrics.horizontalAdvance(option->text) <= room) {
      option->state.setFlag(QStyle::State_On, false);  // the style bolds what is on
    } else {
      option->fontMetrics = boldmetrics;  // shortened by the font it is drawn in
    }
  }
  // The style centres a label that is too long over the whole section, so that a type icon hides
  // its first letters: a name that does not fit beside the icon is shortened to the room left.
  if (option->fontMetrics.horizontalAdvance(option->text) > room)
    option->text = option->fontMetrics.elidedText(option->text, Qt::ElideRight, std::max(room, 0));
}

void drawrowsymbol(QPainter& painter, const QRect& cell, const QString& colortext, const QString& symbol) {
  const double W = cell.width(), H = cell.height(), h2 = H / 2;
  painter.save();
  // From here on coordinates count from the cell's top left corner.
  painter.translate(cell.topLeft());
  painter.setRenderHint(QPainter::Antialiasing, false);
  // An image symbol ends here even when its slot is empty: nothing is drawn then, not a dot.
  if (int k = imageslot(symbol)) {
    const QImage& image = symbitmaps()[k];
    if (!image.isNull() && image.height() > 0) {
      double a = double(image.width()) / image.height();
      // The width follows the image's proportions: 40 x 20 in a cell 60 wide and 21 high has a = 2
      // and spans x from 60 - 2 * 20 = 20 to 59. A very wide image can start left of the cell, so
      // the caller has to clip.
      painter.drawImage(QRectF(QPointF(W - a * (H - 1), 1), QPointF(W - 1, H - 1)), image);
    }
    painter.restore();
    return;
  }
  std::optional<Talphacolor> rgba;
  if (!colortext.isEmpty()) rgba = colorfromtext(colortext.toStdString());
  // Drawn opaque whatever the colour's alpha.
  QColor color = QColor::fromRgba(rgba.value_or(opaqueblack) | 0xFF000000u);
  painter.setPen(QPen(color, 1));
  painter.setBrush(Qt::NoBrush);
  // In a cell 60 x 20 the box covers x 50 to 56 and y 7 to 13.
  const QRectF box(W - 10, h2 - 3, 6, 6);
  const QPolygonF diamond{{W - 7, h2 - 3}, {W - 4, h2}, {W - 7, h2 + 3}, {W - 10, h2}};
  const QPolygonF triangle{{W - 7, h2 - 3}, {W - 10, h2 + 3}, {W - 4, h2 + 3}};
  const QPolygonF invtriangle{{W - 10, h2 - 3}, {W - 4, h2 - 3}, {W - 7, h2 + 3}};
  // Separate from the symbol tests because "Star" is this and the cross drawn over each other.
  auto plus = [&] {
    painter.drawLine(QPointF(W - 10, h2), QPointF(W - 4, h2));
    painter.drawLine(QPointF(W - 7, h2 - 3), QPointF(W - 7, h2 + 3));
  };
  auto cross = [&] {
    painter.drawLine(box.topLeft(), box.bottomRight());
    painter.drawLine(box.topRight(), box.bottomLeft());
  };
  // The brush stays set until the final restore(), which is enough because one symbol is drawn per
  // call.
  auto filled = [&](const QPolygonF& polygon) {
    painter.setBrush(color);
    painter.drawPolygon(polygon);
  };
  if (symbol == QLatin1String("Plus")) {
    plus();
  } else if (symbol == QLatin1String("Square")) {
    painter.drawRect(box);
  } else if (symbol == QLatin1String("Fill square")) {
    painter.fillRect(box, color);
  } else if (symbol == QLatin1String("X")) {
    cross();
  } else if (symbol == QLatin1String("O")) {
    painter.drawEllipse(box);
  } else if (symbol == QLatin1String("Diamond")) {
    painter.drawPolygon(diamond);
  } else if (symbol == QLatin1String("Star")) {
    plus();
    cross();
  } else if (symbol == QLatin1String("Triangle")) {
    painter.drawPolygon(triangle);
  } else if (symbol == QLatin1String("Dash")) {
    painter.fillRect(QRectF(QPointF(W - 10, h2 - 1), QPointF(W - 4, h2 + 1)), color);
  } else if (symbol == QLatin1String("Bar")) {
    painter.fillRect(QRectF(QPointF(W - 8, h2 - 3), QPointF(W - 6, h2 + 3)), color);
  } else if (symbol == QLatin1String("Oval")) {
    painter.drawEllipse(QRectF(QPointF(W - 9, h2 - 3), QPointF(W - 5, h2 + 3)));
  } else if (symbol == QLatin1String("Fill triang")) {
    filled(triangle);
  } else if (symbol == QLatin1String("Inv. triang")) {
    painter.drawPolygon(invtriangle);
  } else if (symbol == QLatin1String("Fill inv. tri")) {
    filled(invtriangle);
  } else if (symbol == QLatin1String("Fill diamond")) {
    filled(diamond);
  } else if (symbol == QLatin1String("Label text")) {
    // The 6 x 6 box is too small for a letter and is widened to 12 x 14 around the same centre.
    painter.drawText(box.adjusted(-3, -4, 3, 4), Qt::AlignCenter, QStringLiteral("T"));
  } else {
    // "Dot" has no test of its own: it arrives here together with empty and unknown names.
    painter.setBrush(color);
    painter.drawEllipse(box);
  }
  painter.restore();
}

Trowheader::Trowheader(Tgridmodel* grid, QWidget* parent) : QHeaderView(Qt::Vertical, parent), grid_(grid) {}

QSize Trowheader::sectionSizeFromContents(int logicalIndex) const {
  // The glyph box begins 10 pixels from the right edge, so 12 more pixels leave 2 between it and
  // the name.
  return QHeaderView::sectionSizeFromContents(logicalIndex) + QSize(12, 0);
}

void Trowheader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  // The style leaves the painter clipped to nothing; the glyph is drawn with a clip of its own.
  painter->save();
  QHeaderView::paintSection(painter, rect, logicalIndex);
  painter->restore();
  // Header sections count from 0 and leave out the grid's row 0, so section 0 is grid row 1.
  const int r = logicalIndex + 1;
  if (r < firstdatarow || r >= grid_->rowcount() || grid_->colcount() <= namecol || rect.height() <= 0)
    return;
  painter->save();
  // Keeps a wide image or the letter from spilling into neighbouring parts of the header.
  painter->setClipRect(rect);
  drawrowsymbol(*painter, rect, grid_->cell(colorcol, r), grid_->cell(symbolcol, r));
  painter->restore();
}

}  // namespace lumo
