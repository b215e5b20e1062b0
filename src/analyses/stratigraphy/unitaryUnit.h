// Stratigraphy > "Unitary Associations": a biochronological zonation of several sections from the
// occurrences of taxa in their samples. The window copies the selection (taxa in the columns,
// samples in the rows, the sections in the first group column, each from its top down) and runs
// the stages on "Compute": the samples become levels, each taxon's range is filled through in every
// section (across hard marker beds where given), the levels reduce to the local and residual
// maximal horizons, and the superposition matrix of the taxa is built, with the hard taxon
// superpositions as fixed entries. The maximal cliques of co-occurring taxa are then ordered by the
// superpositions of their taxa, cycles among them broken, and the longest chain of cliques, with the
// others merged into it, becomes the sequence of unitary associations, with which every sample is
// correlated.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "analyses/stratigraphy/unitarygraph.h"
#include "analyses/stratigraphy/unitarysets.h"
#include "graph/grcontext.h"
#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QEvent;
class QLabel;
class QListWidget;
class QPainter;
class QProgressBar;
class QPushButton;
class QRect;
class QSpinBox;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tnumberbox;
class Tpooltask;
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

// One superposition between the taxa of two contradictory cliques: tax1 of the later clique, tax2 of
// the earlier, and BGD[tax1][tax2] when that is at least 1, else -BGD[tax2][tax1].
struct contraarcT {
  std::int32_t tax1 = 0, tax2 = 0, weight = 0;
};
// A pair of cliques whose taxa lie below one another both ways; cliq2 < cliq1.
struct contraT {
  QString levelabel1, levelabel2;
  std::int32_t ibelowj = 0, jbelowi = 0, cliq1 = 0, cliq2 = 0;
  double ratio = 0;
  std::vector<contraarcT> arcs;
};
// The mark of an uncontradicted superposition of two cliques in BGF.
inline constexpr std::int32_t cleansuperpos = 2147483646;
// The range of UAs of a sample that no UA holds.
inline constexpr std::int32_t noua = 2147483647;

// The UA range chart as an SVG file: the taxon columns headed by headers (in the table's order), the
// associations from U at the top, the codes of uaarray as filled, grey or (with discontinuities on,
// for a presence no sample shows) crossed squares; lines ended by CR LF.
QByteArray uachartsvg(const TarrayII& uaarray, std::int32_t U, std::int32_t N, const QStringList& headers,
                      bool discontinuities);
// How strongly two cliques contradict each other by the taxon pairs that put each below the other:
// the ratio of the smaller count to the larger (1 when either is 0), and that ratio times the
// smaller count, the weight each clique of the pair carries.
double contradictionratio(std::int32_t ibelowj, std::int32_t jbelowi);
double contradictionweight(std::int32_t ibelowj, std::int32_t jbelowi);

// The counts and the stage a run shows as it goes, each in its label of the window.
enum class uashown { status, reshor, maxcliq, contra, cycles, virtua, ua, z4, z4sat };

// A run of the stages: the copy of the selection and the options it reads, and all it builds. The
// window is one (its own stages run in the foreground); "Compute" runs a fresh one in the
// background and takes its results over when it ends.
class Tuastate {
public:
  // What a stage shows (where), and the share done of the stage running, where a run in the
  // background reports progress and ends when stopped (by throwing).
  std::function<void(uashown, const QString&)> shown;
  std::function<void(double)> step;

