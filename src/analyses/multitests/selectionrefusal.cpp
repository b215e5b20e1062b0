#include "analyses/multitests/selectionrefusal.h"

#include <QWidget>

#include "app/mainUnit.h"
#include "platform/dialogs.h"

namespace lumo {

bool takeselection(TmyarrayP& arr) {
  TmainForm* m = mainForm();
  return m && m->replacearray(arr, false);
}

void refuseselection(QWidget* window, TmyarrayP& arr, const char* message) {
  platform::showerror(QLatin1String(message));
  if (TmainForm* m = mainForm()) m->freearray(arr);
  window->hide();
}

}  // namespace lumo
