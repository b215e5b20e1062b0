#include "analyses/linear/linmultivarUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "analyses/linear/multifits.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/reporttext.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grlines.h"
#include "graph/grscale.h"
#include "numlib/descriptivestats.h"
#include "numlib/mathfunctions.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

constexpr Talphacolor blue = 0xFF0000FF;
constexpr Talphacolor red = 0xFFFF0000;

QString g4(double x) { return formatnumber(x, 4); }
QString g5(double x) { return formatnumber(x, 5); }
const QString tab = QStringLiteral("<ind x=\"100\">");

}  // namespace

TlinmultivarForm::TlinmultivarForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("linmultivarForm"),
                     QStringLiteral("Multivariate linear regression (1 independent, n dependent)"), 570, 445);
  Layout1 = withname(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(Layout1);

  // "Plot": the graph beside the variate, its options and its six numbers.
  auto* plotpage = new QWidget;
  auto* row = new QHBoxLayout(plotpage);
  PaintBox1 = withname(new Tgraphbox(this, plotpage), "PaintBox1");
  PaintBox1->resize(376, 345);
  row->addWidget(PaintBox1, 1);
  auto* column = new QWidget(plotpage);
  column->setFixedWidth(150);
  auto* options = new QVBoxLayout(column);
  varCombo = withname(new QComboBox(column), "varCombo");
  labelsCheck = withname(new QCheckBox(QStringLiteral("Labels"), column), "labelsCheck");
  graphsetButton = withname(PaintBox1->makesettingsbutton(column), "graphsetButton");
  options->addWidget(varCombo);
  options->addWidget(labelsCheck);
  options->addWidget(graphsetButton);
  auto* numbers = new QGridLayout;
  const char* captions[] = {"Slope a:", "Intercept b:", "Stderr a:", "Stderr b:", "r:", "p(uncorr.):"};
  const char* captionnames[] = {"Label1", "Label2", "Label3", "Label4", "Label5", "Label6"};
  const char* valuenames[] = {"slopeLabel",        "interceptLabel", "errslopeLabel",
                              "errinterceptLabel", "rLabel",         "pLabel"};
  QLabel** captionlabels[] = {&Label1, &Label2, &Label3, &Label4, &Label5, &Label6};
  QLabel** valuelabels[] = {&slopeLabel,        &interceptLabel, &errslopeLabel,
                            &errinterceptLabel, &rLabel,         &pLabel};
  for (int k = 0; k < 6; ++k) {
    *captionlabels[k] = withname(new QLabel(QLatin1String(captions[k]), column), captionnames[k]);
    *valuelabels[k] = withname(new QLabel(column), valuenames[k]);
    numbers->addWidget(*captionlabels[k], k, 0);
    numbers->addWidget(*valuelabels[k], k, 1);
  }
  options->addLayout(numbers);
  options->addStretch();
  row->addWidget(column);
  TabControl1->addTab(plotpage, QStringLiteral("Plot"));

  stat_HTMLText = addreporttab(TabControl1, QStringLiteral("stat_HTMLText"), QStringLiteral("Statistics"));

  // "Numbers": the table and the choice of it.
  auto* tablepage = new QWidget;
  auto* tl = new QVBoxLayout(tablepage);
  gridCombo = withname(new QComboBox(tablepage), "gridCombo");
  gridCombo->addItems(
      {QStringLiteral("Slopes and intercepts"), QStringLiteral("Residuals"), QStringLiteral("Predictions")});
  TMSFMXGrid1 = withname(new Tresultgrid(tablepage), "TMSFMXGrid1");
  TMSFMXGrid1->setSelectionMode(QAbstractItemView::NoSelection);
  tl->addWidget(TMSFMXGrid1, 1);
  auto* choice = new QHBoxLayout;
  choice->addWidget(gridCombo);
  choice->addStretch();
  tl->addLayout(choice);
  TabControl1->addTab(tablepage, QStringLiteral("Numbers"));
  TabControl1->setCurrentIndex(0);

  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("linearmod-1indep.html"));
  bottomPanel->copyhandler = [this] { copyshownresult(Layout1, {PaintBox1}); };
  placecontent(this, Layout1, bottomPanel);

  connect(varCombo, &QComboBox::currentIndexChanged, this, &TlinmultivarForm::varComboChange);
  connect(labelsCheck, &QCheckBox::toggled, this, &TlinmultivarForm::labelsCheckChange);
  connect(gridCombo, &QComboBox::currentIndexChanged, this, &TlinmultivarForm::gridComboChange);
}

TlinmultivarForm::~TlinmultivarForm() {
  if (orgarr && mainForm()) mainForm()->freearray(orgarr);
}

void TlinmultivarForm::varComboChange() {
  if (computed) runguarded([this] { columnsplot(); }, {}, fpcheck::off);
}

void TlinmultivarForm::labelsCheckChange() { varComboChange(); }

void TlinmultivarForm::gridComboChange() {
  if (computed) runguarded([this] { filltable(); }, {}, fpcheck::off);
}

