#include "analyses/ordination/correspondUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/resultgrid.h"
#include "app/windowparts.h"
#include "app/reporttext.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grcontext.h"
#include "graph/grlines.h"
#include "graph/groverlays.h"
#include "graph/grrender.h"
#include "graph/grscale.h"
#include "numlib/descriptivestats.h"
#include "numlib/lapack.h"
#include "numlib/numlibmessage.h"
#include "numlib/numtext.h"
#include "numlib/svd.h"
#include "platform/dialogs.h"

namespace lumo {

TcorrespondForm::TcorrespondForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("correspondForm"), QStringLiteral("Correspondence analysis"), 640,
                     470);
  Layout1 = withname(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(Layout1);

  auto* summarytab = new QWidget;
  summaryGrid = withname(new Tresultgrid(summarytab), "summaryGrid");
  summaryGrid->setSelectionMode(QAbstractItemView::NoSelection);
  (new QVBoxLayout(summarytab))->addWidget(summaryGrid);
  TabControl1->addTab(summarytab, QStringLiteral("Summary"));

  pc1Combo = withname(new QComboBox, "pc1Combo");
  pc2Combo = withname(new QComboBox, "pc2Combo");
  ellipseCheck = namedcheckbox("ellipseCheck", "95% ellipses (rows)");
  convexCheck = namedcheckbox("convexCheck", "Convex hulls (rows)");
  labelsCheck = namedcheckbox("labelsCheck", "Labels", true);
  rowsCheck = namedcheckbox("rowsCheck", "Plot rows", true);
  columnsCheck = namedcheckbox("columnsCheck", "Plot columns", true);
  scaleCombo = withname(new QComboBox, "scaleCombo");
  scaleCombo->addItems({QStringLiteral("Row principal"), QStringLiteral("Column principal")});
  grouplabelsCheck = namedcheckbox("grouplabelsCheck", "Group labels");
  PaintBox1 =
      addgraphtab(TabControl1, this, QStringLiteral("PaintBox1"), QStringLiteral("Scatter plot"),
                  {new QLabel(QStringLiteral("X axis:")), pc1Combo, new QLabel(QStringLiteral("Y axis:")),
                   pc2Combo, ellipseCheck, convexCheck, labelsCheck, rowsCheck, columnsCheck,
                   new QLabel(QStringLiteral("Biplot scaling:")), scaleCombo, grouplabelsCheck},
                  graphsetButton);
  TMSFMXGrid1 = addgridtab(TabControl1, QStringLiteral("TMSFMXGrid1"), QStringLiteral("Row scores"));
  TMSFMXGrid2 = addgridtab(TabControl1, QStringLiteral("TMSFMXGrid2"), QStringLiteral("Column scores"));

  // The relay plot grows to 50 px a column, so it sits in a box that scrolls across.
  auto* relaytab = new QWidget;
  ScrollBox1 = withname(new QScrollArea(relaytab), "ScrollBox1");
  ScrollBox1->setWidgetResizable(false);
  ScrollBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  PaintBox2 = withname(new Tgraphbox(this), "PaintBox2");
  PaintBox2->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  PaintBox2->setFixedSize(384, 354);
  ScrollBox1->setWidget(PaintBox2);
  auto* relayoptions = new QWidget(relaytab);
  auto* rl = new QVBoxLayout(relayoptions);
  invertCheck = namedcheckbox("invertCheck", "Invert relay axis");
  logCheck = namedcheckbox("logCheck", "Log relay");
  graphsetButton2 = PaintBox2->makesettingsbutton(relayoptions);
  graphsetButton2->setObjectName(QStringLiteral("graphsetButton2"));
  for (QWidget* w : std::initializer_list<QWidget*>{graphsetButton2, invertCheck, logCheck})
    rl->addWidget(w);
  rl->addStretch();
  auto* relaylayout = new QHBoxLayout(relaytab);
  relaylayout->addWidget(ScrollBox1, 1);
  relaylayout->addWidget(relayoptions);
  TabControl1->addTab(relaytab, QStringLiteral("Relay plot"));
  TabControl1->setCurrentIndex(1);

  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("correspondance.html"));
  AniIndicator1 = bottomPanel->progressbar(QStringLiteral("AniIndicator1"));
  AniIndicator1->setRange(0, 0);
  placecontent(this, Layout1, bottomPanel);
  // The decomposition of a large table takes a while: a task the user can stop.
  task_ = std::make_unique<Tpooltask>(this, processing, AniIndicator1);
  task_->addstopbutton();
  bottomPanel->copyhandler = [this] { copyButtonClick(); };

  grc = PaintBox1->graph();
  grc->axes = true;
  grc->centerAx = true;
  grc->frame = false;
  grc2 = PaintBox2->graph();
  grc2->frame = false;
  grc2->axes = true;
  // The preferences window leaves the relay plot's size to the window, which redraws it here.
  grc2->scrollbox = true;
  grc2->plotcallback = [this] { relayplot(); };

  for (QComboBox* c : {pc1Combo, pc2Combo})
    connect(c, &QComboBox::currentIndexChanged, this, [this] {
      if (computed) columnsplot();
    });
  for (QCheckBox* c : {ellipseCheck, convexCheck, labelsCheck, rowsCheck, columnsCheck, grouplabelsCheck})
    connect(c, &QCheckBox::toggled, this, [this] {
      if (computed) columnsplot();
    });
  connect(scaleCombo, &QComboBox::currentIndexChanged, this, &TcorrespondForm::scaleComboChange);
  for (QCheckBox* c : {invertCheck, logCheck})
    connect(c, &QCheckBox::toggled, this, [this] {
      if (computed) relayplot();
    });
}

