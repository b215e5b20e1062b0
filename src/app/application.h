// The application object: every event is handled as runhandler runs a handler, so an exception that
// a handler lets through to the event loop, or a non-finite value it shows, ends with an error
// message, the window keeps what it showed before, and the program goes on.
#pragma once

#include <QApplication>

namespace lumo {

class Tapplication : public QApplication {
public:
  Tapplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace lumo
