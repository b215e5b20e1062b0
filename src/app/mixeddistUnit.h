// The dialog of the mixed-type distance: one index for each type of column in the selection. The
// numeric library asks for it through its chooser hook, which installmixeddistchooser sets.
#pragma once

#include <QDialog>
#include <cstdint>

#include "numlib/distances.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace lumo {

class TmixeddistForm : public QDialog {
  Q_OBJECT

public:
  explicit TmixeddistForm(QWidget* owner);

  QLabel* Label1;
  QComboBox* contCombo;
  QLabel* Label2;
  QComboBox* ordinalCombo;
  QLabel* Label3;
  QComboBox* nominalCombo;
  QLabel* Label4;
  QComboBox* binaryCombo;
  QPushButton* closeButton;

  std::int32_t numcont = 0, numord = 0, numnom = 0, numbin = 0;

  void FormCreate();
  // Takes the numbers of columns of each type and disables the combo box of every absent type.
  void counttypes(const mixedcounts& counts);
  void closeButtonClick();
};

// Shows the dialog modally, owned by the calling window (a QWidget), whenever the mixed-type
// distance asks for its indices.
void installmixeddistchooser();

}  // namespace lumo
