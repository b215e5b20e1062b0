#include "app/pooltask.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QThreadPool>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>

#include "app/busyguard.h"
#include "app/commandguard.h"
#include "app/reportview.h"
#include "numlib/lapack.h"
#include "platform/dialogs.h"

namespace lumo {

// What a task and its window share. owner is read and written on the UI thread only; it is null
// once the window is gone or the hand-over has run.
struct Ttasklink {
  Tpooltask* owner = nullptr;
  Tpooltask* drainer = nullptr;  // the window whose next work waits until this work has ended
  std::function<void(Ttaskcontrol&)> work;
  bool launched = false;
  std::function<void(bool)> done;
  Ttaskcontrol control;
  bool completed = true;
  platform::Tmessageaction action;  // the user's action that started the run
};

namespace {

int pending = 0;  // UI thread only

// Queued to the UI thread through the application object, which outlives every window.
template <class F>
void onuithread(F f) {
  QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(f), Qt::QueuedConnection);
}

}  // namespace

void Ttaskcontrol::progress(int percent) {
  percent = std::clamp(percent, 0, 100);
  if (percent_.exchange(percent) == percent) return;
  auto link = link_.lock();
  if (!link) return;
  onuithread([link, percent] {
    if (Tpooltask* owner = link->owner; owner && owner->bar_) {
      owner->bar_->setRange(0, 100);
      owner->bar_->setValue(percent);
    }
  });
}

void Ttaskcontrol::step(double done, double total) {
  if (stopped()) throw Ttaskstopped{};
  if (total > 0) progress(static_cast<int>(std::trunc(done / total * 100)));
}

QString Ttaskcontrol::guarded(const std::function<void()>& routine) {
  try {
    routine();
    return {};
  } catch (const Ttaskstopped&) {
    throw;
  } catch (...) {
    QString text = faulttext(std::current_exception());
    std::lock_guard lock(faultlock_);
    faults_ << text;
    return text;
  }
}

Tpooltask::Tpooltask(QWidget* window, bool& processing, QProgressBar* bar)
    : window_(window), processing_(processing), bar_(bar) {}

Tpooltask::~Tpooltask() {
  // A window gone stops its work; the work's hand-over then finds no window.
  if (link_) {
    link_->owner = nullptr;
    link_->control.stop_ = stop_ != nullptr;
  }
  if (draining_) draining_->drainer = nullptr;
  if (guard_ && bar_) bar_->setRange(barmin_, barmax_);
  guard_.reset();
}

namespace {

// The box layout under layout that holds widget, or null.
QBoxLayout* boxholding(QLayout* layout, QWidget* widget) {
  if (!layout) return nullptr;
  if (auto* box = qobject_cast<QBoxLayout*>(layout); box && box->indexOf(widget) >= 0) return box;
  for (int i = 0; i < layout->count(); ++i)
    if (QBoxLayout* found = boxholding(layout->itemAt(i)->layout(), widget)) return found;
  return nullptr;
}

// Stops the task of a window that is closed and lets the close go on. Put in front of the busy
// state's own filter, which refuses the close: stopping ends that state, and the filter with it.
class Tstoponclose : public QObject {
public:
  Tstoponclose(QObject* parent, std::function<void()> stop) : QObject(parent), stop_(std::move(stop)) {}

protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Close) stop_();
    return false;
  }

private:
  std::function<void()> stop_;
};

}  // namespace

QPushButton* Tpooltask::addstopbutton() {
  if (stop_ || !bar_) return stop_;
  stop_ = new QPushButton(QStringLiteral("Stop"), bar_->parentWidget());
  stop_->setObjectName(QStringLiteral("stopButton"));
  stop_->setAutoDefault(false);
  stop_->hide();
  if (QBoxLayout* box = bar_->parentWidget() ? boxholding(bar_->parentWidget()->layout(), bar_) : nullptr)
    box->insertWidget(box->indexOf(bar_) + 1, stop_);
  QObject::connect(stop_, &QPushButton::clicked, window_, [this] { stop(); });
  closefilter_ = new Tstoponclose(window_, [this] { stop(); });
  return stop_;
}