TcorrespondForm::~TcorrespondForm() {
  if (arr && mainForm()) mainForm()->freearray(arr);
}

bool TcorrespondForm::columnprincipal() const { return scaleCombo->currentIndex() == 1; }

void TcorrespondForm::execute() {
  if (!mainForm()->replacearray(arr, false)) return;
  // The arrays are rebuilt from here on with events running; nothing may redraw from them meanwhile.
  computed = false;
  meansubstitute(arr->arr);
  M = arr->numrows;
  N = arr->numcolumns;
  if (!(M > 2 && N > 2)) {
    platform::showerror(QStringLiteral("At least 3 rows and 3 columns required"));
    mainForm()->freearray(arr);
    hide();
    return;
  }
  it = std::min(M, N);
  indx = TarrayD(N + 1);
  sampscore = TarrayD(M + 1);
  err = 0;
  compute(arr->arr);
  if (err && !processing) hide();
}

// What one run reads and makes, held by the task so that nothing of the window is touched from it.
struct Tcarun {
  TarrayDD A;
  TarrayD r, c;  // the row and column masses
  double S = 0;
  int M = 0, N = 0, it = 0;
  std::int32_t err = 0;
  TarrayD w;
  TarrayDD F, G;
  double T = 0;
};

namespace {

// The singular value decomposition of the standardised residuals, and the principal coordinates.
// Large tables go to the library's blocked SVD, whose left vectors are the residuals times the right
// ones over the singular values, and both turn by the one sign rule; small ones keep the written
// routine's results.
void decompose(Tcarun& run, const std::function<void(double, double)>& step) {
  const int M = run.M, N = run.N;
  const TarrayD &r = run.r, &c = run.c;
  const double S = run.S;
  // The decomposition runs with the smaller dimension last, as the routine needs.
  const bool transposed = M < N;
  const int rows = transposed ? N : M, cols = transposed ? M : N;
  TarrayDD Z(rows + 1, cols + 1), V(cols + 1, cols + 1);
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j) {
      const double z = (run.A.at(i, j) / S - r[i] * c[j]) / std::sqrt(r[i] * c[j]);
      if (transposed)
        Z[j][i] = z;
      else
        Z[i][j] = z;
    }
  run.A = TarrayDD();
  // A table whose sums or profiles overflow has nothing to decompose.
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= cols; ++j)
      if (!std::isfinite(Z[i][j]))
        throw std::domain_error(std::isnan(Z[i][j]) ? "Invalid floating point operation" : "Floating point overflow");
  TarrayD w(cols + 1);
  if (rows >= lapackorder && lapackallowed()) {
    if (!lapacksingular(Z, rows, cols, w, V, step)) {
      numlibmessage("SVD did not converge", messagekind::error);
      run.err = 1;
      return;
    }
    // Z becomes U: each row times the right vectors over the singular values (0 where one is 0).
    std::vector<double> row(static_cast<std::size_t>(cols) + 1);
    for (int i = 1; i <= rows; ++i) {
      if (i % 4096 == 0) step(1, 1);
      for (int k = 1; k <= cols; ++k) {
        double s = 0;
        for (int j = 1; j <= cols; ++j)
          s += Z[i][j] * V[j][k];
        row[static_cast<std::size_t>(k)] = w[k] > 0 ? s / w[k] : 0;
      }
      for (int k = 1; k <= cols; ++k)
        Z[i][k] = row[static_cast<std::size_t>(k)];
    }
    orientcolumns(V, cols, cols, &Z, rows);
  } else {
    svdecompose(Z, rows, cols, w, V, run.err, false, false);
    if (run.err) return;
    svdreorder(Z, V, w, rows, cols);
  }
  step(1, 1);
  run.F = TarrayDD(M + 1, cols + 1);
  run.G = TarrayDD(N + 1, cols + 1);
  // Z holds U; the row side is V when the table was turned.
  const TarrayDD& rowside = transposed ? V : Z;
  const TarrayDD& colside = transposed ? Z : V;
  for (int k = 1; k <= cols; ++k) {
    for (int i = 1; i <= M; ++i)
      run.F[i][k] = w[k] * rowside[i][k] / std::sqrt(r[i]);
    for (int j = 1; j <= N; ++j)
      run.G[j][k] = w[k] * colside[j][k] / std::sqrt(c[j]);
  }
  // The smallest singular value belongs to the trivial axis and is left out.
  for (int k = 1; k <= run.it - 1; ++k)
    run.T += w[k] * w[k];
  run.w = std::move(w);
}

}  // namespace

