#include "sheet/sortcompare.h"

#include "sheet/selectioncopy.h"

namespace lumo {

int MainGridCustomCompare(const QString& a, const QString& b) {
  QString x = a, y = b;
  changecommas(x);
  changecommas(y);
  double u, v;
  if (cellnumber(x, u) && cellnumber(y, v)) return u < v ? -1 : (u > v ? 1 : 0);
  int order = QString::compare(a, b, Qt::CaseSensitive);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

}  // namespace lumo
