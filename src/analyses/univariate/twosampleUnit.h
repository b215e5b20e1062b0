// Univariate > Two-sample tests > "Two-sample tests (F, t, Mann-Wh, Kolm-Sm etc.)": two samples of a
// variable, from two columns or from one column split by a group column of two groups, compared by
// eight tests, one tab each. The tests run together as one background task; five tabs have their
// own counts and a "Recompute" that reruns that tab's test alone.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QProgressBar;
class QPushButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tnumberbox;
class Tpooltask;
class Treportview;

// What the tests of one run read and write, shared by the window and its background task so that
// nothing the task reads is freed under it.
struct Ttwosamplestate {
  QString name1, name2;  // the sample names heading the reports
  int N1 = 0, N2 = 0;
  TarrayD vec1, vec2;                         // the valid values in row order, [1..N1] and [1..N2]
  double midinfs = 0;                         // the Bayes factor's midpoint rule, ln of its running value
  double sum1 = 0, sum2 = 0, c1 = 0, c2 = 0;  // the Mann-Whitney rank sums and exact-test constants
};

// A test's progress: called with the replicates done so far (of its own count, see each test); it
// may end the test by throwing.
using Ttesttick = std::function<void(std::int64_t)>;

// The report of the "t test" tab: permN Monte Carlo permutations, bootN bootstrap replicates of the
// difference. Draws from the shared generator. tick counts the bootstrap replicates, then on to
// bootN + permN with the permutations.
QString ttests(Ttwosamplestate& s, int permN, int bootN, const Ttesttick& tick = {});
// The other tabs' reports. kstests sorts vec1 and vec2 in place, so the tests after it see sorted
// samples; the counts are the tabs' permutation or bootstrap counts. manntests draws from the second
// generator and sets the rank sums and constants of the state; the others draw from the shared one.
// tick counts the permutations; in cvartests the replicates of both samples, to 2 bootN; in adtest
// the permutations it runs, adtestcount of them.
QString Ftests(Ttwosamplestate& s, int permN, const Ttesttick& tick = {});
QString manntests(Ttwosamplestate& s, int permN, const Ttesttick& tick = {});
QString moodtests(const Ttwosamplestate& s);
QString kstests(Ttwosamplestate& s, int permN, const Ttesttick& tick = {});
int adtestcount(const Ttwosamplestate& s);
QString adtest(const Ttwosamplestate& s, const Ttesttick& tick = {});
QString eppstest(const Ttwosamplestate& s);
QString cvartests(Ttwosamplestate& s, int bootN, const Ttesttick& tick = {});
// The verdict on a Bayes factor for unequal against equal means, and the word for an effect size.
QString bayesverdict(double BF);
QString effectsizeword(double D);

class TtwosampleForm : public QWidget {
  Q_OBJECT
public:
  explicit TtwosampleForm(QWidget* owner);
  ~TtwosampleForm() override;

  // Takes the two samples from the selection and starts the tests; does nothing while they run.
  void execute();

  // Each reruns its tab's test alone on the kept samples, with the counts of that tab.
  void computeButtonClick();
  void F_computeButtonClick();
  void mann_computeButtonClick();
  void ks_computeButtonClick();
  void cvar_computeButtonClick();

  bool processing = false;  // a background task runs
  TcolumnsP columns;        // the two samples as columns
  Tcolumn *col1 = nullptr, *col2 = nullptr;
  std::shared_ptr<Ttwosamplestate> state;

  QWidget* Layout1;
  QTabWidget* TabControl1;
  Treportview *t_HTMLText, *F_HTMLText, *mann_HTMLText, *mood_HTMLText, *ks_HTMLText, *ad_HTMLText,
      *es_HTMLText, *cvar_HTMLText;
  Tnumberbox *ttest_permN_Number, *ttest_bootN_Number, *ftest_permN_Number, *mwtest_permN_Number,
      *kstest_permN_Number, *cv_bootN_Number;
  QPushButton *computeButton, *F_computeButton, *mann_computeButton, *ks_computeButton, *cvar_computeButton;
  QProgressBar* AniIndicator1;
  Tbottompanel* bottomPanel;

private:
  using Troutine = std::function<QString(Ttwosamplestate&, const Ttesttick&)>;
  struct Ttabrun {
    Treportview* view;
    Troutine routine;
    double steps = 0;  // what its tick counts to
    // It draws nothing from the shared generator and changes nothing the others read, so it runs
    // on a thread of its own beside them, on its own copy of the state.
    bool beside = false;
  };
  // The routine of a tab with the counts in its boxes now.
  Ttabrun ttab() const;
  Ttabrun Ftab() const;
  Ttabrun manntab() const;
  Ttabrun kstab() const;
  Ttabrun cvartab() const;
  // Runs the routines as one background task, in turn but for those that run beside the others;
  // each report goes to its tab at the hand-over.
  void starttask(std::vector<Ttabrun> runs);

  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
};

}  // namespace lumo
