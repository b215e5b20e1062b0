/*
 * Reorders the rows and columns of a table in a pool task, shows the outcome as a grid of black
 * and white cells, and writes the same picture as SVG. execute() takes the selection, compute()
 * gives the task a run with its own copy of the numbers, and showrun() moves a finished run into
 * the window's fields. The grid makes its texts and cells from serdata, shownrows and showncols
 * whenever it needs them, so these must be filled before it is told its new size and must outlive
 * it.
 */
#include "analyses/ordination/seriationUnit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "fileio/filetext.h"
#include "graph/grrender.h"
#include "numlib/numtext.h"
#include "numlib/seriation.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

QString six(double x) { return QString::fromStdString(formatg(x, 6, 2)); }
QString whole(int v) { return QString::fromStdString(formatg(v)); }

// A name as SVG text: markup characters as entities, everything outside printable ASCII as a
// character reference, so that any name gives a file every reader opens.
QByteArray svgtext(const QString& text) {
  QString s = text;
  // The ampersand has to go first: done after the others, it would turn the "&lt;" just made into
  // "&amp;lt;". Character references contain ampersands too, so svgascii comes after all three.
  s.replace(QLatin1Char('&'), QLatin1String("&amp;"));
  s.replace(QLatin1Char('<'), QLatin1String("&lt;"));
  s.replace(QLatin1Char('>'), QLatin1String("&gt;"));
  return svgascii(s);
}

