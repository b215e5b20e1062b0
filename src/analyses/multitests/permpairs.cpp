/*
 * Carries the distance-based permutation tests of groups from the user's selection to the pairwise
 * table, leaving the test itself to the caller. One part builds the summary page and its choice
 * boxes; another takes and checks the grouped copy. The "Mixed" indices are asked for before the
 * background task starts, because taskdistances only reads them while it computes the matrix of
 * all rows and then one block per pair of groups. Results go into a Tpairwise in a fixed order:
 * resetpairs, a storepair for each tested pair, marksequential, then fillpermutationpairs. Group,
 * row and column numbers count from 1, while the Qt lists and the row vectors count from 0.
 */
#include "analyses/multitests/permpairs.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <functional>
#include <limits>

#include "analyses/common/distancebyindex.h"
#include "app/mainUnit.h"
#include "app/reportview.h"
#include "numlib/distanceprogress.h"
#include "numlib/distances.h"
#include "numlib/severalsampletests.h"
#include "platform/dialogs.h"

namespace lumo {

// An entry's position in the box is the index that pairdata and distancebyindex take, so the
// entries have to stay in the order of distancelabels.
QComboBox* addindexcombo(QWidget* parent) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(QStringLiteral("corrCombo"));
  for (const std::string& label : distancelabels())
    combo->addItem(QString::fromStdString(label));
  combo->setMaxVisibleItems(25);
  return combo;
}

Treportview* addsummarypage(QTabWidget* tabs, QWidget* count, QComboBox*& corrCombo,
                            QPushButton*& recompute) {
  auto* page = new QWidget;
  auto* report = new Treportview(page);
  report->setObjectName(QStringLiteral("TMSFMXHTMLText1"));
  // showstopped compares the report with exactly this text, so the two must be changed together.
  report->settext(QStringLiteral("Computing ..."));
  auto* options = new QWidget(page);
  auto* ol = new QVBoxLayout(options);
  ol->addWidget(new QLabel(QStringLiteral("Similarity index"), options));
  corrCombo = addindexcombo(options);
  ol->addWidget(corrCombo);
  ol->addWidget(new QLabel(QStringLiteral("Permutation N:"), options));
  // The caller makes the count box; from here on options is its parent and deletes it.
  count->setParent(options);
  ol->addWidget(count);
  recompute = new QPushButton(QStringLiteral("Recompute"), options);
  recompute->setObjectName(QStringLiteral("recomputeButton"));
  recompute->setAutoDefault(false);
  ol->addWidget(recompute);
  ol->addStretch();
  auto* layout = new QHBoxLayout(page);
  layout->addWidget(report, 1);
  layout->addWidget(options);
  tabs->addTab(page, QStringLiteral("Summary"));
  return report;
}

QComboBox* addpermutationpairscombo(const QString& name, const QString& statistic) {
  auto* combo = new QComboBox;
  combo->setObjectName(name);
  // The position of an entry is the item number fillpermutationpairs passes on to the grid, so a
  // new choice can't be put between these without changing what the later ones show.
  combo->addItems({QStringLiteral("p-values, uncorrected significance"),
                   QStringLiteral("p-values, sequential Bonferroni significance"),
                   QStringLiteral("Bonferroni-corrected p values"), statistic});
  combo->setCurrentIndex(0);
  return combo;
}

void showstopped(QPushButton* stop, Treportview* report) {
  // With the report as context object, Qt drops the connection when the report is destroyed, and
  // the captured pointer is never used after that.
  QObject::connect(stop, &QPushButton::clicked, report, [report] {
    // A report that already shows a result is left alone: stopping a later run doesn't wipe out
    // the earlier result.
    if (report->text() == QStringLiteral("Computing ...")) report->settext(QStringLiteral("Stopped"));
  });
}

// With the groups 1, 2, 1, 3, 2 the pair (2,1) gives the rows 1, 2, 3, 5. The two groups stay
// interleaved as in the selection, so a row's group has to be looked up and can't be told from its
// position.
std::vector<int> pairrows(const TarrayI& groups, int M, int i, int j) {
  std::vector<int> rows;
  for (int r = 1; r <= M; ++r)
    if (groups[r] == i || groups[r] == j) rows.push_back(r);
  return rows;
}

