/*
 * Builds the shell that plot windows fill, runs their plots under a guard, and turns selected
 * columns into the arrays, colours and marks the graph builders take. A window gets its frame from
 * makeplotframe or maketabbedplotframe, adds controls to the options layout and ends with
 * finishoptions. The take functions copy the selection, freshplotgraph gives an empty graph, and
 * the row functions trace each plotted value back to its spreadsheet row so that rowattributes can
 * fetch its look. Value arrays are one-based with element 0 unused, while string lists and
 * palettes start at 0, hence the shifts by one.
 */
#include "analyses/common/plotframe.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "analyses/common/combotrack.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/groverlays.h"
#include "graph/grpalette.h"
#include "graph/symbolnames.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

// The graph beside its option column, filling parent.
void addgraphcolumns(QWidget* window, QWidget* parent, Tplotframe& f) {
  f.PaintBox1 = new Tgraphbox(window, parent);
  f.PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
  f.optionPanel = new QWidget(parent);
  f.optionPanel->setObjectName(QStringLiteral("optionPanel"));
  f.optionPanel->setFixedWidth(148);
  // The width is also kept as a property because fitoptionwidth reads it back as the lower bound
  // when captions need more room.
  f.optionPanel->setProperty("designwidth", 148);
  f.options = new QVBoxLayout(f.optionPanel);
  auto* row = new QHBoxLayout(parent);
  row->setContentsMargins(0, 0, 0, 0);
  // Stretch 1 gives the graph all the width that the fixed option column leaves.
  row->addWidget(f.PaintBox1, 1);
  row->addWidget(f.optionPanel);
}

// Needs PaintBox1, and in a tabbed frame tabs, already set in f: both pointers are copied into the
// Copy handler here, and a later change to f would not reach it.
void addplotpanel(QWidget* window, QWidget* content, Tplotframe& f, const QString& helppage) {
  int buttons = Tbottompanel::closebutton | Tbottompanel::copybutton | Tbottompanel::printbutton;
  if (!helppage.isEmpty()) buttons |= Tbottompanel::helpbutton;
  f.bottomPanel = new Tbottompanel(window, content, helppage, buttons);
  f.bottomPanel->setFixedHeight(40);
  Tgraphbox* box = f.PaintBox1;
  QTabWidget* tabs = f.tabs;
  // The handler captures the pointers by value, since f is a local of the frame function and is
  // gone by the time Copy is pressed.
  f.bottomPanel->copyhandler = [box, tabs, content] {
    // Index 0 is the graph page because maketabbedplotframe adds it before the window can add
    // others. A frame without tabs always copies the bitmap.
    if (!tabs || tabs->currentIndex() == 0) {
      box->copybitmap();
      return;
    }
    QString text;
    // When the page in view yields no text, the clipboard keeps what it held.
    if (shownresulttext(content, text)) QGuiApplication::clipboard()->setText(text);
  };
  f.graphsetButton = box->makesettingsbutton(f.bottomPanel);
  f.bottomPanel->row()->addWidget(f.graphsetButton);
  placecontent(window, content, f.bottomPanel);
}

// For n points of series k drawn as a group of their own: the series' symbol n times, and n empty
// labels.
void seriesmarks(int k, int n, QStringList& symbols, QStringList& labels) {
  const QString symbol = seriessymbol(k);
  symbols.clear();
  labels.clear();
  for (int i = 0; i < n; ++i) {
    symbols << symbol;
    labels << QString();
  }
}

}  // namespace

Tplotframe makeplotframe(QWidget* window, const QString& name, const QString& caption, int width, int height,
                         const QString& helppage) {
  setupcommandwindow(window, name, caption, width, height);
  Tplotframe f;
  auto* content = new QWidget(window);
  content->setObjectName(QStringLiteral("Layout1"));
  addgraphcolumns(window, content, f);
  // Most plot windows have no page in the manual of their own, and so no Help button.
  addplotpanel(window, content, f, helppage);
  return f;
}

Tplotframe maketabbedplotframe(QWidget* window, const QString& name, const QString& caption, int width,
                               int height, const QString& graphtab, const QString& helppage) {
  setupcommandwindow(window, name, caption, width, height);
  Tplotframe f;
  auto* content = new QWidget(window);
  content->setObjectName(QStringLiteral("Layout1"));
  f.tabs = addtabcontrol(content);
  // Created without a parent; addTab takes it over.
  auto* page = new QWidget;
  addgraphcolumns(window, page, f);
  f.tabs->addTab(page, graphtab);
  addplotpanel(window, content, f, helppage);
  return f;
}

