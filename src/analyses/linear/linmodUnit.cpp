#include "analyses/linear/linmodUnit.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/bottompanel.h"
#include "app/busyguard.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/reporttext.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "numlib/descriptivestats.h"
#include "numlib/distributions.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

constexpr int optionwidth = 160;

template <class W>
W* named(W* w, const char* name) {
  w->setObjectName(QLatin1String(name));
  return w;
}

QString g5(double x) { return formatnumber(x, 5); }

// Value k of a column; a column of texts holds no numbers.
double valueof(const Tcolumn& c, int k) { return k < c.vec.length() ? c.vec[k] : missingvalue; }

// A page of a report above a bar with its pair list.
QWidget* reportpage(Treportview*& report, const char* name, QLabel*& label, const char* labelname,
                    QComboBox*& combo, const char* comboname) {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  report = named(new Treportview(page), name);
  layout->addWidget(report, 1);
  auto* bar = new QHBoxLayout;
  label = named(new QLabel(QStringLiteral("x-y pair:"), page), labelname);
  combo = named(new QComboBox(page), comboname);
  bar->addWidget(label);
  bar->addWidget(combo);
  bar->addStretch(1);
  layout->addLayout(bar);
  return page;
}

// A page of a main control beside the column of its options.
QWidget* optionpage(QWidget* main, QWidget* options) {
  auto* page = new QWidget;
  auto* layout = new QHBoxLayout(page);
  main->setParent(page);
  options->setParent(page);
  options->setFixedWidth(optionwidth);
  layout->addWidget(main, 1);
  layout->addWidget(options);
  return page;
}

const char* methodname(linmethod m) {
  switch (m) {
  case linmethod::ols:
    return "Ordinary Least Squares Regression";
  case linmethod::rma:
    return "RMA Regression";
  case linmethod::ma:
    return "MA regression";
  case linmethod::robust:
    return "Robust Regression";
  case linmethod::prais:
    return "Prais-Winsten Regression";
  }
  return "";
}

QString stop(int x) { return QStringLiteral("<ind x=\"%1\">").arg(x); }

QString available(double v, const char* end) {
  return (ismissing(v) ? QStringLiteral("Not available") : g5(v)) + QLatin1String(end);
}

}  // namespace