void TcorrespondForm::compute(TarrayDD& A) {
  double S = 0;
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j)
      S += A.at(i, j);
  if (S == 0) {
    platform::showerror(QStringLiteral("Matrix is all zero"));
    err = 1;
    return;
  }
  TarrayD r(M + 1), c(N + 1);
  for (int i = 1; i <= M; ++i) {
    for (int j = 1; j <= N; ++j)
      r[i] += A.at(i, j) / S;
    if (r[i] == 0) {
      platform::showerror(QStringLiteral("Matrix contains all-zero rows"));
      err = 1;
      return;
    }
  }
  show();
  for (int j = 1; j <= N; ++j) {
    for (int i = 1; i <= M; ++i)
      c[j] += A.at(i, j) / S;
    if (c[j] == 0) {
      platform::showerror(QStringLiteral("Matrix contains all-zero columns"));
      err = 1;
      return;
    }
  }

  auto run = std::make_shared<Tcarun>();
  run->A = A;
  run->r = std::move(r);
  run->c = std::move(c);
  run->S = S;
  run->M = M;
  run->N = N;
  run->it = it;
  task_->start(
      {},
      [run](Ttaskcontrol& control) { decompose(*run, [&control](double done, double total) { control.step(done, total); }); },
      [this, run](bool completed) {
        if (!completed || run->err || run->F.length() == 0) {
          err = 1;
          if (!computed) hide();
          return;
        }
        err = 0;
        showrun(*run);
      });
}

void TcorrespondForm::showrun(Tcarun& run) {
  // Every row has the column profile: nothing to ordinate, and nothing of an earlier table stays.
  // Rounding in the masses can leave such a table residuals of 1e-17; no axis then reaches the
  // 1e-30 that the axis lists ask for, and none is shown.
  if (run.T == 0 || run.w[1] * run.w[1] < 1e-30) {
    clearresults();
    return;
  }
  const double T = run.T;
  Dalpha = std::move(run.w);
  F = std::move(run.F);
  G = std::move(run.G);
  rownames = arr->rownames;
  colnames = arr->colnames;

  summaryGrid->beginupdate();
  summaryGrid->clearcells();
  summaryGrid->setsize(4, it);
  summaryGrid->setfixedrows(1);
  summaryGrid->Cells(0, 0) = QStringLiteral("Axis");
  summaryGrid->Cells(1, 0) = QStringLiteral("Eigenvalue");
  summaryGrid->Cells(2, 0) = QStringLiteral("% of total");
  summaryGrid->Cells(3, 0) = QStringLiteral("Cumulative");
  double cumulative = 0;
  for (int k = 1; k <= it - 1; ++k) {
    const double eigenvalue = Dalpha[k] * Dalpha[k], percent = 100 * eigenvalue / T;
    cumulative += percent;
    summaryGrid->Cells(0, k) = QString::number(k);
    summaryGrid->Cells(1, k) = formatnumber(eigenvalue, 6);
    summaryGrid->Cells(2, k) = formatnumber(percent, 5);
    summaryGrid->Cells(3, k) = formatnumber(cumulative, 5);
  }
  summaryGrid->endupdate();

  {
    const QSignalBlocker b1(pc1Combo), b2(pc2Combo);
    pc1Combo->clear();
    pc2Combo->clear();
    for (int k = 1; k <= it - 1 && Dalpha[k] * Dalpha[k] >= 1e-30; ++k)
      for (QComboBox* combo : {pc1Combo, pc2Combo})
        combo->addItem(QStringLiteral("Axis ") + QString::number(k));
    pc1Combo->setCurrentIndex(0);
    pc2Combo->setCurrentIndex(pc2Combo->count() > 1 ? 1 : 0);
  }
  computed = true;
  columnsplot();
  relayplot();
  fillgrid();
}

