/*
 * Correlates two columns of paired angles and reports the coefficient with a large-sample test.
 * execute takes the selection and stores the pairs in vec1 and vec2, and compute turns them into
 * the report text. Toggling the orientations option runs compute again on the stored pairs,
 * without taking the selection anew.
 */
#include "analyses/directional/circcorrUnit.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cmath>
#include <numbers>

#include "analyses/directional/circularparts.h"
#include "analyses/common/columnpairs.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/reportview.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "numlib/distributions.h"

namespace lumo {

TcirccorrForm::TcirccorrForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("circcorrForm"), QStringLiteral("Circular correlation"), 480, 330);
  Layout1 = new QWidget(this);
  Layout1->setObjectName(QStringLiteral("Layout1"));
  circcorr_HTMLText = new Treportview(Layout1);
  circcorr_HTMLText->setObjectName(QStringLiteral("circcorr_HTMLText"));
  orientationsCheck = addreportoption(Layout1, circcorr_HTMLText);
  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("circ-corr.html"));
  placecontent(this, Layout1, bottomPanel);
  connect(orientationsCheck, &QCheckBox::toggled, this, &TcirccorrForm::orientationsCheckChange);
}

TcirccorrForm::~TcirccorrForm() {
  if (columns && mainForm()) mainForm()->freecolumns(columns);
}

void TcirccorrForm::execute() {
  TmainForm* m = mainForm();
  if (!m || !m->replacecolumns(columns)) return;
  TarrayD x, y;
  if (!takecolumnpairs(*columns, x, y)) {
    m->freecolumns(columns);
    return;
  }
  // The pairs are stored only once they have been taken successfully. Element 0 of each array is
  // unused, so N is the length less one.
  vec1 = std::move(x);
  vec2 = std::move(y);
  N = static_cast<int>(vec1.length() - 1);
  compute();
  show();
  bringtofront(this);
}

void TcirccorrForm::orientationsCheckChange() { compute(); }

void TcirccorrForm::compute() {
  if (!columns || N < 2) return;
  // Orientations are doubled so that opposite directions coincide: 10 and 190 degrees become 20
  // and 380, the same angle. The means a and b are therefore in radians of the scaled angle.
  const double f = (orientationsCheck->isChecked() ? 2 : 1) * std::numbers::pi / 180;
  const double a = meanangle(vec1, N, f), b = meanangle(vec2, N, f);
  double sst = 0, ss = 0, tt = 0, sstt = 0;
  for (int i = 1; i <= N; ++i) {
    const double s = std::sin(vec1.at(i) * f - a), t = std::sin(vec2.at(i) * f - b);
    sst += s * t;
    ss += s * s;
    tt += t * t;
    sstt += s * s * t * t;
  }
  // A column of one repeated angle has sines that are rounding noise only: no coefficient.
  const bool defined = ss >= N * 1e-24 && tt >= N * 1e-24;
  QString r = dash, T = dash, p = dash;
  if (defined) {
    const double rr = sst / std::sqrt(ss * tt);
    const double l20 = ss / N, l02 = tt / N, l22 = sstt / N;
    // With N = 100, rr = 0.2, l20 = l02 = 0.5 and l22 = 0.25 the root is 10 and TT is 2; erfc(2 /
    // sqrt 2) then gives the two-sided normal p of about 0.0455.
    const double TT = rr * std::sqrt(N * l20 * l02 / l22);
    r = g5(rr);
    T = g5(TT);
    p = g5(erfc(std::fabs(TT) / std::sqrt(2.0)));
  }
  // Undoes f, halving the means again for orientations.
  const double todegrees = 180 / std::numbers::pi / (orientationsCheck->isChecked() ? 2 : 1);
  QString s = columnheader(*columns);
  s += "<b><i>N</i>:</b><ind x=\"100\">" + countnumber(N) + "<br>";
  s += "<b>Mean:</b><ind x=\"100\">" + g5(a * todegrees) + "<ind x=\"200\"><b>Mean:</b><ind x=\"310\">" +
       g5(b * todegrees) + "<br><br>";
  s += "<b>Circular correlation coefficient <i>R</i> :</b><ind x=\"250\">" + r + "<br><br>";
  s += "<b>Jammalamadaka-Sengupta test for circular correlation</b><br>";
  s += "<b><i>T</i> :</b><ind x=\"100\">" + T + "<ind x=\"200\"><b><i>p</i> (uncorr):</b><ind x=\"310\">" +
       p + "<br>";
  circcorr_HTMLText->settext(s);
}

}  // namespace lumo