// The whole-number part, kept within the integers for values far outside them.
std::int32_t truncated(double v) {
  const double t = std::trunc(v);
  // The limits are tested before the cast, because converting a double outside the range of the
  // integer type is undefined. Within range the fraction is dropped: 2.9 gives 2, and 0.7 gives 0,
  // which is then drawn as an empty cell.
  if (t >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (t <= std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(t);
}

}  // namespace

QByteArray seriationsvg(const TarrayII& serdata, int M, int N, const QStringList& rownames,
                        const QStringList& colnames) {
  const int W = N + 1, H = M + 1;
  QByteArray out;
  auto put = [&out](const QByteArray& line) {
    out += line;
    out += "\r\n";
  };
  auto n = [](int v) { return QByteArray::number(v); };
  // Each cell takes 20 units, with 200 kept on the left for row names and 80 above for column
  // names. A table of 3 rows and 4 columns has W = 5 and H = 4, so the box is 300 by 160.
  put("<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.2\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
      "viewBox=\"0 0 " +
      n(20 * W + 200) + " " + n(20 * H + 80) + "\" width=\"100%\" height=\"100%\">");
  for (int i = 1; i <= N; ++i) {
    put("<line x1=\"" + n(20 * i + 200) + "\" y1=\"100\" x2=\"" + n(20 * i + 200) + "\" y2=\"" + n(20 * H + 80) +
        "\" stroke-width=\"1\" stroke=\"black\" />");
    put("<text transform=\"translate(" + n(20 * i + 197) +
        ",96),rotate(90)\" font-size=\"12\" fill=\"black\" font-family=\"Arial\" text-anchor=\"end\">" +
        svgtext(colnames.value(i - 1)) + "</text>");
  }
  // Rows come after all the column lines, and a row's squares after its own line, so that the
  // squares cover the crossings.
  for (int i = 1; i <= M; ++i) {
    put("<line x1=\"210\" y1=\"" + n(20 * i + 90) + "\" x2=\"" + n(20 * W + 190) + "\" y2=\"" + n(20 * i + 90) +
        "\" stroke-width=\"1\" stroke=\"black\" />");
    put("<text x=\"200\" y=\"" + n(20 * i + 95) +
        "\" font-size=\"12\" fill=\"black\" font-family=\"Arial\" text-anchor=\"end\">" +
        svgtext(rownames.value(i - 1)) + "</text>");
    // The square is 16 wide and centred on the crossing of its two lines: row 1, column 1 spans
    // 212 to 228 across and 102 to 118 down, around the point 220, 110. Zero and negative values
    // leave the bare crossing.
    for (int j = 1; j <= N; ++j)
      if (serdata[i][j] > 0)
        put("<rect x=\"" + n(20 * j + 192) + "\" y=\"" + n(20 * i + 82) +
            "\" width=\"16\" height=\"16\" fill=\"black\" stroke=\"none\" />");
  }
  put("</svg>");
  return out;
}

TseriationForm::TseriationForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("seriationForm"), QStringLiteral("Seriation"), 560, 420);
  Layout1 = withname(new QWidget(this), "Layout1");
  seriGrid = withname(new Tresultgrid(Layout1), "seriGrid");
  seriGrid->setSelectionMode(QAbstractItemView::NoSelection);
  seriGrid->setdefaultcolwidth(20);
  seriGrid->setdefaultrowheight(20);
  seriGrid->setheaderrotation(-90, 64);
  seriGrid->setcellafterdraw([this](QPainter& canvas, const QRect& cell, int c, int r) {
    // Painting can happen before the first result, or after execute() has set M and N for a new
    // selection while serdata still belongs to the old one. The cell is therefore checked against
    // both sizes; header cells are left as they are.
    if (c < 1 || r < 1 || c > N || r > M || serdata.length() <= r || serdata.width() <= c) return;
    // The fill covers the number written in the cell and stops one pixel short of each edge.
    canvas.fillRect(QRect(cell.left() + 1, cell.top() + 1, cell.width() - 2, cell.height() - 2),
                    QColor::fromRgba(serdata[r][c] > 0 ? 0xFF000000 : 0xFFFFFFFF));
  });

  auto* side = new QWidget(Layout1);
  auto* sl = new QVBoxLayout(side);
  auto* constraints = withname(new QGroupBox(QStringLiteral("Constraints"), side), "constraintsGroup");
  auto* cl = new QVBoxLayout(constraints);
  constrainedRadio = withname(new QRadioButton(QStringLiteral("Constrained"), constraints), "constrainedRadio");
  unconstrainedRadio =
      withname(new QRadioButton(QStringLiteral("Unconstrained"), constraints), "unconstrainedRadio");
  // The choice is made before the signals are connected, so building the window does not start a
  // computation.
  constrainedRadio->setChecked(true);
  cl->addWidget(constrainedRadio);
  cl->addWidget(unconstrainedRadio);
  sl->addWidget(constraints);
  auto* numbers = new QGridLayout;
  auto label = [side](const char* name, const QString& text) { return withname(new QLabel(text, side), name); };
  critLabel = label("critLabel", QString());
  numbers->addWidget(new QLabel(QStringLiteral("Criterion:"), side), 0, 0);
  numbers->addWidget(critLabel, 0, 1);
  QLabel* montecarlo = label("montecarloLabel", QStringLiteral("Monte Carlo:"));
  numbers->addWidget(montecarlo, 1, 0, 1, 2);
  // Captions and values of the random test are collected here so that showrun() can hide or show
  // them together.
  montecarloLabels.push_back(montecarlo);
  const std::pair<const char*, const char*> rows[] = {
      {"meanLabel", "Mean:"}, {"stdLabel", "StdDev:"}, {"zLabel", "Z:"}, {"pLabel", "p(random):"}};
  // Addresses of the member pointers, in the same order as the rows above, let one loop create
  // each label and store it in its field.
  QLabel** values[] = {&meanLabel, &stdLabel, &zLabel, &pLabel};
  for (int i = 0; i < 4; ++i) {
    QLabel* caption = new QLabel(QLatin1String(rows[i].second), side);
    *values[i] = label(rows[i].first, QString());
    numbers->addWidget(caption, i + 2, 0);
    numbers->addWidget(*values[i], i + 2, 1);
    montecarloLabels.push_back(caption);
    montecarloLabels.push_back(*values[i]);
  }
  sl->addLayout(numbers);
  saveButton = withname(new QPushButton(QStringLiteral("Save as SVG"), side), "saveButton");
  saveButton->setAutoDefault(false);
  sl->addWidget(saveButton);
  sl->addStretch();

  auto* l = new QHBoxLayout(Layout1);
  l->addWidget(seriGrid, 1);
  l->addWidget(side);
  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("seriation.html"));
  placecontent(this, Layout1, bottomPanel);
  // The passes and the 30 Monte Carlo rounds over a large table take a while: a task the user can
  // stop.
  ProgressBar1 = bottomPanel->progressbar(QStringLiteral("ProgressBar1"));
  task_ = std::make_unique<Tpooltask>(this, processing, ProgressBar1);
  task_->addstopbutton();

  // Switching the choice toggles both buttons, one off and one on. Reacting only to the one turned
  // on gives a single run.
  for (QRadioButton* b : {constrainedRadio, unconstrainedRadio})
    connect(b, &QRadioButton::toggled, this, [this](bool on) {
      if (on) compute();
    });
  connect(saveButton, &QPushButton::clicked, this, &TseriationForm::saveButtonClick);
}

TseriationForm::~TseriationForm() {
  // The grid makes its texts from the fields below, which end before the widget's children do.
  delete seriGrid;
  if (arr && mainForm()) mainForm()->freearray(arr);
}

void TseriationForm::execute() {
  TmainForm* m = mainForm();
  if (!m || !m->replacearray(arr, false)) return;
  M = arr->numrows;
  N = arr->numcolumns;
  // With too small a selection the array is given back and the window, perhaps open from an
  // earlier run, is hidden.
  if (M < 2 || N < 2) {
    platform::showerror(QStringLiteral("At least 2 rows and 2 columns required"));
    m->freearray(arr);
    hide();
    return;
  }
  // Missing cells count as absent, so they become 0 before any run copies the table.
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j)
      if (arr->arr[i][j] == missingvalue) arr->arr[i][j] = 0;
  compute();
  show();
  bringtofront(this);
}

