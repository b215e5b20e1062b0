// Stratigraphy > "Unitary Associations": a biochronological zonation of several sections from the
// occurrences of taxa in their samples. The window copies the selection (taxa in the columns,
// samples in the rows, the sections in the first group column, each from its top down) and runs
// the stages on "Compute": the samples become levels, each taxon's range is filled through in every
// section (across hard marker beds where given), the levels reduce to the local and residual
// maximal horizons, and the superposition matrix of the taxa is built, with the hard taxon
// superpositions as fixed entries.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "analyses/stratigraphy/unitarysets.h"
#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tnumberbox;
class Tresultgrid;

// A position in BGA that no level has: "no level below" and the start of a search for the highest
// level, whatever the size of the selection.
inline constexpr std::int32_t nolevel = 2147483647;
// The mark of a hard superposition in BGD.
inline constexpr std::int32_t hardsuperpos = 2147483647;

struct markerT {
  QString abovesample, belowsample, markername;
  std::int32_t abovelevel = -1, belowlevel = nolevel;  // positions in BGA; -1 and nolevel for none
};
struct hardsupertaxT {
  QString abovetaxon, belowtaxon;
};
// A link across a marker bed: the level at position upper of BGA lies above the one at lower.
struct markerlinkT {
  std::int32_t upper = 0, lower = 0;
};

class TunitaryForm : public QWidget {
  Q_OBJECT
public:
  explicit TunitaryForm(QWidget* owner);
  ~TunitaryForm() override;

  void execute();
  void compute();

  // The stages of a run, in their order (N taxa).
  void buildlevels();
  void setupmarkers();
  void makemarkerlinklist();
  void nullendemics(std::int32_t N);
  // False when a walk met a cycle of the section superpositions.
  bool rangethrough(std::int32_t N);
  void local_maximal_horizons(std::int32_t M, std::int32_t N);
  void residual_maximal_horizons(std::int32_t N);
  void hardsuperpositions(std::int32_t N);
  void makematrix_A_fast(std::int32_t N);
  void makematrix_A(std::int32_t N);
  void findfadlad(std::int32_t taxon, std::int32_t section, std::int32_t& fad, std::int32_t& lad) const;

  // Whether taxon tax occurs at BGA position level or above (below) it, up (down) its section and
  // across the marker links; err is set, with its message, when the walk comes back to a level.
  bool foundabove(std::int32_t tax, std::int32_t level, bool& err);
  bool foundbelow(std::int32_t tax, std::int32_t level, bool& err);
  // Whether the level at blevel lies at or below the one at alevel, down the section of alevel and
  // across the marker links.
  bool superpos_level(std::int32_t alevel, std::int32_t blevel);

  void fillsecsimgrid();
  void hardsuperposfillgrid();
  void markerfillgrid();

  void goButtonClick();
  void hardsuperpos_loadButtonClick();
  void hardsuperpos_saveButtonClick();
  void loadmarkerButtonClick();
  void savemarkerButtonClick();
  void copyButtonClick();

  // The page shown by the outer and inner tabs, and what Copy takes from it: a grid, a graph or
  // nothing (both null).
  struct Tcopysource {
    Tresultgrid* grid = nullptr;
    Tgraphbox* graph = nullptr;
  };
  Tcopysource shownpage() const;

  TmyarrayP arr;
  bool processing = false;
  bool computed = false;
  std::int32_t numsections = 0, numspecies = 0, MMM = 0, bghM = 0, uaM = 0, uaN = 0;

  TlevellistP BGA, BGB, BGC, BGE, BG1, BGM, BGI;
  std::unique_ptr<std::vector<markerT>> markerlist;
  std::unique_ptr<std::vector<markerlinkT>> markerlinklist;
  std::unique_ptr<std::vector<hardsupertaxT>> hardsupertaxlist;
  TarrayII BGD, BGDOrig;
  Tarray2<std::uint8_t> revers;
  TarrayI seclist;

  QTabWidget* TabControl1;
  // The inner tab controls of "Control", "Taxa", "Cliques", "Cliques graph" and "UAs".
  QTabWidget *controlTabs, *taxaTabs, *cliquesTabs, *cliqgraphTabs, *uaTabs;
  QListWidget* sectionListBox;
  QCheckBox *endemicCheck, *skipmaxCheck;
  Tnumberbox* mergeNumber;
  QLabel *reshorLabel, *maxcliqLabel, *uaLabel, *contraLabel, *cyclesLabel, *virtuaLabel, *statusLabel;
  QPushButton* goButton;
  QPushButton *hardsuperpos_loadButton, *hardsuperpos_saveButton, *loadmarkerButton, *savemarkerButton;
  Tresultgrid *secsimGrid, *hardsuperposGrid, *markerGrid;
  Tresultgrid *cooccurGrid, *virtualedgesGrid, *taxfreqGrid, *distributionGrid, *diachronGrid, *Z4Grid;
  Tresultgrid *maxcliqGrid, *contrasGrid, *statsGrid;
  Tresultgrid *longestGrid, *cherryGrid, *unmergedGrid;
  Tresultgrid *uaGrid, *corrGrid, *reproGrid, *realarcsGrid;
  // Graph of cliques, reproducibility graph, biostratigraphic graph, cumulative plot.
  Tgraphbox *PaintBox1, *PaintBox2, *PaintBox3, *PaintBox4;
  QComboBox *maxcliqCombo, *biostratCombo;
  Tbottompanel* bottomPanel;
  QWidget* Layout1;

private:
  // A status or count change shown at once: the pending events run.
  void showstatus(QLabel* label, const QString& text);
  void releaseresults();
  void loadgrid(Tresultgrid& grid, int columns);
  void savegrid(const Tresultgrid& grid, int columns);
  // How far down each section a walk from alevel reaches: the smallest position of each selected
  // section, nolevel where none, kept per starting level for the run.
  const std::vector<std::int32_t>& reachfrom(std::int32_t alevel);

  std::vector<std::vector<std::int32_t>> reach_;
  std::vector<std::int32_t> sectionstart_;  // BGA position of each selected section's first level
  std::vector<std::vector<Tcopysource>> copysources_;
};

}  // namespace lumo
