// Diversity > "Diversity profiles": for every sample column of abundances (taxa in rows) the
// diversity of order alpha as a Hill number, for alpha = 0, 0.04 .. 3.96, with 95 % bootstrap
// limits on demand, as curves and as a table.
#pragma once

#include <QWidget>
#include <memory>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tpooltask;
class Tresultgrid;
struct grcontext;

class TdivfamilyForm : public QWidget {
  Q_OBJECT
public:
  explicit TdivfamilyForm(QWidget* owner);
  ~TdivfamilyForm() override;

  // Takes a copy of the selection with missing cells at their column means; a refused selection
  // leaves the window hidden.
  void execute();
  // The profiles of next, and their limits when they are asked for, as a background task that a new
  // run replaces; the hand-over makes next the window's table.
  void compute(std::shared_ptr<const Tmyarray> next);
  // The limits of every sample at every order as a background task; the hand-over draws them and
  // fills the table.
  void bootdivfamily();
  // Draws the profiles, with the limits when they are asked for and there.
  void columnsplot();
  void fillgrid();
  // Starts the limits' run when they are asked for and not there, else draws.
  void bootCheckChange();

  std::shared_ptr<const Tmyarray> arr;  // shown
  int m = 0, n = 0;
  TarrayD avec;                  // [order 1..100]
  TarrayDD dxy, bootlo, boothi;  // [order][sample]
  bool computed = false, haveboot = false;
  grcontext* grc = nullptr;  // owned by PaintBox1

  QTabWidget* TabControl1;
  Tgraphbox* PaintBox1;
  QCheckBox* bootCheck;
  QPushButton* graphsetButton;
  Tresultgrid* TMSFMXGrid1;
  Tbottompanel* bottomPanel;
  QProgressBar* ProgressBar1;
  bool processing = false;

private:
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
};

}  // namespace lumo