void TcorrespondForm::clearresults() {
  for (Tresultgrid* g : {summaryGrid, TMSFMXGrid1, TMSFMXGrid2}) {
    g->clearcells();
    g->setsize(0, 0);
  }
  {
    const QSignalBlocker b1(pc1Combo), b2(pc2Combo);
    pc1Combo->clear();
    pc2Combo->clear();
  }
  cleargraph(grc);
  PaintBox1->replot();
  cleargraph(grc2);
  PaintBox2->replot();
}

void TcorrespondForm::fillgrid() {
  const bool colprincipal = columnprincipal();
  // Up to millions of scores: each is made as it comes into view or is copied.
  auto fill = [&](Tresultgrid* g, int n, bool rows, bool principal) {
    g->setfixedrows(1);
    g->setfixedcols(1);
    g->setcellsource(it, n + 1, [this, rows, principal](int c, int r) -> QString {
      if (r == 0) return c == 0 ? QString() : QStringLiteral("Axis ") + QString::number(c);
      if (c == 0) return (rows ? rownames : colnames).value(r - 1);
      const TarrayDD& P = rows ? F : G;
      // A new table's scores replace these before the grid is filled again.
      if (r >= P.length() || c >= P.width() || c >= Dalpha.length()) return QString();
      return formatnumber(principal ? P[r][c] : P[r][c] / Dalpha[c], 6);
    });
  };
  fill(TMSFMXGrid1, M, true, !colprincipal);
  fill(TMSFMXGrid2, N, false, colprincipal);
}

void TcorrespondForm::columnsplot() {
  cleargraph(grc);
  setscale(grc);
  const int a = std::max(0, pc1Combo->currentIndex()) + 1, b = std::max(0, pc2Combo->currentIndex()) + 1;
  const bool colprincipal = columnprincipal();
  TarrayD x(M + 1), y(M + 1);
  for (int i = 1; i <= M; ++i) {
    x[i] = colprincipal ? F[i][a] / Dalpha[a] : F[i][a];
    y[i] = colprincipal ? F[i][b] / Dalpha[b] : F[i][b];
  }
  if (rowsCheck->isChecked()) {
    addpoints(grc, x, y, 1, arr->rowsymbols, arr->rownames, arr->rowcolors, false);
    addgroupkey(grc, arr->group1nums, arr->group1names, arr->rowsymbols, arr->rowcolors);
    addlabels(grc, x, y, black, arr->rownames, labelsCheck->isChecked(), false);
  }
  // The groups are of the rows, whether the rows themselves are drawn or not.
  if (convexCheck->isChecked())
    addgrouphulls(grc, x, y, arr->group1nums, arr->numgroups1, arr->rowcolors, false);
  if (ellipseCheck->isChecked()) addgroupellipses(grc, x, y, arr->group1nums, arr->rowcolors, false);
  if (grouplabelsCheck->isChecked()) addgrouplabels(grc, x, y, arr->group1nums, arr->group1names, false);
  if (columnsCheck->isChecked()) {
    TarrayD u(N + 1), v(N + 1);
    for (int j = 1; j <= N; ++j) {
      u[j] = colprincipal ? G[j][a] : G[j][a] / Dalpha[a];
      v[j] = colprincipal ? G[j][b] : G[j][b] / Dalpha[b];
    }
    adddots(grc, u, v, blue, false);
    addlabelsoffset(grc, u, v, blue, arr->colnames, 0, labelsCheck->isChecked(), false);
  }
  autoscale(grc, true, true);
  PaintBox1->replot();
}

