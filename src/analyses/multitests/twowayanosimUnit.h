// Multivariate > Tests > "Two-way ANOSIM": two crossed factors with replication, each tested by
// ANOSIM within every level of the other factor, the levels' R averaged, with a permutation p
// from permuting the labels within the levels.
#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>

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
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
};

}  // namespace lumo
