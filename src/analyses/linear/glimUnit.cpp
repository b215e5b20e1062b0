/*
 * Lets the user fit a generalized linear model to two or three selected columns and shows the
 * curve and a report. execute copies the selection, checks it, gathers the complete cases and fits
 * them; only after a successful fit does it replace columns, data and fit. A change in either list
 * goes through compute, which refits the kept data without reading the sheet again. Both paths use
 * tryfit and end in showfit, while the plot options only redraw. col1, col2 and col3 point into
 * columns, so they must be renewed whenever columns is.
 */
#include "analyses/linear/glimUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/reporttext.h"
#include "app/reportview.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grscale.h"
#include "numlib/descriptivestats.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {
constexpr int curvepoints = 100;

QString g5(double x) { return formatnumber(x, 5); }
QString stop(int x) { return QStringLiteral("<ind x=\"%1\">").arg(x); }

// Value k of a column; a column of texts holds no numbers.
double valueof(const Tcolumn& c, int k) { return k < c.vec.length() ? c.vec[k] : missingvalue; }

// Both name tables follow the order of glimdistrib and glimlink. family() casts a list position to
// the enum and report() uses the enum as an index here, so tables and enums have to change
// together.
const char* const distribnames[] = {"Normal", "Gamma", "Binomial", "Poisson"};
const char* const linknames[] = {"Identity", "Reciprocal", "Log", "Logit"};

}  // namespace

TglimForm::TglimForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  Tplotframe f =
      maketabbedplotframe(this, QStringLiteral("glimForm"), QStringLiteral("Generalized linear model"), 541,
                          409, QStringLiteral("Plot"), QStringLiteral("glm-model.html"));
  PaintBox1 = f.PaintBox1;
  TabControl1 = f.tabs;
  bottomPanel = f.bottomPanel;
  Layout1 = TabControl1->parentWidget();
  QWidget* p = f.optionPanel;
  Label1 = withname(new QLabel(QStringLiteral("Distribution"), p), "Label1");
  distribCombo = withname(new QComboBox(p), "distribCombo");
  for (const char* name : distribnames)
    distribCombo->addItem(QLatin1String(name));
  Label2 = withname(new QLabel(QStringLiteral("Link function"), p), "Label2");
  linkCombo = withname(new QComboBox(p), "linkCombo");
  for (const char* name : linknames)
    linkCombo->addItem(QLatin1String(name));
  for (QWidget* w : {(QWidget*)Label1, (QWidget*)distribCombo, (QWidget*)Label2, (QWidget*)linkCombo})
    f.options->addWidget(w);
  labelsCheck = addoptioncheck(p, f.options, "labelsCheck", "Labels", false);
  flipCheck = addoptioncheck(p, f.options, "flipCheck", "Flip axes", false);
  // The graph's settings belong with the plot's own options here, not in the bottom row.
  graphsetButton = f.graphsetButton;
  bottomPanel->row()->removeWidget(graphsetButton);
  f.options->addWidget(graphsetButton);
  finishoptions(f);
  stats_HTMLText = addreporttab(TabControl1, QStringLiteral("stats_HTMLText"), QStringLiteral("Statistics"));
  TabControl1->setCurrentIndex(0);

  // Connected after the lists are filled, because the first addItem moves the current index from
  // -1 to 0 and would already call compute().
  connect(distribCombo, &QComboBox::currentIndexChanged, this, &TglimForm::distribComboChange);
  connect(linkCombo, &QComboBox::currentIndexChanged, this, &TglimForm::linkComboChange);
  connect(labelsCheck, &QCheckBox::toggled, this, [this] { redraw(); });
  connect(flipCheck, &QCheckBox::toggled, this, [this] { redraw(); });
}

TglimForm::~TglimForm() {
  if (columns && mainForm()) mainForm()->freecolumns(columns);
}

// A list with no current item has index -1, which is taken as its first entry.
Tglimfamily TglimForm::family() const {
  Tglimfamily f;
  f.distrib = static_cast<glimdistrib>(std::max(0, distribCombo->currentIndex()));
  f.link = static_cast<glimlink>(std::max(0, linkCombo->currentIndex()));
  return f;
}

void TglimForm::distribComboChange() { compute(); }
void TglimForm::linkComboChange() { compute(); }

// The result goes into the caller's r and not into fit, so a failed attempt cannot damage the fit
// on show. After a binomial fit the link list stays on logit, also when the user then picks
// another distribution.
bool TglimForm::tryfit(const Tglimdata& d, Tglimresult& r) {
  // A binomial response is always fitted on the logit scale. The switch is the program's own, not a
  // user's choice, so it must not start a second computation.
  if (distribCombo->currentIndex() == static_cast<int>(glimdistrib::binomial)) {
    QSignalBlocker block(linkCombo);
    linkCombo->setCurrentIndex(static_cast<int>(glimlink::logit));
  }
  std::string message;
  // family() has to be read after the switch above, so that the fit uses the link the list now
  // shows.
  if (!glimfit(family(), d, r, message)) {
    // The message is empty when glimfit gave up because Gauss could not solve the equations; no
    // second message is shown then.
    if (!message.empty()) platform::showerror(QString::fromStdString(message));
    err = 1;
    return false;
  }
  err = 0;
  return true;
}

