/*
 * Pools 2 x 2 tables into one association test and one odds ratio. The window's execute checks the
 * shape of the selection and its missing cells, hands the block to mantelcochranreport and
 * releases the copy before showing the text. The report makes a single pass over the strata,
 * adding to four sums from which all three printed figures come.
 */
#include "analyses/univariate/mantelcochranUnit.h"

#include <cmath>

#include "analyses/univariate/twobytwo.h"
#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/reportview.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "numlib/mathfunctions.h"
#include "platform/dialogs.h"
#include "sheet/selectioncopy.h"

namespace lumo {

QString mantelcochranreport(const TarrayDD& t, int numrows) {
  double sumdiff = 0, sumv = 0, sumad = 0, sumbc = 0;
  for (int s = 1; 2 * s <= numrows; ++s) {
    const double a = t[2 * s - 1][1], b = t[2 * s - 1][2], c = t[2 * s][1], d = t[2 * s][2];
    const double n = a + b + c + d;
    // A stratum of 0 or 1 observations has no variance and adds nothing.
    if (n == 0 || n == 1) continue;
    // Observed a less its expectation under no association, with the hypergeometric variance given
    // fixed margins. A stratum 10, 5, 5, 10 has n = 30, expectation 7.5, difference 2.5 and
    // variance 50625/26100 = 1.94.
    sumdiff += a - (a + b) * (a + c) / n;
    sumv += (a + b) * (a + c) * (b + d) * (c + d) / (n * n * n - n * n);
    // Numerator and denominator are summed apart and divided once at the end, so a stratum with b
    // or c at 0 still counts. The example gives (100/30)/(25/30) = 4.
    sumad += a * d / n;
    sumbc += b * c / n;
  }
  // The example alone gives (2.5 - 0.5) squared over 1.94, or 2.06.
  const double chi2 = std::pow(std::fabs(sumdiff) - 0.5, 2) / sumv;
  // GAMMQ(0.5, chi2 / 2) is the upper tail of chi-square with 1 degree of freedom. If no stratum
  // added variance, the division by 0 leaves chi2 not finite, and p becomes NAN without a call to
  // GAMMQ.
  const double p = std::isfinite(chi2) ? GAMMQ(0.5, chi2 / 2) : NAN;
  return QStringLiteral("<b>chi<sup>2</sup><sub>MH</sub></b>:<ind x=\"150\">") + g5na(chi2) +
         QStringLiteral("<br>") + QStringLiteral("<b><i>p</i> (same)</b>:<ind x=\"150\">") + g5na(p) +
         QStringLiteral("<br>") + QStringLiteral("<b>Common odds ratio</b>:<ind x=\"150\">") +
         g5na(sumad / sumbc) + QStringLiteral("<br>");
}

TmantelcochranForm::TmantelcochranForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("mantelcochranForm"),
                     QStringLiteral("Mantel-Cochran-Haenszel test"), 400, 220);
  auto* content = new QWidget(this);
  content->setObjectName(QStringLiteral("Layout1"));
  TMSFMXHTMLText1 = addreportcontent(content, QStringLiteral("TMSFMXHTMLText1"));
  bottomPanel = new Tbottompanel(this, content, QStringLiteral("mantelcochran.html"));
  placecontent(this, content, bottomPanel);
}

void TmantelcochranForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  TmyarrayP arr;
  if (!m->getarray(arr, false)) return;
  // Each stratum takes two rows, so an odd count would leave half a table.
  if (arr->numcolumns != 2 || arr->numrows % 2 != 0) {
    platform::showerror(QStringLiteral("Two columns, and even number of rows required"));
    m->freearray(arr);
    return;
  }
  // An empty cell would enter the sums as the missing-value code and give a confident wrong answer.
  for (int i = 1; i <= arr->numrows; ++i)
    for (int j = 1; j <= 2; ++j)
      if (arr->arr[i][j] == missingvalue) {
        platform::showerror(QStringLiteral("Missing values not allowed for the Mantel-Cochran-Haenszel test"));
        m->freearray(arr);
        return;
      }
  TMSFMXHTMLText1->settext(mantelcochranreport(arr->arr, arr->numrows));
  m->freearray(arr);
  show();
  bringtofront(this);
}

}  // namespace lumo
