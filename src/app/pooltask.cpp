#include "app/pooltask.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QThread>
#include <QThreadPool>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

#include "app/busyguard.h"
#include "app/commandguard.h"
#include "platform/dialogs.h"

namespace lumo {

// What a task and its window share. owner is read and written on the UI thread only; it is null
// once the window is gone or the hand-over has run.
struct Ttasklink {
  Tpooltask* owner = nullptr;
  std::function<void(bool)> done;
  Ttaskcontrol control;
  bool completed = true;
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

QString Ttaskcontrol::guarded(const std::function<void()>& routine) {
  try {
    routine();
    return {};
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
  if (link_) link_->owner = nullptr;
  if (guard_ && bar_) bar_->setRange(barmin_, barmax_);
  guard_.reset();
}

bool Tpooltask::start(std::initializer_list<QWidget*> disabled, std::function<void(Ttaskcontrol&)> work,
                      std::function<void(bool)> done) {
  if (guard_) return false;
  guard_ = std::make_unique<Tbusyguard>(window_, processing_, disabled, bar_);
  if (bar_) {
    barmin_ = bar_->minimum();
    barmax_ = bar_->maximum();
    bar_->setRange(0, 0);  // busy until the work says how far it has come
  }
  auto link = std::make_shared<Ttasklink>();
  link->owner = this;
  link->done = std::move(done);
  link->control.link_ = link;
  link_ = link;
  ++pending;
  // These commands do not end on a floating-point error: the work runs without that check. The
  // hand-over, not the future, tells the window that the work has ended.
  (void)QtConcurrent::run(QThreadPool::globalInstance(), [link, work = std::move(work)] {
    Ttaskcontrol& control = link->control;
    if (!control.guarded([&] { work(control); }).isEmpty()) link->completed = false;
    onuithread([link] { handover(link); });
  });
  return true;
}

void Tpooltask::handover(const std::shared_ptr<Ttasklink>& link) {
  --pending;
  if (Tpooltask* owner = link->owner) owner->finish(*link);
}

void Tpooltask::finish(Ttasklink& link) {
  link.owner = nullptr;
  link_.reset();
  QStringList faults;
  {
    std::lock_guard lock(link.control.faultlock_);
    faults = link.control.faults_;
  }
  try {
    if (link.done) link.done(link.completed);
  } catch (...) {
    faults << faulttext(std::current_exception());
  }
  if (bar_) bar_->setRange(barmin_, barmax_);
  guard_.reset();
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

void finishpooltasks() { QThreadPool::globalInstance()->waitForDone(); }

}  // namespace lumo
