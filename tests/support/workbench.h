// Drives the program as a user does: its main window, the messages it shows and the answers to its
// dialogs. Command tests go through it.
#pragma once

#include <QString>
#include <memory>

#include "support/messagecapture.h"

class QWidget;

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
  messagecapture& messages() { return *capture_; }
  // Lets queued work (worker messages, deferred repaints) reach the UI thread.
  void processevents();

private:
  scopedcapture capture_;
  std::unique_ptr<TmainForm> main_;
};

// What a command window shows as text, as lumo-probe prints it: "## grid NAME" and the gridtotext of
// every result grid, then "## report NAME" and the richtexttoplain of every report, each report
// ended by a line end.
QString resultstext(QWidget* window);

}  // namespace lumo::test
