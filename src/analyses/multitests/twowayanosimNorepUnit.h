// Multivariate > Tests > "Two-way ANOSIM without replication": two crossed factors with one row
// for each combination of levels. A factor is tested by the mean rank correlation between the
// ranked distance matrices among its levels, one matrix for each level of the other factor, with
// a permutation p from reordering its levels independently within each of those matrices.
#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>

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
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
};

}  // namespace lumo