QCheckBox* addoptioncheck(QWidget* parent, QVBoxLayout* layout, const char* name, const char* caption,
                          bool on) {
  auto* box = new QCheckBox(QLatin1String(caption), parent);
  box->setObjectName(QLatin1String(name));
  // Set before the box is returned, so the first state cannot trigger a handler that the window
  // connects afterwards.
  box->setChecked(on);
  layout->addWidget(box);
  return box;
}

Tcombotrack* addbubblesize(QWidget* parent, QVBoxLayout* layout, const char* labelname, QLabel*& label) {
  label = new QLabel(QStringLiteral("Bubble size"), parent);
  label->setObjectName(QLatin1String(labelname));
  layout->addWidget(label);
  auto* size = new Tcombotrack(0, 100, 0, 0, parent);
  size->setObjectName(QStringLiteral("bubbleComboTrackBar"));
  layout->addWidget(size);
  return size;
}

namespace {

// The options panel keeps its design width unless a caption needs more: none is clipped.
void fitoptionwidth(const Tplotframe& frame) {
  // The property reads as 0 when it was never set, and the panel is then left alone. With a design
  // width of 148, a size hint of 170 widens the panel to 170, while a hint of 120 leaves it at
  // 148.
  const int design = frame.optionPanel->property("designwidth").toInt();
  if (design > 0) frame.optionPanel->setFixedWidth(std::max(design, frame.optionPanel->sizeHint().width()));
}

}  // namespace

void setoptionwidth(const Tplotframe& frame, int width) {
  // Stored before fitting, so that the later call from finishoptions starts from this width and
  // not from the first one.
  frame.optionPanel->setProperty("designwidth", width);
  fitoptionwidth(frame);
  if (auto* row = qobject_cast<QHBoxLayout*>(frame.PaintBox1->parentWidget()->layout())) row->setSpacing(0);
}

void finishoptions(const Tplotframe& frame) {
  // Must come after the last control: one added later would land below the stretch, at the bottom
  // of the column. The width is fitted here too, when all captions are there to be measured.
  frame.options->addStretch();
  fitoptionwidth(frame);
}

grcontextP freshplotgraph(Tgraphbox* box, std::function<void()> replot) {
  grcontextP grc = box->renewgraph();
  // The callback belongs to the context just renewed, so each run has to hand it over again.
  grc->plotcallback = std::move(replot);
  return grc;
}

bool runplot(const std::function<void()>& plot) { return runguarded(plot, {}, fpcheck::on); }

bool showplotted(QWidget* window, const std::function<void()>& plot) {
  // Shown first, the window gives its graphs their sizes before they are drawn: drawn while it is
  // hidden, each would be drawn at its design size and then again as the window opens.
  window->show();
  if (!runplot(plot)) {
    window->hide();
    return false;
  }
  bringtofront(window);
  return true;
}

bool takedatamatrix(TmyarrayP& copy, const std::function<bool(int)>& columnsok, const QString& message) {
  TmainForm* m = mainForm();
  if (!m) return false;
  m->freearray(copy);
  if (!m->getarray(copy, false)) return false;
  // The column count is known only once the copy is made, so the check follows the copy and a
  // refusal has to release it again.
  if (columnsok(copy->numcolumns)) return true;
  platform::showerror(message);
  m->freearray(copy);
  return false;
}

void setserieslegend(grcontextP grc, const QStringList& names, const TarrayCol& palette) {
  if (!grc->legendstringlist) grc->legendstringlist = std::make_unique<QStringList>();
  *grc->legendstringlist = names;
  const auto n = names.size();
  // Legend colours are one-based while the palette starts at 0: three names fill elements 1 to 3
  // from palette entries 0 to 2. The palette must hold at least as many colours as there are
  // names.
  grc->legendcolors = TarrayCol(n + 1, 0);
  for (qsizetype k = 1; k <= n; ++k)
    grc->legendcolors[k] = palette.at(k - 1);
}

