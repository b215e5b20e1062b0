// The window scripts draw and write in, created at start and kept for the whole run.
#pragma once

#include <QWidget>

namespace lumo {

class TscriptoutputForm : public QWidget {
  Q_OBJECT
public:
  explicit TscriptoutputForm(QWidget* owner = nullptr);
};

}  // namespace lumo
