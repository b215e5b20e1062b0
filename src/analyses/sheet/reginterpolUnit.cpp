/*
 * Resamples the selected columns at a regular spacing, taking the first column as positions, with
 * the user giving either a new number of points or a new spacing. execute loads the selection,
 * sorts the positions and fills in the present figures; either Apply button then turns its entry
 * into the pair newM and newdt and calls compute. compute copies what the work needs into a run
 * object and hands it to runtransform, whose job fills a plan of cell writes instead of touching
 * the sheet. The arrays are used from index 1, so they are sized one longer than the data.
 */
#include "analyses/sheet/reginterpolUnit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "analyses/sheet/transformparts.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/transformrun.h"
#include "app/windowparts.h"
#include "numlib/descriptivestats.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"
#include "sheet/rearrange.h"
#include "sheet/regularinterpolation.h"

namespace lumo {

namespace {

QString text(double x, int digits) { return QString::fromStdString(formatg(x, digits)); }

void invalidn() { platform::showerror(QStringLiteral("Invalid N value")); }

}  // namespace

TreginterpolForm::TreginterpolForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("reginterpolForm"), QStringLiteral("Regular interpolation"), 330,
                     250);
  auto* content = new QWidget(this);

  auto* top = new QWidget(content);
  nLabel = withname(new QLabel(top), "nLabel");
  dtLabel = withname(new QLabel(top), "dtLabel");
  methodGroup = withname(new QGroupBox(QStringLiteral("Interpolation method"), top), "methodGroup");
  nearestRadio = withname(new QRadioButton(QStringLiteral("Nearest"), methodGroup), "nearestRadio");
  linearRadio = withname(new QRadioButton(QStringLiteral("Linear"), methodGroup), "linearRadio");
  quadRadio = withname(new QRadioButton(QStringLiteral("Quadratic"), methodGroup), "quadRadio");
  sincRadio = withname(new QRadioButton(QStringLiteral("Antialiasing"), methodGroup), "sincRadio");
  // The buttons share methodGroup as parent, so Qt keeps one checked at a time. Linear is also
  // what compute falls back to when none of the other three is checked.
  linearRadio->setChecked(true);
  auto* methods = new QVBoxLayout(methodGroup);
  for (QRadioButton* b : {nearestRadio, linearRadio, quadRadio, sincRadio})
    methods->addWidget(b);
  auto* figures = new QGridLayout;
  figures->addWidget(new QLabel(QStringLiteral("N:"), top), 0, 0);
  figures->addWidget(nLabel, 0, 1);
  figures->addWidget(new QLabel(QStringLiteral("Mean spacing:"), top), 1, 0);
  figures->addWidget(dtLabel, 1, 1);
  // The empty third row takes the spare height, which keeps the two figures together at the top.
  figures->setRowStretch(2, 1);
  auto* toplayout = new QHBoxLayout(top);
  toplayout->addLayout(figures, 1);
  toplayout->addWidget(methodGroup);

  // The edits take only the characters of their kind of number; what they hold is checked on Apply.
  auto* second = new QWidget(content);
  nEdit = withname(new QLineEdit(second), "nEdit");
  nEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), nEdit));
  nButton = withname(new QPushButton(QStringLiteral("Apply"), second), "nButton");
  auto* secondlayout = new QHBoxLayout(second);
  secondlayout->addWidget(new QLabel(QStringLiteral("New N:"), second));
  secondlayout->addWidget(nEdit, 1);
  secondlayout->addWidget(nButton);

  auto* third = new QWidget(content);
  dtEdit = withname(new QLineEdit(third), "dtEdit");
  // Either decimal mark may be typed, and so may an unfinished number such as "1e", since a
  // validator has to let partial input through. dtButtonClick parses the text with the current
  // decimal separator.
  dtEdit->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("[-+]?[0-9]*([.,][0-9]*)?([eE][-+]?[0-9]*)?")), dtEdit));
  dtButton = withname(new QPushButton(QStringLiteral("Apply"), third), "dtButton");
  auto* thirdlayout = new QHBoxLayout(third);
  thirdlayout->addWidget(new QLabel(QStringLiteral("New spacing:"), third));
  thirdlayout->addWidget(dtEdit, 1);
  thirdlayout->addWidget(dtButton);

  auto* layout = new QVBoxLayout(content);
  layout->addWidget(top, 1);
  layout->addWidget(second);
  layout->addWidget(third);

  closeButton =
      placetransformpanel(this, content, QStringLiteral("reginterpol.html"), QString(), nullptr)->closeButton;

  connect(nButton, &QPushButton::clicked, this, &TreginterpolForm::nButtonClick);
  connect(dtButton, &QPushButton::clicked, this, &TreginterpolForm::dtButtonClick);
}

