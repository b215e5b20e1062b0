// What the two classifier windows share: the copy of the selection with its checks, the window's
// layout of the result table beside an option column, and the table of the assigned groups.
//
// The first Group column gives each row's group; a row whose group is "?" is one to classify, the
// others form the training set.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "sheet/selectioncopy.h"

class QLabel;
class QVBoxLayout;
class QWidget;

namespace lumo {

class Tbottompanel;
class Tresultgrid;

// The controls every classifier window has.
struct Tclassifierframe {
  // Sets up window (caption, 526 x 400) with the table knnGrid filling it, and beside it a column of
  // the window's options (added to options), then "% correct:" with jackLabel; the bottom panel
  // opens helppage.
  Tclassifierframe(QWidget* window, const QString& name, const QString& caption, const QString& helppage);

  // The table of the unknown rows, each with the group classify(row) gives it, and the rate of the
  // correct training rows.
  void showresults(const Tmyarray& arr, const std::function<std::int32_t(std::int32_t)>& classify,
                   std::int32_t correct, std::int32_t training);

  QWidget* Layout1;
  QWidget* panel;
  QVBoxLayout* options;
  Tresultgrid* knnGrid;
  QLabel* jackLabel;
  Tbottompanel* bottomPanel;
};

// A new copy of the selection for a classifier, checked in this order: at least 4 rows, two
// groups, a row of unknown group, at least 3 training rows. A refused copy shows its message and
// is freed, leaving arr (and the window) as it was; a good one replaces arr, with misscnt the
// number of unknown rows.
bool takeclassifiercopy(TmyarrayP& arr, std::int32_t& misscnt);

// The rows of unknown group in selection order.
std::vector<std::int32_t> unknownrows(const Tmyarray& arr);

// The table: "Row" and "Group", then for each unknown row its name and its group's name, "?" for
// group 0 (no decision).
void fillassigned(Tresultgrid& grid, const Tmyarray& arr, const std::vector<std::int32_t>& rows,
                  const std::vector<std::int32_t>& groups);

// 100 x correct / training rows with 4 significant digits.
QString percentcorrect(std::int32_t correct, std::int32_t training);

}  // namespace lumo
