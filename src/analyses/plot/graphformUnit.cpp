/*
 * Draws series of values against their position, one series per column or one per matrix row.
 * execute() fills the kept copies: columns holds the series, arr the matrix for row mode, and
 * sourcecolumns is set only when a lone column was split by its groups. columnsplot() picks
 * plotcolumns() or plotrows(), sets the scale and replots; the check boxes reach it through
 * redraw(). A filled sourcecolumns doubles as the mark of a split, so the copies have to be
 * released together before a new run.
 */
#include "analyses/plot/graphformUnit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/groverlays.h"
#include "graph/grpalette.h"
#include "graph/grscale.h"

namespace lumo {

TgraphForm::TgraphForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  Tplotframe f = makeplotframe(this, QStringLiteral("graphForm"), QStringLiteral("Graph"), 540, 400,
                               QStringLiteral("graph.html"));
  PaintBox1 = f.PaintBox1;
  bottomPanel = f.bottomPanel;
  graphsetButton = f.graphsetButton;

  auto* style = new QGroupBox(QStringLiteral("Plot style"), f.optionPanel);
  style->setObjectName(QStringLiteral("styleGroup"));
  auto* sl = new QVBoxLayout(style);
  lineCheck = addoptioncheck(style, sl, "lineCheck", "Line", true);
  pointsCheck = addoptioncheck(style, sl, "pointsCheck", "Points", false);
  silhouetteCheck = addoptioncheck(style, sl, "silhouetteCheck", "Silhouette", false);
  barsCheck = addoptioncheck(style, sl, "barsCheck", "Bars", false);
  stepsCheck = addoptioncheck(style, sl, "stepsCheck", "Steps", false);
  stemsCheck = addoptioncheck(style, sl, "stemsCheck", "Stems", false);
  f.options->addWidget(style);
  logCheck = addoptioncheck(f.optionPanel, f.options, "logCheck", "Log Y", false);
  avgCheck = addoptioncheck(f.optionPanel, f.options, "avgCheck", "3-point average", false);
  xlabelsCheck = addoptioncheck(f.optionPanel, f.options, "xlabelsCheck", "Row labels", false);
  flipCheck = addoptioncheck(f.optionPanel, f.options, "flipCheck", "Flip axes", false);
  rowsCheck = addoptioncheck(f.optionPanel, f.options, "rowsCheck", "Plot rows", false);
  finishoptions(f);

  grc = PaintBox1->graph();
  for (QCheckBox* box : {lineCheck, pointsCheck, silhouetteCheck, barsCheck, stepsCheck, stemsCheck, logCheck,
                         avgCheck, xlabelsCheck, flipCheck, rowsCheck})
    connect(box, &QCheckBox::toggled, this, &TgraphForm::redraw);
}

TgraphForm::~TgraphForm() { release(); }

// Shared by the destructor and the start of each run. If sourcecolumns were left behind,
// plotcolumns() would look up the rows of new columns in an old copy.
void TgraphForm::release() {
  TmainForm* m = mainForm();
  if (!m) return;
  m->freecolumns(columns);
  m->freecolumns(sourcecolumns);
  m->freearray(arr);
}

void TgraphForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  release();
  grc = freshplotgraph(PaintBox1, [this] { redraw(); });
  // Set after freshplotgraph(), since the scheme belongs to the graph and each run gets a new one.
  grc->discretecolorscheme = palettepastels;
  TcolumnsP copy;
  if (!m->getcolumns(copy)) {
    hide();
    return;
  }
  // The result is not tested here: plotrows() and the bar scaling both cope with a null arr.
  m->getarray(arr, true);
  const bool split = copy->numcolumns < 2;
  if (split) {
    // The lone column is kept in sourcecolumns because the split series need it to find the rows
    // their values came from.
    m->getgroups_ascolumns(copy, columns);
    sourcecolumns = std::move(copy);
    // The series are groups of one column: there are no rows to plot and no row names to put
    // on the positions.
    for (QCheckBox* box : {rowsCheck, xlabelsCheck}) {
      // Without the blocker, toggled would call redraw() before this run's plot is first shown.
      const QSignalBlocker blocker(box);
      box->setChecked(false);
    }
  } else {
    columns = std::move(copy);
  }
  rowsCheck->setEnabled(!split);
  xlabelsCheck->setEnabled(!split);
  showplotted(this, [this] { columnsplot(); });
}

void TgraphForm::redraw() {
  if (!columns) return;
  runplot([this] { columnsplot(); });
}

void TgraphForm::columnsplot() {
  cleargraph(grc);
  const bool flip = flipCheck->isChecked();
  grc->flipaxes = flip;
  const bool rowmode = rowsCheck->isChecked();
  if (rowmode)
    plotrows(flip);
  else
    plotcolumns(flip);
  // The positions are whole numbers the reader counts: only the value axis is rounded.
  autoscale(grc, flip, !flip);
  // Bars need room around their positions: 5 positions give an axis from 0 to 6, a full unit
  // beyond the first and the last. This has to follow autoscale(), which would otherwise replace
  // the limits, and setscale() then takes the new ones up.
  if (barsCheck->isChecked()) {
    const int positions = rowmode ? (arr ? arr->numcolumns : 0) : columns->numrows;
    if (flip) {
      grc->yscalestart = 0;
      grc->yscaleend = positions + 1;
    } else {
      grc->xscalestart = 0;
      grc->xscaleend = positions + 1;
    }
    setscale(grc);
  }
  PaintBox1->replot();
}

