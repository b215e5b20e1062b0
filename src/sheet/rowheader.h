// The spreadsheet's row header: each data row shows its name with its colour and plot symbol drawn at
// the right of the header cell.
#pragma once

#include <QHeaderView>
#include <QStyleOptionHeader>

class QPainter;

namespace lumo {

class Tgridmodel;

// Draws the glyph of a row over its header cell: the symbol (an unknown one as "Dot") in the colour
// the colour text names (black when it names none) in the 6 x 6 box 4 pixels from the right edge, an
// image symbol right-aligned as tall as the cell less 2, "Label text" as a "T".
void drawrowsymbol(QPainter& painter, const QRect& cell, const QString& colortext, const QString& symbol);

// The spreadsheet's column header. The header of the current or a selected column is drawn bold;
// where the bold name would not fit the section but the plain one does, it is drawn plain, so that
// no name is cut at both ends; a name that fits neither is shortened by the font it is drawn in.
class Tcolumnheader : public QHeaderView {
  Q_OBJECT
public:
  explicit Tcolumnheader(QWidget* parent = nullptr);
  // What the style draws for a section: its text, the metrics of the font it is drawn in, and
  // State_On when that font is bold.
  QStyleOptionHeader labeloption(int logicalIndex) const;

protected:
  void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override;
};

class Trowheader : public QHeaderView {
  Q_OBJECT
public:
  explicit Trowheader(Tgridmodel* grid, QWidget* parent = nullptr);

protected:
  // Room for the glyph at the right of the name.
  QSize sectionSizeFromContents(int logicalIndex) const override;
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
  Tgridmodel* grid_;
};

}  // namespace lumo