TlinmodForm::TlinmodForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("linmodForm"), QStringLiteral("Linear fit"), 606, 451);
  Layout1 = named(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(Layout1);

  // "Plot"
  auto* plotoptions = new QWidget;
  auto* po = new QVBoxLayout(plotoptions);
  GroupBox1 = named(new QGroupBox(QStringLiteral("Method"), plotoptions), "GroupBox1");
  auto* gl = new QVBoxLayout(GroupBox1);
  OLSButton = named(new QRadioButton(QStringLiteral("Ordinary LS"), GroupBox1), "OLSButton");
  RMAButton = named(new QRadioButton(QStringLiteral("RMA"), GroupBox1), "RMAButton");
  MAButton = named(new QRadioButton(QStringLiteral("MA"), GroupBox1), "MAButton");
  RobustButton = named(new QRadioButton(QStringLiteral("Robust"), GroupBox1), "RobustButton");
  praisButton = named(new QRadioButton(QStringLiteral("Prais-Winsten"), GroupBox1), "praisButton");
  for (QRadioButton* b : {OLSButton, RMAButton, MAButton, RobustButton, praisButton})
    gl->addWidget(b);
  OLSButton->setChecked(true);
  po->addWidget(GroupBox1);
  zeroCheck = named(new QCheckBox(QStringLiteral("Zero intercept"), plotoptions), "zeroCheck");
  loglogCheck = named(new QCheckBox(QStringLiteral("Log-log"), plotoptions), "loglogCheck");
  confidenceCheck = named(new QCheckBox(QStringLiteral("95% regression"), plotoptions), "confidenceCheck");
  bootconfCheck = named(new QCheckBox(QStringLiteral("95% bootstrap"), plotoptions), "bootconfCheck");
  forecastCheck = named(new QCheckBox(QStringLiteral("95% forecast"), plotoptions), "forecastCheck");
  predictionsCheck = named(new QCheckBox(QStringLiteral("Predictions"), plotoptions), "predictionsCheck");
  predictionsCheck->setEnabled(false);
  labelsCheck = named(new QCheckBox(QStringLiteral("Labels"), plotoptions), "labelsCheck");
  for (QWidget* w : {zeroCheck, loglogCheck, confidenceCheck, bootconfCheck, forecastCheck, predictionsCheck,
                     (QCheckBox*)labelsCheck})
    po->addWidget(w);
  Label3 = named(new QLabel(QStringLiteral("Slope:"), plotoptions), "Label3");
  slopeLabel = named(new QLabel(plotoptions), "slopeLabel");
  Label5 = named(new QLabel(QStringLiteral("Intercept:"), plotoptions), "Label5");
  intLabel = named(new QLabel(plotoptions), "intLabel");
  for (QLabel* l : {Label3, slopeLabel, Label5, intLabel})
    po->addWidget(l);
  PaintBox1 = named(new Tgraphbox(this), "PaintBox1");
  graphsetButton = named(PaintBox1->makesettingsbutton(plotoptions), "graphsetButton");
  po->addWidget(graphsetButton);
  po->addStretch(1);
  TabControl1->addTab(optionpage(PaintBox1, plotoptions), QStringLiteral("Plot"));

  // "Statistics", "ANOVA"
  TabControl1->addTab(reportpage(stat_HTMLText, "stat_HTMLText", Label1, "Label1", pairCombo, "pairCombo"),
                      QStringLiteral("Statistics"));
  TabControl1->addTab(
      reportpage(anova_HTMLText, "anova_HTMLText", Label6, "Label6", pairComboANOVA, "pairComboANOVA"),
      QStringLiteral("ANOVA"));

  // "Residuals"
  auto* resoptions = new QWidget;
  auto* ro = new QVBoxLayout(resoptions);
  res_HTMLText = named(new Treportview(resoptions), "res_HTMLText");
  Label2 = named(new QLabel(QStringLiteral("x-y pair:"), resoptions), "Label2");
  pairCombo2 = named(new QComboBox(resoptions), "pairCombo2");
  ro->addWidget(res_HTMLText, 1);
  ro->addWidget(Label2);
  ro->addWidget(pairCombo2);
  TMSFMXGrid1 = named(new Tresultgrid, "TMSFMXGrid1");
  TMSFMXGrid1->setSelectionMode(QAbstractItemView::NoSelection);
  TabControl1->addTab(optionpage(TMSFMXGrid1, resoptions), QStringLiteral("Residuals"));

  // "Plot residuals"
  auto* rploptions = new QWidget;
  auto* rp = new QVBoxLayout(rploptions);
  Label4 = named(new QLabel(QStringLiteral("x-y pair:"), rploptions), "Label4");
  pairCombo3 = named(new QComboBox(rploptions), "pairCombo3");
  GroupBox2 = named(new QGroupBox(QStringLiteral("Plot type"), rploptions), "GroupBox2");
  auto* g2 = new QVBoxLayout(GroupBox2);
  res_scatRadio = named(new QRadioButton(QStringLiteral("Scatter plot"), GroupBox2), "res_scatRadio");
  res_histRadio = named(new QRadioButton(QStringLiteral("Histogram"), GroupBox2), "res_histRadio");
  g2->addWidget(res_scatRadio);
  g2->addWidget(res_histRadio);
  res_scatRadio->setChecked(true);
  normalCheck = named(new QCheckBox(QStringLiteral("Fit normal"), rploptions), "normalCheck");
  kernelCheck = named(new QCheckBox(QStringLiteral("Kernel density"), rploptions), "kernelCheck");
  labelsCheck2 = named(new QCheckBox(QStringLiteral("Labels"), rploptions), "labelsCheck2");
  for (QWidget* w : {(QWidget*)Label4, (QWidget*)pairCombo3, (QWidget*)GroupBox2, (QWidget*)normalCheck,
                     (QWidget*)kernelCheck, (QWidget*)labelsCheck2})
    rp->addWidget(w);
  PaintBox2 = named(new Tgraphbox(this), "PaintBox2");
  graphsetButton2 = named(PaintBox2->makesettingsbutton(rploptions), "graphsetButton2");
  rp->addWidget(graphsetButton2);
  rp->addStretch(1);
  TabControl1->addTab(optionpage(PaintBox2, rploptions), QStringLiteral("Plot residuals"));

  // "Compare regressions", "Prediction"
  compare_HTMLText =
      addreporttab(TabControl1, QStringLiteral("compare_HTMLText"), QStringLiteral("Compare regressions"));
  TMSFMXGrid2 = addgridtab(TabControl1, QStringLiteral("TMSFMXGrid2"), QStringLiteral("Prediction"));
  TabControl1->setCurrentIndex(0);

  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("linearmod-bi.html"));
  TMSFMXProgressBar1 = bottomPanel->progressbar(QStringLiteral("TMSFMXProgressBar1"));
  bottomPanel->copyhandler = [this] { copyButtonClick(); };
  placecontent(this, Layout1, bottomPanel);

  for (QRadioButton* b : {OLSButton, RMAButton, MAButton, RobustButton, praisButton})
    connect(b, &QRadioButton::toggled, this, &TlinmodForm::methodChange);
  connect(zeroCheck, &QCheckBox::toggled, this, &TlinmodForm::zeroCheckChange);
  connect(loglogCheck, &QCheckBox::toggled, this, &TlinmodForm::loglogCheckChange);
  connect(pairCombo, &QComboBox::currentIndexChanged, this, [this] { fillstats(); });
  connect(pairComboANOVA, &QComboBox::currentIndexChanged, this, [this] { fillanova(); });
  connect(pairCombo2, &QComboBox::currentIndexChanged, this, [this] { fillresidualstats(); });
}

