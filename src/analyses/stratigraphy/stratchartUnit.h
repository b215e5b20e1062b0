// The stratigraphic chart, created at start and kept for the whole run, so that a data file can restore its
// settings.
#pragma once

#include <QWidget>

namespace lumo {

class TstratchartForm : public QWidget {
  Q_OBJECT
public:
  explicit TstratchartForm(QWidget* owner = nullptr);
  // Until the chart is built, running it only shows the window.
  void execute();
};

}  // namespace lumo
