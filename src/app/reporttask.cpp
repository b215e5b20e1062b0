/*
 * Runs a text-making function as a stoppable pool task and shows its text in a report at the
 * hand-over.
 */
#include "app/reporttask.h"

#include <QProgressBar>
#include <QWidget>

#include "app/bottompanel.h"
#include "app/pooltask.h"
#include "app/reportview.h"

namespace lumo {

Treporttask::Treporttask(QWidget* window, bool& processing, Tbottompanel* panel)
    : task_(std::make_unique<Tpooltask>(window, processing,
                                        panel->progressbar(QStringLiteral("ProgressBar1")))) {
  task_->addstopbutton();
}

Treporttask::~Treporttask() = default;

void Treporttask::start(Treportview* report, std::function<QString(const Tstepfunction& step)> make) {
  // Shared by both closures: the work writes it, and the hand-over reads it only after the work
  // has ended, so no lock is needed.
  auto text = std::make_shared<QString>();
  task_->start(
      {},
      [text, make = std::move(make)](Ttaskcontrol& control) {
        *text = make([&control](double done, double total) { control.step(done, total); });
      },
      [report, text](bool completed) {
        if (completed) report->settext(*text);
      });
}

}  // namespace lumo
