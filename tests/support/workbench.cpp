#include "support/workbench.h"

#include "support/question3capture.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <map>

#include "analyses/stratigraphy/stratchartUnit.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/menudispatch.h"
#include "app/menutable.h"
#include "app/outputscope.h"
#include "app/placeholderUnit.h"
#include "app/pooltask.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "app/startup.h"
#include "app/startupforms.h"
#include "app/windoworder.h"
#include "graph/graphbox.h"
#include "graph/grexport.h"
#include "graph/scene3dpaint.h"
#include "graph/view3d.h"
#include "sheet/gridmodel.h"
#include "sheet/maingrid.h"

namespace lumo::test {

workbench::workbench() : workbench(makerecordingcapture()) {}

workbench::workbench(std::unique_ptr<messagecapture> capture) : capture_(std::move(capture)) {
  // As the program sets them at start: without them the numeric routines' messages are dropped.
  installhooks();
  main_ = std::make_unique<TmainForm>();
  createstartupforms(main_.get());
}

workbench::~workbench() {
  if (placeholders_) useplaceholders(false);
  // As the program does before it ends: work left running would draw from the shared generator
  // under the next test.
  main_.reset();
  finishpooltasks();
  processevents();
}

void workbench::processevents() {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool workbench::waitidle(int timeoutms) { return waitpooltasks(timeoutms); }

namespace {

void sendkey(QWidget* target, int key, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &release);
}

void seterror(QString* error, const QString& text) {
  if (error) *error = text;
}

// A user can change only a control that is there and enabled.
bool usable(const QWidget* w, const QString& kind, const QString& name, QString* error) {
  if (!w)
    seterror(error, QStringLiteral("no %1 \"%2\"").arg(kind, name));
  else if (!w->isEnabled())
    seterror(error, QStringLiteral("the %1 \"%2\" is disabled").arg(kind, name));
  return w && w->isEnabled();
}

// "A" is 1, "Z" 26, "AA" 27.
int columnnumber(const QString& letters) {
  int n = 0;
  for (QChar ch : letters) {
    n = n * 26 + (ch.unicode() - 'A' + 1);
    if (n > 1000000) return -1;
  }
  return n;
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

void workbench::open(const QString& path) {
  main_->openfile(path);
  processevents();
}

void workbench::fill(const QString& text, int c, int r) {
  Tgridmodel& grid = main_->grid();
  Tgridupdate bracket(grid);
  const QStringList lines = text.split(u'\n');
  // The grid grows once to the block's size, not row by row: large generated blocks fill quickly.
  qsizetype widest = 0;
  for (const QString& line : lines)
    widest = std::max(widest, line.count(u'\t') + 1);
  if (c + int(widest) > grid.colcount() || r + int(lines.size()) > grid.rowcount())
    grid.setsize(std::max(grid.colcount(), c + int(widest)),
                 std::max(grid.rowcount(), r + int(lines.size())));
  for (int i = 0; i < lines.size(); ++i) {
    const QStringList cells = lines[i].split(u'\t');
    for (int j = 0; j < cells.size(); ++j)
      grid.setcell(c + j, r + i, cells[j]);
  }
}

bool workbench::select(const QString& range, QString* error) {
  Tgridmodel& grid = main_->grid();
  if (range == QLatin1String("all")) {
    int maxrow = 0, maxcol = 0;
    grid.boundgrid(maxrow, maxcol);
    if (maxrow == 0)
      selectcells(firstdatacol, firstdatarow, firstdatacol, firstdatarow);
    else
      selectcells(firstdatacol, firstdatarow, maxcol, maxrow);
    return true;
  }
  // Whole rows ("rows:3-7", "rows:4") as their headers select them, and whole columns marked one by
  // one ("cols:B,D").
  static const QRegularExpression rowspattern(
      QStringLiteral("^rows:([1-9][0-9]{0,8})(?:-([1-9][0-9]{0,8}))?$"));
  static const QRegularExpression colspattern(QStringLiteral("^cols:([A-Z]+(?:,[A-Z]+)*)$"));
  const int lastdatacol = grid.colcount() - firstdatacol, lastdatarow = grid.rowcount() - firstdatarow;
  if (QRegularExpressionMatch m = rowspattern.match(range); m.hasMatch()) {
    const int top = m.captured(1).toInt(), bottom = m.captured(2).isEmpty() ? top : m.captured(2).toInt();
    if (bottom < top || bottom > lastdatarow) {
      seterror(error, QStringLiteral("\"%1\" leaves the sheet of %2 rows").arg(range).arg(lastdatarow));
      return false;
    }
    selectrows(top + firstdatarow - 1, bottom + firstdatarow - 1);
    return true;
  }
  if (QRegularExpressionMatch m = colspattern.match(range); m.hasMatch()) {
    std::set<int> marked;
    for (const QString& letters : m.captured(1).split(u',')) {
      const int c = columnnumber(letters);
      if (c < 1 || c > lastdatacol) {
        seterror(error, QStringLiteral("\"%1\" leaves the sheet of %2 columns").arg(range).arg(lastdatacol));
        return false;
      }
      marked.insert(c + firstdatacol - 1);
    }
    selectcolumns(std::move(marked));
    return true;
  }
  static const QRegularExpression cellpattern(
      QStringLiteral("^([A-Z]+)([1-9][0-9]{0,8})(?::([A-Z]+)([1-9][0-9]{0,8}))?$"));
  QRegularExpressionMatch m = cellpattern.match(range);
  if (!m.hasMatch()) {
    seterror(error, QStringLiteral("\"%1\" is no block of cells (such as A1:C10) nor \"all\"").arg(range));
    return false;
  }
  int c1 = columnnumber(m.captured(1)), r1 = m.captured(2).toInt();
  int c2 = c1, r2 = r1;
  if (m.lastCapturedIndex() == 4) {
    c2 = columnnumber(m.captured(3));
    r2 = m.captured(4).toInt();
  }
  if (c1 < 1 || c2 < 1 || std::max(c1, c2) > lastdatacol || std::max(r1, r2) > lastdatarow) {
    seterror(error, QStringLiteral("\"%1\" leaves the sheet of %2 rows and %3 columns")
                        .arg(range)
                        .arg(lastdatarow)
                        .arg(lastdatacol));
    return false;
  }
  selectcells(c1 + firstdatacol - 1, r1 + firstdatarow - 1, c2 + firstdatacol - 1, r2 + firstdatarow - 1);
  return true;
}

namespace {

// The windows the dispatch tests take as their examples, run through stand-ins whether they are
// built or not: each with the copy of the selection its window takes and what it does on a failed
// check, so that the tests keep their meaning as the windows are built.
// clang-format off
const Tplaceholderrow standinrows[] = {
    {"TnetworkForm", "Network plot", Tcopy::matrix, Tonfail::hides},
    {"TsinusoidalForm", "Sum-of-sinusoids fit", Tcopy::columns, Tonfail::hides},
    {"TspeciespackForm", "Species packing (Gaussian)", Tcopy::matrix, Tonfail::hides},
    {"TmixtureForm", "Mixture analysis", Tcopy::columns, Tonfail::hides},
    {"TlogspiralForm", "Logarithmic spiral fit", Tcopy::matrix, Tonfail::hides},
    {"TinsolationForm", "Insolation", Tcopy::none, Tonfail::hides},
    {"TtimetransForm", "Time transformation", Tcopy::boundcolumns, Tonfail::hides},
    {"TmeasureForm", "Measure on image", Tcopy::matrix, Tonfail::hides, Tspecial::showsanyway},
    {"TfncmapsForm", "Open Street Map", Tcopy::matrix, Tonfail::hides, Tspecial::showsfirst},
};
// clang-format on

}  // namespace

void workbench::useplaceholders(bool on) {
  placeholders_ = on;
  setplaceholdersenabled(on);
  setstandins(on ? std::span<const Tplaceholderrow>(standinrows) : std::span<const Tplaceholderrow>());
}

workbench::commandresult workbench::command(const QString& path) {
  QString error;
  const Tmenuitem* item = findmenuitem(path, &error);
  if (!item) return {outcome::badpath, error};
  QAction* action = menuaction(*main_, *item);
  if (!action || !action->isEnabled())
    return {outcome::disabled, QStringLiteral("the menu item \"%1\" is disabled").arg(path)};
  QList<QWidget*> shown;
  for (QWidget* w : windowsinorder())
    if (w->isVisible()) shown << w;
  window_ = runmenuitem(*main_, *item);
  // An item of the main window's own that shows a window (the script window, say) works through it.
  if (!window_ && item->run.kind == Tmenuaction::handler) {
    const QList<QWidget*> windows = windowsinorder();
    for (auto it = windows.rbegin(); it != windows.rend() && !window_; ++it)
      if ((*it)->isVisible() && *it != main_.get() && !shown.contains(*it)) window_ = *it;
  }
  return {outcome::ran, {}};
}

namespace {

// Whether window is owned by owner: made as a window of its own inside it.
bool ownedby(const QWidget* window, const QWidget* owner) {
  for (const QWidget* p = window->parentWidget(); p; p = p->parentWidget())
    if (p == owner) return true;
  return false;
}

}  // namespace

QList<QWidget*> workbench::searchedwindows() const {
  QList<QWidget*> out;
  // A window of the command window's own, such as a graph's preferences window, is searched as a
  // window of its own: its controls may bear the names of the command window's.
  if (window_) out << window_.data();
  const QList<QWidget*> windows = windowsinorder();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    QWidget* w = *it;
    if (!w->isVisible() || w == main_.get() || w == window_) continue;
    if (!confined_ || (window_ && ownedby(w, window_))) out << w;
  }
  if (!confined_ || !window_) out << main_.get();
  return out;
}

QWidget* workbench::control(const QString& name) const {
  // Unconfined, the other windows are searched with the windows they hold.
  for (QWidget* window : searchedwindows())
    for (QWidget* w : window->findChildren<QWidget*>(name))
      if (w->window() == window || (!confined_ && window != window_)) return w;
  return nullptr;
}

QAction* workbench::toolaction(const QString& name) const {
  for (QWidget* window : searchedwindows())
    for (QAction* a : window->findChildren<QAction*>(name))
      for (QObject* o : a->associatedObjects())
        if (auto* bar = qobject_cast<QToolBar*>(o); bar && bar->window() == window) return a;
  return nullptr;
}

QString workbench::missing(const QString& kind, const QString& name) const {
  if (!window_) return QStringLiteral("no %1 \"%2\"").arg(kind, name);
  return QStringLiteral("the window \"%1\" has no %2 \"%3\"").arg(window_->windowTitle(), kind, name);
}

bool workbench::set(const QString& name, const QString& value, QString* error) {
  if (!control(name)) {
    seterror(error, missing(QStringLiteral("control"), name));
    return false;
  }
  // As a change from the event loop: a fault the handlers meet ends in the program's message.
  bool done = false;
  runhandler([&] { done = lumo::test::setcontrol(control(name), name, value, error); },
             [this, &name]() -> QWidget* {
               QWidget* w = control(name);
               return w ? w->window() : nullptr;
             });
  return done;
}

bool setcontrol(QWidget* w, const QString& name, const QString& value, QString* error) {
  if (!usable(w, QStringLiteral("control"), name, error)) return false;
  if (auto* combo = qobject_cast<QComboBox*>(w)) {
    int i = combo->findText(value, Qt::MatchExactly);
    // An editable box, such as the history boxes of Find and Replace, takes any text typed into it.
    if (i < 0 && combo->isEditable()) {
      combo->setEditText(value);
      return true;
    }
    if (i < 0) {
      seterror(error, QStringLiteral("\"%1\" has no item \"%2\"").arg(name, value));
      return false;
    }
    // A user's choice fires activated as well as the change of the current item.
    combo->setCurrentIndex(i);
    emit combo->activated(i);
    emit combo->textActivated(combo->itemText(i));
    return true;
  }
  if (auto* list = qobject_cast<QListWidget*>(w)) {
    const QList<QListWidgetItem*> found = list->findItems(value, Qt::MatchExactly);
    if (found.isEmpty()) {
      seterror(error, QStringLiteral("\"%1\" has no item \"%2\"").arg(name, value));
      return false;
    }
    list->setCurrentItem(found.front());
    return true;
  }
  if (auto* button = qobject_cast<QAbstractButton*>(w); button && button->isCheckable()) {
    if (value != QLatin1String("true") && value != QLatin1String("false")) {
      seterror(error, QStringLiteral("\"%1\" takes true or false, not \"%2\"").arg(name, value));
      return false;
    }
    bool on = value == QLatin1String("true");
    if (button->isChecked() == on) return true;
    // A user unchecks a radio button only by checking another one.
    if (!on && button->autoExclusive()) {
      seterror(error, QStringLiteral("\"%1\" is unchecked only by checking another button").arg(name));
      return false;
    }
    button->click();
    return true;
  }
  if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
    auto* edit = spin->findChild<QLineEdit*>();
    edit->setText(value);
    emit edit->textEdited(value);
    spin->interpretText();
    emit spin->editingFinished();
    return true;
  }
  if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    edit->setText(value);
    emit edit->textEdited(value);
    emit edit->editingFinished();
    return true;
  }
  if (auto* text = qobject_cast<QPlainTextEdit*>(w)) {
    text->setPlainText(value);
    return true;
  }
  // A composite control (a number beside a slider, say) takes the text a user would type into it.
  if (const QMetaProperty p = w->metaObject()->userProperty();
      p.isValid() && p.isWritable() && p.metaType().id() == QMetaType::QString)
    return p.write(w, value);
  seterror(error, QStringLiteral("\"%1\" is no control whose value can be set").arg(name));
  return false;
}

