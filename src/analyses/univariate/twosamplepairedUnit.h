// Univariate > Two-sample tests > "Two-sample paired tests": two columns whose rows pair the values,
// compared by the paired t test (with an exact sign-flip test and a Bayes factor), the sign test and
// the Wilcoxon signed-rank test, in one report computed as one background task.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QProgressBar;

namespace lumo {

class Tbottompanel;
class Tpooltask;
class Treportview;

// What the task reads and writes, shared with the window so that nothing it reads is freed under it.
struct Tpairedstate {
  QString name1, name2;
  int N = 0;           // complete pairs
  int N0 = 0;          // non-zero differences
  TarrayD vec1, vec2;  // the pairs, [1..N]
  TarrayD vec;         // vec1 - vec2
  TarrayD vec0;        // the non-zero differences in row order; the Wilcoxon test reorders them
  double midinfs = 0;  // the Bayes factor's midpoint rule
};

// The largest number of differences whose sign patterns are all visited.
constexpr int pairedexactlimit = 22;

// The three sections of the report. wilcoxontest draws from the second generator; tick, when
// given, is called with the Monte Carlo patterns done, of wilcoxonpatterns, and may end it by throwing.
QString pairedttest(Tpairedstate& s);
QString signtest(const Tpairedstate& s);
extern const int wilcoxonpatterns;
QString wilcoxontest(Tpairedstate& s, const std::function<void(std::int64_t)>& tick = {});
// The exact sign-flip test: the share of the 2^N patterns whose mean difference is at least as far
// from 0 as the observed one, which is formed by the same sum as the mean so that it always counts.
double exactpairedp(const TarrayD& vec, int N);

class TtwosamplepairedForm : public QWidget {
  Q_OBJECT
public:
  explicit TtwosamplepairedForm(QWidget* owner);
  ~TtwosamplepairedForm() override;

  // Takes the two columns from the selection and starts the tests; does nothing while they run.
  void execute();

  bool processing = false;
  TcolumnsP columns;
  Tcolumn *col1 = nullptr, *col2 = nullptr;
  std::shared_ptr<Tpairedstate> state;

  QWidget* Layout1;
  Treportview* TMSFMXHTMLText1;
  QProgressBar* AniIndicator1;
  Tbottompanel* bottomPanel;

private:
  void fail(const QString& message);
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
};

}  // namespace lumo