bool Tpooltask::start(std::initializer_list<QWidget*> disabled, std::function<void(Ttaskcontrol&)> work,
                      std::function<void(bool)> done) {
  if (guard_) {
    if (!stop_) return false;
    abandon();  // the busy state goes on for the new work
  } else {
    guard_ = std::make_unique<Tbusyguard>(window_, processing_, disabled, bar_);
    // Work that Stop ends does not keep the main window open: closing it stops the work.
    if (stop_) guard_->setstoppable([this] { stop(); });
    if (closefilter_) window_->installEventFilter(closefilter_);  // ahead of the guard's
    if (bar_) {
      barmin_ = bar_->minimum();
      barmax_ = bar_->maximum();
    }
    if (stop_) stop_->show();
  }
  if (bar_) bar_->setRange(0, 0);  // busy until the work says how far it has come
  auto link = std::make_shared<Ttasklink>();
  link->owner = this;
  link->done = std::move(done);
  link->work = std::move(work);
  link->action = platform::currentaction();
  link->control.link_ = link;
  link_ = link;
  if (!draining_) launch(link);
  return true;
}

void Tpooltask::launch(const std::shared_ptr<Ttasklink>& link) {
  link->launched = true;
  ++pending;
  // These commands do not end on a floating-point error: the work runs without that check. The
  // hand-over, not the future, tells the window that the work has ended.
  (void)QtConcurrent::run(QThreadPool::globalInstance(), [link] {
    Ttaskcontrol& control = link->control;
    // What the work's routines say waits for the hand-over.
    const platform::Tmessagesink sink = [&control](platform::msgkind kind, const QString& text) {
      std::lock_guard lock(control.faultlock_);
      control.messages_.emplace_back(static_cast<int>(kind), text);
    };
    platform::setthreadmessagesink(&sink);
    struct unset {
      ~unset() { platform::setthreadmessagesink(nullptr); }
    } unsetsink;
    try {
      if (!control.stopped() && !control.guarded([&] { link->work(control); }).isEmpty())
        link->completed = false;
    } catch (const Ttaskstopped&) {
      link->completed = false;
    }
    link->work = nullptr;  // what the work holds goes with it, on this thread
    onuithread([link] { handover(link); });
  });
}

void Tpooltask::abandon() {
  if (!link_) return;
  link_->owner = nullptr;
  link_->control.stop_ = true;
  if (link_->launched) {
    // At most one old work runs: a work replaced before it was launched is simply dropped.
    if (draining_) draining_->drainer = nullptr;
    link_->drainer = this;
    draining_ = link_;
  }
  link_.reset();
}

void Tpooltask::stop() {
  if (!guard_) return;
  abandon();
  endbusy();
  // A first run stopped before it reported anything would go on saying it is computing.
  if (window_)
    for (Treportview* report : window_->findChildren<Treportview*>())
      if (report->text() == QStringLiteral("Computing ...")) report->settext(QStringLiteral("Stopped"));
}

void Tpooltask::endbusy() {
  if (bar_) bar_->setRange(barmin_, barmax_);
  if (stop_) stop_->hide();
  guard_.reset();
}

void Tpooltask::handover(const std::shared_ptr<Ttasklink>& link) {
  --pending;
  if (Tpooltask* owner = link->owner) owner->finish(*link);
  if (Tpooltask* next = link->drainer) {
    link->drainer = nullptr;
    if (next->draining_ == link) {
      next->draining_.reset();
      if (next->link_ && !next->link_->launched) next->launch(next->link_);
    }
  }
}

void Tpooltask::finish(Ttasklink& link) {
  // The results belong to the action that started the run: what it said is not said again.
  const platform::Tcontinueaction action(link.action);
  link.owner = nullptr;
  link_.reset();
  QStringList faults;
  std::vector<std::pair<int, QString>> messages;
  {
    std::lock_guard lock(link.control.faultlock_);
    faults = link.control.faults_;
    messages = link.control.messages_;
  }
  // What the work said comes first, in the user's terms as the action's own messages; a fault of
  // the hand-over, or a non-finite value it shows, is said within the action as well.
  if (link.done || !messages.empty())
    runhandler([&] {
      for (const auto& [kind, text] : messages)
        platform::showmessage(static_cast<platform::msgkind>(kind), text);
      if (link.done) link.done(link.completed);
    });
  endbusy();
  faults.removeDuplicates();
  for (const QString& text : faults)
    platform::showerror(text);
}

int pendingpooltasks() { return pending; }

bool waitpooltasks(int timeoutms) {
  QElapsedTimer clock;
  clock.start();
  while (pending > 0) {
    if (clock.elapsed() > timeoutms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (pending > 0) QThread::msleep(2);
  }
  // What the hand-over set off (windows closed, repaints) runs too.
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return true;
}

void finishpooltasks() {
  QThreadPool::globalInstance()->waitForDone();
  // Decompositions a stopped task left behind end on their own; the program waits for them so that
  // none runs while it is torn down.
  lapackidle(60000);
}

}  // namespace lumo
