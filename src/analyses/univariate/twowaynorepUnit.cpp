#include "analyses/univariate/twowaynorepUnit.h"

#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/reportview.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "numlib/distributions.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"
#include "sheet/selectioncopy.h"

namespace lumo {

namespace {

QString num(double x, int digits) { return QString::fromStdString(formatg(x, digits, 2)); }
QString tab(int x) { return QStringLiteral("<ind x=\"%1\">").arg(x); }

}  // namespace

bool twowaynorepreport(const TarrayDD& t, int R, int C, QString& report) {
  if (R < 2 || C < 2) {
    report = QStringLiteral("At least 2 rows and 2 columns required");
    return false;
  }
  for (int i = 1; i <= R; ++i)
    for (int j = 1; j <= C; ++j)
      if (ismissing(t.at(i, j))) {
        report = QStringLiteral("Missing values not supported");
        return false;
      }
  const double N = double(R) * C;
  double G = 0, sq = 0, rows = 0, cols = 0;
  for (int i = 1; i <= R; ++i) {
    double total = 0;
    for (int j = 1; j <= C; ++j) {
      total += t.at(i, j);
      sq += t.at(i, j) * t.at(i, j);
    }
    G += total;
    rows += total * total;
  }
  for (int j = 1; j <= C; ++j) {
    double total = 0;
    for (int i = 1; i <= R; ++i)
      total += t.at(i, j);
    cols += total * total;
  }
  const double CT = G * G / N;
  const double ssT = sq - CT, ssR = rows / C - CT, ssC = cols / R - CT;
  const double ssE = ssT - (ssR + ssC);
  if (ssE <= 0) {
    report = QStringLiteral("Zero error sum-of-squares, can not continue");
    return false;
  }
  const int dfR = R - 1, dfC = C - 1, dfE = dfR * dfC, dfT = R * C - 1;
  const double msR = ssR / dfR, msC = ssC / dfC, msE = ssE / dfE;
  const double FR = msR / msE, FC = msC / msE;
  const double pR = incompletebeta(dfE / 2.0, dfR / 2.0, dfE / (dfE + dfR * FR));
  const double pC = incompletebeta(dfE / 2.0, dfC / 2.0, dfE / (dfE + dfC * FC));
  auto line = [](const char* name, double ss, int df, double ms) {
    return QStringLiteral("<b>") + QLatin1String(name) + QStringLiteral(":</b>") + tab(100) + num(ss, 6) +
           tab(200) + QString::number(df) + tab(250) + num(ms, 6);
  };
  QString s = QStringLiteral("<b>Test for equal means</b><br><br><b>") + tab(100) +
              QStringLiteral("Sum of sqrs") + tab(200) + QStringLiteral("df") + tab(250) +
              QStringLiteral("Mean square") + tab(350) + QStringLiteral("<i>F</i>") + tab(450) +
              QStringLiteral("<i>p</i> (same)</b><br>");
  s += line("Rows", ssR, dfR, msR) + tab(350) + num(FR, 4) + tab(450) + num(pR, 4) + QStringLiteral("<br>");
  s +=
      line("Columns", ssC, dfC, msC) + tab(350) + num(FC, 4) + tab(450) + num(pC, 4) + QStringLiteral("<br>");
  s += line("Error", ssE, dfE, msE) + QStringLiteral("<br>");
  s += QStringLiteral("<b>Total:</b>") + tab(100) + num(ssT, 6) + tab(200) + QString::number(dfT) +
       QStringLiteral("<br><br>");
  report = s;
  return true;
}

TtwowaynorepForm::TtwowaynorepForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("twowaynorepForm"),
                     QStringLiteral("Two-way ANOVA without replication"), 541, 295);
  Layout1 = withname(new QWidget(this), "Layout1");
  anova_HTMLText = addreportcontent(Layout1, QStringLiteral("anova_HTMLText"));
  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("twowaynorep.html"));
  placecontent(this, Layout1, bottomPanel);
}

void TtwowaynorepForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  TmyarrayP arr;
  if (!m->getarray(arr, false)) {
    hide();
    return;
  }
  QString report;
  bool ok = false;
  const bool ran =
      runguarded([&] { ok = twowaynorepreport(arr->arr, arr->numrows, arr->numcolumns, report); },
                 [&] {
                   if (ok)
                     anova_HTMLText->settext(report);
                   else
                     platform::showerror(report);
                 });
  m->freearray(arr);
  if (!ran || !ok) {
    hide();
    return;
  }
  show();
  bringtofront(this);
}

}  // namespace lumo
