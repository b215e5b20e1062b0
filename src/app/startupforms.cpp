/*
 * Constructs the windows in a fixed order and keeps no pointer to them, relying on each
 * constructor to attach its window to the owner it gets.
 */
#include "app/startupforms.h"

#include "analyses/stratigraphy/stratchartUnit.h"
#include "fileio/importsettingsUnit.h"
#include "graph/basketUnit.h"
#include "scripting/scriptUnit.h"
#include "scripting/scriptoutputUnit.h"
#include "analyses/sheet/expressionUnit.h"

namespace lumo {

void createstartupforms(QWidget* owner) {
  new TexpressionForm(owner);
  new TbasketForm(owner);
  new TimportsettingsForm(owner);
  new TstratchartForm(owner);
  new TscriptForm(owner);
  new TscriptoutputForm(owner);
}

}  // namespace lumo