dialogaction typeintodialog(std::vector<std::pair<QString, QString>> boxes, QString* error) {
  return [boxes = std::move(boxes), error](QDialog& dialog) {
    for (const auto& [name, text] : boxes) {
      QWidget* box = dialog.findChild<QWidget*>(name);
      if (!setcontrol(box, name, text, error)) {
        dialog.reject();
        return;
      }
    }
    // OK, with the checks the dialog makes of what was typed.
    dialog.accept();
  };
}

bool workbench::click(const QString& name, QString* error) {
  auto* button = qobject_cast<QAbstractButton*>(control(name));
  if (!button) {
    // A tool bar's action is pressed as its button is.
    if (QAction* action = toolaction(name)) {
      if (!action->isEnabled() || !action->isVisible()) {
        seterror(error, QStringLiteral("the button \"%1\" is disabled").arg(name));
        return false;
      }
      QWidget* window = nullptr;
      for (QObject* o : action->associatedObjects())
        if (auto* bar = qobject_cast<QToolBar*>(o)) window = bar->window();
      runhandler([action] { action->trigger(); }, [window] { return window; });
      return true;
    }
    if (!control(name)) {
      seterror(error, missing(QStringLiteral("button"), name));
      return false;
    }
  }
  if (!usable(button, QStringLiteral("button"), name, error)) return false;
  // As a click from the event loop: a fault ends in the program's message.
  runhandler([button] { button->click(); }, [button] { return button->window(); });
  return true;
}

