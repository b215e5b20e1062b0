// The regression of several dependent columns on one independent column, as the multivariate
// regression and the landmark regression windows compute and show it: per-column straight lines with
// their correlations, the pooled R squared and mean squared error, Wilks' lambda of all slopes at
// once, the report, the table of coefficients, residuals or predictions and the scatter of one column.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "graph/grcontext.h"
#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;

namespace lumo {

class Tgraphbox;
class Treportview;
class Tresultgrid;

struct Tmultivarregression {
  int n = 0, p = 0;
  // Per dependent j = 1..p: the line y = intercepts[j] + slopes[j] x with the errors of both, r with
  // x and its two-tailed p.
  TarrayD slopes, intercepts, errslopes, errintercepts, rs, ps;
  double R2 = 0, MSE = 0;
  bool manova = false;  // the test could be made
  double lambda = 0, F = 0, df1 = 0, df2 = 0, pregr = 0;
  QString report;
};

// x in column 1 and the dependents in columns 2..p + 1 of arr, over the rows listed in rows[1..n].
// "Zero variance on X" stops it with false; a constant dependent or too few cases show their boxes and
// leave the test out of the report. step, where given, is told how far the cross-products have
// come (and may throw to end the fit).
bool multivarregression(const TarrayDD& arr, const TarrayI& rows, int n, int p, Tmultivarregression& out,
                        const std::function<void(double done, double total)>& step = {});

// The tabs "Plot" (the graph of owner's beside the variate list, "Labels", "Graph settings" and the six
// numbers of the variate), "Statistics" (the report) and "Numbers" (the table and its mode list),
// added to tabs in that order. valuenames are the objectNames of the six number labels.
struct Tregressionpages {
  Tgraphbox* PaintBox1;
  QComboBox *varCombo, *gridCombo;
  QCheckBox* labelsCheck;
  QPushButton* graphsetButton;
  QLabel* captions[6];
  QLabel* values[6];
  Treportview* stat_HTMLText;
  Tresultgrid* TMSFMXGrid1;
};
Tregressionpages addregressionpages(QTabWidget* tabs, QWidget* owner, const char* const (&valuenames)[6]);

// The six numbers of dependent j beside the plot: slope, intercept, their errors, r and p.
void showregressionlabels(QLabel* const (&labels)[6], const Tmultivarregression& r, int j);

// The scatter of dependent j against x over the listed rows, with its line from the smallest to the
// largest x, the copy's row symbols, names and colours, and the names as labels when labels is set.
void drawregressionscatter(grcontextP grc, const TarrayDD& arr, const TarrayI& rows, int n, int j,
                           const Tmyarray& copy, const Tmultivarregression& r, bool labels);

// The "Numbers" table: mode 0 the slopes and intercepts, 1 the residuals, 2 the predictions of rows
// 1..M of arr (the cells are made when shown, so arr and r must outlive them or the grid be emptied
// first). A row whose xmissing is set shows "?" and empty cells.
void fillregressiontable(Tresultgrid& g, int mode, const TarrayDD& arr, int M, const Tmultivarregression& r,
                         const QStringList& names, std::function<bool(int)> xmissing);

}  // namespace lumo
