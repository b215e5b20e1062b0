/*
 * Fits the checked curve to the complete pairs of two selected columns and shows its parameters,
 * goodness of fit, graph and, on request, bootstrap intervals. execute() checks the selection,
 * stores the pairs and their ranges, clears the last result and calls compute(), which the model
 * buttons and two of the check boxes call too. compute() leaves the fit in a to d, fiteq_ and
 * fitzero_, and the title, the plot and the bootstrap read these, not the buttons. bootstrap()
 * works on copies in a pool task and hands its limits to showbootstrap(), which sets banded_ and
 * replots. The value arrays are used from index 1.
 */
#include "analyses/curvefit/nonlinearUnit.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

#include "analyses/common/valuepairs.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/windoworder.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grcontext.h"
#include "graph/grscale.h"
#include "numlib/descriptivestats.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {
namespace nonlinearunit {
// Number of x positions of both the drawn curve and the bootstrap band. columnsplot() draws conflo
// and confhi against the x grid it makes itself, so the two counts must stay the same.
constexpr int curvepoints = 200;
}  // namespace nonlinearunit

// The order is fixed by the curve constants: checkedmodel() passes a button's index straight to
// fitcurve() as the model number, so a caption moved here would name another model.
const char* const modelcaptions[curvemodelcount] = {
    "Linear (slope and intercept)",   "Quadratic (2nd order polynomial)",
    "Power (allometric equation)",    "Exponential (increase or decay)",
    "von Bertalanffy (growth model)", "Michaelis-Menten",
    "Logistic (sigmoidal)",           "Gompertz (growth model)",
    "Gaussian (normal distribution)", "Hill's equation (sigmoidal)"};

namespace nonlinearunit {
QString g(double x, int digits) { return QString::fromStdString(formatg(x, digits, 2)); }
QString g5(double x) { return g(x, 5); }
}  // namespace nonlinearunit

// Hands the same pointer back with its own type, so that a widget can be created, named and stored
// in one expression.
template <class W>
W* named(W* w, const QString& name) {
  w->setObjectName(name);
  return w;
}

QLabel* newlabel(QWidget* parent, const char* name, const char* caption = "") {
  return named(new QLabel(QLatin1String(caption), parent), QLatin1String(name));
}

// " + v" or " - |v|" for a term that is written whatever its value; a zero is " - 0".
QString constantterm(double v) {
  return v > 0 ? " + " + nonlinearunit::g5(v) : " - " + nonlinearunit::g5(std::fabs(v));
}

// The row attributes from block row `offset` + 1 on, so that value k of a column takes entry k - 1.
QStringList fromrow(const QStringList& list, int offset) { return offset > 0 ? list.mid(offset) : list; }

}  // namespace