TarrayCol seriespalette(grcontextP grc, const Tcolumns& columns) {
  const int count = static_cast<int>(columns.columnlist.size());
  TarrayCol palette;
  makepalette(palette, count, grc->discretecolorscheme);
  // One series leaves the legend off, yet its name and colour are still stored below.
  grc->legend = count > 1;
  QStringList names;
  for (const TcolumnP& column : columns.columnlist)
    names << column->name;
  setserieslegend(grc, names, palette);
  return palette;
}

bool takedatacolumns(TcolumnsP& copy) {
  TmainForm* m = mainForm();
  if (!m || !m->getcolumns(copy)) return false;
  if (!copy->columnlist.empty()) return true;
  // Only Group or empty columns: nothing to plot.
  platform::showerror(QStringLiteral("No data selected"));
  m->freecolumns(copy);
  return false;
}

void setpositionlabels(grcontextP grc, bool on, const QStringList& labels) {
  grc->xlabels = on;
  // Switching off changes the flag alone; M and any earlier label list stay as they were.
  if (!on) return;
  grc->M = static_cast<std::int32_t>(labels.size());
  if (!grc->xlabelstringlist) grc->xlabelstringlist = std::make_unique<QStringList>();
  *grc->xlabelstringlist = labels;
}

void logvalues(TarrayD& values) {
  for (std::ptrdiff_t i = 1; i < values.length(); ++i) {
    double& v = values[i];
    if (ismissing(v)) continue;
    // Zero and negative values have no logarithm and end up level with 1: 1000 becomes 3, while 1,
    // 0 and -5 all become 0.
    v = v <= 0 ? 0 : std::log10(v);
  }
}

void averagevalues(TarrayD& values) {
  // Averaging reads the copy because values is overwritten on the way. For 3, 6, 9 the results are
  // (3+3+6)/3 = 4, 6 and (6+9+9)/3 = 8; without the copy the second would use 4 in place of 3.
  const TarrayD a = values;
  const std::ptrdiff_t n = a.length() - 1;
  for (std::ptrdiff_t i = 1; i <= n; ++i) {
    if (ismissing(a[i])) continue;
    const double left = i > 1 && !ismissing(a[i - 1]) ? a[i - 1] : a[i];
    const double right = i < n && !ismissing(a[i + 1]) ? a[i + 1] : a[i];
    values[i] = (left + a[i] + right) / 3;
  }
}

void transformvalues(TarrayD& values, bool log, bool average) {
  // The order matters: for 1, 10, 100 the middle value becomes the mean of 0, 1, 2, which is 1,
  // whereas averaging first would give log10(37), about 1.57.
  if (log) logvalues(values);
  if (average) averagevalues(values);
}

QString seriessymbol(int k) {
  QString name;
  // The remainder of a negative number is negative in C++, so the count is added and the remainder
  // taken again. Any k, even 0 or below, thus gives a code from 0 to symbolcodecount - 1.
  symbolname(((k - 1) % symbolcodecount + symbolcodecount) % symbolcodecount, name);
  return name;
}

TarrayD columnvalues(const Tcolumn& column) {
  TarrayD v(column.nall + 1, 0.0);
  for (int i = 1; i <= column.nall; ++i)
    v[i] = column.vec.at(i);
  return v;
}

TarrayD knownvalues(const Tcolumn& column, TarrayI* index) {
  // A first pass counts the known values so that both arrays get their exact size. The cells 5,
  // missing, 7 give v = 5, 7 and index = 1, 3.
  int n = 0;
  for (int i = 1; i <= column.nall; ++i)
    if (!ismissing(column.vec.at(i))) ++n;
  TarrayD v(n + 1, 0.0);
  if (index) *index = TarrayI(n + 1, 0);
  int k = 0;
  for (int i = 1; i <= column.nall; ++i) {
    if (ismissing(column.vec.at(i))) continue;
    v[++k] = column.vec.at(i);
    if (index) (*index)[k] = i;
  }
  return v;
}

TarrayI valuerows(const Tcolumns& set, const Tcolumn& column) {
  TarrayI rows(column.nall + 1, 0);
  // Both first rows are sheet rows, so their difference shifts into the block: a column starting
  // at row 5 in a block starting at row 3 has its first value in block row 3.
  const int offset = column.firstrow - set.firstrow;
  for (int i = 1; i <= column.nall; ++i)
    rows[i] = offset + i;
  return rows;
}

