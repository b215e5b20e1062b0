// The stratigraphic chart: panels side by side, each drawing columns of the chart's copy of the
// selection against a level column (depth, height or age) over one shared level range. The window
// is created at start and kept for the whole run, so that a data file can restore its settings and
// panels; closing it only hides it.
#pragma once

#include <QColor>
#include <QFile>
#include <QFont>
#include <QFrame>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QWidget>
#include <array>
#include <deque>
#include <string>
#include <vector>

#include "analyses/stratigraphy/stratchartlayout.h"
#include "analyses/stratigraphy/stratchartwriter.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QToolButton;

namespace lumo {

class Tnumberbox;
class TstratchartForm;

// One panel: its settings in the strip below the chart, and the range its values are drawn over.
class Tspanel : public QFrame {
  Q_OBJECT
public:
  Tspanel(const Tcolumns* columns, QWidget* parent);

  QToolButton *deletebutton, *leftbutton, *rightbutton;
  QLabel *widthLabel, *titleLabel, *depthLabel, *dataLabel, *data2Label, *typeLabel, *xstartlabel, *xendlabel;
  Tnumberbox* widthEdit;
  // Keep the text written into them: a reset writes "." whatever the program's separator, and both
  // forms read back.
  QLineEdit *xstartEdit, *xendEdit;
  QLineEdit* titleEdit;
  QComboBox *depthCombo, *dataCombo, *data2combo, *typecombo;
  QCheckBox *levelsCheck, *levelsrCheck;
  int index = 0;
  int graphwidth = 100;
  double xstart = 100, xend = 100;
};

// The chart image at the zoom of the window.
class Tchartbox : public QWidget {
public:
  explicit Tchartbox(TstratchartForm& chart);

protected:
  void paintEvent(QPaintEvent*) override;

private:
  TstratchartForm& chart_;
};

class TstratchartForm : public QWidget {
  Q_OBJECT
public:
  explicit TstratchartForm(QWidget* owner = nullptr);
  ~TstratchartForm() override;

  // Takes the selected columns (a cell that is no number reads as missing), redraws with new ranges
  // and shows the chart. Panels stay: their choices address the new copy's columns by position.
  void execute();
  // A new panel at the right end of the strip, with its choices over the current copy's columns;
  // widens the chart by its width and draws nothing.
  void addgraph();
  // With resetscale every panel's X range is taken from its data and written into its boxes; else
  // it is read from them.
  void redrawchart(bool resetscale);
  // The extreme levels of the panels' level columns, the bottom one first in the direction of
  // "Levels are depths"; with no panel (or none whose column is in the copy) the start values.
  void bracketlevels(double& bottoml, double& topl) const;
  // Widens the level range to what bracketlevels gives, never narrowing it.
  void extendlevels();
  // Releases every panel, leaving the chart as wide as its margins.
  void clearpanels();

  // The y pixel of level d, and a panel's point (level d, value x) in pixels.
  double dconvert(double d) const;
  void transpoint(int g, int startx, double& d, double& x) const;
  // Whether a level lies in the shown range and a value in panel g's X range, ends included.
  bool inside(int g, double d, double x) const;
  // Draws panel g (from 1) with its left edge at startx.
  void redrawgraph(int g, int startx, bool resetscale);

  // The panel whose control this is.
  Tspanel* panelof(QObject* control) const;

  // The panel types, drawing against the panel's levels in ascending order: one column's values
  // (vec, paired with depths), or all of the panel's columns together.
  void drawpolyline(const TarrayD& depths, const TarrayD& vec, int g, int startx);
  void drawdots(const TarrayD& depths, const TarrayD& vec, int g, int startx);
  void drawlinedots(const TarrayD& depths, const TarrayD& vec, int g, int startx);
  void drawsilhouette(const TarrayD& depths, const TarrayD& vec, int g, int startx);
  void drawbars(const TarrayD& depths, const TarrayD& vec, int g, int startx);
  void drawstack(const Tpanellevels& depths, const Tspanel& ts, int g, int startx);
  void drawspindle(const Tpanellevels& depths, const Tspanel& ts, int g, int startx);
  void drawzones(const Tpanellevels& depths, const Tcolumn& strings, int g, int startx);
  void drawlitho(const Tpanellevels& depths, const Tspanel& ts, int g, int startx);
  // Text with its top-left corner at (x, y), turned by angle degrees (clockwise on screen) about it.
  void TextOutA(double x, double y, double angle, const QString& text);

  // The PDF content stream of an export, gathered line by line.
  void pdfstream(const std::string& s);
  // The operands and operators that show text in the chart font at size (selected as /F1): glyph
  // ids, with runs of the screen's fallback fonts for characters the font lacks, or the code
  // page's bytes when the font is not embedded.
  std::string pdfshow(const QString& text, const std::string& size);
  void pdftext(const QString& s, double x, double y, const QColor& col, double size);

