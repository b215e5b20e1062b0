// What a command shows is all or nothing. While a scope is open, the result writers (result grid,
// report view) note each window's state before its first change and watch the texts they are given;
// a text that shows a value that is not a number ("NAN", "INF", "-INF") marks the scope as failed.
// A failed scope puts every grid, report and label it changed back as it was, and hides again the
// windows it showed, so each window keeps what it showed before. Graphs are held to the same rule:
// a graph a command changes is saved first and put back with the rest, and a coordinate or a text
// that is not a finite number fails the scope. Scopes nest: a scope answers for
// the changes made while it was innermost, and one that ends cleanly hands them to the scope around
// it, which may still fail.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

namespace lumo {

// The floating-point message for a text that shows a non-finite value as the number formatting writes
// it ("Invalid floating point operation" for NAN, "Floating point overflow" for INF and -INF), else
// null. Only those whole words count: "INFO", "Nancy" and a window's own wording ("inf" for the F of
// a perfect partition) do not.
const char* nonfinitefault(const QString& text);

class Toutputscope {
public:
  Toutputscope();
  // Leaving a scope that was not rolled back keeps its changes (for the enclosing scope to answer for).
  ~Toutputscope();
  Toutputscope(const Toutputscope&) = delete;
  Toutputscope& operator=(const Toutputscope&) = delete;

  // The message of the first non-finite value shown in the scope's grids, reports or labels; empty
  // when there was none.
  QString fault() const;
  // Puts back what the scope changed; a label left showing a non-finite value is emptied.
  void rollback();
  // Holds the labels of window to the rule as well, though no grid or report of it was written.
  void watch(QWidget* window);

private:
  friend void outputwillchange(QObject*, unsigned&, std::function<void()>);
  friend bool outputneedssave(unsigned);
  friend void outputshows(const QString&);
  friend void outputfails(const char*);
  friend void outputwindowshown(QWidget*);
  struct Tsaved {
    QObject* owner;
    std::function<void()> restore;
  };
  unsigned id_;
  std::vector<Tsaved> saved_;
  std::vector<QPointer<QWidget>> windows_;  // whose labels were saved
  std::vector<QPointer<QWidget>> shown_;    // windows shown while the scope was open
  std::vector<QPointer<QWidget>> watched_;
  const char* fault_ = nullptr;
  bool done_ = false;
};

// For a writer: owner is about to change. In an open scope that has not saved it yet (its mark
// differs from the scope's), restore is kept to put it back, and the labels of its window are saved
// the first time the window is met. Outside a scope, and while a scope is being rolled back, nothing
// happens.
void outputwillchange(QObject* owner, unsigned& mark, std::function<void()> restore);
// True while a scope is open on this thread and no rollback runs; a writer saves its state only then.
bool outputwatched();
// True when a writer with this mark has still to save its state in the open scope. A writer asks
// first, so that it copies its state once per scope, not at every cell it writes.
bool outputneedssave(unsigned mark);
// For a writer: text is being shown; a non-finite value in it fails the innermost scope.
void outputshows(const QString& text);
// For a writer of something other than text (a graph given a coordinate that is no finite number):
// the innermost scope fails with message.
void outputfails(const char* message);
// For the event loop: a window is being shown.
void outputwindowshown(QWidget* window);

// runhandler (commandguard.h) that, once the handler is done, also holds the labels of the window
// watched names (the command's or the button's window) to the rule.
bool runhandler(const std::function<void()>& handler, const std::function<QWidget*()>& watched);

}  // namespace lumo
