// The view of the graphics basket: one entry's graph, or every entry's objects merged into one
// graph. Made on demand by the basket window and destroyed when closed.
#pragma once

#include <QWidget>
#include <functional>
#include <vector>

#include "graph/grcontext.h"

class QPushButton;

namespace lumo {

class Tgraphbox;

// What "Print" does with the view's layout; the application points it at its printing.
void setbasketprinthook(std::function<void(QWidget*)> hook);

class TbasketmergeForm : public QWidget {
  Q_OBJECT
public:
  // entries are the basket's graphs, owned by the basket window owner, which outlives the view.
  TbasketmergeForm(QWidget* owner, const std::vector<grcontextP>& entries);

  // Forgets the graph shown, shows entry index of the basket (-1: all entries merged).
  void execute(int index);
  void columnsplot();

  void copyButtonClick();
  void printButtonClick();
  void graphsetButtonClick();
  void closeButtonClick();

  int indx = -1;
  Tgraphbox* PaintBox1;
  QWidget* Layout1;
  QPushButton *copyButton, *printButton, *graphsetButton, *closeButton;

private:
  const std::vector<grcontextP>& entries_;
};

}  // namespace lumo
