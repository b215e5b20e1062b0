// Plot > "Venn diagram": two or three sets as translucent circles whose areas and overlaps follow
// counts given in the selection (or a fixed symmetric pattern), each region's count written inside
// it, and optionally a grey box whose area stands for the items in none of the sets.
#pragma once

#include <QWidget>

#include "analyses/common/plotframe.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QPushButton;
class QResizeEvent;

namespace lumo {

class Tbottompanel;
class Tgraphbox;

class TvennForm : public QWidget {
  Q_OBJECT
public:
  explicit TvennForm(QWidget* owner);
  ~TvennForm() override;

  void execute();
  // The whole diagram from the kept copy and the options; also the graph's replot, so that a new
  // palette or "Filled regions" in the graph's preferences shows at once.
  void columnsplot();
  void plot2();
  void plot3();

  grcontextP grc = nullptr;  // owned by PaintBox1, kept from run to run
  TmyarrayP arr;
  int numsets = 0;           // 2 or 3
  bool haveoutside = false;  // the data include the count of items in no set

  Tgraphbox* PaintBox1;
  QCheckBox *proportionalCheck, *numbersCheck, *outsideboxCheck;
  QPushButton* graphsetButton;
  Tbottompanel* bottomPanel;

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void redraw();
};

}  // namespace lumo
