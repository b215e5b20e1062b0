// Multivariate > Phylogenetic > "View tree collection": one tree of the main window's collection at
// a time, as a slanted cladogram or a phylogram, with or without branch lengths; deletes one tree
// or all of them.
#pragma once

#include <QWidget>

#include "numlib/trees.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;

class TtreecollForm : public QWidget {
  Q_OBJECT
public:
  explicit TtreecollForm(QWidget* owner);

  void execute();
  // Draws the tree whose number is on show, read anew from the collection.
  void treeplot();
  void deleteoneButtonClick();
  void deleteallButtonClick();

  int M = 0;  // leaves of the tree on show

  QTabWidget* TabControl1;
  QWidget* Layout1;
  QLabel* numtreesLabel;
  QSpinBox* treeSpin;
  QCheckBox *branchCheck, *phyloCheck;
  QPushButton *deleteoneButton, *deleteallButton;
  QPushButton *graphsetButton1, *graphsetButton2;
  QRadioButton *strictRadio, *majorityRadio;
  Tgraphbox *PaintBox1, *PaintBox2;
  Tbottompanel* bottomPanel;

private:
  Ttreelist* forest() const;
  int treecount() const;
  void enablecontrols(bool on);
  void plotree(nodeP root);
  void plotnames(nodeP root);
  void plot_phylo(nodeP root);
  bool graphmade_ = false;
};

}  // namespace lumo
