#include "support/workbench.h"

#include <QCoreApplication>

#include "app/mainUnit.h"

namespace lumo::test {

workbench::workbench() : main_(std::make_unique<TmainForm>()) {}

workbench::~workbench() = default;

void workbench::processevents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

}  // namespace lumo::test
