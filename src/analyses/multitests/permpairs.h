// What the distance-based permutation tests of groups share: the rows of one pair of groups and
// their data for the chosen index, and the pairwise results shown in the grid of raw p with
// uncorrected or sequential Bonferroni significance, Bonferroni-corrected p, or the pair's statistic.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "analyses/common/distancebyindex.h"
#include "analyses/common/pairwisegrids.h"
#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QComboBox;
class QPushButton;
class QTabWidget;
class QWidget;

namespace lumo {

class Treportview;

// The value a pair keeps in the p matrix until its test has been computed.
inline constexpr double uncomputedpair = -2147483647.0;

// The index box "corrCombo" of the standard list of 25 indices, "Euclidean" chosen.
QComboBox* addindexcombo(QWidget* parent);

// The "Summary" page of a group test: its report "TMSFMXHTMLText1" ("Computing ..." until the first
// result) beside a column of the index box, the permutation count (an edit under "Permutation N:")
// and "Recompute"; the report is returned, the index box and the button handed back.
Treportview* addsummarypage(QTabWidget* tabs, QWidget* count, QComboBox*& corrCombo, QPushButton*& recompute);

// A report still waiting for its first result says "Stopped" once stop is pressed, so that a stopped
// first run does not go on saying "Computing ...".
void showstopped(QPushButton* stop, Treportview* report);

// The pairwise grid's display choices, statistic the caption of the last ("R values").
QComboBox* addpermutationpairscombo(const QString& name, const QString& statistic);

// The rows (1-based, in selection order) whose group is i or j.
std::vector<int> pairrows(const TarrayI& groups, int M, int i, int j);

// The data of those rows for the index at box position index of the standard list: all columns,
// except for the user-supplied similarity or distance matrix, where only the columns numbered like
// the rows are kept, in the same order, so that the block stays square. ncols and types describe
// the columns kept.
TarrayDD pairdata(const Tmyarray& arr, const std::vector<int>& rows, int index, int& ncols,
                  QStringList& types);

// Takes the selection into arr for window and checks it, in this order: at least minrows rows
// (else fewrows), two groups in the first group column (else fewgroups), no unknown group, and,
// when minpergroup > 1, every group with that many rows. A failure shows its message, frees the
// copy, hides window and gives false.
bool takegroupedcopy(QWidget* window, TmyarrayP& arr, int minrows, const char* fewrows, const char* fewgroups,
                     int minpergroup);

// The indices "Mixed" was given, on the window's thread, for the matrix of all rows and for that
// of each pair of groups in the order (2,1), (3,1), (3,2), (4,1) ...: it asks for every matrix.
struct Tmixedasked {
  std::array<std::int32_t, 4> all{};
  std::vector<std::array<std::int32_t, 4>> pairs;  // empty for any other index
};
Tmixedasked askgroupmixedindices(const Tmyarray& arr, int k, int index, QWidget* owner);

// The distances of the rows of groups i and j (n of them, in selection order) and their labels h,
// for a test run later in the same background task.
struct Tpairblock {
  int i = 0, j = 0, n = 0;
  TarrayDD d;
  TarrayI h;
};
// The blocks of the pairs and the distances d of all rows, taken in a background task, "Mixed"
// with the indices asked before by askgroupmixedindices: share is told how far they have come,
// from 0 to 1 (all rows the first half, the pairs the second), and may end them by throwing. False
// when the distances of all rows failed; a pair whose distances fail ends the blocks.
bool taskdistances(const Tmyarray& arr, const TarrayI& groups, int k, int index, const Tmixedasked& mixed,
                   const std::function<void(double)>& share, TarrayDD& d, std::vector<Tpairblock>& blocks);

// k groups, every pair uncomputed.
void resetpairs(Tpairwise& r, int k);
// The p, the Bonferroni p (p times the k(k - 1)/2 pairs, at most 1) and the statistic of pair i, j
// in both cells.
void storepair(Tpairwise& r, int k, int i, int j, double p, double stat);
// The sequential Bonferroni flags over the computed pairs; an uncomputed pair is never flagged and
// does not take a step before a computed one.
void marksequential(Tpairwise& r, int k);
// The grid: headers from names, then the choice's cells; uncomputed pairs are empty.
void fillpermutationpairs(Tresultgrid& grid, const QStringList& names, int item, const Tpairwise& r);

}  // namespace lumo
