// The native data file (.dat): the spreadsheet with its attribute rows and columns, then tagged lines
// for the image symbols, the decimals shown, the stratigraphic chart, the landmark polygons, the
// column widths and the tree collection. An older layout of blank-separated cells is read as well.
#pragma once

#include <QString>
#include <stdexcept>
#include <vector>

#include "numlib/trees.h"
#include "sheet/gridmodel.h"

namespace lumo {

// A read error: the reading stops at the line and the message is shown as the application's error.
class lumoerror : public std::runtime_error {
public:
  explicit lumoerror(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The stratigraphic chart's settings as the file holds them.
struct Tchartvalues {
  double height = 375, bottom = 0, top = 0;
  bool depths = false;
  QString fontname;
  double fontsize = 10;
  int ticks = 11;
};

// One chart panel as the file holds it (its "X end" is not kept).
struct Tpanelvalues {
  double width = 100;
  QString title;
  int depth = 0, data = 0, data2 = 0, type = 0;  // choice positions from 0
  bool levels = false, levelsr = false;
  double xstart = 0;
};

// What the main window shows of a document beyond the cell texts; the main window provides it.
class Tlumoview {
public:
  virtual ~Tlumoview() = default;
  // -1 for "-", else 0 to 4.
  virtual int decimals() const = 0;
  virtual void setdecimals(int decimals) = 0;
  virtual int colwidth(int c) const = 0;
  virtual void setcolwidth(int c, int width) = 0;
  // The chart with its panels, left to right; false when it has no panel.
  virtual bool chart(Tchartvalues& chart, std::vector<Tpanelvalues>& panels) const = 0;
  // Destroys the chart's panels, restores its settings, selects the whole grid and runs the chart.
  virtual void restorechart(const Tchartvalues& chart) = 0;
  // The chart holds a set of columns, so a panel can be restored.
  virtual bool chartcolumns() const = 0;
  virtual void restorepanel(const Tpanelvalues& panel) = 0;
};

// What a native file is written from and read into.
struct Tlumodocument {
  Tgridmodel& grid;
  std::vector<QString>& symbitmapnames;  // 1..8
  std::vector<std::vector<int>>& landmarkpolygons;
  Ttreelist*& forest;  // the file's trees are appended
  Tlumoview& view;
};

// 0 on success; 1 after showing the failure, and an existing file is then left as it was.
int writeLumo(const QString& filename, const Tlumodocument& doc);

bool islumofile(const QString& fname);
// Reads the file into the document and returns 0; a malformed line throws lumoerror (or the
// conversion error) with what was read before it left in place and the update bracket closed.
int readlumofile(const QString& fname, Tlumodocument& doc);
bool isoldlumofile(const QString& fname);
int readoldlumofile(const QString& fname, Tgridmodel& grid);

// The tokenizer of the tagged lines: blanks separate tokens, a double-quoted token runs to the next
// double quote, ">" is a token that tpos stays on. With transdecimal the decimal separator the
// program does not use becomes the one it uses (not in quoted tokens). tpos counts from 1. A token
// that runs into the end of the line throws lumoerror.
QString nextoken(const QString& s, int& tpos, bool transdecimal);
// One subtree of a tree line; leaves are the data rows named by the label, else the label as a taxon
// number.
nodeP readtreenodelumo(const QString& s, int& tpos, nodeP parent, int numchar, const Tgridmodel& grid);

}  // namespace lumo
