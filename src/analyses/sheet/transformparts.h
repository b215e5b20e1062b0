// What the Transform windows that rewrite the selection share: their bottom panel, and how they
// write their results into the spreadsheet (undo recording off and one update bracket while the
// cells are written, then the sheet marked changed and one undo state of the used block, so that one
// Undo brings the old values back).
#pragma once

#include <QString>

#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "sheet/gridmodel.h"
#include "sheet/selectioncopy.h"

class QPushButton;
class QWidget;

namespace lumo {

class Tbottompanel;

// Lays content out above a bottom panel with "Close", "Help" when there is a help page, and the
// window's own button of that caption (objectName "computeButton", made when caption is not empty).
Tbottompanel* placetransformpanel(QWidget* window, QWidget* content, const QString& helppage,
                                  const QString& caption, QPushButton** computeButton);

// Empty when every data column of the block holds a known value; else the refusal naming the first
// that holds none, which mean substitution would leave at the missing-value code.
QString emptycolumnerror(const Tmyarray& block);

template <class F>
void writesheet(TmainForm& main, F&& write) {
  {
    Trecordingoff off(main.doundo);
    Tgridupdate bracket(main.grid());
    write(main.grid());
  }
  main.dirtyflag = true;
  main.undosave(true);
}

}  // namespace lumo