// The signals are connected at the very end, so checking the first model button while the window
// is being built starts no fit.
TnonlinearForm::TnonlinearForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setObjectName(QStringLiteral("nonlinearForm"));
  setWindowTitle(QStringLiteral("Nonlinear fit"));
  // Closing destroys the form, so the column copy is given back in the destructor and a running
  // bootstrap ends there.
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_QuitOnClose, false);
  resize(800, 497);

  auto* content = named(new QWidget(this), "Layout1");
  PaintBox1 = named(new Tgraphbox(this, content), "PaintBox1");
  auto* panel = named(new QWidget(content), "rightPanel");
  // 296 pixels, which leaves 504 of the window's 800 to the graph, the width of the first bitmap
  // below.
  panel->setFixedWidth(800 - 504);
  auto* pl = new QVBoxLayout(panel);

  GroupBox1 = named(new QGroupBox(QStringLiteral("Model equation"), panel), "GroupBox1");
  auto* gl = new QVBoxLayout(GroupBox1);
  for (int i = 0; i < curvemodelcount; ++i) {
    RadioButton[i] = named(new QRadioButton(QString::fromUtf8(modelcaptions[i]), GroupBox1),
                           QStringLiteral("RadioButton%1").arg(i + 1));
    gl->addWidget(RadioButton[i]);
  }
  RadioButton[0]->setChecked(true);
  pl->addWidget(GroupBox1);

  zeroCheck = named(new QCheckBox(QStringLiteral("Zero constant"), panel), "zeroCheck");
  confCheck = named(new QCheckBox(QStringLiteral("95% confidence"), panel), "confCheck");
  pl->addWidget(zeroCheck);
  pl->addWidget(confCheck);

  auto* results = new QGridLayout;
  Label1 = newlabel(panel, "Label1", "a:");
  Label2 = newlabel(panel, "Label2", "b:");
  Label3 = newlabel(panel, "Label3", "c:");
  Label5 = newlabel(panel, "Label5", "d:");
  aLabel = newlabel(panel, "aLabel");
  bLabel = newlabel(panel, "bLabel");
  cLabel = newlabel(panel, "cLabel");
  dLabel = newlabel(panel, "dLabel");
  aconfLabel = newlabel(panel, "aconfLabel");
  bconfLabel = newlabel(panel, "bconfLabel");
  cconfLabel = newlabel(panel, "cconfLabel");
  dconfLabel = newlabel(panel, "dconfLabel");
  // Grid row r holds caption, value and interval of one parameter, a to d. The caption of d is
  // Label5, because Label4 and Label6 belong to the criteria line.
  QLabel* rows[4][3] = {{Label1, aLabel, aconfLabel},
                        {Label2, bLabel, bconfLabel},
                        {Label3, cLabel, cconfLabel},
                        {Label5, dLabel, dconfLabel}};
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 3; ++k)
      results->addWidget(rows[r][k], r, k);
  for (QLabel* l : {aconfLabel, bconfLabel, cconfLabel, dconfLabel})
    l->setVisible(false);
  results->setColumnStretch(2, 1);
  pl->addLayout(results);

  auto* criteria = new QHBoxLayout;
  Label4 = newlabel(panel, "Label4", "Akaike ICc:");
  aicLabel = newlabel(panel, "aicLabel");
  Label6 = newlabel(panel, "Label6", "R^2:");
  R2Label = newlabel(panel, "R2Label");
  for (QLabel* l : {Label4, aicLabel, Label6, R2Label})
    criteria->addWidget(l);
  criteria->addStretch(1);
  pl->addLayout(criteria);

  labelsCheck = named(new QCheckBox(QStringLiteral("Labels"), panel), "labelsCheck");
  pl->addWidget(labelsCheck);
  graphsetButton = PaintBox1->makesettingsbutton(panel);
  pl->addWidget(graphsetButton);
  pl->addStretch(1);

  auto* cl = new QHBoxLayout(content);
  cl->setContentsMargins(0, 0, 0, 0);
  cl->addWidget(PaintBox1, 1);
  cl->addWidget(panel);

  bottomPanel = new Tbottompanel(this, content, QStringLiteral("nonlinearfit.html"));
  TMSFMXProgressBar1 = bottomPanel->progressbar(QStringLiteral("TMSFMXProgressBar1"));
  task_ = std::make_unique<Tpooltask>(this, processing, TMSFMXProgressBar1);
  task_->addstopbutton();
  bottomPanel->copyhandler = [this] { copyButtonClick(); };
  auto* main = new QVBoxLayout(this);
  main->setContentsMargins(0, 0, 0, 0);
  main->setSpacing(0);
  main->addWidget(content, 1);
  main->addWidget(bottomPanel);

  grc = PaintBox1->graph();
  grc->bitmap = QImage(504, 457, QImage::Format_ARGB32_Premultiplied);
  grc->bitmap.fill(Qt::white);
  grc->axes = true;
  grc->filledpoly = true;
  grc->plotcallback = [this] { columnsplot(); };

  // A change of model toggles two buttons, the one going off and the one coming on.
  // RadioButtonChange() looks at checked so that the fit runs once, for the new model.
  for (int i = 0; i < curvemodelcount; ++i)
    connect(RadioButton[i], &QRadioButton::toggled, this,
            [this, i](bool checked) { RadioButtonChange(i, checked); });
  connect(zeroCheck, &QCheckBox::toggled, this, &TnonlinearForm::zeroCheckChange);
  connect(confCheck, &QCheckBox::toggled, this, &TnonlinearForm::confCheckChange);
  connect(labelsCheck, &QCheckBox::toggled, this, &TnonlinearForm::labelsCheckChange);
}

