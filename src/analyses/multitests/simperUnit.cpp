/*
 * Shares out the average dissimilarity (or similarity) between groups of rows among the columns,
 * and lists the columns from the largest contribution down. execute copies and checks the
 * selection, counts the rows of each group and fills missing cells; compute then copies the data
 * into a run of its own and starts a background task. The task sums the contributions over the
 * compared pairs of rows on several threads, and showcontributions divides by the number of pairs,
 * sorts and fills the grid. The rule for which pairs count is written twice, in
 * simpercontributions and where compute works out W, and the two have to agree.
 */
#include "analyses/multitests/simperUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "numlib/descriptivestats.h"
#include "numlib/distances.h"
#include "numlib/numtext.h"
#include "numlib/parallelfor.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

namespace simperunit {
QString num(double x, int digits) { return QString::fromStdString(formatg(x, digits, 2)); }
}  // namespace simperunit

}  // namespace

namespace {

// The contribution of taxon i to the measure between rows j and k.
double simpdissim(const TarrayDD& x, const TarrayD& rowsums, const TarrayD& rowsqrsums, int measure, int j, int k,
                  int i) {
  // The case numbers are positions in distCombo, so the order of the simper list of labels and
  // these cases belong together.
  switch (measure) {
  case 0: {  // Bray-Curtis, in percent
    // Row sums of 10 and 30 with the values 4 and 8 give 4 * 100 / 40 = 10. Added up over the
    // columns, this is the whole percentage for the pair of rows.
    const double s = rowsums[j] + rowsums[k];
    return s == 0 ? 0 : std::fabs(x[j][i] - x[k][i]) * 100 / s;
  }
  case 1: {  // squared Euclidean
    const double d = x[j][i] - x[k][i];
    return d * d;
  }
  case 2: {  // cosine similarity
    // The product is 0 when one of the rows holds only zeros; the pair then adds nothing, where
    // the division would give NaN.
    const double q = rowsqrsums[j] * rowsqrsums[k];
    return q == 0 ? 0 : x[j][i] * x[k][i] / std::sqrt(q);
  }
  default: {  // squared chord distance
    // Written as a negation so that a NaN product ends here too.
    if (!(rowsqrsums[j] * rowsqrsums[k] > 0)) return 0;
    // Each row is scaled to length 1 first, so only proportions count: (3, 4) and (6, 8) both
    // become (0.6, 0.8) and differ by 0.
    const double d = x[j][i] / std::sqrt(rowsqrsums[j]) - x[k][i] / std::sqrt(rowsqrsums[k]);
    return d * d;
  }
  }
}

// Few pairs make one run, the one loop itself.
constexpr double pairsperrun = 1 << 18;
// Each run keeps its own n + 1 sums until the end, so this also limits the memory they take.
constexpr int maxruns = 64;

}  // namespace

