// The expression evaluator's window, created at start and kept for the whole run.
#pragma once

#include <QWidget>

namespace lumo {

class TexpressionForm : public QWidget {
  Q_OBJECT
public:
  explicit TexpressionForm(QWidget* owner = nullptr);
  // Until the evaluator is built, running it only shows the window.
  void execute();
};

}  // namespace lumo
