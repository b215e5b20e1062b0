#include "app/busyguard.h"

#include <QCoreApplication>
#include <QEvent>
#include <QProgressBar>
#include <QWidget>

namespace lumo {

namespace {
int busycount = 0;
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
  window->installEventFilter(filter_);
  for (QWidget* w : disabled)
    if (w) {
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
  --busycount;
  processing_ = wasprocessing_;
  if (bar_) bar_->setVisible(barvisible_);
  for (auto& [w, enabled] : disabled_)
    if (w) w->setEnabled(enabled);
  delete filter_.data();
}

void Tbusyguard::progress(int percent) {
  if (bar_) bar_->setValue(percent);
  QCoreApplication::processEvents();
}

bool anywindowbusy() { return busycount > 0; }

}  // namespace lumo
