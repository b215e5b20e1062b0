// The workbench of the tests of the Transform windows that rewrite the selection.
#pragma once

#include <QPointer>

#include "app/mainUnit.h"
#include "sheet/gridmodel.h"
#include "support/commandbench.h"

namespace lumo::test {

template <class Form>
class transformbench : public commandbench<Form> {
public:
  using commandbench<Form>::commandbench;

  // A fresh sheet holding the fixture, kept in the undo history as typed data is, so that Undo after
  // the command goes back to it; then the command on range, with no message left from before.
  Form* start(const QString& fixture, const QString& range = "all") {
    this->mainform().grid().initializeGrid();
    this->sheet(fixture);
    this->mainform().undosave(true);
    this->mainform().dirtyflag = false;
    this->messages().clear();
    return this->run(range);
  }
  // Presses the button; true when that closed (and so destroyed) the window.
  bool clickcloses(const QString& button) {
    QPointer<QWidget> w = this->commandwindow();
    this->click(button);
    this->processevents();
    return w.isNull();
  }
};

}  // namespace lumo::test
