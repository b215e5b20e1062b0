// What the program sets up before its first window: the real dialogs, the numeric library's
// message hook and the decimal separator of the locale.
#pragma once

#include <QStringList>

namespace lumo {

class TmainForm;

void installproductiondialogs();
// Routes numeric-library messages to the platform layer (queued to the UI thread from workers), lets
// the library's long loops run pending events and lets the mixed-type distance ask for its indices.
void installnumlibhook();
// Points the graph engine's windows that print (the basket's view) at the main window's printing.
void installgraphhooks();
// The two above: every hook the program sets at start, so that what drives it (a test, the
// workbench) shows the messages a user sees.
void installhooks();
void readformatsettings();
void startup();
// Opens the data file the first argument after the program's name names, as File > Open does; comes
// after the start-up windows, since a native file restores the stratigraphic chart's settings.
void openstartupfile(TmainForm& form, const QStringList& arguments);

}  // namespace lumo
