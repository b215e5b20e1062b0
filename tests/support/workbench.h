// Drives the program as a user does: its main window, the messages it shows and the answers to its
// dialogs. Command tests go through it.
#pragma once

#include <QString>
#include <memory>

#include "support/messagecapture.h"

namespace lumo {
class TmainForm;
}

namespace lumo::test {

class workbench {
public:
  workbench();
  ~workbench();

  TmainForm& mainform() { return *main_; }
  messagecapture& messages() { return *capture_; }
  // Lets queued work (worker messages, deferred repaints) reach the UI thread.
  void processevents();

private:
  scopedcapture capture_;
  std::unique_ptr<TmainForm> main_;
};

}  // namespace lumo::test
