/*
 * Builds the plot and numbers tabs of the series windows, reduces columns to one-based arrays
 * without missing cells, and draws such arrays in a chosen style. addspectrumtabs is addplottabs
 * with a grid of value labels as its one option widget, and addcaptionedvalue then appends rows to
 * that grid. selectedseries and presentvalues both count the usable cells first, then size their
 * arrays and fill them by the same test, so count and contents agree.
 */
#include "analyses/common/seriesparts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QTabWidget>

#include "app/resultgrid.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"

namespace lumo {

Tspectrumtabs addspectrumtabs(QTabWidget* tabs, QWidget* owner, const QString& xtitle,
                              const QString& ytitle) {
  auto* results = new QWidget;
  auto* labels = new QGridLayout(results);
  labels->setContentsMargins(0, 0, 0, 0);
  Tspectrumtabs t = addplottabs(tabs, owner, xtitle, ytitle, {results});
  // Set after the call, because addplottabs returns labels as null.
  t.labels = labels;
  t.grid->setcolcount(2);
  return t;
}

Tspectrumtabs addplottabs(QTabWidget* tabs, QWidget* owner, const QString& xtitle, const QString& ytitle,
                          std::initializer_list<QWidget*> options) {
  Tspectrumtabs t{};
  t.graph =
      addgraphtab(tabs, owner, QStringLiteral("PaintBox1"), QStringLiteral("Plot"), options, t.settings);
  // A tab just added is the last one, so each name must be given before the next tab is added.
  tabs->widget(tabs->count() - 1)->setObjectName(QStringLiteral("TabItemPlot"));
  t.grid = addgridtab(tabs, QStringLiteral("TMSFMXGrid1"), QStringLiteral("Numbers"));
  tabs->widget(tabs->count() - 1)->setObjectName(QStringLiteral("TabItemNumbers"));
  t.grid->setfixedcols(0);
  tabs->setCurrentIndex(0);
  // The context exists from the start, so that "Graph settings" works before the first plot.
  grcontextP grc = t.graph->graph();
  grc->axes = true;
  grc->xlabeltext = xtitle;
  grc->ylabeltext = ytitle;
  return t;
}

QLabel* addcaptionedvalue(QGridLayout* layout, const char* caption, const char* name) {
  auto* c = new QLabel(QLatin1String(caption));
  QFont f = c->font();
  f.setBold(true);
  c->setFont(f);
  auto* value = withname(new QLabel, name);
  // The row count is the first free row. An empty grid layout already reports one row, so the
  // first caption goes into row 1.
  const int row = layout->rowCount();
  layout->addWidget(c, row, 0);
  layout->addWidget(value, row, 1);
  return value;
}

const char* selectedseries(const Tcolumns& columns, std::int32_t maxpairs, const char* toomany, TarrayD& t,
                           TarrayD& x, std::int32_t& n) {
  // An index past the end of the stored cells counts as missing instead of being read.
  auto value = [](const Tcolumn& c, std::int32_t i) { return i < c.vec.length() ? c.vec[i] : missingvalue; };
  const Tcolumn& first = *columns.columnlist[0];
  const Tcolumn* second = columns.numcolumns == 2 ? columns.columnlist[1].get() : nullptr;
  // This refusal leaves n, t and x untouched; the two further down have already set n to the
  // count.
  if (second && first.nall != second->nall) return "Equal number of values in the two columns required";
  auto present = [&](std::int32_t i) {
    return second ? !ismissing(value(first, i)) && !ismissing(value(*second, i))
                  : !ismissing(value(first, i));
  };
  n = 0;
  for (std::int32_t i = 1; i <= first.nall; ++i)
    if (present(i)) ++n;
  // The limit holds for two columns only; a single column of any length passes.
  if (second && n > maxpairs) return toomany;
  if (n < 2) return "More than one value pair must be given";
  t = TarrayD(n + 1);
  x = TarrayD(n + 1);
  for (std::int32_t i = 1, k = 0; i <= first.nall; ++i)
    if (present(i)) {
      ++k;
      // A single column 4, blank, 9 gives t = 1, 3 and x = 4, 9 with n = 2, so the gap shows in t.
      t[k] = second ? value(first, i) : i;
      x[k] = second ? value(*second, i) : value(first, i);
    }
  return nullptr;
}

TarrayD presentvalues(const Tcolumn& column, std::int32_t& n) {
  n = 0;
  for (std::int32_t i = 1; i <= column.nall && i < column.vec.length(); ++i)
    if (!ismissing(column.vec[i])) ++n;
  TarrayD values(n + 1);
  for (std::int32_t i = 1, k = 0; i <= column.nall && i < column.vec.length(); ++i)
    if (!ismissing(column.vec[i])) values[++k] = column.vec[i];
  return values;
}

QComboBox* plotstylecombo() {
  auto* combo = withname(new QComboBox, "plotCombo");
  // The order must match the plotstyle numbers, since addstyledseries takes the item's index as
  // its style.
  combo->addItems({QStringLiteral("Line"), QStringLiteral("Bars"), QStringLiteral("Points")});
  combo->setCurrentIndex(plotstyleline);
  return combo;
}

void addstyledseries(grcontextP grc, const TarrayD& values, std::int32_t offset, int style,
                     Talphacolor colour, std::int32_t series, std::int32_t seriescount) {
  switch (style) {
  case plotstylebars:
    // The colour array is as long as values, element 0 included, so that each bar finds its colour
    // at its own index.
    addbarseries(grc, values, offset, series, seriescount, TarrayCol(values.length(), colour), false);
    break;
  case plotstylepoints:
    adddotseries(grc, values, offset, colour, false);
    break;
  // Any other number, such as the -1 of a combo with nothing chosen, also draws the line.
  default:
    addlineseries(grc, values, offset, colour, Tstrokedash::solid, false);
  }
}

double presentmean(const TarrayD& v, std::int32_t first, std::int32_t last, std::int32_t& count) {
  count = 0;
  double pivot = 0, sum = 0;
  for (std::int32_t i = first; i <= last; ++i) {
    const double x = v[i];
    if (ismissing(x)) continue;
    // The first present value becomes the pivot and adds 0 itself. For 5, 7, 9 the offsets 0, 2, 4
    // sum to 6, and the mean is 5 + 6/3 = 7.
    if (count++ == 0) pivot = x;
    sum += x - pivot;
  }
  // The test avoids a division by 0 when all cells are missing or last lies before first.
  return count > 0 ? pivot + sum / count : 0;
}

}  // namespace lumo