// The order matters: the task goes first because its hand-over uses this form, then the callback
// that captured it. PaintBox1 is a child widget and still exists here, as children are destroyed
// after this body.
TnonlinearForm::~TnonlinearForm() {
  task_.reset();
  grc->plotcallback = nullptr;
  if (columns && mainForm()) mainForm()->freecolumns(columns);
}

int TnonlinearForm::checkedmodel() const {
  for (int i = 0; i < curvemodelcount; ++i)
    if (RadioButton[i]->isChecked()) return i;
  return 0;
}

// Checks a fresh copy of the selection and takes it over once it has passed. A refusal frees both
// the new and the stored columns, sets N to 0 and hides the window, so compute() has nothing old
// to work on. If getcolumns() returns false, the stored pairs stay, though a running bootstrap has
// been stopped.
void TnonlinearForm::execute() {
  // A bootstrap of the last pairs is no longer wanted.
  task_->stop();
  TmainForm* m = mainForm();
  if (!m) return;
  TcolumnsP copy;
  if (!m->getcolumns(copy)) return;
  // Without a message the failure has shown its own.
  auto refuse = [&](const char* message) {
    if (message) platform::showerror(QLatin1String(message));
    m->freecolumns(copy);
    m->freecolumns(columns);
    // Both point into the columns just freed.
    col1 = col2 = nullptr;
    vec1 = TarrayD();
    vec2 = TarrayD();
    N = 0;
    fitted_ = false;
    hide();
  };
  // A column of texts holds no values to pair; one of numbers typed as text is refused.
  if (!droptextcolumns(*copy)) return refuse(nullptr);
  if (copy->columnlist.size() != 2) return refuse("Two columns not selected");
  // The move further down hands over the same column objects, so these pointers stay good as col1
  // and col2.
  Tcolumn *x = copy->columnlist[0].get(), *y = copy->columnlist[1].get();
  if (x->nall != y->nall) return refuse("Column counts must be equal");
  TarrayD xs, ys;
  const int n = completepairs(*x, *y, xs, ys);
  if (n < 3) return refuse("At least 3 value pairs must be given");
  if (stdev(xs) == 0) return refuse("All x values are identical");

  m->freecolumns(columns);
  columns = std::move(copy);
  col1 = x;
  col2 = y;
  vec1 = std::move(xs);
  vec2 = std::move(ys);
  N = n;
  // Starting from the first pair gives the true range wherever the data lie: y values 5, 7, 6 give
  // 5 and 7, while a start from 0 would give a miny of 0.
  minx = maxx = vec1[1];
  miny = maxy = vec2[1];
  for (int i = 2; i <= N; ++i) {
    minx = std::min(minx, vec1[i]);
    maxx = std::max(maxx, vec1[i]);
    miny = std::min(miny, vec2[i]);
    maxy = std::max(maxy, vec2[i]);
  }
  // A fit of earlier data must not stand for these if the model refuses them.
  fitted_ = false;
  banded_ = false;
  for (QLabel* l : {aLabel, bLabel, cLabel, dLabel, aicLabel, R2Label})
    l->clear();
  for (QLabel* l : {aconfLabel, bconfLabel, cconfLabel, dconfLabel})
    l->setVisible(false);
  // Emptied here because columnsplot() returns at once while fitted_ is false, and the old curve
  // would stay on screen if the model refuses the new pairs.
  cleargraph(grc);
  PaintBox1->replot();
  compute();
  show();
  bringtofront(this);
}

void TnonlinearForm::RadioButtonChange(int, bool checked) {
  if (checked) compute();
}
void TnonlinearForm::zeroCheckChange() { compute(); }
void TnonlinearForm::confCheckChange() { compute(); }
void TnonlinearForm::labelsCheckChange() { columnsplot(); }