void TcorrespondForm::relayplot() {
  if (!computed) return;
  cleargraph(grc2);
  const bool logrelay = logCheck->isChecked();
  grc2->xscalestart = 0;
  grc2->xscaleend = N + 1;
  grc2->yscalestart = 0;
  grc2->yscaleend = logrelay ? 2.1 : 105;
  grc2->ylabeltext = logrelay ? QStringLiteral("Log relay") : QStringLiteral("Relay index");
  grc2->xlabels = true;
  grc2->M = N;
  if (!grc2->xlabelstringlist) grc2->xlabelstringlist = std::make_unique<QStringList>();
  grc2->xlabelstringlist->clear();
  setscale(grc2);

  const bool colprincipal = columnprincipal();
  double lo = 999999, hi = -999999;
  for (int i = 1; i <= M; ++i) {
    sampscore[i] = colprincipal ? F[i][1] / Dalpha[1] : F[i][1];
    lo = std::min(lo, sampscore[i]);
    hi = std::max(hi, sampscore[i]);
  }
  for (int i = 1; i <= M; ++i) {
    double s = (sampscore[i] - lo) * 99 / (hi - lo) + 1;
    if (invertCheck->isChecked()) s = 101 - s;
    if (logrelay) s = std::log10(s);
    sampscore[i] = s;
  }
  TarrayD g(N + 1);
  for (int j = 1; j <= N; ++j) {
    indx[j] = j;
    g[j] = colprincipal ? G[j][1] : G[j][1] / Dalpha[1];
  }
  sortpair(N, g, indx);
  const TarrayDD& A = arr->arr;
  const bool sets = static_cast<std::int64_t>(M) * N >= relaysetcells;
  std::vector<double> dotx, doty, barx, bary;
  if (sets) {
    const auto cells = static_cast<std::size_t>(M) * static_cast<std::size_t>(N);
    dotx.reserve(cells);
    doty.reserve(cells);
    barx.reserve(2 * cells);
    bary.reserve(2 * cells);
  }
  // Each column is read once, into one run: read down the row-major table twice, every value
  // was a cache line of its own.
  std::vector<double> column(static_cast<std::size_t>(M) + 1);
  for (int p = 1; p <= N; ++p) {
    const int m = static_cast<int>(indx[p]);
    const double relay = p - 0.3;
    addline(grc2, relay, 0, relay, logrelay ? 2 : 100, 1, black, Tstrokedash::solid, -1);
    double u = 0;
    for (int i = 1; i <= M; ++i) {
      column[i] = A.at(i, m);
      u = std::max(u, column[i]);
    }
    if (u != 0)
      for (int i = 1; i <= M; ++i) {
        const double end = relay + 0.75 * column[i] / u;
        if (sets) {
          dotx.push_back(end);
          doty.push_back(sampscore[i]);
          barx.push_back(end);
          barx.push_back(relay);
          bary.push_back(sampscore[i]);
          bary.push_back(sampscore[i]);
          continue;
        }
        adddot(grc2, end, sampscore[i], 2, blue);
        addline(grc2, end, sampscore[i], relay, sampscore[i], 2, blue, Tstrokedash::solid, -1);
      }
    grc2->xlabelstringlist->append(arr->colnames.value(m - 1));
  }
  if (sets) {
    adddotset(grc2, std::move(dotx), std::move(doty), 2, blue);
    addlineset(grc2, std::move(barx), std::move(bary), 2, blue);
  }
  // The lowest row sits at 1 on a scale from 0: its dot would touch the frame.
  leavemarkerroom(grc2);
  // Drawn once: by the box as it takes its new size, else here. At 10^5 x 90 a drawing of the
  // relay plot takes most of a second.
  const std::size_t drawn = PaintBox2->drawnobjects();
  sizerelaybox();
  if (PaintBox2->drawnobjects() == drawn) PaintBox2->replot();
}

TcorrespondForm::relaybox TcorrespondForm::sizerelaybox() {
  // The box's own size, less the scroll bar that a wider plot brings.
  const QSize room = ScrollBox1->maximumViewportSize();
  const int width = std::max(room.width(), 50 * N + 100);
  const int height =
      room.height() - (width > room.width() ? ScrollBox1->horizontalScrollBar()->sizeHint().height() : 0);
  if (width <= 0 || height <= 0) return relaybox::noroom;
  if (PaintBox2->size() == QSize(width, height)) return relaybox::kept;
  // The paint box takes the bitmap to its new size and redraws it, at once where it is shown.
  PaintBox2->setFixedSize(width, height);
  return relaybox::resized;
}

void TcorrespondForm::FormResize() {
  if (computed && sizerelaybox() == relaybox::kept) PaintBox2->replot();
}

void TcorrespondForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FormResize();
}

void TcorrespondForm::scaleComboChange() {
  if (!computed) return;
  columnsplot();
  fillgrid();
}

void TcorrespondForm::copyButtonClick() { copyshownresult(Layout1, {PaintBox1, PaintBox2}); }

}  // namespace lumo
