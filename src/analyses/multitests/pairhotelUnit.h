// Multivariate > Tests > "Paired Hotelling": whether the mean difference between paired
// multivariate observations is zero, by Hotelling's T^2 with its F transform and, for up to 16
// pairs, an exact p over every pattern of signs of the pair differences.
#pragma once

#include <QWidget>
#include <cstdint>

#include "sheet/selectioncopy.h"

namespace lumo {

class Tbottompanel;
class Treportview;

class TpairhotelForm : public QWidget {
  Q_OBJECT
public:
  explicit TpairhotelForm(QWidget* owner);
  ~TpairhotelForm() override;

  void execute();
  void compute();

  TmyarrayP arr;
  int M = 0, N = 0, ma = 0, mb = 0;
  std::int32_t err = 0;

  QWidget* Layout1;
  Treportview* TMSFMXHTMLText1;
  Tbottompanel* bottomPanel;
};

}  // namespace lumo