// Returns plain sums over the compared pairs, not yet divided by their number. p only points to
// the data, which must outlive the call. step may be empty; otherwise it is called from inside the
// parallel runs and has to cope with calls from several threads at once.
TarrayD simpercontributions(const Tsimperpairs& p, const std::function<void(double, double)>& step) {
  const TarrayDD& x = *p.x;
  const TarrayI& group = *p.group;
  const int m = p.m, n = p.n;
  TarrayD rowsums(m + 1, 0.0), rowsqrsums(m + 1, 0.0);
  for (int r = 1; r <= m; ++r)
    for (int i = 1; i <= n; ++i) {
      rowsums[r] += x[r][i];
      rowsqrsums[r] += x[r][i] * x[r][i];
    }
  // Pooled, gj > gk takes two rows of different groups once and leaves out pairs within a group.
  // Otherwise j has to come from group g and k from group h, which also meets each pair once.
  auto compared = [&](int gj, int gk) { return p.pooled ? gj > gk : gj == p.g && gk == p.h; };
  // Runs of rows j of about equal numbers of pairs (each row meets every row).
  const double work = static_cast<double>(m) * m * n;
  // n cancels out, leaving m * m / 262144: 500 rows make one run, 1000 rows three, and 5000 rows
  // would make 95 and are held at 64.
  const int runs = static_cast<int>(std::clamp<double>(work / pairsperrun / n, 1, maxruns));
  std::vector<int> starts;
  // 1000 rows in three runs give the starts 1, 334, 667 and 1001, the last being the end of the
  // third run. The product is taken in 64 bits so that m * k can't overflow.
  for (int k = 0; k <= runs; ++k)
    starts.push_back(1 + static_cast<int>(static_cast<std::int64_t>(m) * k / runs));
  std::vector<TarrayD> partial(static_cast<std::size_t>(runs));
  std::atomic<int> rowsdone{0};
  parallelfor(runs, [&](std::int64_t run) {
    TarrayD c(n + 1, 0.0);
    for (int j = starts[static_cast<std::size_t>(run)]; j < starts[static_cast<std::size_t>(run) + 1]; ++j) {
      // The counter is shared by the runs, so progress counts rows begun anywhere, whichever run
      // they belong to.
      if (step) step(rowsdone.fetch_add(1), m);
      for (int k = 1; k <= m; ++k)
        if (compared(group[j], group[k]))
          for (int i = 1; i <= n; ++i)
            c[i] += simpdissim(x, rowsums, rowsqrsums, p.measure, j, k, i);
    }
    // A run adds into its own c and writes only its own slot, so the sums need no lock.
    partial[static_cast<std::size_t>(run)] = std::move(c);
  });
  TarrayD contrib(n + 1, 0.0);
  // Added in the order of the runs, not in the order they finished, so rounding doesn't vary with
  // the timing of the threads.
  for (const TarrayD& c : partial)
    for (int i = 1; i <= n; ++i)
      contrib[i] += c[i];
  return contrib;
}

TsimperForm::TsimperForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("simperForm"), QStringLiteral("SIMPER"), 560, 420);
  Layout1 = withname(new QWidget(this), "Layout1");
  auto* options = new QWidget(Layout1);
  auto* ol = new QGridLayout(options);
  groupCombo1 = withname(new QComboBox(options), "groupCombo1");
  groupCombo2 = withname(new QComboBox(options), "groupCombo2");
  // Made without a parent; adding it to the grid layout below gives it one.
  poolCheck = namedcheckbox("poolCheck", "Or pool all groups");
  distCombo = withname(new QComboBox(options), "distCombo");
  for (const std::string& label : distancelabels(distancelist::simper))
    distCombo->addItem(QString::fromStdString(label));
  recomputeButton = withname(new QPushButton(QStringLiteral("Recompute"), options), "recomputeButton");
  recomputeButton->setAutoDefault(false);
  deltaLabel = withname(new QLabel(options), "deltaLabel");
  ol->addWidget(new QLabel(QStringLiteral("Group 1"), options), 0, 0);
  ol->addWidget(groupCombo1, 0, 1);
  ol->addWidget(new QLabel(QStringLiteral("Group 2"), options), 1, 0);
  ol->addWidget(groupCombo2, 1, 1);
  ol->addWidget(poolCheck, 2, 1);
  ol->addWidget(new QLabel(QStringLiteral("Distance/similarity measure"), options), 0, 2);
  ol->addWidget(distCombo, 1, 2);
  ol->addWidget(recomputeButton, 2, 2);
  ol->addWidget(new QLabel(QStringLiteral("Overall average dissimilarity:"), options), 3, 0, 1, 2);
  ol->addWidget(deltaLabel, 3, 2);
  ol->setColumnStretch(3, 1);
  simperGrid = withname(new Tresultgrid(Layout1), "simperGrid");
  simperGrid->setSelectionMode(QAbstractItemView::NoSelection);
  simperGrid->setdefaultcolwidth(90);
  auto* l = new QVBoxLayout(Layout1);
  l->addWidget(options);
  l->addWidget(simperGrid, 1);
  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("simper.html"));
  placecontent(this, Layout1, bottomPanel);
  // Every pair of rows of two groups is compared, taxon by taxon: a task the user can stop.
  ProgressBar1 = bottomPanel->progressbar(QStringLiteral("ProgressBar1"));
  task_ = std::make_unique<Tpooltask>(this, processing, ProgressBar1);
  task_->addstopbutton();
  // Changing a box or the check mark computes nothing by itself; the choices are read when compute
  // runs.
  connect(recomputeButton, &QPushButton::clicked, this, &TsimperForm::compute);
}

