// The pieces most command windows are made of, put together the same way everywhere: the window's
// own settings, a tab control of result pages (report, table, graph with its option column) and
// the content above the bottom panel.
#pragma once

#include <QString>
#include <initializer_list>

class QCheckBox;
class QPushButton;
class QTabWidget;
class QWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Treportview;
class Tresultgrid;

// A control given the objectName that tests and the preferences find it by.
template <class W>
W* withname(W* w, const char* name) {
  w->setObjectName(QLatin1String(name));
  return w;
}
// A check box of that objectName and caption, on or off.
QCheckBox* namedcheckbox(const char* name, const char* caption, bool on = false);

// A top-level command window that destroys itself when closed and does not keep the program
// running, at its first size.
void setupcommandwindow(QWidget* window, const QString& name, const QString& title, int width, int height);

// The tab control filling content (what the bottom panel prints and copies from).
QTabWidget* addtabcontrol(QWidget* content);
// The report filling content, for a window that shows nothing else.
Treportview* addreportcontent(QWidget* content, const QString& name);
// Pages of tabs, each filled by one control of that objectName.
Treportview* addreporttab(QTabWidget* tabs, const QString& name, const QString& caption);
Tresultgrid* addgridtab(QTabWidget* tabs, const QString& name, const QString& caption);
// A graph of owner's beside a column of its option controls, in their order, and below them the
// "Graph settings" button of the graph, handed back in settings.
Tgraphbox* addgraphtab(QTabWidget* tabs, QWidget* owner, const QString& name, const QString& caption,
                       std::initializer_list<QWidget*> options, QPushButton*& settings);

// What Copy puts on the clipboard in a window of result tabs: the bitmap of whichever of graphs is
// in view, else the text of the result grid or report in view in layout.
void copyshownresult(QWidget* layout, std::initializer_list<const Tgraphbox*> graphs);

// Lays content out above the bottom panel, filling the window.
void placecontent(QWidget* window, QWidget* content, Tbottompanel* panel);

}  // namespace lumo
