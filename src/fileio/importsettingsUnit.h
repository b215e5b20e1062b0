// The settings asked before an Excel workbook is imported, created at start and kept for the whole
// run, so that the user's last choices carry over to the next import.
#pragma once

#include <QDialog>

#include "fileio/layoutchoice.h"

class QPushButton;

namespace lumo {

class TimportsettingsForm : public QDialog {
  Q_OBJECT
public:
  explicit TimportsettingsForm(QWidget* owner = nullptr);

  Tlayoutchoice layout;
  QPushButton *okButton, *cancelButton;

  // Shows the window modally through the platform layer; true when it was closed with OK.
  bool ask();
};

}  // namespace lumo
