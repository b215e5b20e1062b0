// Readers shared by the tests of the plot windows (error bars, bubble, polar, vector, histogram,
// percentiles, box plot).
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "graph/grcontext.h"

namespace lumo::test {

// The objects of one kind, in the order they were added.
inline std::vector<const grobject*> objectsof(const grcontext& grc, otype kind) {
  std::vector<const grobject*> v;
  for (const auto& o : grc.grobjects)
    if (o->otyp == kind) v.push_back(o.get());
  return v;
}

// The plot symbols: every object that stands for a point.
inline std::vector<const grobject*> symbolsof(const grcontext& grc) {
  std::vector<const grobject*> v;
  for (const auto& o : grc.grobjects) {
    const otype k = o->otyp;
    if ((k >= otype::Dot && k <= otype::Oval) || (k >= otype::Filledtri && k <= otype::Filldiamond))
      v.push_back(o.get());
  }
  return v;
}

// The texts of the integers from .. to, a column of a fixture.
inline QStringList numbers(int from, int to) {
  QStringList s;
  for (int i = from; i <= to; ++i)
    s << QString::number(i);
  return s;
}

}  // namespace lumo::test
