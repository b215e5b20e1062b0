// Multivariate > Tests > "Two-way ANOSIM": two crossed factors with replication, each tested by
// ANOSIM within every level of the other factor, the levels' R averaged, with a permutation p
// from permuting the labels within the levels.
#pragma once

#include <QWidget>
#include <cstdint>

#include "analyses/multitests/twowayparts.h"

namespace lumo {

class TtwowayanosimForm : public QWidget, public Ttwowayform {
  Q_OBJECT
public:
  explicit TtwowayanosimForm(QWidget* owner);
  ~TtwowayanosimForm() override;

  void execute();
  void compute();

private:
  // The test of the factor whose levels are labels, within each of the nlevels levels of levels;
  // onerow the message for a level of a single row. False when the computation has to end.
  bool factortest(const TarrayI& levels, int nlevels, const TarrayI& labels, const char* onerow, int index,
                  std::int64_t P, Tbusyguard& busy, double& R, double& p);
};

}  // namespace lumo