TlinmodForm::~TlinmodForm() {
  if (columns && mainForm()) mainForm()->freecolumns(columns);
}

linmethod TlinmodForm::method() const {
  if (RMAButton->isChecked()) return linmethod::rma;
  if (MAButton->isChecked()) return linmethod::ma;
  if (RobustButton->isChecked()) return linmethod::robust;
  if (praisButton->isChecked()) return linmethod::prais;
  return linmethod::ols;
}

void TlinmodForm::methodChange(bool checked) {
  if (!processing && checked) compute();
}
void TlinmodForm::zeroCheckChange() {
  if (!processing) compute();
}
void TlinmodForm::loglogCheckChange() {
  if (!processing) compute();
}

void TlinmodForm::execute() {
  if (processing) return;
  TmainForm* m = mainForm();
  if (!m) return;
  TcolumnsP copy;
  if (!m->getcolumns(copy)) return;
  // The new copy is checked before it replaces the one the window shows, so a refused run leaves
  // the earlier results and their data.
  auto refuse = [&](const char* message) {
    platform::showerror(QLatin1String(message));
    m->freecolumns(copy);
  };
  const int ncols = static_cast<int>(copy->columnlist.size());
  if (ncols == 0) return refuse("No data selected");
  if (ncols > 1 && ncols % 2 != 0) return refuse("Need either one or an even number of columns");
  const int nreg = ncols == 1 ? 1 : ncols / 2;
  QStringList entries;
  if (ncols == 1) {
    entries << copy->columnlist[0]->name;
  } else {
    for (int i = 0; i < nreg; ++i) {
      const Tcolumn &x = *copy->columnlist[2 * i], &y = *copy->columnlist[2 * i + 1];
      if (x.nall != y.nall) return refuse("x-y columns must have equal numbers of values");
      entries << x.name + "-" + y.name;
    }
  }
  m->freecolumns(columns);
  columns = std::move(copy);
  numreg = nreg;
  for (QComboBox* c : {pairCombo, pairComboANOVA, pairCombo2, pairCombo3}) {
    QSignalBlocker block(c);
    c->clear();
    c->addItems(entries);
  }
  const bool one = numreg == 1;
  for (QWidget* w :
       {(QWidget*)pairCombo, (QWidget*)pairComboANOVA, (QWidget*)pairCombo2, (QWidget*)pairCombo3,
        (QWidget*)Label1, (QWidget*)Label6, (QWidget*)Label2, (QWidget*)Label4})
    w->setVisible(!one);
  for (QLabel* l : {Label3, Label5, slopeLabel, intLabel})
    l->setVisible(one);

  const int len = numreg + 1;
  n1vec = TarrayI(len);
  for (TarrayD* v :
       {&bvec,     &avec,     &sigbvec,   &sigavec,    &atvec,      &apvec,      &blovec,   &bhivec,
        &alovec,   &ahivec,   &rvec,      &tvec,       &pvec,       &ppermutvec, &rhovec,   &minxvec,
        &maxxvec,  &meanxvec, &meanyvec,  &sxvec,      &sxxvec,     &s2vec,      &sumxyvec, &regSSvec,
        &resSSvec, &SEEvec,   &durbinvec, &durbinpvec, &breuschvec, &breuschpvec})
    *v = TarrayD(len);
  fitokvec = TarrayBool(len);
  bootokvec = TarrayBool(len);
  bootconflo = TarrayDD(len, bootbandpoints + 1);
  bootconfhi = TarrayDD(len, bootbandpoints + 1);
  compute();
  show();
  bringtofront(this);
}

