// What the 2-D and 3-D landmark PCA windows have alike: the selection and its result, the summary,
// scatter, score, loading and scree tabs with their options, and the bootstrap. Each window adds its
// own deformation view between the scores and the loadings.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "analyses/common/shapepca.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tpooltask;
class Tresultgrid;

// The "Loadings" tab and the "Scree plot" tab with "Broken stick", added to tabs.
void addloadingsandscree(QWidget* window, QTabWidget* tabs, Tresultgrid*& loadings, QCheckBox*& brokenstick,
                         Tgraphbox*& scree, QPushButton*& screesettings);
// The scatter plot's graph with centred axes and the scree plot's with its axis captions, each drawn
// by its plot.
void setscatterandscree(Tgraphbox* scatter, grcontext*& grc1, std::function<void()> plot1, Tgraphbox* scree,
                        grcontext*& grc3, std::function<void()> plot3);

class Tshapepcaparts {
public:
  void fillscoretable();
  void filloadtable();
  // The scores scatter plot and the scree plot.
  void columnsplot1();
  void columnsplot3();

  TmyarrayP orgarr;
  std::int32_t err = 0;
  int M = 0, N = 0, nmiss = 0, bootn = 0, ng = 0;
  Tshapepca res;
  bool processing = false;
  std::unique_ptr<Tpooltask> task;  // after processing, which it sets
  grcontext *grc1 = nullptr, *grc3 = nullptr;

  QTabWidget* TabControl1;
  QWidget* Layout1;
  Tresultgrid *summaryGrid, *TMSFMXGrid1, *TMSFMXGrid2;
  QComboBox *groupsCombo, *missingCombo, *pc1Combo, *pc2Combo, *compoCombo;
  QDoubleSpinBox* scoreSpin;
  QPushButton* recomputeButton;
  QCheckBox *ellipseCheck, *convexCheck, *mstCheck, *labelsCheck, *biplotCheck, *scaleCheck,
      *grouplabelsCheck, *eigenvalCheck, *brstickCheck;
  Tgraphbox *PaintBox1, *PaintBox3;
  QPushButton *graphsetButton, *graphsetButton3;
  QProgressBar* TMSFMXProgressBar1;
  Tbottompanel* bottomPanel;

protected:
  ~Tshapepcaparts();
  bool ready() const { return orgarr && res.listed > 0; }

  // The content, the tab control and the summary, scatter and scores tabs; bootcontrol is the window's
  // own box for "Bootstrap N:".
  void buildfronttabs(QWidget* window, QWidget* bootcontrol);
  // The loadings and scree tabs, the bottom panel with the window's help page and copy handler, and
  // the two graphs' settings.
  void buildbacktabs(QWidget* window, const QString& helppage, std::function<void()> copy);
  // The scatter and scree options replot their graphs; while *waiting, the axis lists do not (they are
  // being refilled).
  void connectplotoptions(QWidget* window, const bool* waiting);

  // Takes and checks the selection: false, the window hidden where the selection does not serve.
  bool takeselection(QWidget* window, int mincolumns, const char* toofew);
  // Releases the selection and the result, shows the message where there is one and hides the window.
  void dropselection(QWidget* window, const char* message);
  // Computes afresh from the selection, with bootn replicates of the bootstrap, as a background task
  // that a second start replaces. At its end res holds the result, the component lists (filled while
  // *filling is set, where filling is given), the summary and the bootstrap limits are shown, and
  // shown runs; noboot sets the window's "Bootstrap N:" to 0 where the grouping has none. Where the
  // computation fails, its message is shown, err set and res left as it was, and failed runs.
  void startshapes(bool* filling, std::function<void()> noboot, std::function<void()> shown,
                   std::function<void()> failed);
};

}  // namespace lumo