// Fits on the calling thread and then rewrites the labels and the graph. A refused fit returns
// before a to d and the fit's flags are written, so the old curve keeps the model it was made
// with.
void TnonlinearForm::compute() {
  if (N < 3) return;
  // A bootstrap of the last fit is replaced by this fit's.
  task_->stop();
  // The curves overflow and their powers go undefined on odd data; the fit checks its results
  // itself, so only a range error ends the command.
  runguarded(
      [this] {
        const int eq = checkedmodel();
        const bool zero = zeroCheck->isChecked();
        err = 0;
        // A working copy: a to d take over its values once r.ok is true.
        Tcurveparams p{a, b, c, d};
        const Tcurvefitresult r = fitcurve(eq, zero, vec1, vec2, N, {maxx, maxy, miny, b}, p, err);
        if (!r.ok) {
          // A refusal without a message is silent. The checked button then differs from fiteq_,
          // which still names the model on screen.
          if (!r.message.empty()) platform::showerror(QString::fromStdString(r.message));
          return;
        }
        a = p.a;
        b = p.b;
        c = p.c;
        d = p.d;
        fitted_ = true;
        fiteq_ = eq;
        fitzero_ = zero;
        // The stored band was made about the previous parameters. The flag must fall before
        // columnsplot() below, or the old band would be drawn about the new curve.
        banded_ = false;

        QLabel* values[4] = {aLabel, bLabel, cLabel, dLabel};
        QLabel* captions[4] = {Label1, Label2, Label3, Label5};
        // The curve is written d + (a - d)/(1 + (x/b)^(-c)), so Hill's exponent is shown negated.
        const double shown[4] = {a, b, eq == hillcurve ? -c : c, d};
        for (int k = 0; k < 4; ++k) {
          // curveuses() numbers the parameters from 1, so k + 1 stands for a, b, c and d in turn.
          const bool used = curveuses(eq, zero, k + 1);
          values[k]->setVisible(used);
          captions[k]->setVisible(used);
          if (used) values[k]->setText(nonlinearunit::g5(shown[k]));
        }

        // R² is 1 - rss / tss: 2 and 50 give 0.96. A curve that fits worse than the mean gives a
        // negative value, as 60 and 50 give -0.2. With y values all equal tss is 0 and the label
        // reads NA.
        const double rss = curverss(eq, p, vec1, vec2, N, zero);
        const double ybar = mean(vec2);
        double tss = 0;
        for (int i = 1; i <= N; ++i)
          tss += (vec2[i] - ybar) * (vec2[i] - ybar);
        R2Label->setText(tss > 0 ? nonlinearunit::g(1 - rss / tss, 4) : QStringLiteral("NA"));
        const int k = curveparamcount(eq, zero);
        // The residual sum of squares plus 2k plus the small-sample term. For N = 10 and k = 2 the
        // additions are 4 + 12/7 = 5.714; for N = 3 and k = 2 the divisor is 0, hence NA. The 2.0
        // keeps the division in floating point.
        aicLabel->setText(N - k - 1 > 0 ? nonlinearunit::g5(rss + 2 * k + 2.0 * k * (k + 1) / (N - k - 1))
                                        : QStringLiteral("NA"));

        for (QLabel* l : {aconfLabel, bconfLabel, cconfLabel, dconfLabel})
          l->setVisible(false);
        columnsplot();
        // Started after the plot, so the curve is on screen while the replicates are computed.
        if (confCheck->isChecked()) bootstrap();
      },
      {}, fpcheck::off);
}

// The work function takes copies of the pairs, ranges and sizes and uses no member of the form,
// which may get new data or be closed meanwhile. The finishing function does use the form.
void TnonlinearForm::bootstrap() {
  if (!fitted_) return;
  const int eq = fiteq_;
  const bool zero = fitzero_;
  struct Trun {
    Tcurvebootstrap out;
    bool ok = false;
  };
  // Shared by both functions below, so the result lives until the later of them is done with it.
  auto run = std::make_shared<Trun>();
  task_->start(
      {},
      [run, eq, zero, x = vec1, y = vec2, N = N, whole = Twholedata{maxx, maxy, miny, b}, minx = minx,
       maxx = maxx, replicates = bootreplicates, attempts = bootattempts,
       hook = taskhook](Ttaskcontrol& control) {
        if (hook) hook();
        run->ok = curvebootstrap(
            eq, zero, x, y, N, whole, minx, maxx, nonlinearunit::curvepoints, replicates, attempts,
            [&control](double done, double total) { control.step(done, total); }, run->out);
      },
      [this, run, eq, zero](bool completed) {
        // A stopped run changes neither labels nor band. The captured eq and zero still match the
        // fit shown, since compute() stops the task before it fits again.
        if (completed) runguarded([&] { showbootstrap(run->out, run->ok, eq, zero); }, {}, fpcheck::off);
      });
}

