#include "app/transformrun.h"

#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <memory>

#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "platform/dialogs.h"
#include "sheet/gridmodel.h"

namespace lumo {

namespace {

// The share of the bar for computing the values; making their cells takes the rest.
constexpr double planshare = 0.3;
constexpr int dialogdelayms = 500;

// The cells written with recording off, then one undo state of the used block. A sheet too large
// for an undo state is marked changed all the same, so that Exit asks.
bool writeplan(TmainForm& form, Ttransformplan& plan) {
  if (plan.refused) return false;
  if (!plan.error.isEmpty()) {
    platform::showerror(plan.error);
    return false;
  }
  bool changed = false;
  {
    Trecordingoff off(form.doundo);
    Tgridupdate bracket(form.grid());
    if (plan.reshape) {
      plan.reshape(form.grid());
      changed = true;
    }
    changed = plan.writes.apply(form.grid()) || changed;
  }
  if (changed || plan.markchanged) form.dirtyflag = true;
  form.undosave(true);
  return true;
}

void endplan(TmainForm& form, Ttransformplan& plan, const Tplanended& ended) {
  const bool written = writeplan(form, plan);
  if (ended) ended(written);
}

// The bar and Stop of a background run, kept hidden until the run has taken a while.
class Ttransformdialog : public QDialog {
public:
  explicit Ttransformdialog(TmainForm& form)
      : QDialog(&form), form_(form), bar_(new QProgressBar(this)), task_(this, processing_, bar_) {
    setObjectName(QStringLiteral("transformProgress"));
    setWindowTitle(QStringLiteral("Transform"));
    setModal(true);
    auto* layout = new QHBoxLayout(this);
    bar_->setMinimumWidth(240);
    layout->addWidget(bar_);
    QPushButton* stop = task_.addstopbutton();
    connect(stop, &QPushButton::clicked, this, &QWidget::hide);
    delay_.setSingleShot(true);
    delay_.setInterval(dialogdelayms);
    connect(&delay_, &QTimer::timeout, this, [this] {
      if (task_.running()) show();
    });
  }

  bool running() const { return task_.running(); }

  void start(Tplanwork work, Tplanended ended) {
    auto plan = std::make_shared<Ttransformplan>();
    // The sheet and the menus wait for the run, so that nothing changes the cells it will write.
    task_.start(
        {form_.centralWidget(), form_.menuBar()},
        [plan, work = std::move(work)](Ttaskcontrol& ctl) {
          work(*plan, [&ctl](double done, double total) { ctl.step(planshare * done / total, 1); });
          plan->writes.make([&ctl](double done, double total) {
            ctl.step(planshare + (1 - planshare) * done / total, 1);
          });
        },
        [this, plan, ended = std::move(ended)](bool completed) {
          delay_.stop();
          hide();
          if (completed) endplan(form_, *plan, ended);
        });
    delay_.start();
  }

  // Escape stops the run as Stop does.
  void reject() override {
    task_.stop();
    delay_.stop();
    QDialog::reject();
  }

private:
  TmainForm& form_;
  bool processing_ = false;
  QProgressBar* bar_;
  Tpooltask task_;
  QTimer delay_;
};

Ttransformdialog* transformdialog(TmainForm& form) {
  return form.findChild<Ttransformdialog*>(QStringLiteral("transformProgress"), Qt::FindDirectChildrenOnly);
}

}  // namespace

void runtransform(TmainForm& form, std::int64_t values, Tplanwork work, Tplanended ended) {
  if (values <= foregroundtransformvalues) {
    Ttransformplan plan;
    work(plan, {});
    endplan(form, plan, ended);
    return;
  }
  Ttransformdialog* dialog = transformdialog(form);
  if (!dialog) dialog = new Ttransformdialog(form);
  // The menus are off during a run, so no second run starts while one goes on.
  if (!dialog->running()) dialog->start(std::move(work), std::move(ended));
}

void waittransformrun(TmainForm& form) {
  while (Ttransformdialog* dialog = transformdialog(form)) {
    if (!dialog->running()) return;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (dialog->running()) QThread::msleep(2);
  }
}

}  // namespace lumo
