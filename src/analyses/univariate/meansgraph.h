// The "Graph of means" page of the two-way ANOVA windows: the cell means of the two factors as one
// line per level of one factor across the levels of the other, with the controls that choose which
// factor runs along the category axis and whether the axes are swapped.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "graph/grcontext.h"
#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

namespace lumo {

class Tgraphbox;

struct Tmeanspage {
  Tgraphbox* PaintBox1 = nullptr;
  QRadioButton* ARadio = nullptr;  // the levels of factor A along the category axis
  QRadioButton* BRadio = nullptr;
  QCheckBox* flipCheck = nullptr;
  QPushButton* graphsetButton = nullptr;
};

// Adds the page to tabs, the graph belonging to owner. replot runs when a factor button becomes
// ticked and when "Flip axes" changes.
Tmeanspage addmeanspage(QTabWidget* tabs, QWidget* owner, const std::function<void()>& replot);

// Draws meang[1..r][1..c] on the page's graph in the order its controls ask for. The first drawing
// switches on axes, text labels and legend and makes replot the graph's callback; later drawings
// keep what the preferences window changed. anames, bnames: the level labels; valuename titles the
// value axis.
void plotcellmeans(const Tmeanspage& page, const TarrayDD& meang, int r, int c, const QStringList& anames,
                   const QStringList& bnames, const QString& valuename, const std::function<void()>& replot);

// plotcellmeans with the labels of the copy's first two group columns and its data column's name,
// under the floating-point check; nothing without a copy or means.
void plotcopymeans(const Tmeanspage& page, const Tmyarray* copy, const TarrayDD& meang, int r, int c,
                   const std::function<void()>& replot);

// Takes the selection into copy for a two-way window (an earlier copy released first): one data
// column beside groups group columns, at least 4 rows, and no "?" group cell on a row that counts
// (a row with a known value, or every row with allrows). False when refused, with the message
// shown, the copy released and the window hidden.
bool takegroupedcopy(QWidget* window, TmyarrayP& copy, int groups, const QString& sizemessage, bool allrows);

}  // namespace lumo