  // The stages of a run, in their order (N taxa).
  void buildlevels();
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
  void maximal_cliques(std::int32_t N);
  void copyBGCtoBGE();
  // The number of contradictory pairs of cliques.
  std::int32_t makematrix_h(std::int32_t N);
  // The number of cliques that were in a cycle.
  std::int32_t connexe(std::int32_t N);
  void findpredecessorsfast(std::int32_t vertex, Tbitset& pred, std::int32_t M) const;
  void findsuccessorsfast(std::int32_t vertex, Tbitset& succ, std::int32_t M) const;
  // The Z4 cycles of the co-occurrences: their number and, unless all, the first of them up to
  // the one the list stops at (z4more when it did).
  void countZ4(bool all);
  static constexpr std::int64_t z4listlimit = 10000;
  std::int64_t z4count = 0;
  std::vector<Tz4cycle> z4listed;
  bool z4more = false;
  // For each taxon the Z4 cycles, the unobserved presences in associations and the reversed
  // superpositions it has a part in; for each clique the weight of its contradictions.
  void cliquestats();
  std::vector<std::int64_t> statZ, statD, statV;
  std::vector<double> statC;
  // 1 when no clique lies below another, after its message; else 0.
  std::int32_t maximumpath(std::int32_t N);
  void continuity(std::int32_t N);
  // The number of virtual edges.
  std::int32_t insertedge(std::int32_t N);
  void residualarcs(std::int32_t N);
  void correlate();
  void reproducibility();
  std::int32_t computeBp(std::int32_t N);
  void reducebiozones(std::int32_t N);
  // The stages from the levels to the count of the Z4 cycles; computed once the associations are
  // made (a cycle of the sections, a single residual horizon or no superposition of cliques ends
  // the run before, with its message).
  void runstages();

  // Whether taxon tax occurs at BGA position level or above (below) it, up (down) its section and
  // across the marker links; err is set, with its message, when the walk comes back to a level.
  bool foundabove(std::int32_t tax, std::int32_t level, bool& err);
  bool foundbelow(std::int32_t tax, std::int32_t level, bool& err);
  // Whether the level at blevel lies at or below the one at alevel, down the section of alevel and
  // across the marker links.
  bool superpos_level(std::int32_t alevel, std::int32_t blevel);

  TmyarrayP arr;
  // The options of a run: the sections taken (by group number, from 1), endemic taxa left out,
  // the maximal cliques skipped, the merge setting.
  std::vector<bool> sectiontaken;
  bool endemics = false, skipmax = false;
  double mergesetting = 0;
  bool computed = false;
  std::int32_t numsections = 0, numspecies = 0, MMM = 0, bghM = 0, uaM = 0, uaN = 0;

  TlevellistP BGA, BGB, BGC, BGE, BG1, BGM, BGI;
  std::unique_ptr<std::vector<markerT>> markerlist;
  std::unique_ptr<std::vector<markerlinkT>> markerlinklist;
  std::unique_ptr<std::vector<hardsupertaxT>> hardsupertaxlist;
  std::unique_ptr<std::vector<contraT>> contralist;
  std::unique_ptr<std::vector<std::int32_t>> pathmax;
  TarrayII BGD, BGDOrig, BGF, BGG, BGH, BGL, Bp;
  // Which taxa co-occur, as bit rows: the cliques, the Z4 cycles and their statistics read it.
  Tcooccurrence cooccur;
  Tarray2<std::uint8_t> revers;
  TarrayI seclist;
  // The UA table's codes by UA and taxon (2 present, 3 present but unobserved, 1 spanned by an
  // unmerged clique, 0 absent), and the copy shown, whose columns the sort reorders.
  TarrayII uar2, uaarray;

protected:
  void say(uashown where, const QString& text) const {
    if (shown) shown(where, text);
  }
  void stepped(double done) const {
    if (step) step(done);
  }
  // How far down each section a walk from alevel reaches: the smallest position of each selected
  // section, nolevel where none, kept per starting level for the run.
  const std::vector<std::int32_t>& reachfrom(std::int32_t alevel);
  // The co-occurrence rows of the current BGD, built when missing.
  const Tcooccurrence& cooccurrence(std::int32_t N);

  std::vector<std::vector<std::int32_t>> reach_;
  std::vector<std::int32_t> sectionstart_;  // BGA position of each selected section's first level
};

class TunitaryForm : public QWidget, public Tuastate {
  Q_OBJECT
public:
  explicit TunitaryForm(QWidget* owner);
  ~TunitaryForm() override;

  void execute();
  void compute();

  // The marker beds of the marker table, and the hard superpositions of taxa of theirs, for a run.
  void setupmarkers();
  void readhardsuperpositions();
  // The options shown, with the marker beds and hard superpositions, for the stages of state (the
  // window itself or a run); and a run on a copy of the selection with them.
  void takeoptions(Tuastate& state);
  std::shared_ptr<Tuastate> newrun();
  // The Z4 cycles counted, in their table and labels (after the question of a long list), and both.
  void showZ4();
  void computeZ4();

  void fillsecsimgrid();
  void hardsuperposfillgrid();
  void markerfillgrid();

