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
  refuseselection(window, arr, QLatin1String(message));
}

void refuseselection(QWidget* window, TmyarrayP& arr, const QString& message) {
  platform::showerror(message);
  if (TmainForm* m = mainForm()) m->freearray(arr);
  window->hide();
}

QString singularmessage(const QString& which, int bad, const QStringList& names) {
  if (bad > 0)
    return which + QStringLiteral(" is singular: variable ") + names.value(bad - 1) +
           QStringLiteral(" has no variance in it");
  return which + QStringLiteral(" is singular: some variables are linear combinations of the others");
}

}  // namespace lumo
