// "Contradiction details": one contradiction between two maximal cliques of a unitary associations
// run, the taxon pairs that put one clique below the other and those that put it above, as a graph
// of the two cliques' taxa in two rows and as a table. It keeps its own copy of the contradiction
// and of the taxon names, so a new run of its owner leaves what it shows intact.
#pragma once

#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "analyses/stratigraphy/unitaryUnit.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tresultgrid;

class TuacontdetailForm : public QWidget {
  Q_OBJECT
public:
  // owner: the unitary associations window, with which this window is destroyed.
  explicit TuacontdetailForm(QWidget* owner);

  // Shows contra2 with the taxon names colnames2 (taxon t is item t - 1).
  void execute(const contraT& contra2, const QStringList& colnames2);
  void graphplot();
  void fillgrid();
  void copyButtonClick();

  contraT contra;
  QStringList colnames;
  // The taxa of the later and of the earlier clique met in the pairs, ascending: the bottom and the
  // top row of the graph.
  std::vector<std::int32_t> taxlist1, taxlist2;

  QTabWidget* TabControl1;
  Tgraphbox* PaintBox1;
  QLabel *overclique, *underclique;
  QCheckBox *codeCheck, *reproCheck;
  QPushButton* graphsetButton;
  Tresultgrid* contGrid;
  Tbottompanel* bottomPanel;
  QWidget* Layout1;

private:
  bool drawn_ = false;
};

}  // namespace lumo
