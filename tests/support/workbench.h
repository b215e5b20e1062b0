// Drives the program as a user does: its main window, the messages it shows and the answers to its
// dialogs, the selection, the menu commands and the controls of the command windows. Command tests
// and lumo-probe go through it.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <initializer_list>
#include <memory>
#include <set>
#include <vector>

#include "graph/grcontext.h"
#include "graph/grexport.h"
#include "numlib/arrays.h"
#include "sheet/gridmodel.h"
#include "sheet/selectioncopy.h"
#include "support/messagecapture.h"

class QAction;

namespace lumo {
class TmainForm;
class Tview3d;
}  // namespace lumo

namespace lumo::test {

// The program as it stands after start: the main window and the six start-up windows.
class workbench {
public:
  workbench();
  // With a capture of one's own class in place of the recording one.
  explicit workbench(std::unique_ptr<messagecapture> capture);
  ~workbench();

  TmainForm& mainform() { return *main_; }
  messagecapture& messages() { return *capture_; }
  // Lets queued work (worker messages, deferred repaints, windows that closed themselves) reach the
  // UI thread.
  void processevents();
  // Runs the events until the background work of every window has been handed over, for at most
  // timeoutms; false on the time-out.
  bool waitidle(int timeoutms = 120000);

  // Types text into grid cell (c, r) of the spreadsheet as a user does: the cell gets the focus, the
  // keys go to the view, which opens its editor, and Return finishes the edit.
  void typeincell(int c, int r, const QString& text);
  // Puts texts into the spreadsheet as a fixture: column c from row r down.
  void setcells(int c, int r, std::initializer_list<QString> texts);
  // Puts a block into the spreadsheet as a fixture, from grid cell (c, r) on: lines split at "\n",
  // cells at "\t"; the grid grows to hold it.
  void fill(const QString& text, int c = firstdatacol, int r = firstdatarow);
  // Opens a data file as File > Open opens it.
  void open(const QString& path);

  // Selects data cells in spreadsheet notation: "B2", "A1:C10" (column A is the first data column,
  // AA follows Z; row 1 the first data row), or "all", the used block (the first data cell when the
  // sheet is empty), "rows:3-7" or "rows:4" (whole data rows, as their headers select them), or
  // "cols:B,D" (whole data columns, marked one by one). False, with the reason in error, for a range
  // that is no such text or leaves the sheet.
  bool select(const QString& range, QString* error = nullptr);
  // The selections a user makes: a rectangle of cells dragged out, whole rows by their headers, and
  // whole columns marked one by one by their headers (column mode).
  void selectcells(int left, int top, int right, int bottom);
  void selectrows(int top, int bottom);
  void selectcolumns(std::set<int> marked);

  // The stand-ins for command windows not built yet run only while this is on; off again with the
  // workbench.
  void useplaceholders(bool on = true);

  // Runs the menu item a caption path names ("Multivariate/Ordination/Principal components (PCA)")
  // as choosing it does. A path naming no item or several, and a disabled item, run nothing.
  enum class outcome { ran, disabled, badpath };
  struct commandresult {
    outcome status;
    QString error;  // what went wrong, naming the path
  };
  commandresult command(const QString& path);
  // The window the last command worked through, while it exists: the command window of its item,
  // or the window an item of the main window's own showed.
  QWidget* commandwindow() const { return window_; }

  // The control of that objectName: in the command window, else in the shown windows, newest first,
  // else in the main window. Confined, only the command window and the shown windows it owns (a
  // graph's settings) are searched, or the main window when the command showed no window of its own.
  QWidget* control(const QString& name) const;
  void confine(bool on = true) { confined_ = on; }
  // The action of that objectName on a tool bar of the windows control searches, or null.
  QAction* toolaction(const QString& name) const;
  // Changes a control as a user would, firing the handlers a user's change fires: a combo box or a
  // list box by item text (an editable combo box by any text typed into it), a check box or radio button by
  // "true"/"false", an edit or number box by its text, a composite control (a number beside a slider) by the
  // text typed into it.
  bool set(const QString& name, const QString& value, QString* error = nullptr);
  // Presses the button, or the tool-bar action, of that objectName.
  bool click(const QString& name, QString* error = nullptr);
  // Presses the Stop of the command window or of a shown window it owns (the button "stopButton", or
  // one captioned "Stop"); false when none is shown and enabled, that is when nothing runs that can
  // be stopped.
  bool pressstop();

private:
  scopedcapture capture_;
  std::unique_ptr<TmainForm> main_;
  // The windows control searches, in that order.
  QList<QWidget*> searchedwindows() const;
  // "the window "TITLE" has no KIND "NAME"".
  QString missing(const QString& kind, const QString& name) const;

  QPointer<QWidget> window_;
  bool placeholders_ = false;
  bool confined_ = false;
};

// Changes the control w (of that objectName) as workbench::set does; false, with the reason in
// error, for none, a disabled one, or a value it cannot take.
bool setcontrol(QWidget* w, const QString& name, const QString& value, QString* error = nullptr);
// An answer to one of the program's modal dialogs as a user gives it: types each text into the box
// of its objectName, in order, then presses OK. A box the dialog lacks, or one that refuses the text,
// cancels the dialog instead, with the reason in error.
dialogaction typeintodialog(std::vector<std::pair<QString, QString>> boxes, QString* error = nullptr);

// Reading a returned copy field by field: the elements 1..n of a one-based array, and one column of the
// matrix over its block rows.
template <class T>
std::vector<T> elements(const Tarray<T>& a) {
  return a.length() > 1 ? std::vector<T>(a.begin() + 1, a.end()) : std::vector<T>();
}
std::vector<double> matrixcolumn(const Tmyarray& a, int j);

// What a command window shows as text, as lumo-probe prints it: "## grid NAME" and the gridtotext of
// every result grid, then "## report NAME" and the richtexttoplain of every report, each report
// ended by a line end, then the labels.
QString resultstext(QWidget* window);
// The values the window shows outside its grids and reports: "## label NAME" and the text of every
// named label, line edit, spin box and read-only text the window shows on any of its tabs, in the
// order they were made, each ended by a line end. One on a tab is named after its tab, as
// "## label TAB/NAME" (TAB the tab's caption; "OUTER/INNER/NAME" on a tab within a tab).
QString labelstext(QWidget* window);
// The script output window as text: "## text Memo1" and the lines the scripts wrote, then its
// table and labels as resultstext gives them.
QString scriptoutputtext(QWidget* outputwindow);

// The graphs of a command window (its paint boxes, not those of other windows), each by its
// objectName, "graph" and its number for one without a name.
QList<std::pair<QString, grcontextP>> windowgraphs(QWidget* window);
// The 3-D views of a command window, each by its objectName ("view3d" and its number without one).
QList<std::pair<QString, Tview3d*>> windowviews(QWidget* window);
// Writes every graph and 3-D view of the window as DIR/NAME.svg (or .pdf, .png, ...), as "Save
// as..." writes the graph in that format; a 3-D view is drawn from its scene's camera, so that it
// is written where nothing renders OpenGL; the stratigraphic chart, which draws its picture itself,
// as its own "Save as..." writes it. A name that two of them bear gets "_2", "_3" on the later
// ones. False with the messages of those that could not be written in error.
bool writegraphs(QWidget* window, const QString& dir, QString* error = nullptr,
                 exportformat format = exportformat::svg);
// The same for the graphs of several windows into one folder, a name repeated among them numbered.
bool writegraphs(const QList<QWidget*>& windows, const QString& dir, QString* error = nullptr,
                 exportformat format = exportformat::svg);

}  // namespace lumo::test
