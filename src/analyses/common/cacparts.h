// What the common allometric component windows (2-D and 3-D landmarks, elliptic Fourier outlines)
// show alike: the component names, the lists, the summary, score and loading tables, and the
// scatter and scree plots of one Tcommonallometry. The component comes first ("CAC"), then the
// residual shape components ("RSC 1", ...).
#pragma once

#include <QString>
#include <QStringList>

#include "analyses/common/shapepca.h"
#include "numlib/allometry.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;

namespace lumo {

class Tgraphbox;
class Tresultgrid;

// The controls of the first three tabs of an allometric component window.
struct Tcaccontrols {
  Tresultgrid *summaryGrid = nullptr, *TMSFMXGrid1 = nullptr;
  QCheckBox* logCheck = nullptr;
  QPushButton* recomputeButton = nullptr;
  QLabel* R2Label = nullptr;
  QComboBox *pc1Combo = nullptr, *pc2Combo = nullptr;
  QCheckBox *scaleCheck = nullptr, *ellipseCheck = nullptr, *convexCheck = nullptr, *mstCheck = nullptr,
            *labelsCheck = nullptr, *grouplabelsCheck = nullptr;
  Tgraphbox* PaintBox1 = nullptr;
  QPushButton* graphsetButton = nullptr;
};

// Adds to tabs "Summary" (the summary table beside "Log transform sizes", "Recompute" and "CAC R2:"),
// the scatter plot of owner's with its lists and overlays under scattercaption, and "Scores".
void addcactabs(QWidget* owner, QTabWidget* tabs, Tcaccontrols& c, const QString& scattercaption);
// The scatter's components and overlays as the controls of c set them.
Tshapescatter cacscatteroptions(const Tcaccontrols& c);
// A caption above its control, as one option of a column.
QWidget* captionabove(const char* caption, QWidget* control);

// "CAC" for component 1, "RSC c - 1" for component c.
QString cacname(int c);

// The results as shape components: column 1 the common component, column c the residual component
// c - 1, those scaled by 1 / sqrt of their eigenvalue when scaled (the common one never).
Tshapepca cacasshapes(const Tcommonallometry& r, bool scaled);

// The three lists refilled without a change signal: the components up to the first residual
// eigenvalue below 1e-30; x and the component list at the first, y at the second when there is one.
void fillcaclists(QComboBox* x, QComboBox* y, QComboBox* component, const Tcommonallometry& r);

// "RSC", "Eigenvalue", "% variance" of each residual component.
void fillcacsummary(Tresultgrid* g, const Tcommonallometry& r);
// Scores from the coordinates less their means (scaled: the residual columns only), and the
// loadings, labelled by names (one a coordinate).
void fillcacscores(Tresultgrid* g, const Tcommonallometry& r, const QStringList& rownames, bool scaled);
void fillcacloadings(Tresultgrid* g, const Tcommonallometry& r, const QStringList& names);

// The scatter of components o.cx and o.cy (o.scaled: residual axes over sqrt of their eigenvalue)
// with the overlays of o and the axes named after the components.
void drawcacscatter(grcontextP grc, const Tcommonallometry& r, const Tmyarray& copy, const QStringList& names,
                    Tshapescatter o);
// The scree plot of the residual components.
void drawcacscree(grcontextP grc, const Tcommonallometry& r, bool withbrokenstick);

}  // namespace lumo
