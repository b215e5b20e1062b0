// Multivariate > Ordination > "Principal components (PCA)": eigenvalues and eigenvectors of the
// variance-covariance or correlation matrix of the selected columns by a singular value
// decomposition of the centred data, with the within-group and between-group variants,
// supplementary variables, imputation of missing cells, sphericity tests and a bootstrap of the
// eigenvalue shares and coefficients.
#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"
#include "numlib/spanningtree.h"

class QCheckBox;
class QComboBox;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tpca3dview;
class Tpooltask;
class Ttaskcontrol;
struct Tpcarun;
struct grcontext;
class Tgraphbox;
class Treportview;
class Tresultgrid;

class TpcaForm : public QWidget {
  Q_OBJECT
public:
  explicit TpcaForm(QWidget* owner);
  ~TpcaForm() override;

  void execute();
  // The analysis (imputation, decomposition, supplementary correlations, bootstrap) as a background
  // task that Stop ends; a run started while one goes on replaces it. The tables and graphs when it
  // is complete; a run that fails or is stopped leaves what they showed and redraw.
  void recompute();
  void fillscoretable();
  void filloadtable();
  void sphericitytests(double determinant, double KMO);
  // The scores scatter plot, the loadings bars (with loadtable also the loadings table) and the
  // scree plot with the broken stick.
  void columnsplot1();
  void columnsplot2(bool loadtable);
  void columnsplot3();
  // The 3-D scatter of the first three components' scores.
  void columnsplot3d();

  // Pearson correlation of column un of u with column vn of v over rows 1..M where both are known;
  // "Zero variance" and 0 when either has no spread.
  static double corrvec(const TarrayDD& u, const TarrayDD& v, int M, int un, int vn);
  // The same without the message: zero set when either has no spread.
  static double correlationof(const TarrayDD& u, const TarrayDD& v, int M, int un, int vn, bool& zero);
  // Correlation matrix R (p x p) of the columns of x over rows 1..n, and with correlation the
  // Kaiser-Meyer-Olkin value from its inverse (0 when it cannot be formed).
  static double correlationkmo(const TarrayDD& x, int n, int p, bool correlation, TarrayDD& R);
  // Puts the components of a bootstrap decomposition (w, vb) in the order and orientation of the
  // full-data vectors v: component j takes the k >= j whose vector has the largest absolute inner
  // product with column j of v, then a column pointing away from its full-data column is negated.
  static void matchcomponents(TarrayD& w, TarrayDD& vb, const TarrayDD& v, int p);

  void recomputeButtonClick();
  void copyButtonClick();
  void scaleCheckChange();
  void coeffRadioChange();

  // Results, as the window holds them.
  TmyarrayP orgarr;
  std::int32_t err = 0;
  int M = 0, N = 0, nmiss = 0, numcomp = 0, bootn = 0, ng = 0, envn = 0;
  TarrayD d;
  TarrayDD V, arr, arr_bootfrom, envcorr;
  // The minimal spanning tree of the rows of arr, found the first time the scatter plot shows it
  // and forgotten by the next analysis; no M x M distance matrix is ever held for it.
  std::vector<Tspanedge> treeedges;
  bool treebuilt = false;
  const std::vector<Tspanedge>& spanningtree();
  TarrayD booteiglo, booteighi;
  TarrayDD bootloadlo, bootloadhi;
  bool processing = false;
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
  // The graphs of the three plot tabs, owned by their paint boxes.
  grcontext *grc1 = nullptr, *grc2 = nullptr, *grc3 = nullptr;

  QTabWidget* TabControl1;
  QWidget* Layout1;
  Tresultgrid *summaryGrid, *TMSFMXGrid1, *TMSFMXGrid2;
  Treportview* sphericityHTMLText;
  Tpca3dview* scatter3d;
  QComboBox *matrixCombo, *groupsCombo, *missingCombo;
  QSpinBox *bootNumber, *envirNumber;
  QPushButton* recomputeButton;
  QComboBox *pc1Combo, *pc2Combo, *compoCombo;
  QCheckBox *ellipseCheck, *convexCheck, *mstCheck, *labelsCheck, *biplotCheck, *scaleCheck,
      *grouplabelsCheck, *triplotCheck, *brstickCheck;
  QRadioButton *coeffRadio, *corrRadio;
  Tgraphbox *PaintBox1, *PaintBox2, *PaintBox3;
  QPushButton *graphsetButton, *graphsetButton2, *graphsetButton3;
  QProgressBar* TMSFMXProgressBar1;
  Tbottompanel* bottomPanel;

private:
  // The work of one run on its own copies: the analysis of p variables after envn supplementary
  // ones, and the bootstrap of B replicates drawn from arr_bootfrom.
  static void analyse(Tpcarun& run, int M, int p, int envn, int ng, int variant, bool correlation,
                      bool iterative, int nmiss, int bootn, Ttaskcontrol& control);
  static bool bootstrap(Tpcarun& run, const TarrayDD& arr_bootfrom, int M, int p, int B, bool correlation,
                        Ttaskcontrol& control);
  // The results of a complete run into the window; bootcolumns: the summary has the bootstrap's.
  void showrun(Tpcarun& run, int envn, int bootn, bool bootcolumns);
  // After a failed run: err set, and a first run's window hidden with its copy freed.
  void failedrun();
  bool correlation() const;
  double score(int i, int k, bool scaled) const;
  double loadingvalue(int i, int k, bool coefficients) const;
  int analysed() const { return N - envn; }
  bool stopped_ = false;   // the last run stopped before its results
  bool firstrun_ = false;  // the run the command started, whose failure hides the window
};

}  // namespace lumo
