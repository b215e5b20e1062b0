// The main window.
#pragma once

#include <QMainWindow>

namespace lumo {

class TmainForm : public QMainWindow {
  Q_OBJECT
public:
  explicit TmainForm(QWidget* parent = nullptr);
  ~TmainForm() override;
};

// The one main window of the program, or null before it exists.
TmainForm* mainForm();

}  // namespace lumo
