/*
 * Compares the risks of two groups from a 2 by 2 table of counts, by risk difference, risk ratio
 * and odds ratio, each with a 95 % interval and z tests. The form's execute fetches the selected
 * cells, refuses tables that cannot be used, and passes the four counts row by row to
 * riskoddsreport, which does all the arithmetic and returns the report text. The fetched array is
 * released on both the refusing and the successful path.
 */
#include "analyses/univariate/riskoddsUnit.h"

#include <cmath>

#include "analyses/univariate/twobytwo.h"
#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/reportview.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "platform/dialogs.h"
#include "sheet/selectioncopy.h"

namespace lumo {

// Rows are the groups and a and c the counts whose risks are compared. For 10, 90, 5, 95 the risks
// are 0.1 and 0.05, the difference 0.05, the risk ratio 2 and the odds ratio 950 / 450 = 2.11.
QString riskoddsreport(double a, double b, double c, double d) {
  const double N1 = a + b, N2 = c + d, p1 = a / N1, p2 = c / N2;
  const double RD = p1 - p2;
  const double SE = std::sqrt(p1 * (1 - p1) / N1 + p2 * (1 - p2) / N2);
  // The pooled z assumes one common risk for both groups, the unpooled z a separate one for each;
  // in the example they are 1.34 and 1.35.
  const double P = (a + c) / (N1 + N2);
  const double zpooled = RD / std::sqrt(P * (1 - P) * (1 / N1 + 1 / N2));
  const double zunpooled = RD / SE;
  const double RR = p1 / p2;
  // Standard error of the logarithm of the ratio, so the interval is formed by dividing and
  // multiplying. In the example it is 0.529, the factor exp(1.96 * 0.529) is 2.82, and the
  // interval runs from 0.71 to 5.64.
  const double SR = std::sqrt(1 / a - 1 / N1 + 1 / c - 1 / N2);
  const double zR = std::log(RR) / SR;
  const double OR = a * d / (b * c);
  const double SO = std::sqrt(1 / a + 1 / b + 1 / c + 1 / d);
  const double zO = std::log(OR) / SO;
  auto line = [](const char* label, double v) {
    return QLatin1String(label) + QStringLiteral("<ind x=\"150\">") + g5na(v) + QStringLiteral("<br>");
  };
  return line("<b>Risk difference:</b>", RD) + intervalline(RD - 1.96 * SE, RD + 1.96 * SE) +
         line("<b><i>z pooled:</i></b>", zpooled) + line("<b><i>p</i> (same):</b>", normaltwosided(zpooled)) +
         line("<b><i>z unpooled:</i></b>", zunpooled) +
         line("<b><i>p</i> (same):</b>", normaltwosided(zunpooled)) + QStringLiteral("<hr><br>") +
         line("<b>Risk ratio:</b>", RR) + intervalline(RR / std::exp(1.96 * SR), RR * std::exp(1.96 * SR)) +
         line("<b><i>z:</i></b>", zR) + line("<b><i>p</i> (ratio=1):</b>", normaltwosided(zR)) +
         QStringLiteral("<hr><br>") + line("<b>Odds ratio:</b>", OR) +
         intervalline(OR / std::exp(1.96 * SO), OR * std::exp(1.96 * SO)) + line("<b><i>z:</i></b>", zO) +
         line("<b><i>p</i> (ratio=1):</b>", normaltwosided(zO));
}

TriskoddsForm::TriskoddsForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("riskoddsForm"), QStringLiteral("Risk/odds"), 400, 380);
  auto* content = new QWidget(this);
  content->setObjectName(QStringLiteral("Layout1"));
  TMSFMXHTMLText1 = addreportcontent(content, QStringLiteral("TMSFMXHTMLText1"));
  bottomPanel = new Tbottompanel(this, content, QStringLiteral("riskodds.html"));
  placecontent(this, content, bottomPanel);
}

void TriskoddsForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  TmyarrayP arr;
  if (!m->getarray(arr, false)) return;
  auto refuse = [&](const char* message) {
    platform::showerror(QLatin1String(message));
    m->freearray(arr);
  };
  // The size is checked before any cell is indexed. A refusal leaves the window and its last
  // report as they were.
  if (arr->numrows != 2 || arr->numcolumns != 2) return refuse("Exactly 2 rows and 2 columns required");
  const TarrayDD& t = arr->arr;
  // A missing cell holds an ordinary number as its marker, so it must be caught before the sums
  // below.
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j)
      if (t[i][j] == missingvalue) return refuse("Missing values not allowed for risk/odds analysis");
  // The cells are counts: a negative one gives ratios such as a risk ratio below zero.
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j)
      if (t[i][j] < 0) return refuse("Negative counts not allowed for risk/odds analysis");
  // Row totals divide the counts into risks. An empty column would make the pooled risk 0 or 1 and
  // its standard error zero.
  if (t[1][1] + t[1][2] <= 0 || t[2][1] + t[2][2] <= 0) return refuse("All-zero rows not allowed");
  if (t[1][1] + t[2][1] == 0 || t[1][2] + t[2][2] == 0) return refuse("All-zero columns not allowed");
  TMSFMXHTMLText1->settext(riskoddsreport(t[1][1], t[1][2], t[2][1], t[2][2]));
  m->freearray(arr);
  show();
  bringtofront(this);
}

}  // namespace lumo
