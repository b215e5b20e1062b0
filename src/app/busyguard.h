// A command window busy with a long computation on the UI thread, which lets events run meanwhile:
// for the guard's life the window's processing flag is set, the controls that would start another
// run or close the window are disabled, its progress bar is shown, and closing the window (or the
// main window, which would take it along) is refused. Whatever way the guard goes, an exception
// included, all of it is put back as it was.
#pragma once

#include <QPointer>
#include <functional>
#include <initializer_list>
#include <vector>

class QObject;
class QProgressBar;
class QWidget;

namespace lumo {

class Tbusyguard {
public:
  Tbusyguard(QWidget* window, bool& processing, std::initializer_list<QWidget*> disabled,
             QProgressBar* bar = nullptr);
  ~Tbusyguard();
  Tbusyguard(const Tbusyguard&) = delete;
  Tbusyguard& operator=(const Tbusyguard&) = delete;

  // Shows percent done on the bar, then lets the pending events run.
  void progress(int percent);
  // The busy state of work that stop ends at once (a background task with a Stop button): it no
  // longer keeps the main window open; closing the main window calls stop instead.
  void setstoppable(std::function<void()> stop);

private:
  bool& processing_;
  bool wasprocessing_;
  std::vector<std::pair<QPointer<QWidget>, bool>> disabled_;  // with the state each had
  QPointer<QProgressBar> bar_;
  bool barvisible_ = false;
  QPointer<QObject> filter_;  // refuses the window's close
  bool stoppable_ = false;
};

// While any guard that is not stoppable is alive the main window refuses to close.
bool anywindowbusy();
// Stops the work of every stoppable guard whose window is owner or lies within it, as a main window
// does when it closes.
void stopallstoppable(const QObject* owner);

}  // namespace lumo
