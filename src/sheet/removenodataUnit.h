// Edit > "Remove uninformative rows/columns ...": deletes from the whole spreadsheet the columns, then
// the rows, that hold only zeros, only missing values, a single non-zero value or one constant value,
// as the user ticks them.
#pragma once

#include <QWidget>

class QCheckBox;
class QPushButton;

namespace lumo {

class Tgridmodel;

// Which kinds of line (rows or columns) go.
struct Tuninformative {
  bool allzero = false, allmissing = false, singleton = false, constant = false;
};

// The column pass (columns from the first data column, judged on their data rows, "Group" columns
// kept), then the row pass over the columns that remain. A line with no non-empty cell always stays.
// Each pass deletes what it marks in one batch.
void removeuninformative(Tgridmodel& grid, const Tuninformative& rows, const Tuninformative& columns);

class TremovenodataForm : public QWidget {
  Q_OBJECT
public:
  explicit TremovenodataForm(QWidget* owner = nullptr);
  void execute();

  void computeButtonClick();
  void closeButtonClick();

  QCheckBox *allzerorowCheck, *allmissrowCheck, *singletonrowCheck, *constantrowCheck;
  QCheckBox *allzerocolumnCheck, *allmisscolumnCheck, *singletoncolumnCheck, *constantcolumnCheck;
  QPushButton *closeButton, *computeButton;
};

}  // namespace lumo
