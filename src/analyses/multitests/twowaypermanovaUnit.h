// Multivariate > Tests > "Two-way PERMANOVA": a two-factor analysis of variance on squared
// distances with replication, for the two factors and their interaction, with permutation p
// values from shuffling the rows' pairs of levels.
#pragma once

#include <QWidget>
#include <memory>

#include "analyses/multitests/twowayparts.h"

namespace lumo {

class Tpooltask;

class TtwowaypermanovaForm : public QWidget, public Ttwowayform {
  Q_OBJECT
public:
  explicit TtwowaypermanovaForm(QWidget* owner);
  ~TtwowaypermanovaForm() override;

  void execute();
  void compute();

private:
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
};

}  // namespace lumo
