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
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tnumberbox;

class TparsimonyForm : public QWidget {
  Q_OBJECT
public:
  explicit TparsimonyForm(QWidget* owner);
  ~TparsimonyForm() override;

  // Prepares a new selection; a refused one leaves the window as it was.
  void execute();
  void computeButtonClick();
  void updatealgo();
  // Re-derives the stored tree chosen in "View tree no.:" and shows its length and statistics.
  void treeplot();
  void treeSpinChange();
  void charComboChange();

  // The prepared data and the searches of the last run (null before the first preparation).
  const Tparsimonydata& data() const { return prepared; }
  Tparsimony* search() const { return engine.get(); }
  bool havehisto = false;
  bool computing = false;
  std::int32_t numbootrep = 0;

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

private:
  void run();
  void newengine();
  void copyButtonClick();

  TmyarrayP orgarr;
  Tparsimonydata prepared;
  std::unique_ptr<Tparsimony> engine;
};

}  // namespace lumo
