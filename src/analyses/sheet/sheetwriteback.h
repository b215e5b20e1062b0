// How the Transform windows write their results into the spreadsheet: undo recording off and one
// update bracket while the cells are written, then the sheet marked changed and one undo state of
// the used block, so that one Undo brings the old values back.
#pragma once

#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "sheet/gridmodel.h"

namespace lumo {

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
