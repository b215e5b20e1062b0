// Multivariate > Tests > "Two-way ANOSIM without replication": two crossed factors with one row
// for each combination of levels. A factor is tested by the mean rank correlation between the
// ranked distance matrices among its levels, one matrix for each level of the other factor, with
// a permutation p from reordering its levels independently within each of those matrices.
#pragma once

#include <QWidget>
#include <cstdint>

#include "analyses/multitests/twowayparts.h"

namespace lumo {

class TtwowayanosimNorepForm : public QWidget, public Ttwowayform {
  Q_OBJECT
public:
  explicit TtwowayanosimNorepForm(QWidget* owner);
  ~TtwowayanosimNorepForm() override;

  void execute();
  void compute();

private:
  // The test of the factor whose nlabels levels are labels, one matrix for each of the nlevels
  // levels of levels. False when a distance failed.
  bool factortest(const TarrayI& levels, int nlevels, const TarrayI& labels, int nlabels, int index,
                  std::int64_t P, Tbusyguard& busy, double& R, double& p);
};

}  // namespace lumo
