// Drives the program as a user does: its main window, the messages it shows and the answers to its
// dialogs. Command tests go through it.
#pragma once

#include <QString>
#include <initializer_list>
#include <memory>
#include <set>
#include <vector>

#include "numlib/arrays.h"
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
  ~workbench();

  TmainForm& mainform() { return *main_; }
  // Types text into grid cell (c, r) of the spreadsheet as a user does: the cell gets the focus, the
  // keys go to the view, which opens its editor, and Return finishes the edit.
  void typeincell(int c, int r, const QString& text);
  // Puts texts into the spreadsheet as a fixture: column c from row r down.
  void setcells(int c, int r, std::initializer_list<QString> texts);
  // The selections a user makes: a rectangle of cells dragged out, whole rows by their headers, and
  // whole columns marked one by one by their headers (column mode).
  void selectcells(int left, int top, int right, int bottom);
  void selectrows(int top, int bottom);
  void selectcolumns(std::set<int> marked);
  messagecapture& messages() { return *capture_; }
  // Lets queued work (worker messages, deferred repaints) reach the UI thread.
  void processevents();

private:
  scopedcapture capture_;
  std::unique_ptr<TmainForm> main_;
};

// Reading a returned copy field by field: the elements 1..n of a one-based array, and one column of the
// matrix over its block rows.
template <class T>
std::vector<T> elements(const Tarray<T>& a) {
  return a.length() > 1 ? std::vector<T>(a.begin() + 1, a.end()) : std::vector<T>();
}
std::vector<double> matrixcolumn(const Tmyarray& a, int j);

}  // namespace lumo::test
