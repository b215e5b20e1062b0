// The pieces most command windows are made of, put together the same way everywhere: the window's
// own settings, a tab control of result pages (report, table, graph with its option column) and
// the content above the bottom panel.
#pragma once

#include <QString>
#include <initializer_list>

class QPushButton;
class QTabWidget;
class QWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Treportview;
class Tresultgrid;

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

// Lays content out above the bottom panel, filling the window.
void placecontent(QWidget* window, QWidget* content, Tbottompanel* panel);

}  // namespace lumo