bool workbench::pressstop() {
  if (!window_) return false;
  for (QWidget* window : searchedwindows()) {
    if (window != window_ && !ownedby(window, window_)) continue;
    for (auto* b : window->findChildren<QAbstractButton*>()) {
      if (b->window() != window || !b->isVisibleTo(window) || !b->isEnabled()) continue;
      if (b->objectName() != QLatin1String("stopButton") && b->text().remove(u'&') != QLatin1String("Stop"))
        continue;
      runhandler([b] { b->click(); }, [window] { return window; });
      return true;
    }
  }
  return false;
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

QString resultstext(QWidget* window) {
  QString out;
  for (auto* g : window->findChildren<Tresultgrid*>())
    out += QStringLiteral("## grid ") + g->objectName() + u'\n' + gridtotext(*g);
  for (auto* r : window->findChildren<Treportview*>())
    out += QStringLiteral("## report ") + r->objectName() + u'\n' + r->plaintext() + u'\n';
  out += labelstext(window);
  return out;
}

namespace {

// Whether the window shows w on one of its tabs, the current one or another, and the captions of
// the tabs it is on, outermost first. A control hidden on its page, or on a tab that is hidden, is
// shown on none.
bool shownontab(QWidget* w, QWidget* window, QStringList& tabs) {
  QWidget* from = w;
  for (QWidget* p = w; p && p != window; p = p->parentWidget()) {
    auto* stack = p->parentWidget();
    auto* tabwidget = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    if (!tabwidget || tabwidget->indexOf(p) < 0) continue;
    // The page itself is hidden while another tab is current: a user shows it by its tab.
    if (from != p && !from->isVisibleTo(p)) return false;
    const int index = tabwidget->indexOf(p);
    if (!tabwidget->isTabVisible(index)) return false;
    // The caption as the tab shows it, its mnemonic's marker left out.
    static const QRegularExpression marker(QStringLiteral("&(?!&)"));
    tabs.prepend(tabwidget->tabText(index).remove(marker).replace(QLatin1String("&&"), QLatin1String("&")));
    from = tabwidget;
    p = tabwidget;
  }
  return from == window || from->isVisibleTo(window);
}

}  // namespace

QString labelstext(QWidget* window) {
  QString out;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    const QString name = w->objectName();
    // Unnamed widgets are fixed captions; Qt names the parts of its own composite controls "qt_...".
    if (name.isEmpty() || name.startsWith(QLatin1String("qt_"))) continue;
    if (qobject_cast<Treportview*>(w)) continue;
    bool ingrid = false;
    for (QWidget* p = w->parentWidget(); p && p != window && !ingrid; p = p->parentWidget())
      ingrid = qobject_cast<Tresultgrid*>(p) != nullptr;
    if (ingrid) continue;
    QString text;
    if (auto* label = qobject_cast<QLabel*>(w))
      text = label->text();
    else if (auto* edit = qobject_cast<QLineEdit*>(w))
      text = edit->text();
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(w))
      text = spin->text();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(w); plain && plain->isReadOnly())
      text = plain->toPlainText();
    else if (auto* rich = qobject_cast<QTextEdit*>(w); rich && rich->isReadOnly())
      text = rich->toPlainText();
    else
      continue;
    QStringList tabs;
    if (w->window() != window || !shownontab(w, window, tabs)) continue;
    tabs << name;
    out += QStringLiteral("## label ") + tabs.join(u'/') + u'\n' + text + u'\n';
  }
  return out;
}