// Loads the selection afresh and shows the window only when it can be resampled. On an error arr
// is reset, which makes both Apply handlers and compute return at once.
void TreginterpolForm::execute() {
  TmainForm* m = mainForm();
  if (!m || !m->replacearray(arr, false)) return;
  M = arr->numrows;
  newM = M;
  N = arr->numcolumns;
  QString error;
  if (N < 2)
    error = QStringLiteral("Need at least two selected columns");
  else if (M < 2)  // one position has no spacing
    error = QStringLiteral("Invalid N value");
  else
    error = emptycolumnerror(*arr);
  // Runs only once the checks have passed, and before the positions are copied out of column 1
  // below, so xvals gets the substituted values.
  if (error.isEmpty()) meansubstitute(arr->arr);
  if (!error.isEmpty()) {
    platform::showerror(error);
    arr.reset();
    hide();
    return;
  }
  xvals.setlength(M + 1, 0.0);
  index.setlength(M + 1, 0.0);
  for (int i = 1; i <= M; i++) {
    xvals[i] = arr->arr[i][1];
    index[i] = i;
  }
  // Sorts the positions and carries the row numbers along, because arr itself stays in its
  // original row order: positions 5, 1, 3 give xvals 1, 3, 5 and index 2, 3, 1.
  sortpair(M, xvals, index);
  nLabel->setText(QString::number(M));
  nEdit->setText(QString::number(M));
  // M positions have M - 1 gaps, so 5 rows from 0 to 10 give 2.5. The check for M < 2 above keeps
  // the divisor from being zero.
  meandt = newdt = (xvals[M] - xvals[1]) / (M - 1);
  dtLabel->setText(text(meandt, 4));
  dtEdit->setText(text(meandt, 4));
  show();
}

// Reports and returns true when quadratic is chosen with fewer than three source rows, too few to
// fix a parabola. The test is on M, not on the number of new points.
bool TreginterpolForm::quadraticwithoutpoints() {
  if (!quadRadio->isChecked() || M >= 3) return false;
  invalidn();
  return true;
}

// Tests the size the sheet would need before a run starts. Without a main window it also returns
// true, so the caller stops, but shows no message.
bool TreginterpolForm::sheettoosmall(int points) const {
  TmainForm* m = mainForm();
  if (!m) return true;
  const Tgridmodel& grid = m->grid();
  // Ten points from row 5 end at row 14 and ask for 16 rows, the size compute would grow the sheet
  // to. The sum is made in 64 bits, and a sheet already taller is tested at its own size.
  const qint64 rows = std::max<qint64>(grid.rowcount(), qint64(arr->firstrow) + points + 1);
  const QString error = sheetsizeerror(rows, grid.colcount());
  if (error.isEmpty()) return false;
  platform::showerror(error);
  return true;
}

void TreginterpolForm::nButtonClick() {
  if (!arr) return;
  bool ok = false;
  const int n = nEdit->text().toInt(&ok);
  // Empty text or a number too large for int fails the conversion and becomes -1, which the range
  // test refuses. As newM is set before the checks, each refusal puts M back.
  newM = ok ? n : -1;
  // One point has no spacing; a count the sheet's rows cannot reach is no count.
  if (newM < 2 || newM > INT_MAX - arr->firstrow - 2) {
    invalidn();
    newM = M;
    return;
  }
  if (quadraticwithoutpoints()) {
    newM = M;
    return;
  }
  if (sheettoosmall(newM)) {
    newM = M;
    return;
  }
  // Spreads the points over the whole range: 0 to 10 with 5 points gives a spacing of 2.5.
  newdt = (xvals[M] - xvals[1]) / (newM - 1);
  compute();
  close();
}

