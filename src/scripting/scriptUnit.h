// The script editor, created at start and kept for the whole run.
#pragma once

#include <QWidget>

namespace lumo {

class TscriptForm : public QWidget {
  Q_OBJECT
public:
  explicit TscriptForm(QWidget* owner = nullptr);
  // Shows the editor as it was left.
  void execute();
};

}  // namespace lumo
