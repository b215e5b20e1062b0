/*
 * Tests the rows and columns of a table with one value per cell, using what is left after both
 * effects as the error. twowaynorepreport does all the arithmetic and returns either the report or
 * a message in the same string, its result telling which. execute takes a copy of the selection,
 * runs that function under guard, frees the copy and shows the window only on success.
 */
#include "analyses/univariate/twowaynorepUnit.h"

#include "analyses/univariate/anovalines.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/reportview.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "numlib/matrixhelpers.h"
#include "platform/dialogs.h"
#include "sheet/selectioncopy.h"

namespace lumo {

bool twowaynorepreport(const TarrayDD& data, int R, int C, QString& report) {
  if (R < 2 || C < 2) {
    report = QStringLiteral("At least 2 rows and 2 columns required");
    return false;
  }
  for (int i = 1; i <= R; ++i)
    for (int j = 1; j <= C; ++j)
      if (ismissing(data.at(i, j))) {
        report = QStringLiteral("Missing values not supported");
        return false;
      }
  // Works on a copy because data is const. Taking one constant off every cell changes none of the
  // sums of squares, since CT removes the mean's share.
  TarrayDD t = data;
  subtractcellmean(t, R, C);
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
  // For the rows 1 2 and 3 5, ssT is 8.75, ssR 6.25 and ssC 2.25, which leaves ssE 0.25.
  const double ssT = sq - CT, ssR = rows / C - CT, ssC = cols / R - CT;
  const double ssE = ssT - (ssR + ssC);
  // A purely additive table, such as 1 2 over 3 4, leaves no error to divide by, and rounding can
  // push the remainder slightly below 0.
  if (ssE <= 0) {
    report = QStringLiteral("Zero error sum-of-squares, can not continue");
    return false;
  }
  const int dfR = R - 1, dfC = C - 1, dfE = dfR * dfC, dfT = R * C - 1;
  const double msR = ssR / dfR, msC = ssC / dfC, msE = ssE / dfE;
  const double FR = msR / msE, FC = msC / msE;
  const double pR = fuppertail(FR, dfR, dfE), pC = fuppertail(FC, dfC, dfE);
  QString s = QStringLiteral("<b>Test for equal means</b><br><br>") + anovaheader();
  s += anovaeffectline(QStringLiteral("Rows"), ssR, dfR, msR, FR, pR);
  s += anovaeffectline(QStringLiteral("Columns"), ssC, dfC, msC, FC, pC);
  s += anovaerrorline(QStringLiteral("Error"), ssE, dfE, msE);
  s += QStringLiteral("<b>Total:</b>") + anovatab(100) + anovanum(ssT, 6) + anovatab(200) +
       QString::number(dfT) + QStringLiteral("<br><br>");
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
  // Freed before the outcome is looked at, so that no path below keeps the copy. The report is a
  // separate string and outlives it.
  m->freearray(arr);
  // ran tells whether the guarded run completed and ok whether the table could be tested; both are
  // needed to show the window.
  if (!ran || !ok) {
    hide();
    return;
  }
  show();
  bringtofront(this);
}

}  // namespace lumo