// Reads fit, col1, col2, minx and maxx, so all of them must be set before the call.
void TglimForm::showfit() {
  stats_HTMLText->settext(report());
  columnsplot();
  TabControl1->update();
}

// Until the fit succeeds, copy belongs to this function and has to be handed back on every way
// out: the checks do so through refuse, a failed fit at the end.
void TglimForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  TcolumnsP copy;
  if (!m->getcolumns(copy)) return;
  // The new selection is checked and fitted in full before it replaces the data the window shows,
  // so a refused run leaves a shown window as it was.
  auto refuse = [&](const char* message) {
    platform::showerror(QLatin1String(message));
    m->freecolumns(copy);
  };
  const int ncols = static_cast<int>(copy->columnlist.size());
  if (ncols != 2 && ncols != 3) return refuse("Two or three columns must be selected");
  // The order of the columns gives them their roles: first the predictor, then the response, then
  // the trial counts.
  const Tcolumn& x = *copy->columnlist[0];
  const Tcolumn& y = *copy->columnlist[1];
  const Tcolumn* t = ncols == 3 ? copy->columnlist[2].get() : nullptr;
  // With equal lengths, row k means the same case in every column.
  if (x.nall != y.nall || (t && t->nall != x.nall)) return refuse("Column counts must be equal");
  // A row counts only if it has a value in each selected column. A column of texts yields missing
  // values throughout, so it leaves n at 0 and is refused by the minimum below.
  auto complete = [&](int k) {
    return !ismissing(valueof(x, k)) && !ismissing(valueof(y, k)) && (!t || !ismissing(valueof(*t, k)));
  };
  int n = 0;
  for (int k = 1; k <= x.nall; ++k)
    if (complete(k)) ++n;
  // Two parameters are fitted and the dispersion is divided by N - 2, so with two cases it would
  // be a division by zero.
  if (n < 3) return refuse("At least 3 value pairs must be given");
  Tglimdata candidate;
  candidate.N = n;
  // Cases are numbered from 1 and element 0 is unused, hence the extra element.
  candidate.x = TarrayD(n + 1);
  candidate.y = TarrayD(n + 1);
  if (t) candidate.trials = TarrayI(n + 1);
  // k runs over the sheet rows and i over the complete ones. With five rows and a gap in row 2,
  // rows 1, 3, 4 and 5 become cases 1 to 4.
  for (int k = 1, i = 0; k <= x.nall; ++k)
    if (complete(k)) {
      ++i;
      candidate.x[i] = valueof(x, k);
      candidate.y[i] = valueof(y, k);
      // The cast cuts off decimals: 12.7 trials count as 12.
      if (t) candidate.trials[i] = static_cast<int>(valueof(*t, k));
    }
  // With a single x value, slope and intercept cannot be told apart and the equations of the fit
  // have no unique solution.
  if (stdev(candidate.x) == 0) return refuse("All x values are identical");

  bool fitted = false;
  runguarded(
      [&] {
        Tglimresult r;
        if (!tryfit(candidate, r)) return;
        // The fit has succeeded, so the old columns can go. The col pointers still point into them
        // and are set anew right after the move.
        m->freecolumns(columns);
        columns = std::move(copy);
        col1 = columns->columnlist[0].get();
        col2 = columns->columnlist[1].get();
        col3 = t ? columns->columnlist[2].get() : nullptr;
        havethirdcol = t != nullptr;
        N = n;
        data = std::move(candidate);
        fit = r;
        // Element 0 is not a case; included, it could stretch the range over which the curve is
        // drawn.
        minx = *std::min_element(data.x.begin() + 1, data.x.end());
        maxx = *std::max_element(data.x.begin() + 1, data.x.end());
        showfit();
        fitted = true;
      },
      {}, fpcheck::off);
  // After a successful fit copy was moved from and is empty; otherwise the refused selection is
  // released here.
  if (copy) m->freecolumns(copy);
  if (!fitted) return;
  show();
  bringtofront(this);
}

void TglimForm::compute() {
  if (!columns) return;
  runguarded(
      [this] {
        Tglimresult r;
        if (!tryfit(data, r)) return;
        fit = r;
        showfit();
      },
      {}, fpcheck::off);
}