TarrayDD pairdata(const Tmyarray& arr, const std::vector<int>& rows, int index, int& ncols,
                  QStringList& types) {
  const std::string label = distanceindices().at(static_cast<std::size_t>(index)).label;
  const bool square = label == "User-supplied similarity" || label == "User-supplied distance";
  const int n = static_cast<int>(rows.size());
  std::vector<int> columns;
  if (square) {
    // For the rows 2 and 5 this takes the cells (2,2), (2,5), (5,2) and (5,5), a 2 x 2 block that
    // is still a matrix between those rows.
    columns = rows;
  } else {
    for (int c = 1; c <= arr.numcolumns; ++c)
      columns.push_back(c);
  }
  ncols = static_cast<int>(columns.size());
  TarrayDD X(n + 1, ncols + 1, 0.0);
  types.clear();
  // Column numbers count from 1 and the type list from 0; a list too short gives an empty type.
  for (int c = 0; c < ncols; ++c)
    types << arr.datatypes.value(columns[c] - 1);
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < ncols; ++c)
      X[r + 1][c + 1] = arr.arr[rows[r]][columns[c]];
  return X;
}

bool takegroupedcopy(QWidget* window, TmyarrayP& arr, int minrows, const char* fewrows, const char* fewgroups,
                     int minpergroup) {
  TmainForm* m = mainForm();
  // No copy was taken, so there is nothing to free, and the window is neither hidden nor given a
  // message here.
  if (!m || !m->replacearray(arr, false)) return false;
  auto refuse = [&](const char* message) {
    platform::showerror(QLatin1String(message));
    m->freearray(arr);
    window->hide();
    return false;
  };
  const int M = arr->numrows, k = arr->numgroups1;
  if (M < minrows) return refuse(fewrows);
  if (k < 2) return refuse(fewgroups);
  std::vector<int> sizes(static_cast<std::size_t>(k) + 1, 0);
  for (int i = 1; i <= M; ++i) {
    // This has to come before the count below, which uses the group number as a position in sizes.
    if (arr->group1nums[i] == missinggroup) return refuse("Group column can not contain unknown values");
    ++sizes[static_cast<std::size_t>(arr->group1nums[i])];
  }
  for (int g = 1; g <= k; ++g)
    if (sizes[static_cast<std::size_t>(g)] < minpergroup)
      return refuse("Each group must contain at least two rows");
  return true;
}

namespace {

// Runs test(pair, i, j, d, n, h) for every pair of the k groups of groups (the unpermuted labels
// of arr's rows) in the order (2,1), (3,1), (3,2), (4,1) ..., pair counting them from 0: d the
// n x n distances between the rows of groups i and j in selection order, h their labels, "Mixed"
// with the pair's indices of mixed. A pair whose distances fail ends the pairs without a message
// of its own; the pairs before keep theirs.
using pairtest = std::function<void(int pair, int i, int j, TarrayDD& d, int n, TarrayI& h)>;
void forgrouppairs(const Tmyarray& arr, const TarrayI& groups, int k, int index, const pairtest& test,
                   const Tmixedasked& mixed) {
  int pair = 0;
  // Pair (i, j) gets the number (i - 1)(i - 2)/2 + j - 1, for example 4 for (4,2).
  // askgroupmixedindices fills mixed.pairs by the same numbering, so a change of order here must
  // be made there too.
  for (int i = 1; i <= k; ++i)
    for (int j = 1; j < i; ++j, ++pair) {
      const std::vector<int> rows = pairrows(groups, arr.numrows, i, j);
      const int n = static_cast<int>(rows.size());
      int ncols = 0;
      QStringList types;
      const TarrayDD X = pairdata(arr, rows, index, ncols, types);
      TarrayDD d(n + 1, n + 1, 0.0);
      // For an index other than "Mixed" the pairs list is empty and mixed.all stands in for it.
      const std::array<std::int32_t, 4>& positions = static_cast<std::size_t>(pair) < mixed.pairs.size()
                                                         ? mixed.pairs[static_cast<std::size_t>(pair)]
                                                         : mixed.all;
      if (!distancebyindex(index, X, n, ncols, types, nullptr, d, distancelist::standard, &positions)) return;
      // The labels keep the group numbers i and j of the whole selection; they are not renumbered
      // to 1 and 2.
      TarrayI h(n + 1, 0);
      for (int r = 0; r < n; ++r)
        h[r + 1] = groups[rows[static_cast<std::size_t>(r)]];
      test(pair, i, j, d, n, h);
    }
}

}  // namespace

