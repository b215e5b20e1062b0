/*
 * Bins one or more series, draws them as histograms and lists the counts with 95% limits in a
 * grid. execute() copies the selection, splits a lone column by its groups, and derives the bin
 * count and edges from all series pooled, so that they share the same bins. numbins, startbin and
 * endbin are the state that both columnsplot() and fillgrid() read; a change to them has to go
 * through redrawandfill(), or plot and grid would disagree. The check boxes change only the
 * drawing and use redraw(). Both paths stop while err is set.
 */
#include "analyses/plot/histogramUnit.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/mainUnit.h"
#include "app/reporttext.h"
#include "app/resultgrid.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grhistogram.h"
#include "graph/grlines.h"
#include "graph/grpalette.h"
#include "graph/grscale.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

QLabel* addlabel(QWidget* parent, QVBoxLayout* layout, const char* text) {
  auto* label = new QLabel(QLatin1String(text), parent);
  layout->addWidget(label);
  return label;
}

}  // namespace

ThistogramForm::ThistogramForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  Tplotframe f = maketabbedplotframe(this, QStringLiteral("histogramForm"), QStringLiteral("Histogram"), 540,
                                     400, QStringLiteral("Histogram"), QStringLiteral("histogram.html"));
  PaintBox1 = f.PaintBox1;
  bottomPanel = f.bottomPanel;
  graphsetButton = f.graphsetButton;
  TabControl1 = f.tabs;

  addlabel(f.optionPanel, f.options, "Bins:");
  binsSpin = new QSpinBox(f.optionPanel);
  binsSpin->setObjectName(QStringLiteral("binsSpin"));
  // The lower limit of 1 also keeps the division by numbins in fillgrid() from meeting a zero.
  binsSpin->setRange(1, 1000);
  binsSpin->setValue(1);
  f.options->addWidget(binsSpin);
  addlabel(f.optionPanel, f.options, "Start:");
  startEdit = new QLineEdit(f.optionPanel);
  startEdit->setObjectName(QStringLiteral("startEdit"));
  f.options->addWidget(startEdit);
  addlabel(f.optionPanel, f.options, "End:");
  endEdit = new QLineEdit(f.optionPanel);
  endEdit->setObjectName(QStringLiteral("endEdit"));
  f.options->addWidget(endEdit);
  confidenceCheck = addoptioncheck(f.optionPanel, f.options, "confidenceCheck", "95% confidence", false);
  normalCheck = addoptioncheck(f.optionPanel, f.options, "normalCheck", "Fit normal", false);
  kernelCheck = addoptioncheck(f.optionPanel, f.options, "kernelCheck", "Kernel density", false);
  flipCheck = addoptioncheck(f.optionPanel, f.options, "flipCheck", "Flip axes", false);
  bihistogramCheck = addoptioncheck(f.optionPanel, f.options, "bihistogramCheck", "Bihistogram", false);
  finishoptions(f);

  TMSFMXGrid1 = addgridtab(TabControl1, QStringLiteral("TMSFMXGrid1"), QStringLiteral("Numbers"));
  TMSFMXGrid1->setfixedrows(1);

  grc = PaintBox1->graph();
  connect(binsSpin, &QSpinBox::valueChanged, this, &ThistogramForm::binsSpinChange);
  // The edges act when editing is finished, so that a half-typed number draws nothing.
  connect(startEdit, &QLineEdit::editingFinished, this, &ThistogramForm::startEditChange);
  connect(endEdit, &QLineEdit::editingFinished, this, &ThistogramForm::endEditChange);
  for (QCheckBox* box : {confidenceCheck, normalCheck, kernelCheck, flipCheck, bihistogramCheck})
    connect(box, &QCheckBox::toggled, this, &ThistogramForm::redraw);
}

ThistogramForm::~ThistogramForm() {
  if (TmainForm* m = mainForm()) m->freecolumns(columns);
}

void ThistogramForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  // Cleared at the start of each run, or one refused selection would block the plots of all later
  // ones.
  err = false;
  m->freecolumns(columns);
  grc = freshplotgraph(PaintBox1, [this] { redraw(); });
  TcolumnsP temp;
  if (!takedatacolumns(temp)) {
    hide();
    return;
  }
  // A lone column becomes one series per group. The unsplit copy can go at once, as nothing here
  // looks up the rows of the values.
  if (temp->numcolumns < 2) {
    m->getgroups_ascolumns(temp, columns);
    m->freecolumns(temp);
  } else {
    columns = std::move(temp);
  }
  for (const TcolumnP& column : columns->columnlist)
    if (column->nall < 2) {
      platform::showerror(QStringLiteral("Need more than one value for histogram"));
      // columns still holds the refused copy at this point, so it is err that keeps the option
      // handlers from drawing it.
      err = true;
      hide();
      return;
    }

  TarrayD pooled(1, 0.0);
  {
    std::ptrdiff_t n = 0;
    for (const TcolumnP& column : columns->columnlist)
      n += column->n;
    // One slot more than the sum of the known values, because indices start at 1 and slot 0 stays
    // unused: series of 3 and 4 values fill slots 1 to 7 of 8.
    pooled.setlength(n + 1, 0.0);
    std::ptrdiff_t k = 0;
    for (const TcolumnP& column : columns->columnlist) {
      const TarrayD known = knownvalues(*column);
      for (std::ptrdiff_t i = 1; i < known.length(); ++i)
        pooled[++k] = known[i];
    }
  }
  double lo = 2147483647.0, hi = -2147483647.0;
  for (std::ptrdiff_t i = 1; i < pooled.length(); ++i) {
    lo = std::min(lo, pooled[i]);
    hi = std::max(hi, pooled[i]);
  }
  // Setting a control's value in code fires no edit: the handlers' reading is done here, as a
  // user's change would.
  {
    const QSignalBlocker b1(binsSpin), b2(startEdit), b3(endEdit);
    binsSpin->setValue(histogrambins(pooled));
    startEdit->setText(QString::fromStdString(formatg(lo)));
    endEdit->setText(QString::fromStdString(formatg(hi)));
  }
  // Read back from the controls instead of kept from the calculation: the spin box holds the count
  // within 1 to 1000, and the edges become exactly the numbers shown in the text.
  numbins = binsSpin->value();
  readedge(startEdit, startbin);
  readedge(endEdit, endbin);

  const bool two = columns->columnlist.size() == 2;
  // The mirrored form needs exactly two series. The tick is removed as well as disabled, because
  // columnsplot() draws the zero line from the box's state alone.
  if (!two) {
    const QSignalBlocker blocker(bihistogramCheck);
    bihistogramCheck->setChecked(false);
  }
  bihistogramCheck->setEnabled(two);
  showplotted(this, [this] {
    columnsplot();
    fillgrid();
  });
}

// Reads the whole trimmed text as a number with the decimal separator in use. On failure edge is
// not touched, which lets the handlers pass startbin and endbin directly and keep the last good
// value.
bool ThistogramForm::readedge(const QLineEdit* edit, double& edge) const {
  double v;
  if (!strictstrtofloat(edit->text().trimmed().toStdString(), decimalseparator(), v)) return false;
  edge = v;
  return true;
}

void ThistogramForm::binsSpinChange() {
  // numbins has to be updated first, since both the plot and the grid take it from the member and
  // not from the spin box.
  numbins = binsSpin->value();
  redrawandfill();
}

void ThistogramForm::startEditChange() {
  // A text that is no number leaves the edge as it was, and nothing is redrawn.
  if (readedge(startEdit, startbin)) redrawandfill();
}

void ThistogramForm::endEditChange() {
  if (readedge(endEdit, endbin)) redrawandfill();
}

// Leaves the grid as it is: its counts and limits depend on the bins and the data, not on the
// check boxes.
void ThistogramForm::redraw() {
  if (!columns || err) return;
  runplot([this] { columnsplot(); });
}

void ThistogramForm::redrawandfill() {
  if (!columns || err) return;
  runplot([this] {
    columnsplot();
    fillgrid();
  });
}