// Takes the band arrays out of the result by moving them. On failure it returns before banded_ is
// set, so the curve stays without a band.
void TnonlinearForm::showbootstrap(Tcurvebootstrap& out, bool ok, int eq, bool zero) {
  QLabel* labels[4] = {aconfLabel, bconfLabel, cconfLabel, dconfLabel};
  if (!ok) {
    for (QLabel* l : labels)
      l->setVisible(false);
    platform::showerror(QStringLiteral("Bootstrapping failed"));
    return;
  }
  alo = out.lo.a;
  ahi = out.hi.a;
  blo = out.lo.b;
  bhi = out.hi.b;
  clo = out.lo.c;
  chi = out.hi.c;
  dlo = out.lo.d;
  dhi = out.hi.d;
  conflo = std::move(out.conflo);
  confhi = std::move(out.confhi);
  banded_ = true;

  // Basic intervals: the replicates reflected about the fitted value.
  auto interval = [](double lower, double upper) {
    return "(" + nonlinearunit::g(lower, 4) + ", " + nonlinearunit::g(upper, 4) + ")";
  };
  // With a = 10 and replicate limits 9 and 12 the interval is (8, 11). Hill's exponent is shown as
  // -c, which swaps the ends: c = -2 with limits -2.5 and -1.8 gives 1.5 and 2.2 about the shown
  // 2.
  const QString texts[4] = {
      interval(2 * a - ahi, 2 * a - alo), interval(2 * b - bhi, 2 * b - blo),
      eq == hillcurve ? interval(-(2 * c - clo), -(2 * c - chi)) : interval(2 * c - chi, 2 * c - clo),
      interval(2 * d - dhi, 2 * d - dlo)};
  for (int k = 0; k < 4; ++k) {
    labels[k]->setText(texts[k]);
    labels[k]->setVisible(curveuses(eq, zero, k + 1));
  }
  columnsplot();
}

// Whether the constant is left out comes from the fit and not from the check box, which may have
// changed since.
double TnonlinearForm::funcs(int eq, double pa, double pb, double pc, double pd, double x) const {
  return curvevalue(eq, {pa, pb, pc, pd}, x, fitzero_);
}

