/*
 * Turns samples into a normal probability plot with a table and a correlation report. execute()
 * takes the selection, splits a lone column by its groups and ends in columnsplot(), which fills
 * graph, table and report in one pass over the series. A replot of the graph comes back through
 * redraw() to the same columnsplot(), so everything is computed again from the copies held in
 * columns and sourcecolumns. The window keeps those copies until release() hands them back to the
 * main form.
 */
#include "analyses/plot/normprobUnit.h"

#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/mainUnit.h"
#include "app/reporttext.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grlines.h"
#include "graph/groverlays.h"
#include "graph/grpalette.h"
#include "graph/grscale.h"
#include "numlib/descriptivestats.h"
#include "numlib/distributions.h"
#include "platform/dialogs.h"

namespace lumo {

TnormprobForm::TnormprobForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  Tplotframe f =
      maketabbedplotframe(this, QStringLiteral("normprobForm"), QStringLiteral("Normal probability plot"),
                          540, 409, QStringLiteral("Graph"), QStringLiteral("normprob.html"));
  PaintBox1 = f.PaintBox1;
  bottomPanel = f.bottomPanel;
  graphsetButton = f.graphsetButton;
  TabControl1 = f.tabs;
  // The window has no options: its column holds the report.
  f.options->setContentsMargins(10, 20, 0, 10);
  TMSFMXHTMLText1 = new Treportview(f.optionPanel);
  TMSFMXHTMLText1->setObjectName(QStringLiteral("TMSFMXHTMLText1"));
  f.options->addWidget(TMSFMXHTMLText1, 1);

  TMSFMXGrid = addgridtab(TabControl1, QStringLiteral("TMSFMXGrid"), QStringLiteral("Numbers"));
  TMSFMXGrid->setsize(2, 100);
  TMSFMXGrid->setfixedrows(1);
  grc = PaintBox1->graph();
}

TnormprobForm::~TnormprobForm() { release(); }

// Runs both before a new selection is taken and on destruction; without a main form there is
// nothing to hand the copies to, so it does nothing.
void TnormprobForm::release() {
  TmainForm* m = mainForm();
  if (!m) return;
  m->freecolumns(columns);
  m->freecolumns(sourcecolumns);
}

void TnormprobForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  release();
  grc = freshplotgraph(PaintBox1, [this] { redraw(); });
  TcolumnsP temp;
  if (!takedatacolumns(temp)) {
    hide();
    return;
  }
  // A lone column may carry groups, so it is split; two or more columns are plotted as they are.
  groupdata = temp->numcolumns < 2;
  if (groupdata) {
    m->getgroups_ascolumns(temp, columns);
    // A split into one series is no split: the series keeps the column's own name.
    if (columns->columnlist.size() == 1) {
      m->freecolumns(columns);
      groupdata = false;
    }
  }
  // After a real split the original block is kept too, because columnsplot() traces the series'
  // values back to its rows.
  if (groupdata)
    sourcecolumns = std::move(temp);
  else
    columns = std::move(temp);
  showplotted(this, [this] { columnsplot(); });
}

void TnormprobForm::redraw() {
  // The graph can ask for a replot while no data is held, for instance after a cancelled
  // selection.
  if (!columns) return;
  runplot([this] { columnsplot(); });
}