TsimperForm::~TsimperForm() {
  // The main window may already be gone when this one is destroyed.
  if (arr && mainForm()) mainForm()->freearray(arr);
}

void TsimperForm::execute() {
  TmainForm* main = mainForm();
  if (!main || !main->replacearray(arr, false)) return;
  auto refuse = [&](const char* message) {
    platform::showerror(QLatin1String(message));
    main->freearray(arr);
    hide();
  };
  m = arr->numrows;
  n = arr->numcolumns;
  ngroup = arr->numgroups1;
  if (m < 4 || n < 2) return refuse("Must have at least 4 rows and 2 columns");
  if (ngroup < 2) return refuse("Must have at least two groups");
  groupns = TarrayI(ngroup + 1, 0);
  for (int i = 1; i <= m; ++i) {
    const int g = arr->group1nums[i];
    // Has to come before the count, which uses g as a position in groupns.
    if (g == missinggroup || g < 1 || g > ngroup) return refuse("Group column can not contain unknown values");
    ++groupns[g];
  }
  // A missing cell would enter the sums as the number that stands for it; the column's mean is
  // what the ordination windows put in its place.
  for (int j = 1; j <= n; ++j) {
    TarrayD column(m + 1, 0.0);
    for (int i = 1; i <= m; ++i)
      column[i] = arr->arr[i][j];
    const double mj = mean(column);
    // The mean is written into the window's copy, so later runs and meanabund read the filled
    // values as well.
    for (int i = 1; i <= m; ++i)
      if (arr->arr[i][j] == missingvalue) arr->arr[i][j] = mj;
  }
  for (QComboBox* combo : {groupCombo1, groupCombo2}) {
    combo->clear();
    combo->addItems(arr->group1names.mid(0, ngroup));
  }
  // Two different groups, which exist because ngroup is at least 2, so the first compute is not
  // refused for equal groups.
  groupCombo1->setCurrentIndex(0);
  groupCombo2->setCurrentIndex(1);
  compute();
  show();
  bringtofront(this);
}

// Passes over all m rows on each call and divides by the group's count from execute, so groupns
// has to belong to the same arr.
double TsimperForm::meanabund(int i, int group) const {
  double s = 0;
  for (int r = 1; r <= m; ++r)
    if (arr->group1nums[r] == group) s += arr->arr[r][i];
  return s / groupns[group];
}

