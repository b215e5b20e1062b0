// Diversity > "Diversity indices": sixteen alpha diversity figures of each selected column of counts
// (taxa in rows), optionally with bootstrap or analytic 95 % limits, as a table and as a plot of one
// figure across the samples.
#pragma once

#include <QStringList>
#include <QWidget>
#include <memory>
#include <vector>

#include "numlib/diversity.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tpooltask;
class Tnumberbox;
class Tresultgrid;
struct grcontext;

class TdiversityForm : public QWidget {
  Q_OBJECT
public:
  explicit TdiversityForm(QWidget* owner);
  ~TdiversityForm() override;

  // Takes a new copy of the selection and computes; does nothing while a bootstrap runs.
  void execute();
  // Every sample with the options as they stand; the results shown are replaced only when all
  // samples went through.
  void compute();
  void fillgrid();
  void columnsplot();
  void copyButtonClick();
  void graphsetButtonClick();

  enum citype { cinone, cipercentiles, cicentered, cianalytic };

  TcolumnsP columns;
  int ncols = 0;
  int BOOTREP = 0;
  bool haveboot = false;
  bool processing = false;
  grcontext* grc = nullptr;

  // The last computation that went through all samples, with the options it was made with.
  struct Tshown {
    QStringList names;
    std::vector<Tdiversityindices> figures;
    std::vector<Tdiversitylimits> boot;
    Tdiversityoptions options;
    bool log2 = false;
    int ci = cinone;
  } shown;

  QTabWidget* TabControl1;
  Tresultgrid* divGrid;
  Tnumberbox* bootEdit;
  QComboBox *bootCombo, *indexCombo;
  QPushButton *computeButton, *graphsetButton;
  QCheckBox *unbiasCheck, *chaoShannonCheck, *log2Check;
  QCheckBox *errorCheck, *fenceCheck, *flipCheck;
  Tgraphbox* PaintBox1;
  QProgressBar* TMSFMXProgressBar1;
  Tbottompanel* bottomPanel;
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets

private:
  bool plotted_ = false;  // the graph has been drawn once
};

}  // namespace lumo
