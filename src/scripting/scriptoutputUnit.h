// The window scripts write and draw in, created at start and kept for the whole run: lines of text,
// one graph and one table, each on a tab of its own. The script window's output routines call its
// methods. Drawing only adds objects to the graph; setaxes, drawmatrix and redrawgraphic render it.
#pragma once

#include <QString>
#include <QWidget>

#include "graph/grcontext.h"
#include "scripting/scriptvalue.h"

class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tresultgrid;

class TscriptoutputForm : public QWidget {
  Q_OBJECT
public:
  explicit TscriptoutputForm(QWidget* owner = nullptr);

  grcontextP grc = nullptr;  // the graph of PaintBox1, which owns it

  QTabWidget* TabControl1;
  QWidget *TabItem1, *TabItem2, *TabItem3;
  QPlainTextEdit* Memo1;
  Tgraphbox* PaintBox1;
  QWidget* Panel2;
  QPushButton* graphsetButton;
  Tresultgrid* TMSFMXGrid1;
  Tbottompanel* Panel1;

  // Appends text to the memo as one or more lines. Lines gather while a script runs and reach the
  // memo together (a line at a time the memo takes a tenth of a millisecond each): at flushtext,
  // when events are next handled and when the run ends.
  void appendtext(const QString& text);
  void flushtext();
  void cleartext();

  // Vector arguments are script values: a vector's elements 1 to its upper bound, or a matrix's
  // first column; a y with fewer values than x is a run-time error of the script.
  void cleargraphic();
  // Autoscaled with the limits rounded outward, rendered, shown at once.
  void redrawgraphic();
  void setaxes(double x1, double x2, double y1, double y2);
  void drawline(double x1, double y1, double x2, double y2, Talphacolor color);
  // A number in place of the vectors draws one point.
  void drawpoints(const script::value& xv, const script::value& yv, Talphacolor color);
  // A name that is no row symbol draws nothing.
  void drawsymbols(const script::value& xv, const script::value& yv, Talphacolor color, const QString& sym);
  void drawconvexhull(const script::value& xv, const script::value& yv, Talphacolor color);
  void drawtext(double x1, double y1, const QString& text, Talphacolor color);
  void drawrectangle(double x1, double y1, double x2, double y2, Talphacolor color);
  void drawellipse(double cx, double cy, double major, double minor, double angle, Talphacolor color);
  void drawhistogram(const script::value& x, int nbins, Talphacolor color, bool kde);
  void drawbars(const script::value& x, Talphacolor color);
  void drawboxplot(const script::value& x, double xpos, bool outliers);
  void drawrose(const script::value& x, int nbins, bool equalarea, bool kde);
  // The one-based matrix a[1..m][1..n] as a colour raster with row 1 at the top, shown at once.
  void drawmatrix(const TarrayDD& a, int m, int n, bool interpol);
  void tablesize(int rows, int cols);
  // Row and column counted from 0.
  void tableout(int row, int col, const QString& s);
  // ".svg" and ".pdf" (exactly, in lower case) by one render; any other name from the bitmap as
  // last rendered, in the format its extension names.
  void savegraphic(const QString& name);

  void copyButtonClick();

private:
  void showgraph();
  QStringList pendingtext;
};

}  // namespace lumo