void TreginterpolForm::dtButtonClick() {
  if (!arr) return;
  double v = 0;
  // Written as !(v > 0) so that NaN is refused along with zero and negative spacings.
  if (!strictstrtofloat(dtEdit->text().toStdString(), decimalseparator(), v) || !(v > 0)) {
    platform::showerror(QStringLiteral("Invalid numerical value"));
    return;
  }
  // Counts the whole steps that fit, plus the starting point: a range of 10 with spacing 3 gives 3
  // + 1 = 4 points, covering 9 of the 10. A spacing wider than the range gives one point.
  const double count = std::trunc((xvals[M] - xvals[1]) / v) + 1;
  // Compared as a double, since converting a value beyond int's range is undefined. The limit
  // leaves room for the row sums made later from firstrow and newM.
  if (!(count <= double(INT_MAX - arr->firstrow - 2))) {
    platform::showerror(QStringLiteral("Invalid numerical value"));
    return;
  }
  if (quadraticwithoutpoints() || sheettoosmall(static_cast<int>(count))) return;
  newdt = v;
  newM = static_cast<int>(count);
  compute();
  close();
}

namespace {

// What a resampling reads: its own copy, since the window closes as the run starts.
struct Treginterpolrun {
  TarrayDD arr;
  TarrayD xvals, index;
  std::vector<int> columns;  // the sheet column of each data column, from 1
  int first = 0, M = 0, N = 0, newM = 0;
  int rows = 0;  // the sheet's rows once grown to hold the points, 0 when it holds them
  double newdt = 0, meandt = 0;
  Tinterpolation method = Tinterpolation::linear;
};

// The resampled block's cells: the block's rows below the last point emptied, then every point's
// row. The resampling takes the first half of the bar, the cells the second.
void resampleplan(const Treginterpolrun& run, Ttransformplan& plan, const Tstepfunction& step) {
  TarrayDD out;
  resampleseries(run.arr, run.xvals, run.index, run.M, run.N, run.newM, run.newdt, run.meandt, run.method,
                 out, [&step](double done, double total) {
                   // The divisor 2 is the total for both halves, so the resampling moves the bar
                   // from 0 to 1 of 2.
                   if (step) step(done / total, 2);
                 });
  // Growing the sheet is left in the plan as a function to be called with the grid. It captures
  // the row count by value, so it does not depend on run.
  if (run.rows > 0) plan.reshape = [rows = run.rows](Tgridmodel& grid) { growrows(grid, rows); };
  // This is the exact number of writes: going from 10 rows to 6 empties 4 and fills 6, while going
  // from 6 to 10 empties none and fills 10.
  plan.writes.reserve(static_cast<std::size_t>(std::max(run.M, run.newM)) * static_cast<std::size_t>(run.N));
  for (int i = run.newM; i < run.M; i++)
    for (int j = 1; j <= run.N; j++)
      plan.writes.text(run.columns[static_cast<std::size_t>(j)], run.first + i, QString());
  for (int j = 1; j <= run.newM; j++) {
    // Reports at rows 1, 1025, 2049 and so on, so that large blocks do not call back for every
    // row.
    if (step && j % 1024 == 1) step(1 + (j - 1.0) / run.newM, 2);
    for (int c = 1; c <= run.N; c++)
      plan.writes.number(run.columns[static_cast<std::size_t>(c)], run.first + j - 1, out[j][c]);
  }
}

}  // namespace

// Expects newM and newdt to be already set and checked by the calling handler. Everything is read
// from the window here, and the job captures only the shared run object, not the form.
void TreginterpolForm::compute() {
  TmainForm* m = mainForm();
  if (!m || !arr) return;
  auto run = std::make_shared<Treginterpolrun>();
  run->method = nearestRadio->isChecked() ? Tinterpolation::nearest
                : quadRadio->isChecked()  ? Tinterpolation::quadratic
                : sincRadio->isChecked()  ? Tinterpolation::antialiasing
                                          : Tinterpolation::linear;
  run->arr = arr->arr;
  run->xvals = xvals;
  run->index = index;
  run->columns.assign(static_cast<std::size_t>(N) + 1, 0);
  for (int j = 1; j <= N; j++)
    run->columns[static_cast<std::size_t>(j)] = arr->datacolnums[j];
  run->first = arr->firstrow;
  run->M = M;
  run->N = N;
  run->newM = newM;
  run->newdt = newdt;
  run->meandt = meandt;
  // A sheet too short for the points grows with one row to spare.
  if (m->grid().rowcount() < run->first + newM) run->rows = run->first + newM + 1;
  // Cells to be written, matching what resampleplan reserves; widened before multiplying because
  // rows times columns can exceed int.
  const std::int64_t values = static_cast<std::int64_t>(std::max(M, newM)) * N;
  runtransform(*m, values, [run](Ttransformplan& plan, const Tstepfunction& step) {
    plan.error = fpguarded([&] { resampleplan(*run, plan, step); });
  });
}

void TreginterpolForm::closeButtonClick() { close(); }

}  // namespace lumo