  // The result tables of a run, filled in this order by compute.
  void prepareUA(const Tlevellist& ualist, const Tlevellist& cliqlist, const Tlevellist& levelist,
                 std::int32_t N);
  void uasort();
  void drawUAtable();
  void fillcorrtable();
  void maxcliqfillgrid(std::int32_t N);
  void uareprofillgrid();
  void longestfillgrid();
  void cooccurfillgrid();
  void fillcherrygrid();
  void filltaxfreqgrid();
  void filldiachrongrid();
  void fillunmergedgrid();
  void fillstatsgrid();
  void fillcontrasgrid();
  void fillrealarcsgrid();
  void fillvirtualedges();
  void setupdistribution();
  void filldistributiongrid();
  // The dictionary name of a taxon code, else the code itself.
  QString finddict(const QString& code) const;
  void uaGridCellAfterDraw(QPainter& canvas, const QRect& cell, int ACol, int ARow) const;
  void reproGridCellAfterDraw(QPainter& canvas, const QRect& cell, int ACol, int ARow) const;
  void distributionGridCellAfterDraw(QPainter& canvas, const QRect& cell, int ACol, int ARow) const;
  void maxcliqGridCellAfterDraw(QPainter& canvas, const QRect& cell, int ACol, int ARow) const;
  void uasaveButtonClick();

  // The four graphs, each drawn again from the kept run: the cliques with their superpositions, the
  // reproduced superpositions of the associations, the taxa with their co-occurrences and
  // superpositions (all three on a circle), and the cumulated first and last appearances.
  void graphcliqplot();
  void graphreproplot();
  void graphbioplot();
  void cumulplot();
  // "Graph settings" of graph k (1..4); nothing before that graph is first drawn.
  void graphsetButtonClick(int k);
  // A "Click" link of the contradictions table: the details of contradiction anchor (from 1).
  void contrasGridCellAnchorClick(int ACol, int ARow, const QString& AAnchor);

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

  bool processing = false;

  QTabWidget* TabControl1;
  // The inner tab controls of "Control", "Taxa", "Cliques", "Cliques graph" and "UAs".
  QTabWidget *controlTabs, *taxaTabs, *cliquesTabs, *cliqgraphTabs, *uaTabs;
  QListWidget* sectionListBox;
  QCheckBox *endemicCheck, *skipmaxCheck;
  Tnumberbox* mergeNumber;
  QLabel *reshorLabel, *maxcliqLabel, *uaLabel, *contraLabel, *cyclesLabel, *virtuaLabel, *statusLabel;
  QProgressBar* progressBar;
  QLabel *z4Label, *z4satLabel;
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
  QCheckBox *hardCheck, *noncontraCheck, *contraCheck, *cycleCheck;
  QCheckBox *reprosuperCheck, *repromergeCheck;
  QCheckBox *biostratlabelCheck, *biostratedgeCheck, *biostratarcCheck, *biostratcycleCheck, *biostrats3Check;
  QPushButton *graphsetButton1, *graphsetButton2, *graphsetButton3, *graphsetButton4;
  QCheckBox *dictCheck, *sortCheck, *observedCheck, *transposeCheck, *maxcliq_dictCheck;
  QPushButton* uasaveButton;
  QSpinBox* taxdistribSpin;
  QLabel *taxLabel2, *taxLabel3;
  Tbottompanel* bottomPanel;
  QWidget* Layout1;

protected:
  // Keeps a graph's first bitmap while the graph has not been drawn.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // Graph k (1..4) emptied for a new drawing; at its first drawing it is set up (the circular
  // graphs without axes) and bound to its preferences window.
  grcontextP startplot(int k);
  Tgraphbox* graphbox(int k) const;
  // Whether the graph of box k has been drawn, so that it has its settings and follows its box's size.
  bool graphmade_[4] = {false, false, false, false};
  QLabel* label(uashown where) const;
  void releaseresults();
  // The widths, fixed rows and painters of the result tables.
  void setuptablegrids();
  void loadgrid(Tresultgrid& grid, int columns);
  void savegrid(const Tresultgrid& grid, int columns);
  std::vector<std::vector<Tcopysource>> copysources_;
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
  const Tuastate* current_ = nullptr;  // the run under way, whose stage the status shows
};

}  // namespace lumo