QString scriptoutputtext(QWidget* outputwindow) {
  QString out;
  if (auto* memo = outputwindow->findChild<QPlainTextEdit*>(QStringLiteral("Memo1")))
    out += QStringLiteral("## text Memo1\n") + memo->toPlainText() + u'\n';
  return out + resultstext(outputwindow);
}

QList<std::pair<QString, grcontextP>> windowgraphs(QWidget* window) {
  QList<std::pair<QString, grcontextP>> out;
  int unnamed = 0;
  for (auto* box : window->findChildren<Tgraphbox*>()) {
    if (box->window() != window) continue;
    QString name = box->objectName();
    if (name.isEmpty()) name = QStringLiteral("graph%1").arg(++unnamed);
    out.append({name, box->graph()});
  }
  return out;
}

QList<std::pair<QString, Tview3d*>> windowviews(QWidget* window) {
  QList<std::pair<QString, Tview3d*>> out;
  int unnamed = 0;
  for (auto* view : window->findChildren<Tview3d*>()) {
    if (view->window() != window) continue;
    QString name = view->objectName();
    if (name.isEmpty()) name = QStringLiteral("view3d%1").arg(++unnamed);
    out.append({name, view});
  }
  return out;
}

bool writegraphs(QWidget* window, const QString& dir, QString* error, exportformat format) {
  return writegraphs(QList<QWidget*>{window}, dir, error, format);
}

