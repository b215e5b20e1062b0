/*
 * Calculates 80, 95 and 99 % confidence intervals for the ends of a stratigraphic range from typed
 * numbers, by one method on each of two tabs. Each button reads its own tab's edits, stops at the
 * first invalid one with a message in place of the report, and otherwise builds the whole report
 * before setting it. The first method has a closed form for a single end but needs a root search
 * for the total range; the second uses only the gap between the two outermost occurrences at each
 * end. Nothing is kept between clicks.
 */
#include "analyses/stratigraphy/rangeconfUnit.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "app/bottompanel.h"
#include "app/reporttext.h"
#include "app/reportview.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "numlib/bisection.h"
#include "numlib/numtext.h"

namespace lumo {

namespace {

// Levels, their labels, the bisection limits and the factors of the second method are matched by
// index, so a changed or added level has to be carried through all four.
constexpr double levels[3] = {0.8, 0.95, 0.99};
const char* const levelnames[3] = {"80% conf: (", "95% conf: (", "99% conf: ("};

QString num(double x) { return formatnumber(x, 5); }

// Parses with the decimal separator in force; the caller words the message, since only it knows
// which edit failed.
bool readnumber(const QLineEdit* edit, double& value) {
  return strictstrtofloat(edit->text().toStdString(), decimalseparator(), value);
}

// A tab of labelled edits, a Compute button and the report below them.
QWidget* methodpage(std::initializer_list<std::pair<const char*, QLineEdit*>> edits, QPushButton* button,
                    Treportview* report) {
  auto* page = new QWidget;
  auto* form = new QFormLayout;
  for (const auto& [label, edit] : edits)
    form->addRow(QLatin1String(label), edit);
  form->addRow(QString(), button);
  auto* layout = new QVBoxLayout(page);
  layout->addLayout(form);
  layout->addWidget(report, 1);
  return page;
}

QLineEdit* numberedit(const char* name, const char* text) {
  auto* e = withname(new QLineEdit(QLatin1String(text)), name);
  return e;
}

}  // namespace

TrangeconfForm::TrangeconfForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("rangeconfForm"),
                     QStringLiteral("Confidence interval on stratigraphic range"), 460, 420);
  auto* content = withname(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(content);

  NEdit = numberedit("NEdit", "5");
  x1Edit = numberedit("x1Edit", "0");
  x2Edit = numberedit("x2Edit", "1");
  computeButton = withname(new QPushButton(QStringLiteral("Compute")), "computeButton");
  p_HTMLText = withname(new Treportview, "p_HTMLText");
  TabControl1->addTab(methodpage({{"Number of fossiliferous horizons:", NEdit},
                                  {"Oldest occurrence datum:", x1Edit},
                                  {"Youngest occurrence datum:", x2Edit}},
                                 computeButton, p_HTMLText),
                      QStringLiteral("Strauss-Sadler"));

  sx1Edit = numberedit("sx1Edit", "0");
  sx2Edit = numberedit("sx2Edit", "1");
  sxnm1Edit = numberedit("sxnm1Edit", "4");
  sxnEdit = numberedit("sxnEdit", "5");
  computeButton2 = withname(new QPushButton(QStringLiteral("Compute")), "computeButton2");
  p_HTMLText2 = withname(new Treportview, "p_HTMLText2");
  TabControl1->addTab(methodpage({{"Oldest occurrence datum:", sx1Edit},
                                  {"Second oldest datum:", sx2Edit},
                                  {"Second youngest datum:", sxnm1Edit},
                                  {"Youngest occurrence datum:", sxnEdit}},
                                 computeButton2, p_HTMLText2),
                      QStringLiteral("Solow"));

  bottomPanel = new Tbottompanel(this, content, QStringLiteral("rangeconf.html"),
                                 Tbottompanel::closebutton | Tbottompanel::copybutton |
                                     Tbottompanel::printbutton | Tbottompanel::helpbutton);
  placecontent(this, content, bottomPanel);
  connect(computeButton, &QPushButton::clicked, this, &TrangeconfForm::computeButtonClick);
  connect(computeButton2, &QPushButton::clicked, this, &TrangeconfForm::computeButton2Click);
}

void TrangeconfForm::execute() {
  show();
  bringtofront(this);
}

// At alpha = 0 the terms give 1 - 2 + 1 - C = -C, and for large alpha the value approaches 1 - C.
// With more than one horizon it rises all the way between, so for C between 0 and 1 there is
// exactly one positive root.
double TrangeconfForm::fx(double alpha, double H, double C) {
  return 1 - 2 * std::pow(1 + alpha, -(H - 1)) + std::pow(1 + 2 * alpha, -(H - 1)) - C;
}

// The root must lie between x1 and x2; xacc is a tolerance on alpha, that is, on a fraction of the
// observed range.
double TrangeconfForm::rtbis(double x1, double x2, double xacc, double H, double C) {
  return bisectroot([H, C](double a) { return fx(a, H, C); }, x1, x2, xacc);
}