void TlinmodForm::compute() {
  if (processing || !columns) return;
  // Degenerate data give infinities and NaN that the reports show as they are; only a range error
  // ends the command.
  runguarded([this] { runcompute(); }, {}, fpcheck::off);
}

void TlinmodForm::resetpair(int i) {
  for (TarrayD* v :
       {&bvec,     &avec,  &sigbvec, &sigavec, &atvec,      &apvec,    &blovec,   &bhivec,  &alovec,
        &ahivec,   &rvec,  &tvec,    &pvec,    &ppermutvec, &rhovec,   &minxvec,  &maxxvec, &meanxvec,
        &meanyvec, &sxvec, &sxxvec,  &s2vec,   &sumxyvec,   &regSSvec, &resSSvec, &SEEvec})
    v->at(i) = 0;
  for (TarrayD* v : {&durbinvec, &durbinpvec, &breuschvec, &breuschpvec})
    v->at(i) = missingvalue;
  n1vec.at(i) = 0;
  fitokvec.at(i) = false;
  bootokvec.at(i) = false;
  for (int j = 1; j <= bootbandpoints; ++j) {
    bootconflo.at(i, j) = 0;
    bootconfhi.at(i, j) = 0;
  }
}

void TlinmodForm::runcompute() {
  const linmethod meth = method();
  const bool ols = meth == linmethod::ols, loglog = loglogCheck->isChecked();
  for (QCheckBox* c : {confidenceCheck, forecastCheck}) {
    if (!ols) c->setChecked(false);
    c->setEnabled(ols);
  }
  if (meth == linmethod::prais) bootconfCheck->setChecked(false);
  bootconfCheck->setEnabled(meth != linmethod::prais);

  const int len = numreg + 1;
  for (TarrayD* v : {&s2xi, &s2yi, &sxyi, &sumx, &sumy, &sumxx, &sumyy})
    *v = TarrayD(len);
  pooledxx = pooledyy = pooledxy = 0;
  pairx.assign(len, TarrayD());
  pairy.assign(len, TarrayD());

  const bool onecolumn = columns->columnlist.size() == 1;
  Tresultgrid& grid = *TMSFMXGrid1;
  Tresultupdate update1(grid);
  Tresultupdate update2(*TMSFMXGrid2);
  grid.clearcells();
  grid.setsize(4 * numreg, columns->numrows + 1);
  grid.setfixedrows(1);
  for (int i = 1; i <= numreg; ++i) {
    const int c = 4 * (i - 1);
    const QString log = loglog ? QStringLiteral("log10 ") : QString();
    if (onecolumn) {
      grid.Cells(c, 0) = log + "x";
      grid.Cells(c + 1, 0) = log + "y";
      grid.Cells(c + 2, 0) = QStringLiteral("Regr. y");
    } else {
      grid.Cells(c, 0) = log + columns->columnlist[2 * i - 2]->name;
      grid.Cells(c + 1, 0) = log + columns->columnlist[2 * i - 1]->name;
      grid.Cells(c + 2, 0) = QStringLiteral("Regress.");
    }
    grid.Cells(c + 3, 0) = QStringLiteral("Residual");
  }

  for (int i = 1; i <= numreg; ++i) {
    const Tcolumn& ycol = *columns->columnlist[onecolumn ? 0 : 2 * i - 1];
    const Tcolumn* xcol = onecolumn ? nullptr : columns->columnlist[2 * i - 2].get();
    const int nall = ycol.nall;
    auto xat = [&](int k) { return xcol ? valueof(*xcol, k) : static_cast<double>(k); };
    int n = 0;
    for (int k = 1; k <= nall; ++k)
      if (!ismissing(xat(k)) && !ismissing(valueof(ycol, k))) ++n;
    TarrayD x(n + 1), y(n + 1);
    for (int k = 1, j = 0; k <= nall; ++k)
      if (!ismissing(xat(k)) && !ismissing(valueof(ycol, k))) {
        ++j;
        x[j] = xat(k);
        y[j] = valueof(ycol, k);
      }
    if (i == 1) {
      numforecast = 0;
      for (int k = 1; k <= nall; ++k)
        if (!ismissing(xat(k)) && ismissing(valueof(ycol, k))) ++numforecast;
      for (TarrayD* v : {&forecastx, &forecasty, &forecastlo, &forecasthi})
        *v = TarrayD(numforecast + 1);
      forecastrow = TarrayI(numforecast + 1);
      for (int k = 1, j = 0; k <= nall; ++k)
        if (!ismissing(xat(k)) && ismissing(valueof(ycol, k))) {
          ++j;
          forecastx[j] = xat(k);
          forecastrow[j] = k;
        }
    }
    oneregress(x, y, pairx[i], pairy[i], n, i);
    if (i == 1) {
      if (numforecast == 0) predictionsCheck->setChecked(false);
      predictionsCheck->setEnabled(numforecast > 0);
    }
    pooledxx += (n - 1) * s2xi[i];
    pooledyy += (n - 1) * s2yi[i];
    pooledxy += (n - 1) * sxyi[i];
    if (!fitokvec[i]) continue;
    const int c = 4 * (i - 1);
    for (int k = 1; k <= n && k < grid.rowcount(); ++k) {
      const double fit = bvec[i] * pairx[i][k] + avec[i];
      grid.Cells(c, k) = g5(pairx[i][k]);
      grid.Cells(c + 1, k) = g5(pairy[i][k]);
      grid.Cells(c + 2, k) = g5(fit);
      grid.Cells(c + 3, k) = g5(pairy[i][k] - fit);
    }
  }

  predictions(pairx[1]);
  for (QComboBox* c : {pairCombo, pairComboANOVA, pairCombo2, pairCombo3}) {
    QSignalBlocker block(c);
    c->setCurrentIndex(0);
  }
  fillstats();
  fillanova();
  fillresidualstats();
}

