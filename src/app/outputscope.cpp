#include "app/outputscope.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <memory>

#include "graph/grwatch.h"

namespace lumo {

namespace outputscopeunit {

std::vector<Toutputscope*> open;
unsigned lastid = 0;
bool restoring = false;

bool onuithread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

bool wordchar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

bool iswordat(const QString& text, qsizetype i, QLatin1StringView word) {
  if (text.size() - i < word.size() || QStringView(text).mid(i, word.size()) != word) return false;
  if (i > 0 && wordchar(text[i - 1])) return false;
  const qsizetype end = i + word.size();
  return end >= text.size() || !wordchar(text[end]);
}

// The labels and read-only boxes of a window as they stand, to be put back.
std::function<void()> savelabels(QWidget* window) {
  std::vector<std::pair<QPointer<QLabel>, QString>> labels;
  std::vector<std::pair<QPointer<QLineEdit>, QString>> edits;
  for (QLabel* l : window->findChildren<QLabel*>())
    labels.emplace_back(l, l->text());
  for (QLineEdit* e : window->findChildren<QLineEdit*>())
    if (e->isReadOnly()) edits.emplace_back(e, e->text());
  return [labels = std::move(labels), edits = std::move(edits)] {
    for (const auto& [l, text] : labels)
      if (l && l->text() != text) l->setText(text);
    for (const auto& [e, text] : edits)
      if (e && e->text() != text) e->setText(text);
  };
}

// A graph about to change in an open scope is saved once, to be put back on failure; its paint box
// answers for it, so nothing is put back into a window that is gone. A render saves the picture and
// settings alone (a window shown at its size draws a plot of 10^5 points again, and a copy of its
// objects would cost more than the drawing); the graph is saved whole when its objects first change.
// Saves are put back newest first, so a whole save after a render's leaves the render's last.
void graphwillchange(grcontextP grc, Tgraphchange change) {
  if (!outputwatched() || !grc || !grc->paintbox) return;
  const std::uint64_t serial = graphserial(grc);
  if (serial == 0) return;
  unsigned& mark = graphoutputmark(grc);
  unsigned& picturemark = graphpicturemark(grc);
  if (!outputneedssave(mark)) return;
  const bool picture = change == Tgraphchange::picture;
  if (picture && !outputneedssave(picturemark)) return;
  const Tsnapshotobjects what = picture                              ? Tsnapshotobjects::none
                                : change == Tgraphchange::clearing ? Tsnapshotobjects::take
                                                                   : Tsnapshotobjects::copy;
  auto saved = std::make_shared<Tgraphsnapshot>(snapshotgraph(grc, what));
  QPointer<QWidget> box(grc->paintbox);
  outputwillchange(grc->paintbox, picture ? picturemark : mark, [grc, serial, saved, box] {
    if (graphserial(grc) != serial) return;
    restoregraph(grc, *saved);
    if (box) box->update();
  });
  if (!picture) picturemark = mark;
}

void graphnonfinite(double value) {
  outputfails(std::isnan(value) ? "Invalid floating point operation" : "Floating point overflow");
}

void installgraphwatch() {
  graphwatch.willchange = graphwillchange;
  graphwatch.nonfinite = graphnonfinite;
  graphwatch.shows = outputshows;
}

}  // namespace outputscopeunit

using namespace outputscopeunit;

const char* nonfinitefault(const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'N' && iswordat(text, i, QLatin1StringView("NAN"))) return "Invalid floating point operation";
    if (c == u'I' && iswordat(text, i, QLatin1StringView("INF"))) return "Floating point overflow";
  }
  return nullptr;
}

Toutputscope::Toutputscope() : id_(++lastid) {
  // The graphs report to the scopes only while one is open.
  if (!graphwatch.willchange) installgraphwatch();
  if (onuithread())
    open.push_back(this);
  else
    done_ = true;  // work off the UI thread writes no widgets
}

Toutputscope::~Toutputscope() {
  if (done_) return;
  auto at = std::find(open.begin(), open.end(), this);
  if (at == open.end()) return;
  if (at != open.begin()) {
    Toutputscope* parent = *(at - 1);
    for (Tsaved& s : saved_)
      parent->saved_.push_back(std::move(s));
    for (const QPointer<QWidget>& w : windows_)
      if (w && std::find(parent->windows_.begin(), parent->windows_.end(), w) == parent->windows_.end())
        parent->windows_.push_back(w);
    parent->shown_.insert(parent->shown_.end(), shown_.begin(), shown_.end());
  }
  open.erase(at);
}

QString Toutputscope::fault() const {
  if (fault_) return QString::fromLatin1(fault_);
  for (const auto* list : {&windows_, &shown_, &watched_})
    for (const QPointer<QWidget>& w : *list)
      if (w)
        for (QLabel* l : w->findChildren<QLabel*>())
          if (const char* f = nonfinitefault(l->text())) return QString::fromLatin1(f);
  return QString();
}

void Toutputscope::watch(QWidget* window) {
  if (!done_ && window) watched_.push_back(window);
}

void Toutputscope::rollback() {
  if (done_) return;
  done_ = true;
  open.erase(std::remove(open.begin(), open.end(), this), open.end());
  const bool was = restoring;
  restoring = true;
  // Newest first: a window's labels were saved when its first grid or report was.
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
    it->restore();
  // A window the failed command opened closes again, as after a failed check.
  for (const QPointer<QWidget>& w : shown_)
    if (w) w->hide();
  // A label no grid or report of its window led to saving.
  for (const auto* list : {&windows_, &shown_, &watched_})
    for (const QPointer<QWidget>& w : *list)
      if (w)
        for (QLabel* l : w->findChildren<QLabel*>())
          if (nonfinitefault(l->text())) l->clear();
  restoring = was;
  saved_.clear();
  shown_.clear();
}

bool outputwatched() { return onuithread() && !open.empty() && !restoring; }

bool outputneedssave(unsigned mark) { return outputwatched() && mark != open.back()->id_; }

void outputwillchange(QObject* owner, unsigned& mark, std::function<void()> restore) {
  if (!outputwatched()) return;
  Toutputscope* scope = open.back();
  if (mark == scope->id_) return;
  mark = scope->id_;
  if (auto* widget = qobject_cast<QWidget*>(owner)) {
    QWidget* window = widget->window();
    if (std::find(scope->windows_.begin(), scope->windows_.end(), window) == scope->windows_.end()) {
      scope->windows_.push_back(window);
      QPointer<QWidget> guard(window);
      scope->saved_.push_back({window, [guard, labels = savelabels(window)] {
                                 if (guard) labels();
                               }});
    }
  }
  QPointer<QObject> guard(owner);
  scope->saved_.push_back({owner, [guard, restore = std::move(restore)] {
                             if (guard) restore();
                           }});
}

void outputshows(const QString& text) {
  if (!outputwatched()) return;
  Toutputscope* scope = open.back();
  if (!scope->fault_) scope->fault_ = nonfinitefault(text);
}

void outputfails(const char* message) {
  if (!outputwatched()) return;
  Toutputscope* scope = open.back();
  if (!scope->fault_) scope->fault_ = message;
}

void outputwindowshown(QWidget* window) {
  if (!outputwatched()) return;
  Toutputscope* scope = open.back();
  if (std::find(scope->shown_.begin(), scope->shown_.end(), window) == scope->shown_.end())
    scope->shown_.push_back(window);
}

}  // namespace lumo
