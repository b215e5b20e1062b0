// The settings asked before a spreadsheet file is imported, created at start and kept for the whole run.
#pragma once

#include <QDialog>

namespace lumo {

class TimportsettingsForm : public QDialog {
  Q_OBJECT
public:
  explicit TimportsettingsForm(QWidget* owner = nullptr);
};

}  // namespace lumo