bool writegraphs(const QList<QWidget*>& windows, const QString& dir, QString* error, exportformat format) {
  QStringList failures;
  QDir().mkpath(dir);
  std::map<QString, int> seen;
  auto filename = [&](const QString& name) {
    const int n = ++seen[name];
    return QDir(dir).filePath((n == 1 ? name : name + QStringLiteral("_%1").arg(n)) + u'.' +
                              exportsuffix(format));
  };
  for (QWidget* window : windows) {
    for (const auto& [name, grc] : windowgraphs(window)) {
      QString message;
      if (!exportgraph(grc, filename(name), format, message))
        failures << name + QStringLiteral(": ") + message;
    }
    // The stratigraphic chart draws its own picture, and writes it as its "Save as..." does.
    if (auto* chart = qobject_cast<TstratchartForm*>(window);
        chart && chart->PaintBox1 &&
        !chart->savechart(filename(chart->PaintBox1->objectName()), exportsuffix(format)))
      failures << chart->PaintBox1->objectName() + QStringLiteral(": not written");
    for (const auto& [name, view] : windowviews(window)) {
      QString message;
      // A view on a tab not shown has never been laid out: it is drawn at a size of its own.
      const QSize size = view->isVisible() ? view->size() : QSize(640, 480);
      if (!exportscene3d(view->scene, size, filename(name), format, message))
        failures << name + QStringLiteral(": ") + message;
    }
  }
  if (error) *error = failures.join(u'\n');
  return failures.isEmpty();
}

}  // namespace lumo::test