TarrayI TlinmultivarForm::presentrows() const {
  TarrayI rows(Mnonmiss + 1);
  for (int r = 1, k = 0; r <= M && k < Mnonmiss; ++r)
    if (!ismissing(arr[r][1])) rows[++k] = r;
  return rows;
}

void TlinmultivarForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  TmyarrayP copy;
  if (!m->getarray(copy, false)) return;
  // The new selection is checked in full before it replaces the data a shown window redraws from,
  // so a refused run leaves that window as it was.
  auto refuse = [&](const char* message) {
    platform::showerror(QLatin1String(message));
    m->freearray(copy);
  };
  const int rows = copy->numrows, cols = copy->numcolumns;
  TarrayD x(rows + 1);
  int present = 0;
  for (int r = 1; r <= rows; ++r)
    if (!ismissing(copy->arr[r][1])) x[++present] = copy->arr[r][1];
  if (present < 3 || cols < 2) return refuse("At least 3 rows and 2 columns required");
  x.setlength(present + 1);
  if (stdev(x) == 0) return refuse("Zero variance on X");

  // A missing variate value counts as its column's mean over all rows, also those without x.
  TarrayDD work = copy->arr;
  meansubstitute(work);
  for (int r = 1; r <= rows; ++r)
    work[r][1] = copy->arr[r][1];

  computed = false;
  TMSFMXGrid1->setsize(0, 0);  // its cells may be computed from the data replaced here
  m->freearray(orgarr);
  orgarr = std::move(copy);
  arr = std::move(work);
  M = rows;
  N = cols;
  Mnonmiss = present;
  {
    QSignalBlocker block(varCombo);
    varCombo->clear();
    for (int j = 2; j <= N; ++j)
      varCombo->addItem(orgarr->colnames.value(j - 1));
    varCombo->setCurrentIndex(0);
  }
  const bool ran = runguarded([this] { compute(); }, {}, fpcheck::off);
  if (!ran || error == 1) return;
  show();
  bringtofront(this);
}

void TlinmultivarForm::compute() {
  error = 0;
  const int n = Mnonmiss, p = N - 1;
  const TarrayI rows = presentrows();
  TarrayD x(n + 1), y(n + 1), ymean(p + 1);
  for (int k = 1; k <= n; ++k)
    x[k] = arr[rows[k]][1];
  for (TarrayD* v : {&slopes, &intercepts, &errslopes, &errintercepts, &rs, &ps})
    *v = TarrayD(p + 1);
  const double sx = stdev(x);
  const double df = n - 2;
  bool zerovariance = false;
  for (int j = 1; j <= p; ++j) {
    if (sx == 0) {
      platform::showerror(QStringLiteral("Zero variance on X"));
      error = 1;
      return;
    }
    for (int k = 1; k <= n; ++k)
      y[k] = arr[rows[k]][j + 1];
    const double sy = stdev(y);
    double r = 0;
    if (sy != 0)
      r = std::clamp(covariance(x, y, n) / (sx * sy), -1.0, 1.0);
    else
      zerovariance = true;
    const double t = r * std::sqrt(df / ((1 - r + 1e-15) * (1 + r + 1e-15)));
    rs[j] = r;
    ps[j] = df + t * t == 0 ? 1 : tprobability(t, df);
    double chi2 = 0, q = 0;
    bool err = false;
    linefit(x, y, n, TarrayD(), 0, intercepts[j], slopes[j], errintercepts[j], errslopes[j], chi2, q, false,
            err);
    ymean[j] = mean(y);
  }

  // Cross-products of the residuals (E) and of the fitted values about the variates' means (H).
  TarrayDD E(p + 1, p + 1), H(p + 1, p + 1), T(p + 1, p + 1);
  TarrayD e(p + 1), h(p + 1);
  for (int k = 1; k <= n; ++k) {
    const double* values = arr[rows[k]];
    for (int j = 1; j <= p; ++j) {
      const double fitted = intercepts[j] + slopes[j] * x[k];
      e[j] = values[j + 1] - fitted;
      h[j] = fitted - ymean[j];
    }
    for (int i = 1; i <= p; ++i)
      for (int j = i; j <= p; ++j) {
        E[i][j] += e[i] * e[j];
        H[i][j] += h[i] * h[j];
      }
  }
  double trE = 0, trH = 0;
  for (int i = 1; i <= p; ++i) {
    trE += E[i][i];
    trH += H[i][i];
    for (int j = i; j <= p; ++j) {
      E[j][i] = E[i][j];
      H[j][i] = H[i][j];
      T[i][j] = T[j][i] = E[i][j] + H[i][j];
    }
  }
  const double R2 = trH / (trE + trH);
  const double MSE = trE / (p * df);

  bool manova = true;
  if (zerovariance) {
    platform::showerror(QStringLiteral("Zero variance on a dependent variable, can not run MANOVA"));
    manova = false;
  }
  const Tdeterminant detE = lufactordeterminant(E, p);
  if (!detE.ok) manova = false;
  if (n < p + 2) {
    platform::showerror(QStringLiteral("Need two more cases than variables for MANOVA"));
    manova = false;
  }
  double lambda = 0;
  if (manova && !wilkslambda(detE, T, p, lambda)) manova = false;

  QString s = QStringLiteral("<b>Overall statistics</b><br><b><i>R</i><sup>2</sup>:</b>") + tab + g4(R2) +
              QStringLiteral("<br><b>MSE:</b>") + tab + g4(MSE) + QStringLiteral("<br><br><b>MANOVA</b><br>");
  if (!manova) {
    s += QStringLiteral("<b>FAILED</b>");
  } else {
    const Traodf rao = raodf(p, 1, df);
    const double F = raoF(lambda, rao);
    s += QStringLiteral("<b>Wilks\u00B4 lambda:</b>") + tab + g4(lambda) + QStringLiteral("<br>");
    if (F > 0)
      s += QStringLiteral("<b><i>F</i>:</b>") + tab + g4(F) + QStringLiteral("<br><b>df1:</b>") + tab +
           QString::number(p) + QStringLiteral("<br><b>df2:</b>") + tab + g4(rao.df2) +
           QStringLiteral("<br><b><i>p</i>(regr):</b>") + tab + g4(fprobability(F, rao.df1, rao.df2)) +
           QStringLiteral("<br>");
    else
      s += QStringLiteral("<b>FAILED</b>");
  }

  columnsplot();
  filltable();
  stat_HTMLText->settext(s);
  TabControl1->update();
  computed = true;
}

