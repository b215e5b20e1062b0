// The application object: an exception that a handler lets through to the event loop is shown as an
// error message with its text, and the program goes on.
#pragma once

#include <QApplication>

namespace lumo {

class Tapplication : public QApplication {
public:
  Tapplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace lumo