void TgraphForm::plotcolumns(bool flip) {
  const int n = columns->numcolumns;
  TarrayCol palette;
  makepalette(palette, n, grc->discretecolorscheme);
  setpositionlabels(grc, xlabelsCheck->isChecked(), columns->rownames.mid(0, columns->numrows));

  // A single series is named by the graph's title in the loop below, so the legend starts at two
  // series.
  grc->legend = n > 1;
  QStringList names;
  for (const TcolumnP& column : columns->columnlist)
    names << column->name;
  setserieslegend(grc, names, palette);

  for (int k = 1; k <= n; ++k) {
    // Series count from 1, while columnlist and the palette count from 0.
    const Tcolumn& column = *columns->columnlist[k - 1];
    const Talphacolor colour = palette.at(k - 1);
    if (n == 1) grc->title = column.name;
    TarrayD values = columnvalues(column);
    // Log and averaging are applied before the values reach a builder, so the styles ticked
    // together show the same numbers.
    transformvalues(values, logCheck->isChecked(), avgCheck->isChecked());
    if (silhouetteCheck->isChecked()) addsilhouette(grc, values, 0, colour, flip);
    if (lineCheck->isChecked()) addlineseries(grc, values, 1, colour, Tstrokedash::solid, flip);
    // The symbols and names belong to the rows, the colour to the series, so each value's row
    // number is needed here.
    if (pointsCheck->isChecked()) {
      // A split series takes its values' rows from the copy it was split from.
      const TarrayI rows = sourcecolumns ? splitrows(*sourcecolumns, column) : valuerows(*columns, column);
      const Tvaluerows attributes = rowattributes(sourcecolumns ? *sourcecolumns : *columns, rows);
      addsymbolseries(grc, values, attributes.symbols, attributes.names, 1, colour, flip);
    }
    // k and n give the series' number and the count of series, as bars of several series meet at
    // the same position.
    if (barsCheck->isChecked()) addbarseries(grc, values, 1, k, n, TarrayCol(values.length(), colour), flip);
    if (stepsCheck->isChecked()) addstepseries(grc, values, 1, colour, flip);
    if (stemsCheck->isChecked()) addstemseries(grc, values, 1, colour, flip);
  }
  // The points take their rows' symbols in their series' colours: rows of a Group column get a key
  // of the groups' symbols, in black, as the legend names the colours. Split by its groups, a lone
  // column's series are the groups, and the legend is their key.
  if (pointsCheck->isChecked() && !sourcecolumns)
    addgroupkey(grc, columns->group1nums, columns->group1names, columns->rowsymbols,
                TarrayCol(columns->rowcolors.length(), opaqueblack));
}

void TgraphForm::plotrows(bool flip) {
  // Without a matrix the graph stays empty, while columnsplot() still scales and replots it.
  if (!arr) return;
  const int m = arr->numcolumns;
  setpositionlabels(grc, xlabelsCheck->isChecked(), arr->colnames.mid(0, m));
  for (int r = 1; r <= arr->numrows; ++r) {
    // rowcolors counts rows from 1, the Qt string lists from 0. value() gives an empty string
    // where a list is too short, instead of failing.
    const Talphacolor colour = arr->rowcolors.at(r);
    const QString name = arr->rownames.value(r - 1);
    if (arr->numrows == 1) grc->title = name;
    // One slot more than there are columns, since positions count from 1: 3 columns give 4 slots,
    // with the values in 1 to 3.
    TarrayD values(m + 1, 0.0);
    for (int j = 1; j <= m; ++j)
      values[j] = arr->arr.at(r, j);
    transformvalues(values, logCheck->isChecked(), avgCheck->isChecked());
    if (lineCheck->isChecked()) addlineseries(grc, values, 1, colour, Tstrokedash::solid, flip);
    if (pointsCheck->isChecked()) {
      const QString symbol = arr->rowsymbols.value(r - 1);
      for (int j = 1; j <= m; ++j) {
        // A missing cell is skipped but still uses up its j, so the points after a gap keep their
        // column's position.
        if (ismissing(values[j])) continue;
        if (flip)
          addsymbol(grc, values[j], j, 2, symbol, name, colour);
        else
          addsymbol(grc, j, values[j], 2, symbol, name, colour);
      }
    }
    if (barsCheck->isChecked())
      addbarseries(grc, values, 1, r, arr->numrows, TarrayCol(values.length(), colour), flip);
    if (stepsCheck->isChecked()) addstepseries(grc, values, 1, colour, flip);
    if (stemsCheck->isChecked()) addstemseries(grc, values, 1, colour, flip);
  }
  // A series a row, in its colour and symbol: rows of a Group column get a key of their groups.
  addgroupkey(grc, arr->group1nums, arr->group1names, arr->rowsymbols, arr->rowcolors);
}

}  // namespace lumo
