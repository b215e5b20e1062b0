/*
 * Turns six typed texts, a mean, a variance and a size for each of two samples, into a tagged
 * report of three tests, and builds the window that collects them. A click on the button passes
 * the texts as they stand to the report function, which parses them, checks their ranges, runs the
 * tests and returns one string for the report view. Bad input comes back through that same string,
 * so the click handler has no separate branch for it. The report function touches no widget and
 * keeps no state between calls.
 */
#include "analyses/univariate/FandtUnit.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/reportview.h"
#include "app/windoworder.h"
#include "numlib/numtext.h"
#include "numlib/twosampletests.h"
#include "platform/named.h"

namespace lumo {

namespace {

namespace fandtunit {
QString num(double x) { return QString::fromStdString(formatg(x, 5, 2)); }
}  // namespace fandtunit

// Gives nullopt when the text does not parse with the current decimal separator, so the caller can
// tell a bad entry from a typed 0.
std::optional<double> number(const QString& text) {
  double x = 0;
  if (!strictstrtofloat(text.toStdString(), decimalseparator(), x)) return std::nullopt;
  return x;
}

// Sizes must be plain whole numbers: toInt refuses an empty text, 10.5, 1e3 and anything beyond
// the range of int, and each of these gives nullopt.
std::optional<int> integer(const QString& text) {
  bool ok = false;
  const int n = text.toInt(&ok);
  if (!ok) return std::nullopt;
  return n;
}

}  // namespace

QString fandtreport(const QString& mean1, const QString& var1, const QString& N1, const QString& mean2,
                    const QString& var2, const QString& N2) {
  // The fields are parsed in the order of the form and the first bad one ends the work, so one
  // field is named at a time even when several are wrong.
  const auto m1 = number(mean1);
  if (!m1) return QStringLiteral("Invalid value for mean 1<br>");
  const auto v1 = number(var1);
  if (!v1) return QStringLiteral("Invalid value for variance 1<br>");
  const auto n1 = integer(N1);
  if (!n1) return QStringLiteral("Invalid value for sample 1 size N<br>");
  const auto m2 = number(mean2);
  if (!m2) return QStringLiteral("Invalid value for mean 2<br>");
  const auto v2 = number(var2);
  if (!v2) return QStringLiteral("Invalid value for variance 2<br>");
  const auto n2 = integer(N2);
  if (!n2) return QStringLiteral("Invalid value for sample 2 size<br>");
  // Ranges are checked once all six texts have parsed, because the tests divide by quantities
  // built from the variances.
  if (*v1 <= 0 || *v2 <= 0) return QStringLiteral("Invalid value (negative or zero) for variance<br>");
  // A variance estimated from n values has n - 1 degrees of freedom, so a size of 1 would leave 0;
  // 2 is the least accepted.
  if (*n1 < 2 || *n2 < 2) return QStringLiteral("Invalid value for sample size N<br>");

  double F = 0, pF = 0, df1 = 0, df2 = 0, t = 0, pt = 0, tw = 0, pw = 0;
  // The tests return their results through the reference arguments. The degrees of freedom are
  // taken because the call yields them, but the report leaves them out.
  ftestvariances(*v1, *v2, *n1, *n2, F, pF, df1, df2);
  pooledttest(*v1, *v2, *m1, *m2, *n1, *n2, t, pt);
  welchttest(*v1, *v2, *m1, *m2, *n1, *n2, tw, pw);
  return QStringLiteral("<b><i>F</i> :</b><ind x=\"100\">") + fandtunit::num(F) +
         QStringLiteral("<ind x=\"200\"><b><i>p</i> (same var.)</b>:<ind x=\"310\">") + fandtunit::num(pF) +
         QStringLiteral("<br>") + QStringLiteral("<b><i>t</i> :</b><ind x=\"100\">") + fandtunit::num(t) +
         QStringLiteral("<ind x=\"200\"><b><i>p</i> (same mean)</b>:<ind x=\"310\">") + fandtunit::num(pt) +
         QStringLiteral("<br>") + QStringLiteral("<b>Uneq. var. <i>t</i> :</b><ind x=\"100\">") +
         fandtunit::num(tw) + QStringLiteral("<ind x=\"200\"><b><i>p</i> (same mean)</b>:<ind x=\"310\">") +
         fandtunit::num(pw) + QStringLiteral("<br>");
}

TFandtForm::TFandtForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setObjectName(QStringLiteral("FandtForm"));
  setWindowTitle(QStringLiteral("F and t tests from entered parameters"));
  // Closing deletes the window, so the typed texts last only until then.
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_QuitOnClose, false);

  Layout1 = named(new QWidget(this), "Layout1");
  auto* samples = new QHBoxLayout;
  // Takes the member pointers by reference, so one lambda creates the three edits of either sample
  // and stores them in the form's fields.
  auto sample = [this, samples](const char* title, QLineEdit*& m, const char* mname, QLineEdit*& v,
                                const char* vname, QLineEdit*& n, const char* nname) {
    auto* box = new QGroupBox(QLatin1String(title), Layout1);
    auto* form = new QFormLayout(box);
    m = named(new QLineEdit(box), mname);
    v = named(new QLineEdit(box), vname);
    n = named(new QLineEdit(box), nname);
    form->addRow(QStringLiteral("Mean:"), m);
    form->addRow(QStringLiteral("Variance:"), v);
    form->addRow(QStringLiteral("N:"), n);
    samples->addWidget(box);
  };
  sample("Sample 1", mean1Edit, "mean1Edit", var1Edit, "var1Edit", N1Edit, "N1Edit");
  sample("Sample 2", mean2Edit, "mean2Edit", var2Edit, "var2Edit", N2Edit, "N2Edit");
  computeButton = named(new QPushButton(QStringLiteral("Compute"), Layout1), "computeButton");
  computeButton->setAutoDefault(false);
  p_HTMLText = named(new Treportview(Layout1), "p_HTMLText");
  auto* content = new QVBoxLayout(Layout1);
  // The row of sample boxes was created without a parent; adding it here hands its ownership to
  // the content layout.
  content->addLayout(samples);
  content->addWidget(computeButton, 0, Qt::AlignLeft);
  content->addWidget(p_HTMLText, 1);

  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("fandttest.html"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(Layout1, 1);
  layout->addWidget(bottomPanel);
  resize(480, 380);

  connect(computeButton, &QPushButton::clicked, this, &TFandtForm::computeButtonClick);
}

void TFandtForm::execute() {
  show();
  bringtofront(this);
}

void TFandtForm::computeButtonClick() {
  // Extreme typed values may overflow on the way to a p; the report shows what the tests reach.
  runguarded(
      [this] {
        p_HTMLText->settext(fandtreport(mean1Edit->text(), var1Edit->text(), N1Edit->text(),
                                        mean2Edit->text(), var2Edit->text(), N2Edit->text()));
      },
      {}, fpcheck::off);
}

}  // namespace lumo
