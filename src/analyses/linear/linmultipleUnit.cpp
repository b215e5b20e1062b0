#include "analyses/linear/linmultipleUnit.h"

#include <QTabWidget>
#include <cmath>

#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/reporttext.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "numlib/descriptivestats.h"
#include "numlib/multifits.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

namespace linmultipleunit {
QString g5(double x) { return formatnumber(x, 5); }
}  // namespace linmultipleunit
const QString tab = QStringLiteral("<ind x=\"140\">");

}  // namespace

TlinmultipleForm::TlinmultipleForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("linmultipleForm"),
                     QStringLiteral("Multiple linear regression (1 dependent, n independent)"), 560, 420);
  Layout1 = withname(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(Layout1);
  stat_HTMLText = addreporttab(TabControl1, QStringLiteral("stat_HTMLText"), QStringLiteral("Statistics"));
  TMSFMXGrid1 = addgridtab(TabControl1, QStringLiteral("TMSFMXGrid1"), QStringLiteral("Numbers"));
  TMSFMXGrid1->setfixedrows(1);
  TMSFMXGrid1->setfixedcols(1);
  TabControl1->setCurrentIndex(0);
  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("linearmod-1dep.html"));
  placecontent(this, Layout1, bottomPanel);
}

TlinmultipleForm::~TlinmultipleForm() {
  if (arr && mainForm()) mainForm()->freearray(arr);
}

void TlinmultipleForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  TmyarrayP copy;
  if (!m->getarray(copy, false)) return;
  const int rows = copy->numrows, cols = copy->numcolumns;
  // One column is a dependent variable with nothing to regress it on.
  if (cols < 2) {
    platform::showerror(
        QStringLiteral("At least 2 columns required: the dependent variable and an independent one"));
    m->freearray(copy);
    return;
  }
  if (rows < cols + 1) {
    platform::showerror(QStringLiteral("Need more rows than columns"));
    m->freearray(copy);
    return;
  }
  meansubstitute(copy->arr);
  // The window takes the new data only with a fit of it, so a refused run leaves a shown window's
  // results as they were.
  error = 1;
  runguarded([&] { compute(*copy); }, {}, fpcheck::off);
  if (error) {
    m->freearray(copy);
    return;
  }
  if (arr) m->freearray(arr);
  arr = std::move(copy);
  n = rows;
  p = cols - 1;
  show();
  bringtofront(this);
}

void TlinmultipleForm::compute(const Tmyarray& data) {
  error = 1;
  const int N = data.numrows, P = data.numcolumns - 1;
  Tmultifit fit;
  if (!multifit(data.arr, N, 1, 1, 2, P, fit)) {
    platform::showerror(QStringLiteral("Matrix not invertible - multiple regression failed"));
    return;
  }
  const TarrayD y = matrixcolumn(data.arr, 1, N);
  // A constant column leaves no variation to explain (the fit's centring makes its sum of squares
  // exactly 0).
  if (fit.sst[1] == 0) {
    platform::showerror(QStringLiteral("All dependent values equal - multiple regression failed"));
    return;
  }
  const double SSE = fit.sse[1], SST = fit.sst[1];
  const double R2 = 1 - SSE / SST;
  const double df1 = P, df2 = N - P - 1;
  const double R2adj = 1 - (1 - R2) * (N - 1) / df2;
  // 1 - R^2 is formed as SSE / SST, which rounds to 0 only for points exactly on the fitted plane:
  // then no residual variance is left, and F and its p do not exist.
  const bool exact = SSE == 0;
  const double F = exact ? 0 : (R2 / df1) / (SSE / SST / df2);
  const double pF = exact ? 0 : fprobability(F, df1, df2);
  auto orna = [exact](double v) { return exact ? QStringLiteral("NA") : linmultipleunit::g5(v); };

  QString s =
      QStringLiteral("<b>Dependent variable:</b>") + tab + data.colnames.value(0) + QStringLiteral("<br>");
  s += QStringLiteral("<b><i>N</i>:</b>") + tab + QString::number(N) + QStringLiteral("<br>");
  s += QStringLiteral("<b>Multiple <i>R</i>:</b>") + tab +
       (R2 < 0 ? QStringLiteral("NA") : linmultipleunit::g5(std::sqrt(R2))) + QStringLiteral("<br>");
  s += QStringLiteral("<b>Multiple <i>R</i><sup>2</sup>:</b>") + tab + linmultipleunit::g5(R2) +
       QStringLiteral("<br>");
  s += QStringLiteral("<b>Multiple <i>R</i><sup>2</sup> adj.:</b>") + tab + linmultipleunit::g5(R2adj) +
       QStringLiteral("<br><br>");
  s += QStringLiteral("<b>ANOVA</b><br>");
  s += QStringLiteral("<b><i>F</i></b>:") + tab + orna(F) + QStringLiteral("<br>");
  s += QStringLiteral("<b>df1, df2</b>:") + tab + QString::number(P) + QStringLiteral(", ") +
       QString::number(N - P - 1) + QStringLiteral("<br>");
  s += QStringLiteral("<b><i>p</i></b>:") + tab + orna(pF) + QStringLiteral("<br>");

  Tresultgrid& g = *TMSFMXGrid1;
  Tresultupdate bracket(g);
  g.setsize(6, P + 2);
  g.clearcells();
  const char* headers[] = {"Coeff.", "Std.err.", "t", "p", "R^2"};
  for (int c = 1; c <= 5; ++c)
    g.Cells(c, 0) = QLatin1String(headers[c - 1]);
  for (int j = 1; j <= P + 1; ++j) {
    g.Cells(0, j) = j == 1 ? QStringLiteral("Constant") : data.colnames.value(j - 1);
    const Tcoefficient c = coefficientstats(fit, j, 1);
    g.Cells(1, j) = linmultipleunit::g5(c.coeff);
    g.Cells(2, j) = linmultipleunit::g5(c.stderror);
    // A standard error of 0 (no residual variance) leaves t and p undefined.
    g.Cells(3, j) = c.stderror == 0 ? QStringLiteral("NA") : linmultipleunit::g5(c.t);
    g.Cells(4, j) = c.stderror == 0 ? QStringLiteral("NA") : linmultipleunit::g5(c.p);
    if (j > 1) g.Cells(5, j) = linmultipleunit::g5(singlersquared(y, matrixcolumn(data.arr, j, N), N));
  }
  stat_HTMLText->settext(s);
  error = 0;
}

}  // namespace lumo
