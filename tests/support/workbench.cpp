#include "support/workbench.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "app/mainUnit.h"
#include "app/startupforms.h"
#include "sheet/gridmodel.h"
#include "sheet/maingrid.h"

namespace lumo::test {

workbench::workbench() : main_(std::make_unique<TmainForm>()) { createstartupforms(main_.get()); }

workbench::~workbench() = default;

void workbench::processevents() {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

namespace {

void sendkey(QWidget* target, int key, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &release);
}

}  // namespace

void workbench::typeincell(int c, int r, const QString& text) {
  processevents();  // no editor of an earlier edit is left
  Tmaingrid* view = main_->MainGrid;
  view->setfocuscell(c, r);
  // The first key opens the editor, which receives it; the rest go to the editor.
  QWidget* target = view;
  for (int i = 0; i < text.size(); ++i) {
    sendkey(target, text[i].toUpper().unicode(), text.mid(i, 1));
    if (auto* editor = view->viewport()->findChild<QLineEdit*>()) target = editor;
  }
  sendkey(target, Qt::Key_Return, QStringLiteral("\r"));
  processevents();
}

void workbench::setcells(int c, int r, std::initializer_list<QString> texts) {
  Tgridmodel& grid = main_->grid();
  for (const QString& text : texts)
    grid.setcell(c, r++, text);
}

void workbench::selectcells(int left, int top, int right, int bottom) {
  main_->MainGrid->setselection(Tgridselection::cellrange(left, top, right, bottom));
}

void workbench::selectrows(int top, int bottom) {
  main_->MainGrid->setselection(Tgridselection::rows(top, bottom, main_->grid().colcount() - 1));
}

void workbench::selectcolumns(std::set<int> marked) {
  main_->MainGrid->setselection(Tgridselection::columns(std::move(marked), main_->grid().rowcount() - 1));
}

std::vector<double> matrixcolumn(const Tmyarray& a, int j) {
  std::vector<double> out;
  for (int i = 1; i <= a.numrows; ++i)
    out.push_back(a.arr.at(i, j));
  return out;
}

}  // namespace lumo::test
