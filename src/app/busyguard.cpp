/*
 * Marks a window as busy for the life of a guard and restores its state afterwards. A new guard
 * adds to busycount, which anywindowbusy reads; setstoppable moves it from that count to the list
 * that stopallstoppable works through. The destructor leaves whichever of the two the guard is in.
 */
#include "app/busyguard.h"

#include <QCoreApplication>
#include <QEvent>
#include <QProgressBar>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace lumo {

namespace {
int busycount = 0;  // the guards that are not stoppable
// Each stoppable guard alive, with its window and its stop.
struct Tstoppable {
  const Tbusyguard* guard;
  QPointer<QWidget> window;
  std::function<void()> stop;
};
// A static inside the function is constructed on first use, so the list exists whenever a guard
// needs it.
std::vector<Tstoppable>& stoppables() {
  static std::vector<Tstoppable> list;
  return list;
}
}  // namespace

// Refuses every close of the window it watches.
class Tclosefilter : public QObject {
public:
  explicit Tclosefilter(QObject* parent) : QObject(parent) {}

protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Close) return false;
    event->ignore();
    return true;
  }
};

Tbusyguard::Tbusyguard(QWidget* window, bool& processing, std::initializer_list<QWidget*> disabled,
                       QProgressBar* bar)
    : processing_(processing), wasprocessing_(processing), bar_(bar), filter_(new Tclosefilter(window)) {
  // The filter is a child of the window; if the window is destroyed first, filter_ becomes null
  // and the destructor deletes nothing.
  window->installEventFilter(filter_);
  for (QWidget* w : disabled)
    if (w) {
      // The earlier state is kept so that a control that was already disabled is not enabled at
      // the end.
      disabled_.emplace_back(w, w->isEnabled());
      w->setEnabled(false);
    }
  if (bar_) {
    barvisible_ = bar_->isVisible();
    bar_->setValue(0);
    bar_->show();
  }
  processing_ = true;
  ++busycount;
}

Tbusyguard::~Tbusyguard() {
  if (stoppable_) {
    auto& list = stoppables();
    list.erase(std::remove_if(list.begin(), list.end(), [this](const Tstoppable& e) { return e.guard == this; }),
               list.end());
  } else {
    --busycount;
  }
  // Puts back the earlier value rather than false, so an inner guard does not end the busy state
  // of an outer one. The flag must outlive the guard.
  processing_ = wasprocessing_;
  if (bar_) bar_->setVisible(barvisible_);
  for (auto& [w, enabled] : disabled_)
    if (w) w->setEnabled(enabled);
  delete filter_.data();
}

void Tbusyguard::progress(int percent) {
  if (bar_) bar_->setValue(percent);
  // Handlers of the window can run inside this call, which is why the controls are disabled and
  // closing is refused.
  QCoreApplication::processEvents();
}

void Tbusyguard::setstoppable(std::function<void()> stop) {
  // A second call must not lower busycount again; the first stop is kept.
  if (stoppable_) return;
  stoppable_ = true;
  --busycount;
  stoppables().push_back({this, QPointer<QWidget>(qobject_cast<QWidget*>(filter_ ? filter_->parent() : nullptr)),
                          std::move(stop)});
}

bool anywindowbusy() { return busycount > 0; }

void stopallstoppable(const QObject* owner) {
  auto within = [owner](const QObject* o) {
    for (; o; o = o->parent())
      if (o == owner) return true;
    return false;
  };
  // Each stop ends its guard, which takes itself off the list; a stop may end others too.
  for (;;) {
    // The search starts afresh each round, because a stop can remove entries and make iterators
    // invalid.
    auto& list = stoppables();
    auto it = std::find_if(list.begin(), list.end(), [&](const Tstoppable& e) { return within(e.window); });
    if (it == list.end()) return;
    const Tbusyguard* guard = it->guard;
    // Copied, since the entry holding the function may be erased while it runs.
    const std::function<void()> stop = it->stop;
    stop();
    auto& after = stoppables();
    // Takes the entry off if its guard is still alive, so that the loop comes to an end.
    after.erase(std::remove_if(after.begin(), after.end(), [guard](const Tstoppable& e) { return e.guard == guard; }),
                after.end());
  }
}

}  // namespace lumo