// The prediction limits of a new observation at x0: the residual variance, the uncertainty of the
// line at x0 about the centroid (or about the origin for the line through it), centred on the
// predicted y.
void TlinmodForm::predictions(const TarrayD& x1) {
  const bool loglog = loglogCheck->isChecked(), zero = zeroCheck->isChecked();
  Tresultgrid& g = *TMSFMXGrid2;
  g.clearcells();
  const QStringList heads = loglog ? QStringList{"",  "log10 x", "Pred. log10 y", "Low conf.", "High conf.",
                                                 "x", "Pred. y", "Low conf.",     "High conf."}
                                   : QStringList{"", "x", "Pred. y", "Low conf.", "High conf."};
  g.setsize(static_cast<int>(heads.size()), numforecast + 1);
  g.setfixedrows(1);
  for (int c = 0; c < heads.size(); ++c)
    g.Cells(c, 0) = heads[c];
  const Tcolumn& first = *columns->columnlist[0];
  const int offset = first.firstrow - columns->firstrow;
  for (int k = 1; k <= numforecast; ++k) {
    const int row = offset + forecastrow[k] - 1;
    if (row >= 0 && row < columns->rownames.size()) g.Cells(0, k) = columns->rownames[row];
  }
  if (!fitokvec[1]) return;
  const int n = n1vec[1];
  double t = 0;
  tquantile(0.025, zero ? n - 1 : n - 2, t);
  t = std::fabs(t);
  double sumsq = 0, sxx = 0;
  for (int i = 1; i <= n; ++i) {
    sumsq += x1[i] * x1[i];
    sxx += (x1[i] - meanxvec[1]) * (x1[i] - meanxvec[1]);
  }
  const double s2 = s2vec[1];
  for (int k = 1; k <= numforecast; ++k) {
    // A logarithm of x <= 0 does not exist: the row keeps its name and no values.
    if (loglog && !(forecastx[k] > 0)) continue;
    const double x0 = loglog ? std::log10(forecastx[k]) : forecastx[k];
    const double pred = x0 * bvec[1] + avec[1];
    const double h = zero ? t * std::sqrt(s2 * (1 + x0 * x0 / sumsq))
                          : t * std::sqrt(s2 * (1 + 1.0 / n + (x0 - meanxvec[1]) * (x0 - meanxvec[1]) / sxx));
    forecasty[k] = pred;
    forecastlo[k] = pred - h;
    forecasthi[k] = pred + h;
    if (loglog) {
      const double v[8] = {x0,
                           pred,
                           pred - h,
                           pred + h,
                           forecastx[k],
                           std::pow(10, pred),
                           std::pow(10, pred - h),
                           std::pow(10, pred + h)};
      for (int c = 0; c < 8; ++c)
        g.Cells(c + 1, k) = formatnumber(v[c], 6);
    } else {
      g.Cells(1, k) = formatnumber(x0, 6);
      g.Cells(2, k) = formatnumber(pred, 15);
      g.Cells(3, k) = formatnumber(pred - h, 15);
      g.Cells(4, k) = formatnumber(pred + h, 15);
    }
  }
}