void TlinmultivarForm::columnsplot() {
  const int j = varCombo->currentIndex() + 1;
  if (j < 1 || j > N - 1) return;
  if (!grc)
    grc = PaintBox1->renewgraph();
  else
    cleargraph(grc);
  grc->axes = true;
  grc->xlabeltext = orgarr->colnames.value(0);
  grc->ylabeltext = orgarr->colnames.value(j);
  setscale(grc);

  const double a = intercepts[j], b = slopes[j];
  slopeLabel->setText(g5(b));
  interceptLabel->setText(g5(a));
  errslopeLabel->setText(g5(errslopes[j]));
  errinterceptLabel->setText(g5(errintercepts[j]));
  rLabel->setText(g5(rs[j]));
  pLabel->setText(g5(ps[j]));

  const int n = Mnonmiss;
  const TarrayI rows = presentrows();
  TarrayD x(n + 1), y(n + 1);
  QStringList symbols, names;
  TarrayCol colors(n + 1);
  for (int k = 1; k <= n; ++k) {
    const int r = rows[k];
    x[k] = arr[r][1];
    y[k] = arr[r][j + 1];
    symbols << orgarr->rowsymbols.value(r - 1);
    names << orgarr->rownames.value(r - 1);
    colors[k] = orgarr->rowcolors[r];
  }
  const double minx = *std::min_element(x.begin() + 1, x.end());
  const double maxx = *std::max_element(x.begin() + 1, x.end());
  addline(grc, minx, a + b * minx, maxx, a + b * maxx, 1, red, Tstrokedash::solid, -1);
  addpoints(grc, x, y, 1, symbols, names, colors, false);
  addlabels(grc, x, y, blue, names, labelsCheck->isChecked(), false);
  autoscale(grc, true, true);
  PaintBox1->replot();
}

void TlinmultivarForm::filltable() {
  Tresultgrid& g = *TMSFMXGrid1;
  const int p = N - 1;
  const QStringList names = orgarr->colnames;
  if (gridCombo->currentIndex() <= 0) {
    Tresultupdate bracket(g);
    g.setsize(7, N);
    g.setfixedrows(1);
    g.setfixedcols(1);
    g.clearcells();
    const char* headers[] = {"Variable", "Slope", "Error", "Intercept", "Error", "r", "p"};
    for (int c = 0; c < 7; ++c)
      g.Cells(c, 0) = QLatin1String(headers[c]);
    for (int j = 1; j <= p; ++j) {
      g.Cells(0, j) = names.value(j);
      g.Cells(1, j) = g5(slopes[j]);
      g.Cells(2, j) = g5(errslopes[j]);
      g.Cells(3, j) = g5(intercepts[j]);
      g.Cells(4, j) = g5(errintercepts[j]);
      g.Cells(5, j) = g5(rs[j]);
      g.Cells(6, j) = g5(ps[j]);
    }
    return;
  }
  // One cell per value of the selection: made when shown, from the data kept while they last.
  const bool residuals = gridCombo->currentIndex() == 1;
  g.setsize(0, 0);
  g.setfixedrows(1);
  g.setfixedcols(1);
  g.setcellsource(N, M + 1, [this, residuals, names](int c, int r) -> QString {
    if (r == 0) return names.value(c);
    if (r > M || c >= N) return {};
    const double x = arr[r][1];
    if (ismissing(x)) return c == 0 ? QStringLiteral("?") : QString();
    if (c == 0) return g5(x);
    const double fitted = intercepts[c] + slopes[c] * x;
    return g5(residuals ? arr[r][c + 1] - fitted : fitted);
  });
}

}  // namespace lumo