void TrangeconfForm::computeButtonClick() {
  bool ok = false;
  const int n = NEdit->text().toInt(&ok);
  double x1 = 0, x2 = 0;
  // A single horizon would make H - 1 zero, and the exponent below divides by it. Text such as 5.5
  // fails as well, because the count is read as an integer.
  if (!ok || n < 2) return p_HTMLText->settext(QStringLiteral("Invalid value for number of horizons<br>"));
  if (!readnumber(x1Edit, x1))
    return p_HTMLText->settext(QStringLiteral("Invalid value for oldest occurrence date<br>"));
  if (!readnumber(x2Edit, x2))
    return p_HTMLText->settext(QStringLiteral("Invalid value for youngest occurrence date<br>"));
  // R keeps its sign, so data that decrease towards the younger end also work. With x1 = 10, x2 =
  // 4 and alpha = 0.5, R is -6 and the ends move outwards to 13 and 1.
  const double H = n, R = x2 - x1;
  // Upper ends of the bisection that bracket the total-range root for every H from 2 on.
  constexpr double upper[3] = {7, 29, 150};
  double alpha[3], total[3];
  for (int k = 0; k < 3; ++k) {
    // Solves (1 + alpha)^-(H - 1) = 1 - C for one end. Five horizons at 80 % give 0.2^(-1/4) - 1 =
    // 0.495, an extension of about half the observed range.
    alpha[k] = std::pow(1 - levels[k], -1 / (H - 1)) - 1;
    // Two horizons are the tightest case for the upper limit: at 7 and C = 0.8 the function is 1 -
    // 2/8 + 1/15 - 0.8 = 0.017, only just positive. More horizons move the root down, while a
    // higher level would need a larger limit.
    total[k] = rtbis(0, upper[k], 0.00005, H, levels[k]);
  }
  QString s = QStringLiteral("<b>Oldest occurrence</b><br>");
  for (int k = 0; k < 3; ++k)
    s += QLatin1String(levelnames[k]) + num(x1 - alpha[k] * R) + QStringLiteral(", ") + num(x1) +
         QStringLiteral(")<br>");
  s += QStringLiteral("<br><b>Youngest occurrence</b><br>");
  for (int k = 0; k < 3; ++k)
    s += QLatin1String(levelnames[k]) + num(x2) + QStringLiteral(", ") + num(x2 + alpha[k] * R) +
         QStringLiteral(")<br>");
  // Both ends are extended by the same fraction, which is larger than alpha for the same level
  // because the confidence has to hold for the two ends together.
  s += QStringLiteral("<br><b>Total range:</b><br>");
  for (int k = 0; k < 3; ++k)
    s += QLatin1String(levelnames[k]) + num(x1 - total[k] * R) + QStringLiteral(", ") +
         num(x2 + total[k] * R) + QStringLiteral(")<br>");
  p_HTMLText->settext(s);
}

void TrangeconfForm::computeButton2Click() {
  // x1 and x2 are counted inwards from the oldest end, y1 and y2 inwards from the youngest, so y2
  // comes from the second youngest edit.
  double x1 = 0, x2 = 0, y2 = 0, y1 = 0;
  if (!readnumber(sx1Edit, x1))
    return p_HTMLText2->settext(QStringLiteral("Invalid value for oldest occurrence date<br>"));
  if (!readnumber(sx2Edit, x2))
    return p_HTMLText2->settext(QStringLiteral("Invalid value for second oldest occurrence date<br>"));
  if (!readnumber(sxnm1Edit, y2))
    return p_HTMLText2->settext(QStringLiteral("Invalid value for second youngest occurrence date<br>"));
  if (!readnumber(sxnEdit, y1))
    return p_HTMLText2->settext(QStringLiteral("Invalid value for youngest occurrence date<br>"));
  // C / (1 - C) for the three levels.
  constexpr double factor[3] = {4, 19, 99};
  // Each end moves outwards by its own outermost gap times the factor, whichever way the scale
  // runs. The default values 0 and 1 give an 80 % limit of 0 + (0 - 1) * 4 = -4. If the two
  // outermost values are equal, the interval has no width.
  QString s = QStringLiteral("<b>Oldest occurrence</b><br>");
  for (int k = 0; k < 3; ++k)
    s += QLatin1String(levelnames[k]) + num(x1 + (x1 - x2) * factor[k]) + QStringLiteral(", ") + num(x1) +
         QStringLiteral(")<br>");
  s += QStringLiteral("<br><b>Youngest occurrence</b><br>");
  for (int k = 0; k < 3; ++k)
    s += QLatin1String(levelnames[k]) + num(y1) + QStringLiteral(", ") + num(y1 + (y1 - y2) * factor[k]) +
         QStringLiteral(")<br>");
  p_HTMLText2->settext(s);
}

}  // namespace lumo