void TlinmodForm::oneregress(const TarrayD& vec1, const TarrayD& vec2, TarrayD& vec1bb, TarrayD& vec2bb,
                             int n, int regnum) {
  const int i = regnum;
  const linmethod meth = method();
  const bool zero = zeroCheck->isChecked(), loglog = loglogCheck->isChecked();
  resetpair(i);
  error = 0;
  TarrayD x(n + 1), y(n + 1);
  for (int k = 1; k <= n; ++k) {
    if (loglog && (vec1[k] <= 0 || vec2[k] <= 0)) {
      platform::showerror(QStringLiteral("Cannot logplot zero or negative values"));
      error = 1;
      return;
    }
    x[k] = loglog ? std::log10(vec1[k]) : vec1[k];
    y[k] = loglog ? std::log10(vec2[k]) : vec2[k];
  }
  double minx = 2147483647.0, maxx = -2147483647.0, sxx = 0, syy = 0, sxy = 0, sx1 = 0, sy1 = 0;
  for (int k = 1; k <= n; ++k) {
    minx = std::min(minx, x[k]);
    maxx = std::max(maxx, x[k]);
    sx1 += x[k];
    sy1 += y[k];
    sxx += x[k] * x[k];
    syy += y[k] * y[k];
    sxy += x[k] * y[k];
  }
  minxvec[i] = minx;
  maxxvec[i] = maxx;
  n1vec[i] = n;
  meanxvec[i] = mean(x);
  meanyvec[i] = mean(y);
  const double sx = stdev(x), sy = stdev(y);
  s2xi[i] = zero ? sxx / (n - 1) : sx * sx;
  if (sx == 0) {
    platform::showerror(QStringLiteral("Zero variance on X"));
    error = 1;
    return;
  }
  s2yi[i] = zero ? syy / (n - 1) : sy * sy;
  if (sy == 0) {
    platform::showerror(QStringLiteral("Zero variance on Y"));
    error = 1;
    return;
  }
  const double cov = covariance(x, y, n);
  sxyi[i] = zero ? sxy / (n - 1) : cov;

  const double r = std::clamp(cov / (sx * sy), -1.0, 1.0);
  const double t = r * std::sqrt((n - 2) / ((1 - r + 1e-15) * (1 + r + 1e-15)));
  const double nu = n - 2;
  rvec[i] = r;
  tvec[i] = t;
  pvec[i] = nu + t * t == 0 ? 1 : incompletebeta(nu / 2, 0.5, nu / (nu + t * t));

  const Tlinefit fit = fitline(meth, x, y, n, zero);
  if (!fit.message.empty()) platform::showerror(QString::fromStdString(fit.message));
  if (!fit.ok) error = 1;
  const double b = fit.slope, a = fit.intercept;

  sumx[i] = sx1;
  sumy[i] = sy1;
  sumxx[i] = sxx;
  sumyy[i] = syy;
  sumxyvec[i] = sxy;

  Tbootresult boot;
  if (meth != linmethod::prais) {
    {
      Tbusyguard busy(this, processing, {GroupBox1, zeroCheck, loglogCheck}, TMSFMXProgressBar1);
      QCoreApplication::processEvents();
      boot = linbootstrap(meth, x, y, n, zero, a, b, minx, maxx,
                          [&busy](int percent) { busy.progress(percent); });
    }
    if (!boot.ok) platform::showerror(QStringLiteral("Bootstrapping failed"));
  }

  double ss = 0;
  for (int k = 1; k <= n; ++k)
    ss += (y[k] - a - b * x[k]) * (y[k] - a - b * x[k]);
  s2vec[i] = ss / (zero ? n - 1 : n - 2);
  sxxvec[i] = sxx;
  sxvec[i] = sx;

  if (error >= 1) {
    platform::showerror(QStringLiteral("Error in regression"));
    return;
  }

  if (fit.sigslope > 0) {
    const double tb = std::fabs(b) / fit.sigslope;
    const double df = (zero ? n - 1 : n - 2) - (meth == linmethod::prais ? 1 : 0);
    atvec[i] = tb;
    apvec[i] = incompletebeta(df / 2, 0.5, df / (df + tb * tb));
  }
  avec[i] = a;
  bvec[i] = b;
  sigavec[i] = fit.sigintercept;
  sigbvec[i] = fit.sigslope;
  rhovec[i] = fit.rho;
  bootokvec[i] = boot.ok;
  if (boot.ok) {
    alovec[i] = boot.alo;
    ahivec[i] = boot.ahi;
    blovec[i] = boot.blo;
    bhivec[i] = boot.bhi;
    for (int j = 1; j <= bootbandpoints; ++j) {
      bootconflo[i][j] = boot.bandlo[j];
      bootconfhi[i][j] = boot.bandhi[j];
    }
  }
  if (numreg == 1) {
    slopeLabel->setText(g5(b));
    intLabel->setText(g5(a));
  }

  const Tresidualstats res = residualstats(x, y, n, b, a);
  SEEvec[i] = res.SEE;
  durbinvec[i] = res.durbin;
  durbinpvec[i] = res.durbinp;
  breuschvec[i] = res.breusch;
  breuschpvec[i] = res.breuschp;
  anovastats(x, y, n, b, a, meanyvec[i], regSSvec[i], resSSvec[i]);
  vec1bb = x;
  vec2bb = y;
  ppermutvec[i] = permutationp(x, y, n);
  fitokvec[i] = true;
}

