// The spreadsheet's row header: each data row shows its name with its colour and plot symbol drawn at
// the right of the header cell.
#pragma once

#include <QHeaderView>

class QPainter;

namespace lumo {

class Tgridmodel;

// Draws the glyph of a row over its header cell: the symbol (an unknown one as "Dot") in the colour
// the colour text names (black when it names none) in the 6 x 6 box 4 pixels from the right edge, an
// image symbol right-aligned as tall as the cell less 2, "Label text" as a "T".
void drawrowsymbol(QPainter& painter, const QRect& cell, const QString& colortext, const QString& symbol);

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
