/*
 * Tallies the cells of a grid line and deletes the lines whose tally matches a ticked kind. The
 * form turns its eight check boxes into two sets of kinds and hands them to removeuninformative
 * with the main window's grid. That function feeds each data column, then each data row, through a
 * Tlinecount, which does the judging, and marks lines in a vector indexed by grid position. The
 * edit in progress has to be finished before the cells are read, and the undo state is saved after
 * the deletion.
 */
#include "sheet/removenodataUnit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/helpUnit.h"
#include "app/mainUnit.h"
#include "sheet/gridmodel.h"
#include "sheet/maingrid.h"
#include "sheet/selectioncopy.h"

namespace lumo {

namespace {

// The four figures of one line of cells.
struct Tlinecount {
  // Nested tallies: known leaves out the "?" cells that nonempty includes, and nonzero counts
  // within known. The cells 0, ?, 7 give 3, 2 and 1, a singleton.
  int nonempty = 0, known = 0, nonzero = 0;
  // Holds until two numbers differ, so a missing cell does not break it: 5, ?, 5 is still
  // constant.
  bool constant = true, anynumber = false;
  double firstnumber = 0;

  // The raw text, not trimmed: " 5" is a text, not a number. With letters, a lone C, A, G or T in
  // either case reads as 1, 2, 3 or 4.
  void add(const QString& text, bool letters) {
    if (text.isEmpty()) return;
    ++nonempty;
    if (text == QLatin1String("?")) return;
    ++known;
    double value = 0;
    bool number = cellnumber(text, value);
    // Letters are tried only on a text that cellnumber refused. A "g" becomes G, found at k = 2,
    // and so reads as 3.
    if (!number && letters && text.size() == 1) {
      const char16_t ch = QChar(text[0]).toUpper().unicode();
      const char16_t bases[] = {u'C', u'A', u'G', u'T'};
      for (int k = 0; k < 4; ++k)
        if (ch == bases[k]) {
          value = k + 1;
          number = true;
        }
    }
    // Any other text counts as a non-zero value but takes no part in the constant comparison.
    if (!number) {
      ++nonzero;
      return;
    }
    if (value != 0) ++nonzero;
    if (!anynumber) {
      anynumber = true;
      firstnumber = value;
    } else if (value != firstnumber) {
      constant = false;
    }
  }

  bool goes(const Tuninformative& kinds) const {
    // Without this an empty line would match the all-zero, all-missing and constant tests, since
    // its counts are 0 and constant starts true.
    if (nonempty == 0) return false;
    return (kinds.allzero && nonzero == 0) || (kinds.allmissing && known == 0) ||
           (kinds.singleton && nonzero == 1) || (kinds.constant && constant);
  }
};

QCheckBox* namedcheck(const char* caption, const char* name) {
  auto* box = new QCheckBox(QLatin1String(caption));
  box->setObjectName(QLatin1String(name));
  return box;
}

}  // namespace

// Deleting the marked lines in one batch gives what deleting them one at a time would, since a
// column is judged on its own cells and a row only on the columns that stay.
void removeuninformative(Tgridmodel& grid, const Tuninformative& rows, const Tuninformative& columns) {
  Tgridupdate bracket(grid);
  // Indexed by grid column, header columns included; those before firstdatacol are never marked
  // and so stay.
  std::vector<bool> marked(grid.colcount(), false);
  for (int c = firstdatacol; c < grid.colcount(); ++c) {
    if (grid.rowcount() > typerow && grid.cell(c, typerow) == QLatin1String("Group")) continue;
    Tlinecount count;
    for (int r = firstdatarow; r < grid.rowcount(); ++r)
      count.add(grid.cell(c, r), true);
    marked[c] = count.goes(columns);
  }
  grid.deletecolumns(marked);

  // Sized and counted after the columns are gone: a row 0, 0, 5 whose last column was deleted is
  // now all zero. "Group" columns that stayed are counted here too.
  marked.assign(grid.rowcount(), false);
  for (int r = firstdatarow; r < grid.rowcount(); ++r) {
    Tlinecount count;
    for (int c = firstdatacol; c < grid.colcount(); ++c)
      count.add(grid.cell(c, r), false);
    marked[r] = count.goes(rows);
  }
  grid.deleterows(marked);
}

TremovenodataForm::TremovenodataForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setObjectName(QStringLiteral("removenodataForm"));
  setWindowTitle(QStringLiteral("Remove uninformative rows/columns"));
  // Closing destroys the form, so it must be created with new and its pointer not used afterwards.
  setAttribute(Qt::WA_DeleteOnClose);

  allzerorowCheck = namedcheck("All-zero rows", "allzerorowCheck");
  allmissrowCheck = namedcheck("All-missing rows", "allmissrowCheck");
  singletonrowCheck = namedcheck("Singleton rows", "singletonrowCheck");
  constantrowCheck = namedcheck("Constant rows", "constantrowCheck");
  allzerocolumnCheck = namedcheck("All-zero columns", "allzerocolumnCheck");
  allmisscolumnCheck = namedcheck("All-missing columns", "allmisscolumnCheck");
  singletoncolumnCheck = namedcheck("Singleton columns", "singletoncolumnCheck");
  constantcolumnCheck = namedcheck("Constant columns", "constantcolumnCheck");
  closeButton = new QPushButton(QStringLiteral("Close"));
  closeButton->setObjectName(QStringLiteral("closeButton"));
  computeButton = new QPushButton(QStringLiteral("Remove"));
  computeButton->setObjectName(QStringLiteral("computeButton"));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Remove:")));
  auto* checks = new QGridLayout;
  QCheckBox* rowchecks[] = {allzerorowCheck, allmissrowCheck, singletonrowCheck, constantrowCheck};
  QCheckBox* colchecks[] = {allzerocolumnCheck, allmisscolumnCheck, singletoncolumnCheck,
                            constantcolumnCheck};
  for (int k = 0; k < 4; ++k) {
    checks->addWidget(rowchecks[k], k, 0);
    checks->addWidget(colchecks[k], k, 1);
  }
  // The check boxes were made without a parent; joining the form's layout gives them one, and so
  // an owner.
  layout->addLayout(checks);
  layout->addStretch(1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(helpbutton(this, QStringLiteral("removenodata.html")));
  bottom->addStretch(1);
  bottom->addWidget(closeButton);
  bottom->addWidget(computeButton);
  layout->addLayout(bottom);
  resize(330, 170);

  connect(closeButton, &QPushButton::clicked, this, &TremovenodataForm::closeButtonClick);
  connect(computeButton, &QPushButton::clicked, this, &TremovenodataForm::computeButtonClick);
}

void TremovenodataForm::execute() { show(); }

void TremovenodataForm::computeButtonClick() {
  TmainForm* main = mainForm();
  if (!main) return;
  // Filled by position, so the boxes must follow the field order of Tuninformative: all-zero,
  // all-missing, singleton, constant.
  const Tuninformative rows{allzerorowCheck->isChecked(), allmissrowCheck->isChecked(),
                            singletonrowCheck->isChecked(), constantrowCheck->isChecked()};
  const Tuninformative columns{allzerocolumnCheck->isChecked(), allmisscolumnCheck->isChecked(),
                               singletoncolumnCheck->isChecked(), constantcolumnCheck->isChecked()};
  // Keeps a value still being typed, so that it is judged with the rest.
  main->MainGrid->finishediting();
  removeuninformative(main->grid(), rows, columns);
  main->MainGrid->scrolltotopleft(1, 1);
  main->undosave(false);
  main->dirtyflag = true;
  close();
}

void TremovenodataForm::closeButtonClick() { close(); }

}  // namespace lumo