void ThistogramForm::columnsplot() {
  if (err || !columns) return;
  cleargraph(grc);
  grc->xlabeltext.clear();
  grc->ylabeltext = QStringLiteral("Frequency");
  // Mirrored counts read as positive.
  grc->absolutey = true;
  setscale(grc);
  const bool flip = flipCheck->isChecked();
  grc->flipaxes = flip;
  const int count = static_cast<int>(columns->columnlist.size());
  seriespalette(grc, *columns);  // addhistogram takes each series colour from the same scheme
  const bool bihistogram = bihistogramCheck->isChecked() && count == 2;
  for (int i = 1; i <= count; ++i) {
    // Fresh copies for each series, so whatever the call does to them reaches neither the members
    // nor the next series.
    double start = startbin, end = endbin;
    addhistogram(grc, knownvalues(*columns->columnlist[i - 1]), i - 1, count, 0, numbins, start, end,
                 normalCheck->isChecked(), kernelCheck->isChecked(), flip, confidenceCheck->isChecked(),
                 bihistogram && i == 2);
  }
  autoscale(grc, true, true);
  // Marks the zero line from which the two histograms grow apart. It spans the full axis, so it
  // can be drawn only once autoscale() has set the limits; under flip the counts lie along x and
  // the line is vertical.
  if (bihistogramCheck->isChecked()) {
    if (flip)
      addline(grc, 0, grc->yscalestart, 0, grc->yscaleend, 1, opaqueblack, Tstrokedash::solid, -1);
    else
      addline(grc, grc->xscalestart, 0, grc->xscaleend, 0, 1, opaqueblack, Tstrokedash::solid, -1);
  }
  PaintBox1->replot();
}

void ThistogramForm::fillgrid() {
  if (err || !columns) return;
  const int count = static_cast<int>(columns->columnlist.size());
  Tresultgrid& grid = *TMSFMXGrid1;
  grid.beginupdate();
  // Columns first, then rows: two edge columns plus three per series, and a header row above the
  // bins. Two series and 10 bins make 8 columns and 11 rows.
  grid.setsize(3 * count + 2, numbins + 1);
  grid.clearcells();
  grid.setcell(0, 0, QStringLiteral("Bin start"));
  grid.setcell(1, 0, QStringLiteral("Bin end"));
  // Edges 0 and 10 with 5 bins give a width of 2, so row 1 reads 0 to 2 and row 5 reads 8 to 10.
  const double width = (endbin - startbin) / numbins;
  for (int r = 1; r <= numbins; ++r) {
    grid.setcell(0, r, formatnumber(startbin + (r - 1) * width, 5));
    grid.setcell(1, r, formatnumber(startbin + r * width, 5));
  }
  for (int i = 1; i <= count; ++i) {
    const Tcolumn& column = *columns->columnlist[i - 1];
    // Series 1 takes columns 2 to 4 and series 2 columns 5 to 7, each as count, lower and upper
    // limit.
    grid.setcell(3 * i - 1, 0, column.name);
    grid.setcell(3 * i, 0, QStringLiteral("95% CI lo"));
    grid.setcell(3 * i + 1, 0, QStringLiteral("95% CI hi"));
    // With no spread between the edges there are no bins to count in.
    if (startbin == endbin) continue;
    const TarrayD known = knownvalues(column);
    const std::int64_t n = known.length() - 1;
    // Bins are numbered from 1 and histogrambin() gives 0 for a value that has no bin, which is
    // then not counted. The extra slot lets the bin number serve as the index.
    std::vector<std::int64_t> d(static_cast<std::size_t>(numbins) + 1, 0);
    for (std::ptrdiff_t k = 1; k <= n; ++k)
      if (const std::int32_t b = histogrambin(known[k], numbins, startbin, endbin))
        ++d[static_cast<std::size_t>(b)];
    for (int r = 1; r <= numbins; ++r) {
      double lower, upper;
      // n is the number of known values in the series, including those outside the edges, so
      // narrowing the edges does not change the total behind the limits.
      countlimits(d[static_cast<std::size_t>(r)], n, lower, upper);
      grid.setcell(3 * i - 1, r, QString::number(d[static_cast<std::size_t>(r)]));
      grid.setcell(3 * i, r, formatnumber(lower, 5));
      grid.setcell(3 * i + 1, r, formatnumber(upper, 5));
    }
  }
  grid.endupdate();
}

}  // namespace lumo