// What one run reads and makes, held by the task so that nothing of the window is touched from it.
struct Tseriationrun {
  TarrayDD data;
  int M = 0, N = 0;
  bool unconstrained = false;
  // Entry i names the original row or column that now stands at position i. Both lists count from
  // 1, like the table.
  std::vector<int> roworder, colorder;
  int level = 0;
  double crit = 0;
  // Filled only by a constrained run.
  seriationtest test;
};

void TseriationForm::compute() {
  if (!arr) return;
  auto run = std::make_shared<Tseriationrun>();
  run->M = M;
  run->N = N;
  run->data = TarrayDD(M + 1, N + 1, 0.0);
  // The reordering works on this copy, so arr keeps the original order and a later run with the
  // other constraint starts from the same table.
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j)
      run->data[i][j] = arr->arr[i][j];
  run->unconstrained = unconstrainedRadio->isChecked();
  task_->start(
      {},
      [run](Ttaskcontrol& control) {
        const int M = run->M, N = run->N;
        run->roworder.resize(static_cast<std::size_t>(M) + 1);
        run->colorder.resize(static_cast<std::size_t>(N) + 1);
        // Both orders start as the identity; seriate() is given them together with the table, so
        // that the names can follow the rows and columns.
        for (int i = 0; i <= M; ++i)
          run->roworder[static_cast<std::size_t>(i)] = i;
        for (int j = 0; j <= N; ++j)
          run->colorder[static_cast<std::size_t>(j)] = j;
        // The bar: the reordering's passes (at most 50) as one share, each Monte Carlo round as one.
        const double shares = run->unconstrained ? 1 : 31;
        int pass = 0;
        run->level = seriate(run->data, M, N, run->unconstrained, &run->roworder, &run->colorder, 50,
                             [&] { control.step(pass++ / 50.0, shares); });
        // The criterion is taken from the reordered table and must be known before the Monte Carlo
        // test, which is given it.
        run->crit = seriationcriterion(run->data, M, N);
        if (!run->unconstrained)
          run->test = seriationmontecarlo(run->data, M, N, run->crit, 30,
                                          [&](double done, double) { control.step(1 + done, shares); });
      },
      [this, run](bool completed) {
        // A stopped run is dropped whole, and the window keeps its previous result.
        if (!completed) return;
        showrun(*run);
      });
}

void TseriationForm::showrun(Tseriationrun& run) {
  data = std::move(run.data);
  level = run.level;
  dcrit = run.crit;
  serdata = TarrayII(M + 1, N + 1, 0);
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j)
      serdata[i][j] = truncated(data[i][j]);
  // The orders hold original numbers from 1 and the name lists count from 0. If roworder[1] is 4,
  // the first row shown takes the fourth name, at list position 3.
  shownrows.clear();
  showncols.clear();
  for (int i = 1; i <= M; ++i)
    shownrows << arr->rownames.value(run.roworder[static_cast<std::size_t>(i)] - 1);
  for (int j = 1; j <= N; ++j)
    showncols << arr->colnames.value(run.colorder[static_cast<std::size_t>(j)] - 1);
  {
    // The bracket closes with this block, before the labels are set.
    Tresultupdate bracket(*seriGrid);
    seriGrid->setfixedrows(1);
    seriGrid->setfixedcols(1);
    // Millions of cells are made as they come into view, from the kept whole numbers.
    seriGrid->setcellsource(N + 1, M + 1, [this](int c, int r) -> QString {
      if (c == 0 && r == 0) return {};
      if (c == 0) return shownrows.value(r - 1);
      if (r == 0) return showncols.value(c - 1);
      return whole(serdata[r][c]);
    });
    seriGrid->setcolwidth(0, 64);
  }
  critLabel->setText(six(dcrit));
  // An unconstrained run has no random test, so its labels are hidden and their old texts are left
  // alone.
  for (QLabel* l : montecarloLabels)
    l->setVisible(!run.unconstrained);
  if (!run.unconstrained) {
    meanLabel->setText(six(run.test.mean));
    stdLabel->setText(six(run.test.stdev));
    zLabel->setText(six(run.test.z));
    pLabel->setText(six(run.test.p));
  }
}

void TseriationForm::saveButtonClick() {
  // Saving needs a result that fits the current M: before the first one serdata is too short, and
  // the grid must have M rows and its header.
  if (serdata.length() <= M || seriGrid->rowcount() != M + 1) return;
  const QString name = platform::getsavefilename(QStringLiteral("Save as SVG"), QStringLiteral("SVG (*.svg)"));
  // An empty name means that the dialog was cancelled.
  if (name.isEmpty()) return;
  // Names are read back from the grid, which gives them in the reordered sequence that matches
  // serdata; those in arr are still in the original order.
  QStringList rownames, colnames;
  for (int i = 1; i <= M; ++i)
    rownames << seriGrid->cell(0, i);
  for (int j = 1; j <= N; ++j)
    colnames << seriGrid->cell(j, 0);
  const QByteArray bytes = seriationsvg(serdata, M, N, rownames, colnames);
  // The returned text is empty on success, and otherwise is the message to show.
  if (const QString error = savefilebytes(name, bytes); !error.isEmpty()) platform::showerror(error);
}

}  // namespace lumo