// Signs are written into the text, so a linear fit with a = 2 and b = -3 reads "y = 2x - 3". A
// zero b drops out of the linear and quadratic titles, while constantterm() writes its term even
// when it is zero.
QString TnonlinearForm::equationtitle() const {
  const bool zero = fitzero_;
  QString t = QStringLiteral("y = ");
  switch (fiteq_) {
  case linearcurve:
    t += nonlinearunit::g5(a) + "x";
    if (!zero && b > 0) t += " + " + nonlinearunit::g5(b);
    if (!zero && b < 0) t += " - " + nonlinearunit::g5(std::fabs(b));
    break;
  case quadraticcurve:
    t += nonlinearunit::g5(a) + "x^2";
    if (b > 0) t += " + " + nonlinearunit::g5(b) + "x";
    if (b < 0) t += " - " + nonlinearunit::g5(std::fabs(b)) + "x";
    if (!zero) t += constantterm(c);
    break;
  case powercurve:
    t += nonlinearunit::g5(a) + "x^" + nonlinearunit::g5(b);
    if (!zero) t += constantterm(c);
    break;
  case exponentialcurve:
    t += nonlinearunit::g5(a) + "*exp(" + nonlinearunit::g5(b) + "x)";
    if (!zero) t += constantterm(c);
    break;
  case bertalanffycurve:
    t += nonlinearunit::g5(a) + "*(1 " +
         (b > 0 ? "- " + nonlinearunit::g5(b) : "+ " + nonlinearunit::g5(std::fabs(b))) + "*exp(-" +
         nonlinearunit::g5(c) + "x))";
    break;
  case michaeliscurve:
    t += nonlinearunit::g5(a) + "x / (" + nonlinearunit::g5(b) + " + x)";
    break;
  case logisticcurve:
    // The rate is subtracted in the exponent: c = 0.5 prints exp(-0.5x) and c = -0.5 prints
    // exp(+0.5x).
    t += nonlinearunit::g5(a) + " / (1 " +
         (b > 0 ? "+ " + nonlinearunit::g5(b) : "- " + nonlinearunit::g5(std::fabs(b))) + "*exp(" +
         (c > 0 ? "-" + nonlinearunit::g5(c) : "+" + nonlinearunit::g5(std::fabs(c))) + "x))";
    break;
  case gompertzcurve:
    t += nonlinearunit::g5(a) + "*exp(" + nonlinearunit::g5(b) + "*exp(" + nonlinearunit::g5(c) + "x))";
    break;
  case gaussiancurve:
    // The width is printed already squared: c = 3 gives 2*9 in the denominator.
    t += nonlinearunit::g5(a) + "*exp(-((x " +
         (b > 0 ? "- " + nonlinearunit::g5(b) : "+ " + nonlinearunit::g5(std::fabs(b))) + ")^2) / (2*" +
         nonlinearunit::g5(c * c) + "))";
    break;
  case hillcurve:
    // Without the constant d drops out and the numerator is a alone. The exponent is negated as in
    // the label, so c = -2 prints a power of 2.
    t += zero ? nonlinearunit::g5(a)
              : nonlinearunit::g5(d) + " + (" + nonlinearunit::g5(a) + "-" + nonlinearunit::g5(d) + ")";
    t += " / (1+(x/" + nonlinearunit::g5(b) + ")^" + nonlinearunit::g5(-c) + ")";
    break;
  default:
    break;
  }
  return t;
}

// Rebuilds the graph from the stored fit, so it can serve a settings change or the label box
// without fitting again. Scaling comes after everything has been added.
void TnonlinearForm::columnsplot() {
  if (!fitted_ || !columns) return;
  cleargraph(grc);
  grc->xlabeltext = col1->name;
  grc->ylabeltext = col2->name;
  grc->title = equationtitle();
  setscale(grc);

  const TarrayD x = curvegrid(minx, maxx, nonlinearunit::curvepoints);
  TarrayD y(nonlinearunit::curvepoints + 1);
  for (int l = 1; l <= nonlinearunit::curvepoints; ++l)
    y[l] = funcs(fiteq_, a, b, c, d, x[l]);
  addpolyline(grc, x, y, 1, red, Tstrokedash::solid, false, -1);

  // Until the bootstrap of this very fit has handed over, banded_ is false and the curve is drawn
  // alone.
  if (confCheck->isChecked() && banded_) addband(grc, x, conflo, confhi, 1, red, blue);

  // Value k of a column belongs to block row firstrow - the selection's firstrow + k.
  const int offset = col1->firstrow - columns->firstrow;
  // If the selection starts at row 5 and the column's values at row 8, the offset is 3: value 1
  // takes entry 3 of the names, counted from 0, and colour 4, counted from 1.
  const QStringList symbols = fromrow(columns->rowsymbols, offset),
                    names = fromrow(columns->rownames, offset);
  // Rows beyond the stored colours stay black.
  TarrayCol colors(col1->nall + 1, opaqueblack);
  for (int k = 1; k <= col1->nall && offset + k < columns->rowcolors.length(); ++k)
    colors[k] = columns->rowcolors[offset + k];
  // The whole columns are passed, not the pairs in vec1 and vec2, because symbols, names and
  // colours are numbered by column row and a left-out row would shift them.
  addpoints(grc, col1->vec, col2->vec, 1, symbols, names, colors, false);
  addlabels(grc, col1->vec, col2->vec, blue, names, labelsCheck->isChecked(), false);
  autoscale(grc, true, true);
  PaintBox1->replot();
}

// Copies the graph as last drawn, at the size of its bitmap.
void TnonlinearForm::copyButtonClick() {
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setImage(grc->bitmap);
}

}  // namespace lumo