QString TlinmodForm::title(int pair, const char* end) const {
  QString s = QStringLiteral("<b>") + methodname(method()) + ": " + pairCombo->itemText(pair - 1);
  if (loglogCheck->isChecked()) s += QStringLiteral(", log-log transformed");
  return s + QLatin1String(end);
}

void TlinmodForm::fillstats() {
  if (numreg < 1 || fitokvec.length() <= numreg) return;
  const int i = std::clamp(pairCombo->currentIndex() + 1, 1, numreg);
  const linmethod meth = method();
  QString s = title(i, "</b><br><br>");
  if (!fitokvec[i]) return stat_HTMLText->settext(s);
  const bool robust = meth == linmethod::robust;
  s += "<b>Slope <i>a</i>:</b>" + stop(100) + g5(bvec[i]);
  if (!robust)
    s += stop(200) + "<b>Std. error <i>a</i>:</b>" + stop(300) + g5(sigbvec[i]) + "<br>" + stop(50) +
         "<b><i>t</i>:</b>" + stop(100) + g5(atvec[i]) + stop(200) + "<b><i>p</i> (slope):</b>" + stop(300) +
         g5(apvec[i]);
  s += "<br><b>Intercept <i>b</i>:</b>" + stop(100) + g5(avec[i]);
  if (!robust) s += stop(200) + "<b>Std. error <i>b</i>:</b>" + stop(300) + g5(sigavec[i]);
  s += "<br><br>";
  if (meth != linmethod::prais && bootokvec[i])
    s += "<b>95% bootstrapped confidence intervals (<i>N</i>=1999):</b><br><b>Slope <i>a</i>:</b>" +
         stop(100) + "(" + g5(blovec[i]) + ", " + g5(bhivec[i]) + ")<br><b>Intercept <i>b</i>:</b>" +
         stop(100) + "(" + g5(alovec[i]) + ", " + g5(ahivec[i]) + ")<br><br>";
  if (meth == linmethod::prais) s += "<b><i>rho</i>:</b>" + stop(100) + g5(rhovec[i]) + "<br><br>";
  s += "<b>Correlation:</b><br><b><i>r</i>:</b>" + stop(100) + g5(rvec[i]) +
       "<br><b><i>r</i><sup>2</sup>:</b>" + stop(100) + g5(rvec[i] * rvec[i]) + "<br><b><i>t</i>:</b>" +
       stop(100) + g5(tvec[i]) + "<br><b><i>p</i> (uncorr.):</b>" + stop(100) + g5(pvec[i]) +
       "<br><b>Permutation <i>p</i>:</b>" + stop(100) + g5(ppermutvec[i]) + "<br>";
  stat_HTMLText->settext(s);
}

