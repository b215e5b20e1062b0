// Multivariate > Phylogenetic > "Parsimony (cladistic)": the most parsimonious trees of the selected
// taxa (rows) and discrete characters (columns), rooted on the first row, found by exhaustive search,
// branch and bound or a heuristic search with NNI or SPR rearrangements.
#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>

#include "analyses/phylogenetic/parsimonycore.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTimer;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tnumberbox;
class Tpooltask;
struct Tparsimonyrun;

class TparsimonyForm : public QWidget {
  Q_OBJECT
public:
  explicit TparsimonyForm(QWidget* owner);
  ~TparsimonyForm() override;

  // Prepares the selection, stopping a search of the old one; a refused one leaves the window as it
  // was.
  void execute();
  // The same for a copy of a selection (taxa in rows, characters in columns).
  void open(TmyarrayP selection);
  // The search with the options as they stand, as a background task that a new search replaces;
  // the hand-over gives the window its trees.
  void computeButtonClick();
  void updatealgo();
  // Re-derives the stored tree chosen in "View tree no.:" and shows its length and statistics.
  void treeplot();
  void treeSpinChange();
  void charComboChange();
  // The consensus of the stored trees on the "Consensus" tab.
  void ctreeplot();
  // The lengths of every tree of the last exhaustive search on the "Lengths" tab.
  void plotlengths();
  void savenexusButtonClick();
  void addcollectionButtonClick();

  // The prepared data and the searches of the last run (null before the first preparation).
  const Tparsimonydata& data() const { return *prepared; }
  Tparsimony* search() const { return engine.get(); }
  bool havehisto = false;
  bool computing = false;
  std::int32_t numbootrep = 0;
  // A search has run since the data were prepared, so there is a list of stored trees (maybe empty).
  bool haveforest = false;
  Tbootgroups allbootlist;
  Tconsensus ctree;

  QTabWidget* TabControl1;
  QWidget* Layout1;
  QRadioButton *exhaustiveRadio, *branchboundRadio, *nniRadio, *sprRadio, *tbrRadio;
  QRadioButton *unorderedRadio, *orderedRadio;
  Tnumberbox *bootNumber, *bremerNumber, *reorderNumber, *seedNumber;
  QLabel *reorderLabel, *seedLabel;
  QPushButton* computeButton;
  QLabel *evaLabel, *sLabel, *nsLabel, *bootLabel;
  Tgraphbox* PaintBox1;
  QLabel *nmptLabel, *lengthLabel, *ensembleCILabel, *ensembleRILabel, *ciLabel, *riLabel;
  QSpinBox* treeSpin;
  QCheckBox *branchCheck, *phyloCheck;
  QComboBox* charCombo;
  QPushButton *graphsetButton, *savenexusButton, *addcollectionButton;
  QRadioButton *strictRadio, *majorityRadio;
  QPushButton *graphsetButton2, *graphsetButton3;
  Tgraphbox *PaintBox2, *PaintBox3;
  Tbottompanel* bottomPanel;

  QProgressBar* ProgressBar1;

private:
  void newengine();
  // The counts a search has reached, into the labels; the trees of a search that has ended (and
  // the lengths of an exhaustive one that was counted through).
  void showcounts(Tparsimonyrun& run);
  void showsearch(bool counted);
  void copyButtonClick();
  // The parts of treeplot, on a re-derived stored tree.
  void plotree(nodeP root);
  void plot_phylo(nodeP root);
  void plotnames(Tgraphbox* box, nodeP root);
  void plotchars(nodeP root, std::int32_t cnorg, std::int32_t cnred);
  Talphacolor rowcolor(std::int32_t taxon) const;
  QString rowname(std::int32_t taxon) const;

  TmyarrayP orgarr;
  std::shared_ptr<Tparsimonydata> prepared = std::make_shared<Tparsimonydata>();
  std::unique_ptr<Tparsimony> engine;
  std::shared_ptr<Tparsimonyrun> live_;  // the running search
  QTimer* livetimer_;
  std::unique_ptr<Tpooltask> task_;  // after computing, which it sets
};

}  // namespace lumo
