// The background run of a window whose whole result is one report: the bar and Stop of the window's
// bottom panel, and a report made on a pool thread that the hand-over shows.
#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "numlib/parallelfor.h"

class QWidget;

namespace lumo {

class Tbottompanel;
class Tpooltask;
class Treportview;

class Treporttask {
public:
  // The bar (objectName "ProgressBar1") goes into panel; processing is the window's flag, declared
  // before this member.
  Treporttask(QWidget* window, bool& processing, Tbottompanel* panel);
  ~Treporttask();

  // Makes the report on a pool thread; step (given to make) tells the bar how far it has come and
  // ends the run on Stop. The report shows it at the hand-over; a stopped or failed run leaves it as
  // it was. A start while a run goes on replaces it.
  void start(Treportview* report, std::function<QString(const Tstepfunction& step)> make);

private:
  std::unique_ptr<Tpooltask> task_;
};

}  // namespace lumo