Tmixedasked askgroupmixedindices(const Tmyarray& arr, int k, int index, QWidget* owner) {
  Tmixedasked asked;
  if (distancelabels().at(static_cast<std::size_t>(index)) != "Mixed") return asked;
  // With 3 groups askmixedindices is called four times, once for all rows and once for each of the
  // three pairs.
  asked.all = askmixedindices(arr, index, owner);
  // Every pair keeps all columns, so that its question is the one of all rows.
  for (int pair = 0; pair < k * (k - 1) / 2; ++pair)
    asked.pairs.push_back(askmixedindices(arr, index, owner));
  return asked;
}

bool taskdistances(const Tmyarray& arr, const TarrayI& groups, int k, int index, const Tmixedasked& mixed,
                   const std::function<void(double)>& share, TarrayDD& d, std::vector<Tpairblock>& blocks) {
  {
    // The enclosing block ends this progress scope before the one for the pairs is made, so that
    // the first half's scale is not applied to the pairs.
    const Tdistanceprogress scope(
        [&](double done, double total) { share(total > 0 ? 0.5 * done / total : 0); });
    d = TarrayDD(arr.numrows + 1, arr.numrows + 1, 0.0);
    if (!distancebyindex(index, arr.arr, arr.numrows, arr.numcolumns, arr.datatypes, nullptr, d,
                         distancelist::standard, &mixed.all))
      return false;
  }
  const double pairs = k * (k - 1) / 2.0;
  int pair = 0;
  // The lambda sees pair by reference, so each finished block moves the share on: with 3 groups,
  // one block done and the second half way, it is 0.5 + 0.5 * 1.5 / 3 = 0.75. The maximum keeps a
  // total of 0 from dividing.
  const Tdistanceprogress scope(
      [&](double done, double total) { share(0.5 + 0.5 * (pair + done / std::max(total, 1.0)) / pairs); });
  blocks.clear();
  forgrouppairs(
      arr, groups, k, index,
      [&](int, int i, int j, TarrayDD& pd, int m, TarrayI& h) {
        // Both can be moved out because forgrouppairs makes a new matrix and new labels for each
        // pair.
        blocks.push_back({i, j, m, std::move(pd), std::move(h)});
        ++pair;
      },
      mixed);
  // Also reached when a pair failed, so the caller must go by the blocks present and not by k(k -
  // 1)/2.
  return true;
}

void resetpairs(Tpairwise& r, int k) {
  r.setsize(k);
  // The diagonal stays as setsize made it, since a group is not tested against itself.
  for (int i = 1; i <= k; ++i)
    for (int j = 1; j <= k; ++j)
      if (i != j) r.p[i][j] = uncomputedpair;
}

void storepair(Tpairwise& r, int k, int i, int j, double p, double stat) {
  // With 4 groups there are 6 pairs: p = 0.02 becomes 0.12, and p = 0.3 would be 1.8 and is held
  // at 1.
  const double bonf = std::min(1.0, p * (k * (k - 1) / 2));
  r.p[i][j] = r.p[j][i] = p;
  r.bonfP[i][j] = r.bonfP[j][i] = bonf;
  r.stat[i][j] = r.stat[j][i] = stat;
  // marksequential goes by this flag, not by the value of p, to tell which pairs were tested.
  r.defined[i][j] = r.defined[j][i] = true;
}

// Call it after the last storepair: the step each p is held to depends on the other pairs. The NaN
// goes into a copy, so r.p keeps its mark for uncomputed pairs.
void marksequential(Tpairwise& r, int k) {
  // An uncomputed pair's mark would otherwise be the smallest p of all.
  TarrayDD p = r.p;
  for (int i = 1; i <= k; ++i)
    for (int j = 1; j <= k; ++j)
      if (i != j && !r.defined[i][j]) p[i][j] = std::numeric_limits<double>::quiet_NaN();
  r.seqsig = holmmarks(p, k);
}

void fillpermutationpairs(Tresultgrid& grid, const QStringList& names, int item, const Tpairwise& r) {
  const int k = static_cast<int>(names.size());
  setpairwiseheaders(grid, names);
  // A matrix for k groups has length k + 1; a shorter one holds no results for these groups yet,
  // and only the headers are set.
  if (r.p.length() < k + 1) return;
  fillpairwisegrid(grid, k, item, r, 4, QString());
}

}  // namespace lumo
