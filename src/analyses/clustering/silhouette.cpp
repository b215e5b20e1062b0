/*
 * Keeps the silhouette widths of one partition and shows them as a bar plot and a table, and
 * builds the window frame that holds both beside the cluster table. Widths enter through
 * takesilhouette, which stores them with the partition, row names and colours and writes the
 * average but draws nothing. plotsilhouette then rebuilds graph and table together from that
 * stored state, and serves the label check box and the graph's callback too. clearsilhouette
 * empties the state and redraws through the same path. Row names count from 0; widths, clusters
 * and row colours count from 1.
 */
#include "analyses/clustering/silhouette.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <memory>

#include "app/bottompanel.h"
#include "app/pooltask.h"
#include "app/resultgrid.h"
#include "graph/graphbox.h"
#include "graph/grareas.h"
#include "graph/grcontext.h"
#include "graph/grpalette.h"
#include "graph/grscale.h"
#include "graph/grtext.h"
#include "numlib/descriptivestats.h"
#include "numlib/numtext.h"
#include "sheet/selectioncopy.h"

namespace lumo {

namespace {

namespace silhouette {
QString num(double x) { return QString::fromStdString(formatg(x, 5)); }
}  // namespace silhouette

}  // namespace

// Only builds the two tabs. The graph's own settings wait for the first plotsilhouette, so nothing
// is drawn here.
Tsilhouette::Tsilhouette(QWidget* owner, QTabWidget* tabs) {
  silhouetteTab = new QWidget;
  PaintBox1 = new Tgraphbox(owner, silhouetteTab);
  PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
  silhouetteNote = new QLabel(silhouetteTab);
  silhouetteNote->setObjectName(QStringLiteral("silhouetteNote"));
  silhouetteNote->setWordWrap(true);
  silhouetteNote->hide();
  auto* options = new QWidget(silhouetteTab);
  auto* ol = new QVBoxLayout(options);
  ylabelsCheck = new QCheckBox(QStringLiteral("Row labels"), options);
  ylabelsCheck->setObjectName(QStringLiteral("ylabelsCheck"));
  ol->addWidget(ylabelsCheck);
  graphsetButton = PaintBox1->makesettingsbutton(options);
  ol->addWidget(graphsetButton);
  ol->addStretch(1);
  auto* sl = new QHBoxLayout(silhouetteTab);
  sl->setContentsMargins(0, 0, 0, 0);
  auto* plotcolumn = new QVBoxLayout;
  plotcolumn->addWidget(silhouetteNote);
  plotcolumn->addWidget(PaintBox1, 1);
  sl->addLayout(plotcolumn, 1);
  sl->addWidget(options);
  tabs->addTab(silhouetteTab, QStringLiteral("Silhouette"));

  tableTab = new QWidget;
  silhouetteGrid = new Tresultgrid(tableTab);
  silhouetteGrid->setObjectName(QStringLiteral("silhouetteGrid"));
  silhouetteGrid->setdefaultcolwidth(150);
  silhouetteGrid->setsize(3, 1);
  auto* tl = new QVBoxLayout(tableTab);
  tl->setContentsMargins(0, 0, 0, 0);
  tl->addWidget(silhouetteGrid);
  tabs->addTab(tableTab, QStringLiteral("Silh. table"));

  // Tsilhouette is no QObject, so the check box serves as the connection's context, and the
  // connection ends with it.
  QObject::connect(ylabelsCheck, &QCheckBox::toggled, ylabelsCheck, [this] { plotsilhouette(); });
}

// The widths are moved in, indexed 1..n. keep must run before showaverage, which reads N. The
// graph and table show the former partition until plotsilhouette is called.
void Tsilhouette::takesilhouette(TarrayD widths, const Tmyarray& data, std::int32_t n, std::int32_t nc,
                                 const TarrayI& c, QLabel* silLabel) {
  sil = std::move(widths);
  keep(data, n, nc, c);
  showaverage(silLabel);
}

void Tsilhouette::keep(const Tmyarray& data, std::int32_t n, std::int32_t nc, const TarrayI& c) {
  N = n;
  k = nc;
  clusters = c;
  rownames = data.rownames;
  rowcolors = data.rowcolors;
}

// The mean over all rows, whatever their cluster: widths 0.5, 0.7 and -0.3 give 0.9 / 3 = 0.3. N
// must be at least 1, since it is the divisor.
void Tsilhouette::showaverage(QLabel* silLabel) const {
  double sum = 0;
  for (std::int32_t i = 1; i <= N; ++i)
    sum += sil[i];
  silLabel->setText(silhouette::num(sum / N));
}

// N and k go to 0 before the redraw, so plotsilhouette's loops draw no bars and leave just the
// table's header. The note is set after the redraw because plotsilhouette hides it.
void Tsilhouette::clearsilhouette(QLabel* silLabel, const QString& why) {
  sil = TarrayD();
  clusters = TarrayI();
  N = k = 0;
  silLabel->setText(QStringLiteral("-"));
  plotsilhouette();
  silhouetteNote->setText(why);
  silhouetteNote->setVisible(!why.isEmpty());
  if (!why.isEmpty()) {
    Tresultupdate update(*silhouetteGrid);
    // The redraw left the header row alone; a second row makes room for the reason.
    silhouetteGrid->setsize(3, 2);
    silhouetteGrid->setcell(0, 1, why);
  }
}

// Walks the clusters in order and, within each, the rows by decreasing width, drawing bars from
// the top down while filling the table in the same order. Bar, row label and table row all derive
// from the one counter h, so they stay in step.
void Tsilhouette::plotsilhouette() {
  grcontextP grc = PaintBox1->graph();
  // Axes, palette and callback are set on the first call alone, so a palette chosen later survives
  // redraws. Later calls clear the former drawing instead.
  if (!graphmade_) {
    grc->axes = true;
    grc->discretecolorscheme = palettepastels;
    grc->plotcallback = [this] { plotsilhouette(); };
    graphmade_ = true;
  } else
    cleargraph(grc);
  const bool labels = ylabelsCheck->isChecked();
  if (labels) {
    grc->ylabels = true;
    grc->N = N;
    // Label i stands at height N + 0.5 - i, beside the i-th bar from the top.
    grc->xlabeloffset = N - 0.5;
    // A new list for each redraw, since the names are appended below and would otherwise pile up
    // behind the old ones. They follow the order of the bars, not of the sheet.
    grc->ylabelstringlist = std::make_unique<QStringList>();
    grc->ylabelcolors = TarrayCol(N + 1, opaqueblack);
  } else
    grc->ylabels = false;
  setscale(grc);
  TarrayCol colours;
  makepalette(colours, k, grc->discretecolorscheme);

  silhouetteNote->hide();
  Tresultupdate update(*silhouetteGrid);
  silhouetteGrid->clearcells();
  silhouetteGrid->setsize(3, N + 1);
  silhouetteGrid->setcell(0, 0, QStringLiteral("Item"));
  silhouetteGrid->setcell(1, 0, QStringLiteral("Cluster"));
  silhouetteGrid->setcell(2, 0, QStringLiteral("Silhouette"));
  // h is the upper edge of the current bar's slot and drops by one before each bar. With N = 5 the
  // first bar has h = 5, spans heights 4 to 4.9 and goes to table row N - h + 1 = 1; the last has
  // h = 1 and goes to row 5.
  std::int32_t h = N + 1;
  for (std::int32_t j = 1; j <= k; ++j) {
    std::int32_t count = 0;
    for (std::int32_t i = 1; i <= N; ++i)
      if (clusters[i] == j) ++count;
    // One element more than the cluster has rows, as the sort counts from 1. The row numbers
    // travel as doubles beside the keys and are cast back when read.
    TarrayD key(count + 1), row(count + 1);
    for (std::int32_t i = 1, m = 0; i <= N; ++i)
      if (clusters[i] == j) {
        ++m;
        // Negated, so that an ascending sort puts the widest first: 0.8, 0.2 and -0.1 become -0.8,
        // -0.2 and 0.1.
        key[m] = -sil[i];
        row[m] = i;
      }
    // Decreasing width within the cluster; equal widths in the order the heap sort leaves them.
    sortpair(count, key, row);
    const std::int32_t h0 = h;
    const Talphacolor colour = colours[j - 1];
    for (std::int32_t m = 1; m <= count; ++m) {
      const auto i = static_cast<std::int32_t>(row[m]);
      const double s = sil[i];
      --h;
      // The smaller x comes first in either case, so a negative width reaches left from 0 and a
      // positive one right. A width of exactly 0 gets no bar but keeps its slot, label and table
      // row.
      if (s < 0)
        addrect(grc, s, h - 1, 0, h - 0.1, 1, colour, false, true);
      else if (s > 0)
        addrect(grc, 0, h - 1, s, h - 0.1, 1, colour, false, true);
      const QString name = rownames.value(i - 1);
      if (labels) {
        grc->ylabelstringlist->append(name);
        grc->ylabelcolors[N - h + 1] = rowcolors[i];
      }
      silhouetteGrid->setcell(0, N - h + 1, name);
      silhouetteGrid->setcell(1, N - h + 1, QString::number(j));
      silhouetteGrid->setcell(2, N - h + 1, silhouette::num(s));
    }
    // The cluster's number goes at mid-height of its bars. With N = 5 and three rows in cluster 1,
    // h0 = 6 and h = 3 give (6 + 3 - 2) / 2 = 3.5, within the second bar.
    addtext(grc, 0, (h0 + h - 2) / 2.0, 2, opaqueblack, QString::number(j), true);
  }
  autoscale(grc, true, false);
  PaintBox1->replot();
}

// The result tells whether the tab is one of these two, not whether anything was copied: it is
// true even without a clipboard. The caller relies on false to copy its own table.
bool Tsilhouette::copytab(QWidget* tab) const {
  if (tab != silhouetteTab && tab != tableTab) return false;
  if (QClipboard* clipboard = QGuiApplication::clipboard()) {
    if (tab == silhouetteTab)
      clipboard->setImage(PaintBox1->graph()->bitmap);
    else
      clipboard->setText(gridtotext(*silhouetteGrid));
  }
  return true;
}

// The cluster table's tab is added before Tsilhouette is made, since that adds its two tabs behind
// it. The copy handler captures this, so the frame must live as long as the bottom panel can call
// it.
Tpartitionframe::Tpartitionframe(QWidget* window, const QString& caption, const QString& tabname,
                                 const char* gridname, const QString& helppage) {
  window->setWindowTitle(caption);
  window->setAttribute(Qt::WA_DeleteOnClose);
  // Closing this window does not count towards Qt's quitting when the last window closes.
  window->setAttribute(Qt::WA_QuitOnClose, false);
  window->resize(526, 400);

  Layout1 = new QWidget(window);
  Layout1->setObjectName(QStringLiteral("Layout1"));
  TabControl1 = new QTabWidget(Layout1);
  TabControl1->setObjectName(QStringLiteral("TabControl1"));
  auto* contentlayout = new QVBoxLayout(Layout1);
  contentlayout->setContentsMargins(0, 0, 0, 0);
  contentlayout->addWidget(TabControl1);

  auto* maintab = new QWidget;
  grid = new Tresultgrid(maintab);
  grid->setObjectName(QLatin1String(gridname));
  grid->setdefaultcolwidth(150);
  grid->setsize(2, 1);
  panel = new QWidget(maintab);
  panel->setObjectName(QStringLiteral("optionPanel"));
  panellayout = new QVBoxLayout(panel);
  panellayout->addWidget(new QLabel(QStringLiteral("Number of clusters:"), panel));
  groupSpin = new QSpinBox(panel);
  groupSpin->setObjectName(QStringLiteral("groupSpin"));
  groupSpin->setRange(1, 10);
  groupSpin->setValue(2);
  // A new number counts once it is typed in full, not at every digit.
  groupSpin->setKeyboardTracking(false);
  panellayout->addWidget(groupSpin);
  auto* ml = new QHBoxLayout(maintab);
  ml->addWidget(grid, 1);
  ml->addWidget(panel);
  TabControl1->addTab(maintab, tabname);
  silhouette = std::make_unique<Tsilhouette>(window, TabControl1);

  bottomPanel = new Tbottompanel(window, Layout1, helppage);
  bottomPanel->copyhandler = [this] { copyButtonClick(); };
  TMSFMXProgressBar1 = bottomPanel->progressbar(QStringLiteral("TMSFMXProgressBar1"));
  // Needs the progress bar made just above, and works on the frame's own processing flag, which
  // therefore has to outlive it.
  task = std::make_unique<Tpooltask>(window, processing, TMSFMXProgressBar1);
  task->addstopbutton();
  auto* main = new QVBoxLayout(window);
  main->setContentsMargins(0, 0, 0, 0);
  main->setSpacing(0);
  main->addWidget(Layout1, 1);
  main->addWidget(bottomPanel);
}

// Defined here, where Tpooltask is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
Tpartitionframe::~Tpartitionframe() = default;

// Row i of the table takes name i - 1 and cluster c[i], below the header in row 0. A missing name
// gives an empty cell, as QStringList::value returns an empty string out of range.
void fillclustergrid(Tresultgrid& grid, const QStringList& rownames, const TarrayI& c, std::int32_t n) {
  Tresultupdate update(grid);
  grid.clearcells();
  grid.setsize(2, n + 1);
  grid.setcell(0, 0, QStringLiteral("Item"));
  grid.setcell(1, 0, QStringLiteral("Cluster"));
  for (std::int32_t i = 1; i <= n; ++i) {
    grid.setcell(0, i, rownames.value(i - 1));
    grid.setcell(1, i, QString::number(c.at(i)));
  }
}

void Tpartitionframe::fillgrid(const QStringList& rownames, const TarrayI& c, std::int32_t n) {
  fillclustergrid(*grid, rownames, c, n);
}

// The silhouette tabs get the first chance; when they decline, the first tab is showing and its
// cluster table is copied as text.
void Tpartitionframe::copyButtonClick() const {
  if (silhouette->copytab(TabControl1->currentWidget())) return;
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(gridtotext(*grid));
}

}  // namespace lumo
