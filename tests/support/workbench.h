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
#include "numlib/arrays.h"
#include "sheet/gridmodel.h"
#include "sheet/selectioncopy.h"
#include "support/messagecapture.h"

namespace lumo {
class TmainForm;
}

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
  // The window the last command worked through, while it exists.
  QWidget* commandwindow() const { return window_; }

  // The control of that objectName: in the command window, else in the shown windows, newest first,
  // else in the main window.
  QWidget* control(const QString& name) const;
  // Changes a control as a user would, firing the handlers a user's change fires: a combo box or a
  // list box by item text (an editable combo box by any text typed into it), a check box or radio button by "true"/"false", an edit or number box by
  // its text, a composite control (a number beside a slider) by the text typed into it.
  bool set(const QString& name, const QString& value, QString* error = nullptr);
  // Presses the button of that objectName.
  bool click(const QString& name, QString* error = nullptr);

private:
  bool setcontrol(const QString& name, const QString& value, QString* error);
  scopedcapture capture_;
  std::unique_ptr<TmainForm> main_;
  QPointer<QWidget> window_;
  bool placeholders_ = false;
};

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
// named label, line edit, spin box and read-only text visible on the window or its current tabs, in
// the order they were made, each ended by a line end.
QString labelstext(QWidget* window);

// The graphs of a command window (its paint boxes, not those of other windows), each by its
// objectName, "graph" and its number for one without a name.
QList<std::pair<QString, grcontextP>> windowgraphs(QWidget* window);
// Writes every graph of the window as DIR/NAME.svg, as "Save as..." writes an SVG; false with the
// messages of those that could not be written in error.
bool writegraphs(QWidget* window, const QString& dir, QString* error = nullptr);

}  // namespace lumo::test
