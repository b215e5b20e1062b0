/*
 * Formats numbers and column names for the circular reports, builds the layout of report and
 * option, and finds a mean direction from summed sines and cosines.
 */
#include "analyses/directional/circularparts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cmath>
#include <numbers>

#include "app/reporttext.h"
#include "app/reportview.h"

namespace lumo {

QString g5(double x) { return formatnumber(x, 5); }

// An int has at most 10 digits, so 15 significant digits never round a count.
QString countnumber(int n) { return formatnumber(n, 15); }

// A selection with fewer than two columns gets empty names, not a read past the list.
QString columnheader(const Tcolumns& columns) {
  const QString a = columns.columnlist.size() > 0 ? columns.columnlist[0]->name : QString();
  const QString b = columns.columnlist.size() > 1 ? columns.columnlist[1]->name : QString();
  return "<i><b>" + a + "</b></i><ind x=\"200\"><i><b>" + b + "</b></i><br><br>";
}

QCheckBox* addreportoption(QWidget* layout, Treportview* report) {
  auto* panel = new QWidget(layout);
  panel->setObjectName(QStringLiteral("Panel2"));
  auto* check = new QCheckBox(QStringLiteral("Axial (orientations)"), panel);
  check->setObjectName(QStringLiteral("orientationsCheck"));
  auto* row = new QHBoxLayout(panel);
  row->addWidget(check);
  row->addStretch();
  auto* column = new QVBoxLayout(layout);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(report, 1);
  column->addWidget(panel);
  return check;
}

// The result stays in the scaled angle: a factor that doubles axial data leaves a doubled mean for
// the caller to halve. An empty sample gives atan2(0, 0) = 0.
double meanangle(const TarrayD& v, int n, double factor) {
  double S = 0, C = 0;
  for (int i = 1; i <= n; ++i) {
    S += std::sin(v.at(i) * factor);
    C += std::cos(v.at(i) * factor);
  }
  double m = std::atan2(S, C);
  if (m < 0) m += 2 * std::numbers::pi;
  return m;
}

}  // namespace lumo