void TlinmodForm::fillanova() {
  if (numreg < 1 || fitokvec.length() <= numreg) return;
  const int i = std::clamp(pairComboANOVA->currentIndex() + 1, 1, numreg);
  const bool zero = zeroCheck->isChecked();
  QString s = title(i, "</b><br>");
  if (!fitokvec[i]) return anova_HTMLText->settext(s);
  if (zero) s += "ANOVA table controversial for zero intercepts<br>";
  if (method() != linmethod::ols) s += "Meaning of ANOVA table uncertain for other than OLS regression<br>";
  s += "<br><b>" + stop(90) + "SS" + stop(180) + "df" + stop(250) + "MS" + stop(340) + "F" + stop(430) +
       "p</b><br>";
  const int n = n1vec[i];
  const double ssreg = zero ? bvec[i] * sumxyvec[i] : regSSvec[i], ssres = resSSvec[i];
  const double dfreg = 1, dfres = zero ? n - 1 : n - 2;
  const double msreg = ssreg / dfreg, msres = ssres / dfres, F = msreg / msres;
  // The upper tail of F, written two ways and averaged.
  const double p = (incompletebeta(dfres / 2, dfreg / 2, dfres / (dfres + dfreg * F)) + 1 -
                    incompletebeta(dfreg / 2, dfres / 2, dfreg / (dfreg + dfres / F))) /
                   2;
  s += "<b>Regression</b>" + stop(90) + g5(ssreg) + stop(180) + "1" + stop(250) + g5(msreg) + stop(340) +
       g5(F) + stop(430) + g5(p) + "<br>";
  s += "<b>Residual</b>" + stop(90) + g5(ssres) + stop(180) + QString::number(static_cast<int>(dfres)) +
       stop(250) + g5(msres) + "<br>";
  s += "<b>Total SS</b>" + stop(90) + g5(ssreg + ssres) + "<br>";
  anova_HTMLText->settext(s);
}

void TlinmodForm::fillresidualstats() {
  if (numreg < 1 || fitokvec.length() <= numreg) return;
  const int i = std::clamp(pairCombo2->currentIndex() + 1, 1, numreg);
  const bool ok = fitokvec[i];
  auto value = [ok](double v, const char* end) { return available(ok ? v : missingvalue, end); };
  res_HTMLText->settext("<b>Std. error of estimate:</b><br>" + value(SEEvec[i], "<br><br>") +
                        "<b>Durbin-Watson statistic:</b><br>" + value(durbinvec[i], "<br>") +
                        "<b><i>p</i> (no pos. autocorr.):</b><br>" + value(durbinpvec[i], "<br><br>") +
                        "<b>Breusch-Pagan statistic:</b><br>" + value(breuschvec[i], "<br>") +
                        "<b><i>p</i> (homoskedastic):</b><br>" + value(breuschpvec[i], "<br>"));
}

void TlinmodForm::copyButtonClick() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return;
  switch (TabControl1->currentIndex()) {
  case 0:
    PaintBox1->copybitmap();
    break;
  case 1:
    clipboard->setText(stat_HTMLText->plaintext());
    break;
  case 2:
    clipboard->setText(anova_HTMLText->plaintext());
    break;
  case 3:
    clipboard->setText(gridtotext(*TMSFMXGrid1));
    break;
  case 4:
    PaintBox2->copybitmap();
    break;
  case 5:
    clipboard->setText(compare_HTMLText->plaintext());
    break;
  case 6:
    clipboard->setText(gridtotext(*TMSFMXGrid2));
    break;
  default:
    break;
  }
}

}  // namespace lumo
