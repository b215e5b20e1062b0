// Univariate > "Survival analysis": Kaplan-Meier product-limit curves of one or more groups, each
// given as a (time, code) pair of adjacent columns (code 1 an event, 0 censored, any other code
// neither), and the log rank, Wilcoxon (Gehan-Breslow) and Tarone-Ware tests of groups 1 and 2.
#pragma once

#include <QWidget>
#include <vector>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QPushButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
struct grcontext;
class Tgraphbox;
class Treportview;
class Tresultgrid;

// The Kaplan-Meier table of one group: rows 1..nt of times t, events d, censored times c counted
// in the row's interval, number at risk n and survival S. Row 1 is time 0 with S = 1.
struct Tkaplanmeier {
  int nt = 0;
  TarrayD t, S;
  TarrayI d, c, n;
};

// The table of the group's ns rows, sorted ascending by time, the codes moved along. False when a
// row would have nobody at risk or a time is negative: the data cannot describe survival.
bool kaplanmeier(const TarrayD& times, const TarrayD& codes, int ns, Tkaplanmeier& table);

// Score and variance sums of the three two-group tests: log rank, Wilcoxon (weight n) and
// Tarone-Ware (weight sqrt n), each score taken as observed minus expected events of group 2.
struct Tsurvivaltests {
  double score[3] = {0, 0, 0};
  double variance[3] = {0, 0, 0};
};
Tsurvivaltests survivaltests(const TarrayD& times1, const TarrayD& codes1, int ns1, const Tkaplanmeier& km1,
                             const TarrayD& times2, const TarrayD& codes2, int ns2, const Tkaplanmeier& km2);

class TsurvivalForm : public QWidget {
  Q_OBJECT
public:
  explicit TsurvivalForm(QWidget* owner);
  ~TsurvivalForm() override;

  void execute();
  void columnsplot();
  void fillgrid();
  void copyButtonClick();

  TcolumnsP columns;
  int numcurves = 0;
  // Per group: its complete rows sorted by time with their codes, and its table.
  std::vector<TarrayD> vecs, censors;
  TarrayI ns;
  TarrayD maxt;
  std::vector<Tkaplanmeier> tables;

  grcontext* grc = nullptr;  // owned by PaintBox1
  QTabWidget* TabControl1;
  QWidget* Layout1;
  Tgraphbox* PaintBox1;
  QCheckBox* censorCheck;
  QPushButton* graphsetButton;
  Tresultgrid* TMSFMXGrid1;
  Treportview* survival_HTMLText;
  Tbottompanel* bottomPanel;

private:
  // The tables and the report from the copy; false (message shown) when the data cannot be used.
  bool compute();
};

}  // namespace lumo
