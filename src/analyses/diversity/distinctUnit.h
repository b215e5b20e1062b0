// Diversity > "Taxonomic distinctness": the taxonomic diversity and distinctness of every sample
// column of abundances, its taxa placed in a hierarchy by the Group columns of the selection, with
// 95 % limits from random subsamples of the pooled individuals of all samples.
#pragma once

#include <QWidget>
#include <memory>
#include <vector>

#include "numlib/arrays.h"

class QProgressBar;

namespace lumo {

class Tbottompanel;
class Tpooltask;
class Tresultgrid;
struct Tdistinctness;
struct Tmyarray;

class TdistinctForm : public QWidget {
  Q_OBJECT
public:
  explicit TdistinctForm(QWidget* owner);
  ~TdistinctForm() override;

  // Takes a copy of the selection and computes from it; a refused selection leaves the window
  // hidden.
  void execute();
  // The table from arr with the taxa in groups, as a background task that a new compute replaces;
  // the task keeps arr until the hand-over.
  void compute(std::shared_ptr<const Tmyarray> arr, std::vector<TarrayI> groups);

  Tresultgrid* distinctGrid;
  Tbottompanel* bottomPanel;
  QProgressBar* ProgressBar1;
  bool processing = false;

private:
  void fillgrid(const Tmyarray& arr, const std::vector<Tdistinctness>& d);

  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
};

}  // namespace lumo