void TnormprobForm::columnsplot() {
  cleargraph(grc);
  grc->xlabeltext = QStringLiteral("Normal order statistic medians");
  grc->ylabeltext = QStringLiteral("Sample values");
  const int count = static_cast<int>(columns->columnlist.size());
  const TarrayCol palette = seriespalette(grc, *columns);
  setscale(grc);

  TMSFMXGrid->beginupdate();
  TMSFMXGrid->setcolcount(2 * count);
  TMSFMXGrid->clearcells();
  QString report = QStringLiteral("<b>Correlation coefficient</b><br><br>");
  const Tcolumns& rowsource = groupdata ? *sourcecolumns : *columns;
  for (int s = 1; s <= count; ++s) {
    const Tcolumn& column = *columns->columnlist[s - 1];
    TarrayI index;
    TarrayD y = knownvalues(column, &index);
    // The arrays count from 1 and leave element 0 unused, so the number of values is the length
    // less one.
    const int n = static_cast<int>(y.length()) - 1;
    // One row more than the values, for the header; the grid only grows here, so a shorter series
    // cannot cut off a longer one before it.
    if (TMSFMXGrid->rowcount() < n + 1) TMSFMXGrid->setrowcount(n + 1);
    // Series s owns two neighbouring grid columns, counted from 0: series 1 has 0 and 1, series 2
    // has 2 and 3.
    TMSFMXGrid->setcell(2 * s - 2, 0, QStringLiteral("NOSM"));
    TMSFMXGrid->setcell(2 * s - 1, 0, column.name);

    // Each sorted value keeps the row it came from, for its symbol, colour and name.
    const TarrayI all = groupdata ? splitrows(rowsource, column) : valuerows(rowsource, column);
    TarrayD rows(n + 1, 0.0);
    for (int i = 1; i <= n; ++i)
      rows[i] = all.at(index[i]);
    // Sorts y and carries the row numbers along, so that rows[i] still belongs to y[i]. The row
    // numbers travel as doubles and are cast back to integers for the lookup of symbols.
    sortpair(n, y, rows);
    TarrayD m(n + 1, 0.0);
    for (int i = 1; i <= n; ++i) {
      m[i] = normalscore(orderstatmedian(i, n));
      TMSFMXGrid->setcell(2 * s - 2, i, formatnumber(m[i], 6));
      TMSFMXGrid->setcell(2 * s - 1, i, formatnumber(y[i], 6));
    }

    // One value has no spread, so it gets N/A in the report and no line, but its point is still
    // drawn.
    bool available = n > 1;
    double sx = 0, sy = 0, slope = 0, intercept = 0;
    if (available) {
      sx = stdev(m);
      if (sx == 0) {
        platform::showerror(QStringLiteral("Zero standard deviation on X"));
        available = false;
      }
      sy = stdev(y);
      // A constant sample ends here; without this test the correlation below would divide by zero.
      if (sy == 0) {
        platform::showerror(QStringLiteral("Zero standard deviation on Y"));
        available = false;
      }
      if (available) {
        // The line is not a least squares fit: its slope is the ratio of the standard deviations
        // and it passes through both means. With sx 0.8, sy 4, mean(m) 0 and mean(y) 10 the slope
        // is 5 and the intercept 10.
        slope = sy / sx;
        intercept = mean(y) - slope * mean(m);
      }
    }
    const Talphacolor colour = count == 1 ? Talphacolor(0xFFFF0000) : palette.at(s - 1);
    report += column.name + QStringLiteral("<ind x=\"80\">");
    report += available ? formatnumber(covariance(m, y, n) / (sx * sy), 4) : QStringLiteral("N/A");
    report += QStringLiteral("<br>");
    if (available) {
      // m ascends with i, so its ends are the line's.
      addline(grc, m[1], intercept + slope * m[1], m[n], intercept + slope * m[n], 2, colour,
              Tstrokedash::solid, -1);
    }
    if (groupdata) {
      adddots(grc, m, y, colour, false);
    } else {
      TarrayI pointrows(n + 1, 0);
      for (int i = 1; i <= n; ++i)
        pointrows[i] = static_cast<int>(rows[i]);
      const Tvaluerows a = rowattributes(rowsource, pointrows);
      addpoints(grc, m, y, 1, a.symbols, a.names, a.colors, false);
    }
  }
  // Split by groups, each group is a series of the legend; otherwise the points wear their rows'
  // symbols and colours and the key tells the groups apart.
  if (!groupdata)
    addgroupkey(grc, columns->group1nums, columns->group1names, columns->rowsymbols, columns->rowcolors);
  TMSFMXGrid->endupdate();
  TMSFMXHTMLText1->settext(report);
  autoscale(grc, true, true);
  PaintBox1->replot();
}

}  // namespace lumo
