/*
 * Turns the rows of the menu table into the actions of the main menu bar and runs a row when its
 * action is triggered. Whether a row can run is decided in one place, menuitemenabled, which sets
 * the state of the actions and is asked again before a run. That decision depends on the table row
 * and on one flag for the whole program that switches the placeholders on. The menu bar must be
 * built before actions are looked up, since they are found by their object names.
 */
#include "app/menudispatch.h"

#include <QAction>
#include <QKeySequence>
#include <QMap>
#include <QMenu>
#include <QMenuBar>

#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/menutable.h"
#include "app/outputscope.h"
#include "app/placeholderUnit.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

bool placeholderson = false;

// Rows whose action is not found are skipped, so this also works on a form whose menu bar has not
// been filled.
void updateenabled(TmainForm& form) {
  for (const Tmenuitem& item : menutable())
    if (QAction* a = menuaction(form, item)) a->setEnabled(menuitemenabled(item));
}

}  // namespace

bool menuitemenabled(const Tmenuitem& item) {
  const Tmenurun& run = item.run;
  switch (run.kind) {
  case Tmenuaction::window:
    // A row with an execute function can always run. One without it needs both the flag and a
    // placeholder registered under its window class.
    return run.execute || (placeholderson && findplaceholder(QString::fromUtf8(run.windowclass)));
  case Tmenuaction::handler:
    return run.handler && (!run.onplaceholder || placeholderson);
  case Tmenuaction::none:
    break;
  }
  return false;
}

bool placeholdersenabled() { return placeholderson; }

void setplaceholdersenabled(bool on) {
  // The flag must change first, because updateenabled reads it through menuitemenabled. Without a
  // main form only the flag is kept, and buildmenubar applies it later.
  placeholderson = on;
  if (TmainForm* form = mainForm()) updateenabled(*form);
}

void buildmenubar(TmainForm& form) {
  QMenuBar* bar = form.menuBar();
  bar->setObjectName(QStringLiteral("MainMenu"));
  // Sub-menus by their caption path; each appears where its first item stands in the table.
  QMap<QString, QMenu*> menus;
  auto menuof = [&](QMenu* parent, const QString& path, const char* caption) {
    // Looking up a new path inserts a null entry, and the reference lets the assignment below fill
    // that same entry. Later rows with the same path then reuse the menu, even if other rows stand
    // between.
    QMenu*& m = menus[path];
    if (!m)
      m = parent ? parent->addMenu(QString::fromUtf8(caption)) : bar->addMenu(QString::fromUtf8(caption));
    return m;
  };
  for (const Tmenuitem& item : menutable()) {
    QString path = QString::fromUtf8(item.menu);
    QMenu* menu = menuof(nullptr, path, item.menu);
    for (const char* sub : {item.sub, item.sub2}) {
      // An empty sub ends the path, so a sub2 is used only below a sub.
      if (!*sub) break;
      path += u'/' + QString::fromUtf8(sub);
      menu = menuof(menu, path, sub);
    }
    QAction* action = menu->addAction(QString::fromUtf8(item.caption));
    action->setObjectName(QString::fromUtf8(item.name));
    // Several shortcuts stand separated by "; " (Redo answers to Ctrl+Y and Ctrl+Shift+Z).
    if (*item.shortcut) action->setShortcuts(QKeySequence::listFromString(QString::fromUtf8(item.shortcut)));
    action->setEnabled(menuitemenabled(item));
    // The item is captured by reference, which holds because the table is static. With the form as
    // context the connection ends when the form is destroyed.
    QObject::connect(action, &QAction::triggered, &form, [&form, &item] { runmenuitem(form, item); });
  }
}

QAction* menuaction(TmainForm& form, const Tmenuitem& item) {
  return form.menuBar()->findChild<QAction*>(QString::fromUtf8(item.name));
}

QWidget* runmenuitem(TmainForm& form, const Tmenuitem& item) {
  // Asked here too because a direct call does not pass through the disabled action.
  if (!menuitemenabled(item)) return nullptr;
  const Tmenurun& run = item.run;
  QWidget* window = nullptr;
  // Chosen from the menu the item runs inside an event already; run directly (from a script or a
  // test) it gets the same handling of a fault.
  runhandler(
      [&] {
        platform::setactioncommand(QString::fromUtf8(item.caption));
        if (run.kind == Tmenuaction::handler) {
          (form.*run.handler)();
          return;
        }
        bool standin = placeholderson && findstandin(QString::fromUtf8(run.windowclass));
        if (run.execute && !standin) {
          window = run.execute(&form, run.argument);
          return;
        }
        Tplaceholderform* placeholder = getplaceholder(QString::fromUtf8(run.windowclass), &form);
        // Stored before execute runs, so the window is known to the second callable even if
        // execute throws.
        window = placeholder;
        placeholder->execute(run.argument);
      },
      [&window] { return window; });
  return window;
}

}  // namespace lumo