void TsimperForm::compute() {
  if (!arr) return;
  const bool pooled = poolCheck->isChecked();
  measure = distCombo->currentIndex();
  const int g = groupCombo1->currentIndex() + 1, h = groupCombo2->currentIndex() + 1;
  // Within one group rows would be compared with themselves and each pair met twice. Pooling
  // ignores the two boxes, so equal choices don't matter there.
  if (!pooled && g == h) {
    platform::showerror(QStringLiteral("Please select two different groups"));
    return;
  }
  // W is the number of pairs of rows compared: groups of 3, 4 and 5 rows give 12 + 15 + 20 = 47
  // pooled, and 12 for the first two alone. The products are taken as doubles because large groups
  // would overflow an int.
  double W = 0;
  if (pooled) {
    for (int a = 1; a <= ngroup; ++a)
      for (int b = 1; b < a; ++b)
        W += static_cast<double>(groupns[a]) * groupns[b];
  } else {
    W = static_cast<double>(groupns[g]) * groupns[h];
  }
  struct Trun {
    TarrayDD x;
    TarrayI group;
    Tsimperpairs pairs;
    TarrayD contrib;
  };
  // Both lambdas share this run, which stays at one address, so the pointers stored in pairs to
  // its own x and group hold until the last of them is gone.
  auto run = std::make_shared<Trun>();
  // The task works on copies and doesn't read the window's arr from its thread.
  run->x = arr->arr;
  run->group = arr->group1nums;
  run->pairs = {&run->x, &run->group, m, n, measure, g, h, pooled};
  task_->start(
      {},
      [run](Ttaskcontrol& control) {
        run->contrib = simpercontributions(run->pairs, [&](double done, double total) { control.step(done, total); });
      },
      [this, run, W, pooled, g, h](bool completed) {
        // A stopped run leaves the grid as it was. g, h and pooled are those the run began with,
        // so the headings fit the numbers even if the boxes have changed since.
        if (completed) showcontributions(run->contrib, W, pooled, g, h);
      });
}

void TsimperForm::showcontributions(TarrayD contrib, double W, bool pooled, int g, int h) {
  TarrayD idx(n + 1, 0.0);
  for (int i = 1; i <= n; ++i)
    idx[i] = i;
  double T = 0;
  for (int i = 1; i <= n; ++i) {
    // After the division the contributions add up to T, the average of the measure over the
    // compared pairs.
    contrib[i] /= W;
    T += contrib[i];
  }
  deltaLabel->setText(simperunit::num(T, 4));
  for (int i = 1; i <= n; ++i)
    contrib[i] = -contrib[i];
  // Sorted with the sign turned to bring the largest contribution to the top; idx moves along and
  // remembers which column each value came from.
  sortpair(n, contrib, idx);

  Tresultupdate bracket(*simperGrid);
  // Four fixed columns and one mean for each group shown, so 6 when two groups are compared.
  simperGrid->setsize(pooled ? ngroup + 4 : 6, n + 1);
  simperGrid->clearcells();
  simperGrid->setfixedrows(1);
  simperGrid->setfixedcols(0);
  simperGrid->Cells(0, 0) = QStringLiteral("Taxon");
  simperGrid->Cells(1, 0) = QStringLiteral("Av. dissim");
  simperGrid->Cells(2, 0) = QStringLiteral("Contrib. %");
  simperGrid->Cells(3, 0) = QStringLiteral("Cumulative %");
  std::vector<int> shown;
  if (pooled)
    for (int k = 1; k <= ngroup; ++k)
      shown.push_back(k);
  else
    shown = {g, h};
  for (std::size_t c = 0; c < shown.size(); ++c)
    simperGrid->Cells(static_cast<int>(c) + 4, 0) =
        QStringLiteral("Mean ") + arr->group1names.value(shown[c] - 1);
  // All compared rows alike leave nothing to share out: every percentage is 0.
  auto percent = [T](double v) { return T == 0 ? 0 : v * 100 / T; };
  // Contributions of 5, 3 and 2 give T = 10, shares of 50, 30 and 20 percent and a cumulative
  // column of 50, 80 and 100.
  double running = 0;
  for (int r = 1; r <= n; ++r) {
    const int t = static_cast<int>(idx[r]);
    // Turns back the sign changed for the sort.
    const double c = -contrib[r];
    running += c;
    simperGrid->Cells(0, r) = arr->colnames.value(t - 1);
    simperGrid->Cells(1, r) = simperunit::num(c, 4);
    simperGrid->Cells(2, r) = simperunit::num(percent(c), 4);
    simperGrid->Cells(3, r) = simperunit::num(percent(running), 4);
    // The means are looked up by the original column t, since r is only the rank after sorting.
    for (std::size_t k = 0; k < shown.size(); ++k)
      simperGrid->Cells(static_cast<int>(k) + 4, r) = simperunit::num(meanabund(t, shown[k]), 3);
  }
}

}  // namespace lumo
