// What the 2-D and 3-D landmark common allometric component windows have alike beyond the first
// three tabs: the selection and its checks, the decomposition, the loadings and scree tabs, the
// bottom panel and the handlers of the scatter and scree options. Each window adds its own
// deformation view between the scores and the loadings.
#pragma once

#include <QSize>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>

#include "analyses/common/cacparts.h"
#include "numlib/allometry.h"
#include "sheet/selectioncopy.h"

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

class Tlandcacparts : public Tcaccontrols {
public:
  TmyarrayP orgarr;
  int M = 0, N = 0, N2 = 0;
  Tcommonallometry res;
  std::int32_t err = 0;  // 1: nothing new to show; 2: the decomposition failed
  bool processing = false;
  std::unique_ptr<Tpooltask> task;  // after processing, which it sets
  grcontext *grc1 = nullptr, *grc3 = nullptr;

  QTabWidget* TabControl1;
  QWidget* Layout1;
  Tresultgrid* TMSFMXGrid2;
  QComboBox* compoCombo;
  QDoubleSpinBox* scoreSpin;
  QCheckBox *eigenvalCheck, *brstickCheck;
  Tgraphbox* PaintBox3;
  QPushButton* graphsetButton3;
  Tbottompanel* bottomPanel;

protected:
  ~Tlandcacparts();

  // The content, the tab control and the summary, scatter (under scattercaption) and scores tabs.
  void buildfronttabs(QWidget* window, const QString& scattercaption);
  // The loadings and scree tabs, the graphs at least minimum, the bottom panel with the window's help
  // page, a progress bar of barname and the copy handler, and the scatter and scree graphs drawn by
  // plot1 and plot3.
  QProgressBar* buildbacktabs(QWidget* window, std::initializer_list<Tgraphbox*> graphs, QSize minimum,
                              const QString& helppage, const QString& barname, std::function<void()> copy,
                              std::function<void()> plot1, std::function<void()> plot3);
  // The scatter options replot through plot1 (the axis lists not while *waiting, as they are being
  // refilled), "Eigenvalue scale" refills the scores too, "Broken stick" replots through plot3.
  void connectplotoptions(QWidget* window, const bool* waiting, std::function<void()> plot1,
                          std::function<void()> plot3, std::function<void()> scores);

  // The selection's sizes (a size column, then landmarks of dims coordinates), and the message that
  // refuses it, or nullptr where it serves.
  const char* checkselection(int dims);
  // The decomposition of the selection as a background task that a second start replaces, the sizes
  // logged under "Log transform sizes" and freedom the degrees of freedom of the residual shape. At
  // its end res holds the result and shown runs; where there is nothing new to show, err is 1 after
  // a message, or 2 where the decomposition failed, and then failed runs.
  void startdecompose(int freedom, std::function<void(Tallometrystatus)> shown, std::function<void()> failed);
  // After the lists are refilled from res: the summary and R2, or false (err 1, after a message)
  // where the residual shape has no variance.
  bool showsummary(Tallometrystatus status);
};

}  // namespace lumo
