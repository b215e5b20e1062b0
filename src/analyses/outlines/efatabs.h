// The result tabs that the principal-component windows of outlines share ("Summary", "Scatter
// plot", "Scores", "Deformations", "Loadings", "Scree plot"; the eigenshape window without
// "Loadings") and the bottom panel with its busy indicator, built and wired the same way for all.
#pragma once

#include <QString>
#include <functional>
#include <initializer_list>

#include "analyses/common/shapepca.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tresultgrid;
struct grcontext;

struct Tefacontrols {
  QTabWidget* TabControl1 = nullptr;
  QWidget* Layout1 = nullptr;
  Tresultgrid *summaryGrid = nullptr, *TMSFMXGrid1 = nullptr, *TMSFMXGrid2 = nullptr;
  QSpinBox* modesSpin = nullptr;
  QCheckBox* rotCheck = nullptr;
  QPushButton* recomputeButton = nullptr;
  QComboBox *pc1Combo = nullptr, *pc2Combo = nullptr, *compoCombo = nullptr;
  QCheckBox *scaleCheck = nullptr, *ellipseCheck = nullptr, *convexCheck = nullptr, *mstCheck = nullptr,
            *labelsCheck = nullptr;
  QDoubleSpinBox* scoreSpin = nullptr;
  QCheckBox *eigenvalCheck = nullptr, *brstickCheck = nullptr;
  Tgraphbox *PaintBox1 = nullptr, *PaintBox2 = nullptr, *PaintBox3 = nullptr;
  QPushButton *graphsetButton = nullptr, *graphsetButton2 = nullptr, *graphsetButton3 = nullptr;
  QProgressBar* AniIndicator1 = nullptr;  // indeterminate: the work has no measured progress
  Tbottompanel* bottomPanel = nullptr;
  grcontext *grc1 = nullptr, *grc2 = nullptr, *grc3 = nullptr;
};

// The window's layout: summaryoptions come after "Modes:" and "Invariant to rotation+start" and
// before "Compute", scatteroptions after the common check boxes of the scatter tab. The graphs are
// at least width x height; the outline graph has no axes and fills its regions. A help page adds
// "Help" to the bottom panel. Without harmonics (the eigenshape window) there is no "Modes:", no
// rotation switch and no "Loadings" tab, and the component list of the outline tab is "shapeCombo".
void buildefatabs(QWidget* window, Tefacontrols& c, std::initializer_list<QWidget*> summaryoptions,
                  std::initializer_list<QWidget*> scatteroptions, int width, int height,
                  const QString& helppage = QString(), bool harmonics = true);

// What the controls redraw: the lists and check boxes of the scatter tab the scatter plot ("Eigenvalue
// scale" the scores table too), those of the deformation tab the outline, "Broken stick" the scree.
// The two component lists and "Component:" ask listsidle first and do nothing while it is true.
struct Tefaredraw {
  std::function<void()> scatter, outline, scree, scores;
  std::function<bool()> listsidle;
};
void connectefatabs(QWidget* window, Tefacontrols& c, const Tefaredraw& r);

// Empties the tables, the lists (without their change handlers) and the three graphs.
void clearefatabs(Tefacontrols& c);

// The scatter plot's settings as the scatter tab's lists and check boxes stand.
Tshapescatter shownscatter(const Tefacontrols& c);

}  // namespace lumo
