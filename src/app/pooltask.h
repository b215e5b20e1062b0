// Background work of a command window. The handler reads the option values on the UI thread and
// starts the work on the application's thread pool; for the task's life the window is busy as
// Tbusyguard makes it (its processing flag set, the named controls disabled, closing it or the main
// window refused) and its bar runs as a busy indicator, unless the work reports how far it has come.
// The work touches no widget: it reads and writes a state object it shares with the window, so that
// nothing it reads is freed under it. When it ends, one queued call on the UI thread fills the
// controls, ends the busy state and shows the faults of the work, each once. The pool thread never
// waits for the UI thread, and the UI thread never waits for a task.
#pragma once

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class QProgressBar;
class QPushButton;
class QWidget;

namespace lumo {

class Tbusyguard;
struct Ttasklink;

// How a stopped task's work ends: thrown by Ttaskcontrol::step, it is no fault.
struct Ttaskstopped {};

// What the work may call from its pool thread.
class Ttaskcontrol {
public:
  // Percent done, 0 to 100: the bar shows it in place of the busy animation.
  void progress(int percent);
  // done of total steps of the whole run, shown as progress; and the point where the work of a
  // stopped task ends, by throwing Ttaskstopped. Cheap enough to call at every step of a loop.
  void step(double done, double total);
  bool stopped() const { return stop_.load(std::memory_order_relaxed); }
  // Runs one routine of the work. A fault in it becomes its error text, worded as the command guard
  // words it, which the hand-over shows; the text is returned, empty when the routine ended cleanly.
  QString guarded(const std::function<void()>& routine);

private:
  friend class Tpooltask;
  std::weak_ptr<Ttasklink> link_;
  std::atomic<int> percent_{-1};
  std::atomic<bool> stop_{false};
  std::mutex faultlock_;
  QStringList faults_;
  std::vector<std::pair<int, QString>> messages_;  // what the work said, kind and text, in order
};

// One per window, a member declared after the processing flag it sets, so that a window destroyed
// while its work runs ends the busy state while its fields still exist; the hand-over of that work
// then does nothing.
class Tpooltask {
public:
  Tpooltask(QWidget* window, bool& processing, QProgressBar* bar);
  ~Tpooltask();
  Tpooltask(const Tpooltask&) = delete;
  Tpooltask& operator=(const Tpooltask&) = delete;

  // Turns the busy state on with the controls in disabled switched off and starts work on a pool
  // thread. done runs on the UI thread at the hand-over, before the busy state ends; completed is
  // false when the work itself ended with a fault. False, and nothing started, while a task runs.
  bool start(std::initializer_list<QWidget*> disabled, std::function<void(Ttaskcontrol&)> work,
             std::function<void(bool completed)> done);
  bool running() const { return static_cast<bool>(guard_); }

  // Makes the task stoppable: a "Stop" button (objectName "stopButton") right of the bar, shown
  // while a task runs, is returned. Then closing the window stops the task and closes at once, and
  // a start while a task runs replaces it: the new work begins once the old work has ended, so that
  // the two never draw from the shared random generator at the same time.
  QPushButton* addstopbutton();
  // Ends the busy state at once and leaves the window as it was: done does not run, the work ends
  // at its next step, and its results are dropped.
  void stop();

private:
  friend class Ttaskcontrol;
  static void handover(const std::shared_ptr<Ttasklink>& link);
  void finish(Ttasklink& link);
  void launch(const std::shared_ptr<Ttasklink>& link);
  void abandon();  // the current work is told to stop and no longer belongs to the window
  void endbusy();

  QWidget* window_;
  bool& processing_;
  QProgressBar* bar_;
  std::unique_ptr<Tbusyguard> guard_;
  std::shared_ptr<Ttasklink> link_;
  std::shared_ptr<Ttasklink> draining_;  // stopped work that has not yet ended
  QPushButton* stop_ = nullptr;
  QObject* closefilter_ = nullptr;
  int barmin_ = 0, barmax_ = 100;
};

// Tasks started whose hand-over has not yet run.
int pendingpooltasks();
// Runs the events until no task is pending or timeoutms have passed; false on the time-out.
bool waitpooltasks(int timeoutms);
// Before the program ends: waits until no pool thread runs work.
void finishpooltasks();

}  // namespace lumo
