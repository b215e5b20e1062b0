// Stand-ins for command windows (every window is built now; tests of the menu's dispatch still run
// their example commands through stand-ins they install). Each keeps its window's execute
// contract as far as the menu relies on it: it takes the copy of the selection its window takes,
// shows the copy's message and stays hidden (or closes, and so destroys, itself) when the copy fails,
// else shows itself with the window's caption. It computes nothing; it records each run, so that the
// menu's dispatch can be tested. Only tests switch them on (see menudispatch.h).
#pragma once

#include <QString>
#include <QWidget>
#include <span>
#include <vector>

#include "sheet/selectioncopy.h"

namespace lumo {

// The copy of the selection a window takes.
enum class Tcopy {
  none,              // none: shows itself for typed input
  matrix,            // getarray
  matrixempty,       // getarray with empty data accepted
  columns,           // getcolumns
  columnsandmatrix,  // getcolumns, then getarray with empty data accepted
  boundcolumns,      // the selected cells of one or two columns, by boundselected's rule
};

// What a window does when its input fails a check.
enum class Tonfail {
  hides,   // releases the copy and stays hidden, to be found again
  closes,  // releases the copy and closes, and so destroys, itself
};

enum class Tspecial {
  none,
  alwaysshows,  // shows itself whatever happens
  showsanyway,  // takes the copy only when a data cell is selected, and shows itself in any case
  showsfirst,   // shows itself before it takes the copy
  asksfile,     // after the copy asks for a file with the open dialog; cancelled, it closes itself
};

struct Tplaceholderrow {
  const char* classname;  // the window class it stands for
  const char* caption;
  Tcopy copy;
  Tonfail onfail;
  Tspecial special = Tspecial::none;
};

std::span<const Tplaceholderrow> placeholdertable();
const Tplaceholderrow* findplaceholder(const QString& classname);

class Tplaceholderform : public QWidget {
  Q_OBJECT
public:
  Tplaceholderform(const Tplaceholderrow& row, QWidget* owner);
  ~Tplaceholderform() override;

  QString classname() const { return QString::fromUtf8(row_.classname); }
  const Tplaceholderrow& row() const { return row_; }
  void execute(int argument = 0);

  // One run that ended with the window shown: its argument and the size of the copy it took.
  struct Tcall {
    int argument;
    int numrows, numcolumns;
  };
  const std::vector<Tcall>& calls() const { return calls_; }
  // The copies of the selection the window holds now.
  int copiesheld() const;
  // The file chosen in the open dialog of the last run that asked for one.
  const QString& chosenfile() const { return file_; }

private:
  bool takecopy(int& numrows, int& numcolumns);
  void fail();
  void release();
  void showwindow();

  const Tplaceholderrow& row_;
  TmyarrayP arr_ = nullptr;
  TcolumnsP columns_ = nullptr;
  QString file_;
  std::vector<Tcall> calls_;
};

// The placeholder standing for the window class: found as getform finds a window, or made.
Tplaceholderform* getplaceholder(const QString& classname, QWidget* owner);

// For tests: after a good copy, the runs of the class fail a check of their own with this error
// message; an empty message stops that.
void setplaceholdercheck(const QString& classname, const QString& failure);

// For tests of the menu's dispatch: while placeholders are on, these rows stand for their classes
// even where the window is built, so that such tests do not hang on which windows are built yet.
// The rows must outlive every placeholder made from them; an empty span removes them.
void setstandins(std::span<const Tplaceholderrow> rows);
const Tplaceholderrow* findstandin(const QString& classname);

}  // namespace lumo