  QImage bitmap;
  int chartwidth = 60;
  int leftmargin = 50, rightmargin = 10, topmargin = 40, botmargin = 40;
  int maxdecimals = 0;
  int fontsize = 9;
  int pdfpos = 0;
  int pdfstreamcnt = 0;
  double valmin = 0, valmax = 0, step = 0;
  double chartscale = 1;
  // While one is set, every drawing step also writes its element or operators to the open file.
  bool svgwrite = false, pdfwrite = false;
  QFile svgfile, pdffile;
  std::string pdfs;
  Tpdfoffsets pdfobjects{};
  Tpdffont pdffont_;  // the chart font, embedded when it can be
  // The band colours of stacked panels.
  std::array<QColor, 9> colrs;
  std::vector<Tspanel*> graphs;  // left to right; position = index
  TcolumnsP columns;
  int chartheight = 375;
  double bottomlevel = 0, toplevel = 0;

  QPushButton* addgraphButton;
  Tnumberbox *heightNumber, *bottomlevelNumber, *toplevelNumber;
  QCheckBox* depthCheck;
  QSpinBox* leveltickSpinBox;
  QComboBox *FontNamePicker1, *FontSizePicker1;
  QPushButton* expImageButton;
  QComboBox* ComboBox1;
  QPushButton *copyButton, *zoominButton, *zoomoutButton, *closeButton;
  QScrollArea *ScrollBox1, *ScrollBox2;
  Tchartbox* PaintBox1;

  void addgraphButtonClick();
  void heightNumberChange();
  void bottomlevelNumberChange();
  void toplevelNumberChange();
  void depthCheckChange();
  void zoominButtonClick();
  void zoomoutButtonClick();
  void copyButtonClick();
  void expImageButtonClick();
  // Writes the chart to path in the format of suffix ("svg", "pdf" or a bitmap's), as "Save as..."
  // does; false, with the reason shown, when it could not.
  bool savechart(const QString& path, const QString& suffix);
  void closeButtonClick();
  void PaintBox1Paint(QPainter& canvas);
  void deleteButtonClick(QObject* control);
  void leftButtonClick(QObject* control);
  void rightButtonClick(QObject* control);
  void widthEditChange(QObject* control);
  void depthComboChange(QObject* control);
  void dataComboChange(QObject* control);
  void xstartEditChange(QObject* control);

private:
  void connectpanel(Tspanel* panel);
  // The bitmap and the paint box follow chartwidth and chartheight.
  void resizechart();
  void resizepaintbox();
  // The strip holds every panel at its place.
  void placepanels();
  void swappanels(int a, int b);
  // Writes the level range into the level boxes, which keep it within their range.
  void writelevels(double bottoml, double topl);
  // The level range becomes what bracketlevels gives.
  void bracketintoboxes();
  // The panels' choices are all within the copy's columns.
  bool panelmatches(const Tspanel& panel) const;

  // Whether a level lies in the shown range.
  bool levelshown(double d) const;
  // The drawing steps of a redraw, onto the bitmap while it is being drawn.
  QSizeF textsize(const QString& text) const;
  void chartline(double x1, double y1, double x2, double y2);
  void charttext(const QRectF& box, int flags, const QString& text);
  // A line of the SVG file, and the attributes of its texts that follow their position.
  void svgout(const std::string& line);
  std::string svgfont() const;
  // The visible points of vec in level order, in pixels.
  std::vector<QPointF> visiblepoints(const TarrayD& depths, const TarrayD& vec, int g, int startx) const;
  // An interval of levels (y1, y2 in pixels) cut to the plot area, y1 the upper end; false when it
  // lies wholly outside.
  bool clipinterval(double& y1, double& y2) const;
  enum class pathkind { line, silhouette, band };
  // A path or polygon written to the open file, run by run.
  void writepath(pathkind kind, const std::vector<Tchartvertex>& vertices, const QColor& colour);
  // A box outlined in black, written as a rect of the given fill.
  void writebox(double left, double y1, double width, double y2, const QColor& fill);
  // A vector export: the flag on for one redraw into the file at path.
  bool exportvector(const QString& path, bool pdf);

  // The rows of level column `column` of the copy in level order. Panels of one level column share
  // its order within a redraw, which puts it in order once.
  const Tpanellevels& levelsinorder(int column);

  QWidget* strip_;
  std::deque<std::pair<int, Tpanellevels>> sortedlevels_;  // of the redraw under way, by column
  QPainter* canvas_ = nullptr;  // during a redraw
  QFont chartfont_;             // the font of the last redraw
  bool redrawing_ = false;
  QString writeerror_;  // the first failed write of an export
};

// The one chart window, or null before it exists.
TstratchartForm* stratchartForm();

}  // namespace lumo