QString TglimForm::report() const {
  const Tglimfamily f = family();
  // This must stay the same test as in glimfit, which sets phi to 1 for these two distributions
  // and estimates it for the others.
  const bool assumed = f.distrib == glimdistrib::binomial || f.distrib == glimdistrib::poisson;
  QString s = QStringLiteral("<b>Generalized linear model</b><br>");
  s += QLatin1String(distribnames[static_cast<int>(f.distrib)]) + QStringLiteral(" distribution, ") +
       QString::fromLatin1(linknames[static_cast<int>(f.link)]).toLower() + QStringLiteral(" link<br><br>");
  s += QStringLiteral("<b>Dispersion <i>phi</i>:</b>") + stop(100) + g5(fit.phi) +
       (assumed ? QStringLiteral(" (assumed)<br><br>") : QStringLiteral(" (estimated)<br><br>"));
  s += QStringLiteral("<b>Slope <i>a</i>:</b>") + stop(100) + g5(fit.a) + stop(200) +
       QStringLiteral("<b>Std. err. <i>a</i>:</b>") + stop(300) + g5(fit.sea) + QStringLiteral("<br>");
  s += QStringLiteral("<b>Intercept <i>b</i>:</b>") + stop(100) + g5(fit.b) + stop(200) +
       QStringLiteral("<b>Std. err. <i>b</i>:</b>") + stop(300) + g5(fit.seb) + QStringLiteral("<br><br>");
  s += QStringLiteral("<b>Deviance:</b>") + stop(100) + g5(fit.deviance) + QStringLiteral("<br>");
  s += QStringLiteral("<b>Log likelihood:</b>") + stop(100) + g5(fit.loglik) + QStringLiteral("<br>");
  s += QStringLiteral("<b><i>G</i>:</b>") + stop(100) + g5(fit.G) + stop(200) +
       QStringLiteral("<b><i>p</i>(slope=0):</b>") + stop(300) + g5(fit.p) + QStringLiteral("<br>");
  return s;
}

// A negative intercept brings its own sign, so only a positive one gets a plus, and a zero
// intercept is left out: slope 2 with intercept -3 reads 2x-3.
QString TglimForm::equation() const {
  QString L = g5(fit.a) + QStringLiteral("x");
  if (fit.b > 0)
    L += QStringLiteral("+") + g5(fit.b);
  else if (fit.b < 0)
    L += g5(fit.b);
  switch (family().link) {
  case glimlink::identity:
    return QStringLiteral("y = ") + L;
  case glimlink::reciprocal:
    return QStringLiteral("y = 1/(") + L + QStringLiteral(")");
  case glimlink::log:
    return QStringLiteral("y = exp(") + L + QStringLiteral(")");
  case glimlink::logit:
    return QStringLiteral("y = exp(") + L + QStringLiteral(") / (1+exp(") + L + QStringLiteral("))");
  }
  return L;
}

// Serves the check boxes and the graph's own callback, both of which can fire before there is
// anything to draw.
void TglimForm::redraw() {
  if (!columns || !grc) return;
  runguarded([this] { columnsplot(); }, {}, fpcheck::off);
}

void TglimForm::columnsplot() {
  // The first call makes the graph and installs redraw as its callback; later calls empty the same
  // graph and fill it again.
  if (!grc)
    grc = freshplotgraph(PaintBox1, [this] { redraw(); });
  else
    cleargraph(grc);
  const bool flip = flipCheck->isChecked();
  grc->flipaxes = flip;  // the axis titles follow the flip
  grc->xlabeltext = col1->name;
  grc->ylabeltext = col2->name;
  setscale(grc);

  // Every row with both values, also one whose trial count kept it out of the fit.
  const TarrayD x = columnvalues(*col1);
  const TarrayD y = columnvalues(*col2);
  const Tvaluerows rows = rowattributes(*columns, valuerows(*columns, *col1));
  addpoints(grc, x, y, 1, rows.symbols, rows.names, rows.colors, flip);
  addlabels(grc, x, y, blue, rows.names, labelsCheck->isChecked(), flip);

  const Tglimfamily f = family();
  TarrayD cx(curvepoints + 1), cy(curvepoints + 1);
  for (int k = 1; k <= curvepoints; ++k) {
    // The first point falls on minx and the last, with 99/99, on maxx; for a range from 0 to 10
    // the second lies at about 0.101. Without the conversion to double, the integer division would
    // put all points but the last on minx.
    cx[k] = minx + (k - 1) / double(curvepoints - 1) * (maxx - minx);
    // The model is a straight line on the link scale, and the inverse link bends it back to the
    // scale of y. With b = 1, a = 2 and x = 3 the line gives 7, drawn as 7 under identity and as
    // exp(7), about 1097, under log.
    cy[k] = f.linkinvfun(fit.b + fit.a * cx[k]);
  }
  addpolyline(grc, cx, cy, 1, red, Tstrokedash::solid, flip, -1);
  grc->title = equation();
  // Scaling comes after the points and the curve have been added, so that both can count towards
  // the axis ranges.
  autoscale(grc, true, true);
  PaintBox1->replot();
}

}  // namespace lumo