TarrayI splitrows(const Tcolumns& source, const Tcolumn& split) {
  TarrayI rows(split.nall + 1, 0);
  if (source.columnlist.empty()) return rows;
  const Tcolumn& data = *source.columnlist[0];
  const int offset = data.firstrow - source.firstrow;
  int k = 0;
  // Stops once every value of the split has its row. If fewer rows match, the rest stay 0, which
  // rowattributes refuses with a rangeerror.
  for (int i = 1; i <= data.nall && k < split.nall; ++i) {
    const int row = offset + i;
    // Rows only increase, so once one lies past the group arrays, all later ones do too.
    if (row >= source.group1nums.length() || row >= source.group2nums.length()) break;
    if (source.group1nums[row] == split.groupnum1 && source.group2nums[row] == split.groupnum2)
      rows[++k] = row;
  }
  return rows;
}

Tvaluerows rowattributes(const Tcolumns& set, const TarrayI& rows) {
  Tvaluerows a;
  const std::ptrdiff_t n = rows.length() - 1;
  a.colors = TarrayCol(n + 1, opaqueblack);
  a.groups = TarrayI(n + 1, missinggroup);
  for (std::ptrdiff_t i = 1; i <= n; ++i) {
    const int row = rows[i];
    // A row beyond the block is a fault of the caller's: let the guard report it.
    if (row < 1 || row > set.numrows) throw rangeerror();
    // The string lists start at 0 but the colour and group arrays at 1, so row 3 reads list entry
    // 2 and array element 3.
    a.symbols << set.rowsymbols.value(row - 1);
    a.names << set.rownames.value(row - 1);
    a.colors[i] = set.rowcolors.at(row);
    // A row past the end of the group numbers keeps the missinggroup set above.
    if (row < set.group1nums.length()) a.groups[i] = set.group1nums[row];
  }
  return a;
}

TarrayCol pairpalette(grcontextP grc, const Tcolumns& columns, int N2, bool bycolumns) {
  TarrayCol palette;
  makepalette(palette, N2, grc->discretecolorscheme);
  if (bycolumns) {
    grc->legend = true;
  } else {
    // This branch needs at least two columns, x first and y second.
    grc->xlabeltext = columns.columnlist.at(0)->name;
    grc->ylabeltext = columns.columnlist.at(1)->name;
    grc->legend = false;
  }
  QStringList names;
  // Pair k begins at list entry 2k - 2, so pairs 1 and 2 are named after entries 0 and 2; the
  // second column of a pair gives no name.
  for (int k = 1; k <= N2; ++k)
    names << columns.columnlist.at(2 * k - 2)->name;
  setserieslegend(grc, names, palette);
  return palette;
}

void addpairpoints(grcontextP grc, const TarrayD& x, const TarrayD& y, int k, Talphacolor colour,
                   const Tvaluerows& rows, bool bycolumns, bool flip) {
  // Here k and colour go unused, as each point brings its own marks from rows, which must match x
  // in length and order.
  if (!bycolumns) {
    addpoints(grc, x, y, 1, rows.symbols, rows.names, rows.colors, flip);
    return;
  }
  const int n = static_cast<int>(x.length() - 1);
  QStringList symbols, labels;
  seriesmarks(k, n, symbols, labels);
  addpoints(grc, x, y, 1, symbols, labels, TarrayCol(n + 1, colour), flip);
}

void addpairhulls(grcontextP grc, const TarrayD& x, const TarrayD& y, Talphacolor colour,
                  const Tvaluerows& rows, int groupcount, bool bycolumns, bool flip) {
  // By columns, all points are put into a single group 1, so rows and groupcount play no part.
  const auto n = x.length() - 1;
  if (bycolumns)
    addgrouphulls(grc, x, y, TarrayI(n + 1, 1), 1, TarrayCol(n + 1, colour), flip);
  else
    addgrouphulls(grc, x, y, rows.groups, groupcount, rows.colors, flip);
}

bool runsonsamerows(const Tcolumns& set, int width) {
  const int n = static_cast<int>(set.columnlist.size());
  // With five columns and width 2, the runs start at 0 and 2 and the fifth column is left out. The
  // width is also the step, so it must be at least 1.
  for (int first = 0; first + width <= n; first += width)
    for (int j = first + 1; j < first + width; ++j)
      if (!samerows(*set.columnlist[first], *set.columnlist[j])) return false;
  return true;
}

}  // namespace lumo
