/*
 * Holds the whole main menu as one static table and answers lookups in it by caption path or by
 * item name. A row gives the menu, up to two sub-menu levels, the caption, the object name, the
 * shortcuts and what choosing the item runs; the small helpers at the top build that last part.
 * The menu bar is made by walking the table from top to bottom, so the order of the rows is the
 * order on screen. The lookups return pointers into the table, never copies, and these stay valid
 * as long as the program runs.
 */
#include "app/menutable.h"

#include <QStringList>

#include "analyses/calibration/cabfacUnit.h"
#include "analyses/calibration/cabreconUnit.h"
#include "analyses/calibration/matUnit.h"
#include "analyses/calibration/waPLSUnit.h"
#include "analyses/calibration/waUnit.h"
#include "analyses/classifiers/KnnUnit.h"
#include "analyses/classifiers/naivebayesUnit.h"
#include "analyses/clustering/clusterUnit.h"
#include "analyses/clustering/dbscanUnit.h"
#include "analyses/clustering/kmeansUnit.h"
#include "analyses/clustering/neighjoinUnit.h"
#include "analyses/clustering/kmedoidsUnit.h"
#include "analyses/curvefit/abundanceUnit.h"
#include "analyses/curvefit/changepointUnit.h"
#include "analyses/curvefit/deboorUnit.h"
#include "analyses/curvefit/loessUnit.h"
#include "analyses/curvefit/logspiralUnit.h"
#include "analyses/curvefit/mixtureUnit.h"
#include "analyses/curvefit/nonlinearUnit.h"
#include "analyses/curvefit/sinusoidalUnit.h"
#include "analyses/curvefit/gausspackUnit.h"
#include "analyses/directional/circcorrUnit.h"
#include "analyses/directional/circoneUnit.h"
#include "analyses/directional/circtwoUnit.h"
#include "analyses/diversity/betadivUnit.h"
#include "analyses/diversity/distinctUnit.h"
#include "analyses/diversity/divcompareUnit.h"
#include "analyses/diversity/divfamilyUnit.h"
#include "analyses/diversity/diversityUnit.h"
#include "analyses/diversity/divttestUnit.h"
#include "analyses/diversity/quadratUnit.h"
#include "analyses/diversity/rarefactUnit.h"
#include "analyses/diversity/samprarefactUnit.h"
#include "analyses/diversity/sheUnit.h"
#include "analyses/diversity/sqsUnit.h"
#include "analyses/landmarks/land2dCACUnit.h"
#include "analyses/landmarks/landlink3dUnit.h"
#include "analyses/landmarks/landTPSUnit.h"
#include "analyses/landmarks/landlinregUnit.h"
#include "analyses/landmarks/landlinreg3dUnit.h"
#include "analyses/landmarks/landmark3dCACUnit.h"
#include "analyses/landmarks/landpca3dUnit.h"
#include "analyses/landmarks/landpcaUnit.h"
#include "analyses/landmarks/landtransUnit.h"
#include "analyses/landmarks/procrustesUnit.h"
#include "analyses/linear/glimUnit.h"
#include "analyses/linear/polynomialUnit.h"
#include "analyses/linear/linmodUnit.h"
#include "analyses/linear/linmultimultiUnit.h"
#include "analyses/linear/linmultipleUnit.h"
#include "analyses/linear/linmultivarUnit.h"
#include "analyses/multitests/anosimUnit.h"
#include "analyses/multitests/boxmUnit.h"
#include "analyses/multitests/genestatUnit.h"
#include "analyses/multitests/indvalUnit.h"
#include "analyses/multitests/manovaUnit.h"
#include "analyses/multitests/mantelUnit.h"
#include "analyses/multitests/multinormUnit.h"
#include "analyses/multitests/pairhotelUnit.h"
#include "analyses/multitests/permanovaUnit.h"
#include "analyses/multitests/permdispUnit.h"
#include "analyses/multitests/twowayanosimNorepUnit.h"
#include "analyses/multitests/twowayanosimUnit.h"
#include "analyses/multitests/twowaypermanovaUnit.h"
#include "analyses/multitests/similarityUnit.h"
#include "analyses/multitests/simperUnit.h"
#include "analyses/ordination/ccaUnit.h"
#include "analyses/ordination/correspondUnit.h"
#include "analyses/ordination/detrendUnit.h"
#include "analyses/ordination/discrimUnit.h"
#include "analyses/ordination/isomapUnit.h"
#include "analyses/ordination/nmdsUnit.h"
#include "analyses/ordination/pcaUnit.h"
#include "analyses/ordination/pcoUnit.h"
#include "analyses/ordination/PLSunit.h"
#include "analyses/ordination/rdaUnit.h"
#include "analyses/outlines/efacacUnit.h"
#include "analyses/outlines/efacoeffUnit.h"
#include "analyses/outlines/efapcaUnit.h"
#include "analyses/outlines/eigenshapesUnit.h"
#include "analyses/outlines/hangleUnit.h"
#include "analyses/outlines/multAllometryUnit.h"
#include "analyses/ordination/seriationUnit.h"
#include "analyses/ordination/umapUnit.h"
#include "analyses/phylogenetic/parsimonyUnit.h"
#include "analyses/phylogenetic/PGLSUnit.h"
#include "analyses/phylogenetic/contrastsUnit.h"
#include "analyses/phylogenetic/treecollUnit.h"
#include "analyses/plot/boxplotUnit.h"
#include "analyses/plot/bubbleplotUnit.h"
#include "analyses/plot/graphXYerrorUnit.h"
#include "analyses/plot/graphformUnit.h"
#include "analyses/plot/graphxyUnit.h"
#include "analyses/plot/histogramUnit.h"
#include "analyses/plot/matrixplotUnit.h"
#include "analyses/plot/mosaicUnit.h"
#include "analyses/plot/normprobUnit.h"
#include "analyses/plot/percentilesUnit.h"
#include "analyses/plot/piechartUnit.h"
#include "analyses/plot/networkUnit.h"
#include "analyses/plot/paramsurfaceUnit.h"
#include "analyses/plot/plot3dUnit.h"
#include "analyses/plot/polarplotUnit.h"
#include "analyses/plot/radarUnit.h"
#include "analyses/plot/stackedchartUnit.h"
#include "analyses/plot/surfaceUnit.h"
#include "analyses/plot/ternaryUnit.h"
#include "analyses/plot/vectorUnit.h"
#include "analyses/plot/vennUnit.h"
#include "analyses/sheet/boxcoxUnit.h"
#include "analyses/sheet/compositionalUnit.h"
#include "analyses/sheet/counterUnit.h"
#include "analyses/sheet/reginterpolUnit.h"
#include "analyses/sheet/remsizedistUnit.h"
#include "analyses/spatial/coordtransUnit.h"
#include "analyses/spatial/fncmapsUnit.h"
#include "analyses/spatial/measureUnit.h"
#include "analyses/spatial/corrlengthUnit.h"
#include "analyses/spatial/griddingUnit.h"
#include "analyses/spatial/kerneldens2dUnit.h"
#include "analyses/spatial/mstUnit.h"
#include "analyses/spatial/neighbourUnit.h"
#include "analyses/spatial/pointalignUnit.h"
#include "analyses/spatial/quadratcountUnit.h"
#include "analyses/spatial/ripleyUnit.h"
#include "analyses/spatial/spatautocorrUnit.h"
#include "analyses/spatial/sphericalUnit.h"
#include "analyses/stratigraphy/conopUnit.h"
#include "analyses/stratigraphy/radiocarbonUnit.h"
#include "analyses/stratigraphy/rangeconfUnit.h"
#include "analyses/stratigraphy/rangefreeUnit.h"
#include "analyses/stratigraphy/rankingUnit.h"
#include "analyses/stratigraphy/unitaryUnit.h"
#include "analyses/timeseries/armaUnit.h"
#include "analyses/timeseries/autoassocUnit.h"
#include "analyses/timeseries/autocorrUnit.h"
#include "analyses/timeseries/crosscorrUnit.h"
#include "analyses/timeseries/lombUnit.h"
#include "analyses/timeseries/filterUnit.h"
#include "analyses/timeseries/insolationUnit.h"
#include "analyses/timeseries/mannkendallUnit.h"
#include "analyses/timeseries/mantelcorrUnit.h"
#include "analyses/timeseries/markovUnit.h"
#include "analyses/timeseries/pointeventsUnit.h"
#include "analyses/timeseries/pointperiodsUnit.h"
#include "analyses/timeseries/redfitUnit.h"
#include "analyses/timeseries/runsUnit.h"
#include "analyses/timeseries/smoothUnit.h"
#include "analyses/timeseries/multitaper2Unit.h"
#include "analyses/timeseries/stftUnit.h"
#include "analyses/timeseries/timetransUnit.h"
#include "analyses/timeseries/waveletUnequalUnit.h"
#include "analyses/timeseries/waveletUnit.h"
#include "analyses/timeseries/walshUnit.h"
#include "analyses/univariate/ANOVAUnit.h"
#include "analyses/univariate/ancovaUnit.h"
#include "analyses/univariate/twowayANOVAUnit.h"
#include "analyses/univariate/twowaynorepUnit.h"
#include "analyses/univariate/twowayrepmeasUnit.h"
#include "analyses/univariate/FandtUnit.h"
#include "analyses/univariate/combineErrorsUnit.h"
#include "analyses/univariate/intraclassUnit.h"
#include "analyses/univariate/normalityUnit.h"
#include "analyses/univariate/outlierUnit.h"
#include "analyses/univariate/correlationUnit.h"
#include "analyses/univariate/contingencyUnit.h"
#include "analyses/univariate/countratioUnit.h"
#include "analyses/univariate/mantelcochranUnit.h"
#include "analyses/univariate/multiplepropUnit.h"
#include "analyses/univariate/proportionUnit.h"
#include "analyses/univariate/riskoddsUnit.h"
#include "analyses/univariate/onesampleUnit.h"
#include "analyses/univariate/onewayRepmeasUnit.h"
#include "analyses/univariate/survivalUnit.h"
#include "analyses/univariate/twosampleUnit.h"
#include "analyses/univariate/twosamplepairedUnit.h"
#include "analyses/univariate/unisummaryUnit.h"
#include "app/aboutUnit.h"
#include "app/mainUnit.h"
#include "sheet/removenodataUnit.h"
#include "sheet/rowcolsymUnit.h"

namespace lumo {

namespace {

// For an item that names its window class but has no function to open it. The execute pointer is
// null, so menuitemenabled lets such an item run only while placeholders are on and one is found
// for the class name. A plain call window("TxForm") picks this overload; giving a type in angle
// brackets picks the template below, which makes the item runnable at all times.
constexpr Tmenurun window(const char* windowclass, int argument = 0) {
  // The values are positional: kind, window class, argument, execute function, handler, and the
  // flag that ties a handler to the placeholders. A field added to or moved within Tmenurun must
  // be followed in each of these helpers, since neighbouring null pointers would hide a shift.
  return {Tmenuaction::window, windowclass, argument, nullptr, nullptr, false};
}
// A built window: window<TpcaForm>("TpcaForm").
template <class T>
constexpr Tmenurun window(const char* windowclass, int argument = 0) {
  return {Tmenuaction::window, windowclass, argument, &getandexecute<T>, nullptr, false};
}
// A handler that is not built yet.
constexpr Tmenurun handler() { return {Tmenuaction::handler}; }
// The window class is null here, which is fine because runmenuitem calls the handler and returns
// before it reads the class name. The handler is a pointer to a member of TmainForm taking no
// arguments, so the compiler checks that each handler named in the table exists. The last value is
// false, so the item does not depend on the placeholders. The overload without a parameter leaves
// the pointer unset, and menuitemenabled then keeps the item disabled.
constexpr Tmenurun handler(void (TmainForm::*h)()) { return {Tmenuaction::handler, nullptr, 0, nullptr, h, false}; }
// For an item that is shown in the menu but runs nothing, such as "EFA linear regression, 1
// indep.". All fields take the defaults that Tmenurun declares.
constexpr Tmenurun none() { return {}; }

// clang-format off
const Tmenuitem items[] = {
    // File
    {"File", "", "", "New", "MenuNew", "", handler(&TmainForm::MenuNewClick)},
    {"File", "", "", "Open ...", "MenuOpen", "Ctrl+O", handler(&TmainForm::MenuOpenClick)},
    {"File", "", "", "Save", "MenuSave", "Ctrl+S", handler(&TmainForm::MenuSaveClick)},
    {"File", "", "", "Save as ...", "MenuSaveAs", "", handler(&TmainForm::MenuSaveAsClick)},
    {"File", "", "", "Exit", "MenuExit", "Ctrl+Q", handler(&TmainForm::MenuExitClick)},

    // Edit
    {"Edit", "", "", "Undo", "MenuItemUndo", "Ctrl+Z", handler(&TmainForm::MenuItemUndoClick)},
    {"Edit", "", "", "Redo", "MenuItemRedo", "Ctrl+Y; Ctrl+Shift+Z", handler(&TmainForm::MenuItemRedoClick)},
    {"Edit", "", "", "Cut", "MenuItemCut", "Ctrl+X", handler(&TmainForm::MenuItemCutClick)},
    {"Edit", "", "", "Copy", "MenuItemCopy", "Ctrl+C", handler(&TmainForm::MenuItemCopyClick)},
    {"Edit", "", "", "Paste", "MenuItemPaste", "Ctrl+V", handler(&TmainForm::MenuItemPasteClick)},
    {"Edit", "", "", "Select all", "MenuItemSelall", "Ctrl+A", handler(&TmainForm::MenuItemSelallClick)},
    {"Edit", "", "", "Insert more rows ...", "MenuItemInsertrows", "", handler(&TmainForm::MenuItemInsertrowsClick)},
    {"Edit", "", "", "Insert more columns ...", "MenuItemInsertcols", "", handler(&TmainForm::MenuItemInsertcolsClick)},
    {"Edit", "", "", "Remove", "MenuItemRemove", "", handler(&TmainForm::MenuItemRemoveClick)},
    {"Edit", "", "", "Remove uninformative rows/columns ...", "MenuItemRemUninform", "", window<TremovenodataForm>("TremovenodataForm")},
    {"Edit", "", "", "Row colors/symbols ...", "MenuItemColsym", "", window<TrowcolsymForm>("TrowcolsymForm")},
    {"Edit", "", "", "Find ...", "MenuItemFind", "", handler(&TmainForm::MenuItemFindClick)},
    {"Edit", "", "", "Replace ...", "MenuItemReplace", "", handler(&TmainForm::MenuItemReplaceClick)},
    {"Edit", "", "", "Fill ...", "MenuItemFill", "", handler(&TmainForm::MenuItemFillClick)},
    {"Edit", "", "", "Counter ...", "MenuItemCounter", "", window<TcounterForm>("TcounterForm")},
    {"Edit", "Rearrange", "", "Transpose", "MenuItemTranspose", "", handler(&TmainForm::MenuItemTransposeClick)},
    {"Edit", "Rearrange", "", "Grouped columns to multivar ...", "MenuItemGroupcolMulti", "", handler(&TmainForm::MenuItemGroupcolMultiClick)},
    {"Edit", "Rearrange", "", "Grouped rows to multivar ...", "MenuItemGrouprowMultivar", "", handler(&TmainForm::MenuItemGrouprowMultivarClick)},
    {"Edit", "Rearrange", "", "Observations to contingency table", "MenuItemNomtoConting", "", handler(&TmainForm::MenuItemNomtoContingClick)},
    {"Edit", "Rearrange", "", "Stack grouped rows into columns", "MenuItemStackGroups", "", handler(&TmainForm::MenuItemStackGroupsClick)},
    {"Edit", "Rearrange", "", "Value pairs to matrix", "MenuItemValuePairs", "", handler(&TmainForm::MenuItemValuePairsClick)},
    {"Edit", "Rearrange", "", "Sort ascending", "sortascMenuItem", "", handler(&TmainForm::sortascMenuItemClick)},
    {"Edit", "Rearrange", "", "Sort descending", "MenuItemSortdesc", "", handler(&TmainForm::MenuItemSortdescClick)},

    // Transform
    {"Transform", "", "", "Log 10", "MenuItemLogtrans", "", handler(&TmainForm::MenuItemLogtransClick)},
    {"Transform", "", "", "Subtract mean", "MenuItemSubtractmean", "", handler(&TmainForm::MenuItemSubtractmeanClick)},
    {"Transform", "", "", "Remove trend", "MenuItemRemovetrend", "", handler(&TmainForm::MenuItemRemovetrendClick)},
    {"Transform", "", "", "Convert to ranks", "MenuItemRank", "", handler(&TmainForm::MenuItemRankClick)},
    {"Transform", "", "", "Row percentage", "MenuItemRowperc", "", handler(&TmainForm::MenuItemRowpercClick)},
    {"Transform", "", "", "Row normalize length", "MenuItemRownormalize", "", handler(&TmainForm::MenuItemRownormalizeClick)},
    {"Transform", "", "", "Box-Cox", "MenuItemBoxcox", "", window<TboxcoxForm>("TboxcoxForm")},
    {"Transform", "", "", "Compositional data transforms", "MenuItemCompositional", "", window<TcompositionalForm>("TcompositionalForm")},
    {"Transform", "", "", "Remove size from distances", "MenuItemRemSizeDist", "", window<TremsizedistForm>("TremsizedistForm")},
    {"Transform", "Landmarks", "", "Procrustes (2D+3D)", "MenuItemProcrustes", "", window<TprocrustesForm>("TprocrustesForm")},
    {"Transform", "Landmarks", "", "Bookstein fitting (2D)", "MenuItemBookstein", "", handler(&TmainForm::MenuItemBooksteinClick)},
    {"Transform", "Landmarks", "", "Transform (2D)", "MenuItemLMtrans", "", window<TlandtransForm>("TlandtransForm")},
    {"Transform", "", "", "Regular interpolation", "MenuItemReginter", "", window<TreginterpolForm>("TreginterpolForm")},
    {"Transform", "", "", "Evaluate expression", "MenuItemExpr", "", handler(&TmainForm::MenuItemExprClick)},

    // Plot
    {"Plot", "", "", "Graph", "Graph", "", window<TgraphForm>("TgraphForm")},
    {"Plot", "", "", "XY graph", "XYGraph", "", window<TgraphxyForm>("TgraphxyForm")},
    {"Plot", "", "", "XY with error bars", "XYGraphError", "", window<TgraphXYerrorForm>("TgraphXYerrorForm")},
    {"Plot", "", "", "Histogram", "Histogram", "", window<ThistogramForm>("ThistogramForm")},
    {"Plot", "", "", "Barchart/Boxplot", "Boxplot", "", window<TboxplotForm>("TboxplotForm")},
    {"Plot", "", "", "Pie chart", "MenuItemPiechart", "", window<TpiechartForm>("TpiechartForm")},
    {"Plot", "", "", "Stacked chart", "Stackedchart", "", window<TstackedchartForm>("TstackedchartForm")},
    {"Plot", "", "", "Percentiles", "Percentiles", "", window<TpercentilesForm>("TpercentilesForm")},
    {"Plot", "", "", "Normal probability plot", "Normalprob", "", window<TnormprobForm>("TnormprobForm")},
    {"Plot", "", "", "Ternary plot", "Ternary", "", window<TternaryForm>("TternaryForm")},
    {"Plot", "", "", "Bubble plot", "Bubble", "", window<TbubbleplotForm>("TbubbleplotForm")},
    {"Plot", "", "", "Matrix plot", "Matrixplot", "", window<TmatrixplotForm>("TmatrixplotForm")},
    {"Plot", "", "", "Mosaic plot", "MenuItemMosaic", "", window<TmosaicForm>("TmosaicForm")},
    {"Plot", "", "", "Venn diagram", "MenuItemVenn", "", window<TvennForm>("TvennForm")},
    {"Plot", "", "", "Radar chart", "MenuItemRadar", "", window<TradarForm>("TradarForm")},
    {"Plot", "", "", "Polar plot", "MenuItemPolar", "", window<TpolarplotForm>("TpolarplotForm")},
    {"Plot", "", "", "Vector plot", "MenuItemVector", "", window<TvectorForm>("TvectorForm")},
    {"Plot", "", "", "Network plot", "MenuItemNetwork", "", window<TnetworkForm>("TnetworkForm")},
    {"Plot", "3D plots", "", "Scatter/bubble/line", "MenuItem3dPlot", "", window<Tplot3dForm>("Tplot3dForm")},
    {"Plot", "3D plots", "", "Surface plot", "MenuItemSurface", "", window<TsurfaceForm>("TsurfaceForm")},
    {"Plot", "3D plots", "", "Parametric surface", "MenuItemParamsurf", "", window<TparamsurfaceForm>("TparamsurfaceForm")},
    {"Plot", "", "", "Graphics basket", "MenuItemBasket", "", handler(&TmainForm::MenuItemBasketClick)},

    // Univariate
    {"Univariate", "", "", "Summary statistics", "MenuUnisummary", "", window<TunisummaryForm>("TunisummaryForm")},
    {"Univariate", "", "", "One-sample tests (t, Wilcoxon, single-case)", "MenuItemOnesample", "", window<TonesampleForm>("TonesampleForm")},
    {"Univariate", "Two-sample tests", "", "Two-sample tests (F, t, Mann-Wh, Kolm-Sm etc.)", "MenuTwosample", "", window<TtwosampleForm>("TtwosampleForm")},
    {"Univariate", "Two-sample tests", "", "Two-sample paired tests", "MenuTwosamplePaired", "", window<TtwosamplepairedForm>("TtwosamplepairedForm")},
    {"Univariate", "Two-sample tests", "", "F and t tests from parameters", "MenuItemFandt", "", window<TFandtForm>("TFandtForm")},
    {"Univariate", "ANOVA etc. (several samples)", "", "Several-sample tests (ANOVA, Kruskal-Wallis)", "MenuItemANOVAs", "", window<TANOVAForm>("TANOVAForm")},
    {"Univariate", "ANOVA etc. (several samples)", "", "Several-sample repeated measures tests", "MenuItemRepmeas", "", window<TonewayrepmeasForm>("TonewayrepmeasForm")},
    {"Univariate", "ANOVA etc. (several samples)", "", "Two-way ANOVA", "MenuItemTwoway", "", window<TtwowayANOVAForm>("TtwowayANOVAForm")},
    {"Univariate", "ANOVA etc. (several samples)", "", "Two-way ANOVA without replication", "MenuItemTwowayNorep", "", window<TtwowaynorepForm>("TtwowaynorepForm")},
    {"Univariate", "ANOVA etc. (several samples)", "", "Two-way repeated measures ANOVA", "twowayrepmeasMenuItem", "", window<TtwowayrepmeasForm>("TtwowayrepmeasForm")},
    {"Univariate", "ANOVA etc. (several samples)", "", "One-way ANCOVA", "MenuItemANCOVA", "", window<TancovaForm>("TancovaForm")},
    {"Univariate", "", "", "Correlation", "MenuItemCorr", "", window<TcorrelationForm>("TcorrelationForm")},
    {"Univariate", "", "", "Intraclass correlation", "MenuItemIntraclass", "", window<TintraclassForm>("TintraclassForm")},
    {"Univariate", "", "", "Normality tests", "MenuItemNormality", "", window<TnormalityForm>("TnormalityForm")},
    {"Univariate", "", "", "Outlier tests", "MenuItemOutliers", "", window<ToutlierForm>("ToutlierForm")},
    {"Univariate", "", "", "Contingency table (chi^2 etc.)", "MenuItemContingency", "", window<TcontingencyForm>("TcontingencyForm")},
    {"Univariate", "", "", "Mantel-Cochran-Haenszel test", "MenuItemMantelCochran", "", window<TmantelcochranForm>("TmantelcochranForm")},
    {"Univariate", "", "", "Risk/odds", "MenuItemRisk", "", window<TriskoddsForm>("TriskoddsForm")},
    {"Univariate", "", "", "Single proportion test", "MenuItemProportion", "", window<TproportionForm>("TproportionForm")},
    {"Univariate", "", "", "Multiple proportion CIs", "MenuItemMultipleProps", "", window<TmultiplepropForm>("TmultiplepropForm")},
    {"Univariate", "", "", "Ratios of counts CI", "MenuItemCountRatios", "", window<TcountratioForm>("TcountratioForm")},
    {"Univariate", "", "", "Survival analysis", "MenuItemSurvival", "", window<TsurvivalForm>("TsurvivalForm")},
    {"Univariate", "", "", "Combine errors", "MenuItemErrors", "", window<TcombineErrorsForm>("TcombineErrorsForm")},

    // Multivariate
    {"Multivariate", "Ordination", "", "Principal components (PCA)", "MenuItemPCA", "", window<TpcaForm>("TpcaForm")},
    {"Multivariate", "Ordination", "", "Principal coordinates (PCoA)", "MenuItemPCoA", "", window<TpcoForm>("TpcoForm")},
    {"Multivariate", "Ordination", "", "Non-metric MDS", "MenuItemNMDS", "", window<TnmdsForm>("TnmdsForm")},
    {"Multivariate", "Ordination", "", "Correspondence (CA)", "MenuItemCA", "", window<TcorrespondForm>("TcorrespondForm")},
    {"Multivariate", "Ordination", "", "Detrended correspondence (DCA)", "MenuItemDetrend", "", window<TdetrendForm>("TdetrendForm")},
    {"Multivariate", "Ordination", "", "Canonical correspondence (CCA)", "MenuItemCCA", "", window<TccaForm>("TccaForm")},
    {"Multivariate", "Ordination", "", "Seriation", "MenuItemSeriation", "", window<TseriationForm>("TseriationForm")},
    {"Multivariate", "Ordination", "", "Discriminant analysis (LDA)", "MenuItemDiscrim", "", window<TdiscrimForm>("TdiscrimForm")},
    {"Multivariate", "Ordination", "", "Partial Least Squares (PLS)", "MenuItemPLS", "", window<TplsForm>("TplsForm")},
    {"Multivariate", "Ordination", "", "Factor analysis (CABFAC)", "MenuItemCABFAC", "", window<TcabfacForm>("TcabfacForm")},
    {"Multivariate", "Ordination", "", "Redundancy Analysis (RDA)", "MenuItemRDA", "", window<TrdaForm>("TrdaForm")},
    {"Multivariate", "Ordination", "", "Nonlinear ordination (UMAP)", "MenuItemUMAP", "", window<TumapForm>("TumapForm")},
    {"Multivariate", "Ordination", "", "Nonlinear ordination (ISOMAP)", "MenuItemISOMAP", "", window<TisomapForm>("TisomapForm")},
    {"Multivariate", "Clustering", "", "Classical clustering", "MenuItemClassicCluster", "", window<TclusterForm>("TclusterForm")},
    {"Multivariate", "Clustering", "", "Neighbour  joining", "MenuItemNeighbourJoin", "", window<TneighjoinForm>("TneighjoinForm")},
    {"Multivariate", "Clustering", "", "K-means", "MenuItemKmeans", "", window<TkmeansForm>("TkmeansForm")},
    {"Multivariate", "Clustering", "", "K-medoids", "MenuItemKmedoids", "", window<TkmedoidsForm>("TkmedoidsForm")},
    {"Multivariate", "Clustering", "", "DBSCAN", "MenuItemDBSCAN", "", window<TdbscanForm>("TdbscanForm")},
    {"Multivariate", "Classifiers", "", "K-nearest neighbors", "MenuItemKnn", "", window<TknnForm>("TknnForm")},
    {"Multivariate", "Classifiers", "", "Naive Bayes", "MenuItemNaivebayes", "", window<TnaivebayesForm>("TnaivebayesForm")},
    {"Multivariate", "Tests", "", "Multivariate normality", "MenuItemMultinorm", "", window<TmultinormForm>("TmultinormForm")},
    {"Multivariate", "Tests", "", "Box's M for equal var-covar", "MenuItemBoxM", "", window<TboxmForm>("TboxmForm")},
    {"Multivariate", "Tests", "", "MANOVA", "MenuItemMANOVA", "", window<TmanovaForm>("TmanovaForm")},
    {"Multivariate", "Tests", "", "One-way ANOSIM", "MenuItemOneANOSIM", "", window<TanosimForm>("TanosimForm")},
    {"Multivariate", "Tests", "", "One-way PERMANOVA", "MenuItemOnePermanova", "", window<TpermanovaForm>("TpermanovaForm")},
    {"Multivariate", "Tests", "", "Two-way ANOSIM", "MenuItemTwoANOSIM", "", window<TtwowayanosimForm>("TtwowayanosimForm")},
    {"Multivariate", "Tests", "", "Two-way ANOSIM without replication", "MenuItemtwowayANOSIMnorep", "", window<TtwowayanosimNorepForm>("TtwowayanosimNorepForm")},
    {"Multivariate", "Tests", "", "Two-way PERMANOVA", "MenuItemTwoPermanova", "", window<TtwowaypermanovaForm>("TtwowaypermanovaForm")},
    {"Multivariate", "Tests", "", "Multivariate dispersion", "MenuItemPermdisp", "", window<TpermdispForm>("TpermdispForm")},
    {"Multivariate", "Tests", "", "Mantel test", "MenuItemMantel", "", window<TmantelForm>("TmantelForm")},
    {"Multivariate", "Tests", "", "Paired Hotelling", "MenuPairhotel", "", window<TpairhotelForm>("TpairhotelForm")},
    {"Multivariate", "Tests", "", "SIMPER", "MenuItemSimper", "", window<TsimperForm>("TsimperForm")},
    {"Multivariate", "Tests", "", "Indicator species", "MenuItemIndval", "", window<TindvalForm>("TindvalForm")},
    {"Multivariate", "Calibration", "", "Modern Analog Technique", "MenuItemMAT", "", window<TmatForm>("TmatForm")},
    {"Multivariate", "Calibration", "", "Weighted average (WA)", "MenuItemWA", "", window<TwaForm>("TwaForm")},
    {"Multivariate", "Calibration", "", "WA-PLS", "MenuItemWAPLS", "", window<TwaPLSForm>("TwaPLSForm")},
    {"Multivariate", "Calibration", "", "Reconstruction from CABFAC", "MenuItemCabRecon", "", window<TcabreconForm>("TcabreconForm")},
    {"Multivariate", "Phylogenetic", "", "Parsimony (cladistic)", "MenuItemParsimony", "", window<TparsimonyForm>("TparsimonyForm")},
    {"Multivariate", "Phylogenetic", "", "View tree collection", "MenuItemTreecoll", "", window<TtreecollForm>("TtreecollForm")},
    {"Multivariate", "Phylogenetic", "", "Phyl. indep. contrasts", "MenuItemContrasts", "", window<TcontrastsForm>("TcontrastsForm")},
    {"Multivariate", "Phylogenetic", "", "PGLS", "MenuItemPGLS", "", window<TPGLSForm>("TPGLSForm")},
    {"Multivariate", "", "", "Similarity and distance indices", "MenuItemSimilarity", "", window<TsimilarityForm>("TsimilarityForm")},
    {"Multivariate", "", "", "Genetic sequence stats", "MenuItemGenetic", "", window<TgenestatForm>("TgenestatForm")},

    // Model
    {"Model", "Linear", "", "Bivariate regression", "MenuItemBivar", "", window<TlinmodForm>("TlinmodForm")},
    {"Model", "Linear", "", "Multivariate regression (1 independent, n dependent)", "MenuItemMultivarReg", "", window<TlinmultivarForm>("TlinmultivarForm")},
    {"Model", "Linear", "", "Multiple regression (1 dependent, n independent)", "MenuItemMultiple", "", window<TlinmultipleForm>("TlinmultipleForm")},
    {"Model", "Linear", "", "Multivariate multiple (m indep., n dep.)", "MenuItemMultimulti", "", window<TlinmultimultiForm>("TlinmultimultiForm")},
    {"Model", "", "", "Generalized Linear Model", "MenuItemGLM", "", window<TglimForm>("TglimForm")},
    {"Model", "", "", "Polynomial", "MenuItemPolynomial", "", window<TpolynomialForm>("TpolynomialForm")},
    {"Model", "", "", "Nonlinear fit", "MenuItemNonlinear", "", window<TnonlinearForm>("TnonlinearForm")},
    {"Model", "", "", "Sum-of-sinusoids", "MenuItemSinusoidal", "", window<TsinusoidalForm>("TsinusoidalForm")},
    {"Model", "", "", "Smoothing spline", "MenuItemdeBoor", "", window<TdeboorForm>("TdeboorForm")},
    {"Model", "", "", "LOESS smoothing", "MenuItemLOESS", "", window<TloessForm>("TloessForm")},
    {"Model", "", "", "Abundance distribution", "MenuItemAbundance", "", window<TabundanceForm>("TabundanceForm")},
    {"Model", "", "", "Species packing (Gaussian)", "MenuItemSpeciespack", "", window<TspeciespackForm>("TspeciespackForm")},
    {"Model", "", "", "Mixture analysis", "MenuItemMixture", "", window<TmixtureForm>("TmixtureForm")},
    {"Model", "", "", "Logarithmic spiral", "MenuItemSpiral", "", window<TlogspiralForm>("TlogspiralForm")},
    {"Model", "", "", "Change-point", "MenuItemChangepoint", "", window<TchangepointForm>("TchangepointForm")},

    // Diversity
    {"Diversity", "", "", "Diversity indices", "MenuItemDivind", "", window<TdiversityForm>("TdiversityForm")},
    {"Diversity", "", "", "Quadrat richness", "MenuItemQuadrat", "", window<TquadratForm>("TquadratForm")},
    {"Diversity", "", "", "Beta diversity", "MenuItemBeta", "", window<TbetadivForm>("TbetadivForm")},
    {"Diversity", "", "", "Taxonomic distinctness", "MenuItemDistinct", "", window<TdistinctForm>("TdistinctForm")},
    {"Diversity", "", "", "Individual rarefaction", "MenuItemRarefactInd", "", window<TrarefactForm>("TrarefactForm")},
    {"Diversity", "", "", "Shareholder quorum subsampling", "MenuItemSQS", "", window<TsqsForm>("TsqsForm")},
    {"Diversity", "", "", "Sample rarefaction (Mao's tau)", "MenuItemMaotau", "", window<TsamprarefactForm>("TsamprarefactForm")},
    {"Diversity", "", "", "SHE analysis", "MenuItemSHE", "", window<TsheForm>("TsheForm")},
    {"Diversity", "", "", "Diversity permutation test", "MenuItemComparediv", "", window<TdivcompareForm>("TdivcompareForm")},
    {"Diversity", "", "", "Diversity t test", "MenuItemDiversityT", "", window<TdivttestForm>("TdivttestForm")},
    {"Diversity", "", "", "Diversity profiles", "MenuItemDivprofiles", "", window<TdivfamilyForm>("TdivfamilyForm")},

    // Timeseries
    {"Timeseries", "Spectral analysis", "", "Simple periodogram", "MenuItemSimple", "", window<TspectralForm>("TspectralForm")},
    {"Timeseries", "Spectral analysis", "", "REDFIT", "MenuItemRedfit", "", window<TredfitForm>("TredfitForm")},
    {"Timeseries", "Spectral analysis", "", "Multitaper", "MenuItemMultitaper", "", window<Tmultitaper2Form>("Tmultitaper2Form")},
    {"Timeseries", "Spectral analysis", "", "Walsh transform", "MenuItemWalsh", "", window<TwalshForm>("TwalshForm")},
    {"Timeseries", "Spectral analysis", "", "Evolutive Fourier", "MenuItemSTFT", "", window<TstftForm>("TstftForm")},
    {"Timeseries", "Spectral analysis", "", "Wavelet transform", "MenuItemWavelets", "", window<TwaveletForm>("TwaveletForm")},
    {"Timeseries", "Spectral analysis", "", "Wavelets for unequal spacing", "MenuItemWaveletUnequal", "", window<TwaveletUnequalForm>("TwaveletUnequalForm")},
    {"Timeseries", "Spectral analysis", "", "Point events spectrum", "MenuItemPointSpectrum", "", window<TpointspectrumForm>("TpointspectrumForm")},
    {"Timeseries", "Correlation", "", "Autocorrelation", "MenuItemAutocorr", "", window<TautocorrForm>("TautocorrForm")},
    {"Timeseries", "Correlation", "", "Autoassociation", "MenuItemAutoassoc", "", window<TautoassocForm>("TautoassocForm")},
    {"Timeseries", "Correlation", "", "Cross correlation", "MenuItemCrosscorr", "", window<TcrosscorrForm>("TcrosscorrForm")},
    {"Timeseries", "Correlation", "", "Mantel correlogram", "MenuItemMantelcorr", "", window<TmantelcorrForm>("TmantelcorrForm")},
    {"Timeseries", "", "", "Runs test", "MenuItemRuns", "", window<TrunsForm>("TrunsForm")},
    {"Timeseries", "", "", "Mann-Kendall trend test", "MenuItemMannKendall", "", window<TmannkendallForm>("TmannkendallForm")},
    {"Timeseries", "", "", "Point events", "MenuItemPointevents", "", window<TpointeventsForm>("TpointeventsForm")},
    {"Timeseries", "", "", "Markov chain", "MenuItemMarkov", "", window<TmarkovForm>("TmarkovForm")},
    {"Timeseries", "", "", "ARMA", "MenuItemARMA", "", window<TarmaForm>("TarmaForm")},
    {"Timeseries", "", "", "Simple smoothers", "MenuItemSmooth", "", window<TsmoothForm>("TsmoothForm")},
    {"Timeseries", "", "", "FIR filter", "MenuItemFilter", "", window<TfilterForm>("TfilterForm")},
    {"Timeseries", "", "", "Insolation", "MenuItemInsolation", "", window<TinsolationForm>("TinsolationForm")},
    {"Timeseries", "", "", "Date/time conversion", "MenuItemTimetrans", "", window<TtimetransForm>("TtimetransForm")},

    // Geometry
    {"Geometry", "Directional analysis", "", "Circular, one sample", "MenuItemCircOne", "", window<TcirconeForm>("TcirconeForm")},
    {"Geometry", "Directional analysis", "", "Circular, two samples", "MenuItemCircTwo", "", window<TcirctwoForm>("TcirctwoForm")},
    {"Geometry", "Directional analysis", "", "Circular correlation", "MenuItemCircCorr", "", window<TcirccorrForm>("TcirccorrForm")},
    {"Geometry", "Directional analysis", "", "Spherical, one sample", "MenuItemSpherical", "", window<TsphericalForm>("TsphericalForm")},
    {"Geometry", "Point pattern analysis (2D)", "", "Nearest neighbours", "MenuItemNeighbour", "", window<TneighbourForm>("TneighbourForm")},
    {"Geometry", "Point pattern analysis (2D)", "", "Ripley's K", "MenuItemRipley", "", window<TripleyForm>("TripleyForm")},
    {"Geometry", "Point pattern analysis (2D)", "", "Correlation length analysis", "MenuItemCorrlength", "", window<TcorrlengthForm>("TcorrlengthForm")},
    {"Geometry", "Point pattern analysis (2D)", "", "Kernel density", "MenuItemKerneldens", "", window<Tkerneldens2dForm>("Tkerneldens2dForm")},
    {"Geometry", "Point pattern analysis (2D)", "", "Point alignments", "MenuItemPointalign", "", window<TpointalignForm>("TpointalignForm")},
    {"Geometry", "Point pattern analysis (2D)", "", "Quadrat counts", "MenuItemQuadratcounts", "", window<TquadratcountForm>("TquadratcountForm")},
    {"Geometry", "Point pattern analysis (2D)", "", "Minimal Spanning Tree", "MenuItemMST", "", window<TmstForm>("TmstForm")},
    {"Geometry", "Points with z values (2D+z)", "", "Spatial autocorrelation", "MenuItemSpatautocorr", "", window<TspatautocorrForm>("TspatautocorrForm")},
    {"Geometry", "Points with z values (2D+z)", "", "Gridding", "MenuItemGridding", "", window<TgriddingForm>("TgriddingForm")},
    {"Geometry", "Landmarks (2D)", "", "2D PCA (relative warps)", "MenuItemLm2dPCA", "", window<TlandpcaForm>("TlandpcaForm")},
    {"Geometry", "Landmarks (2D)", "", "Thin-plate splines", "MenuItemLm2dTPS", "", window<TlandTPSForm>("TlandTPSForm")},
    {"Geometry", "Landmarks (2D)", "", "2D Linear regression, 1 indep.", "MenuItemLm2dLinreg", "", window<TlandlinregForm>("TlandlinregForm")},
    {"Geometry", "Landmarks (2D)", "", "2D Common Allometric Component", "MenuItemLm2dCAC", "", window<Tland2dCACForm>("Tland2dCACForm")},
    {"Geometry", "Landmarks (2D)", "", "2D Edit landmark lines/polygons", "MenuItemLandlink2D", "", window<Tlandlink3dForm>("Tlandlink3dForm", 2)},
    {"Geometry", "Landmarks (3D)", "", "3D PCA (relative warps)", "MenuItemLandPCA3D", "", window<Tlandpca3dForm>("Tlandpca3dForm")},
    {"Geometry", "Landmarks (3D)", "", "3D Linear regression, 1 indep.", "MenuItemLandlinreg3D", "", window<Tlandlinreg3dForm>("Tlandlinreg3dForm")},
    {"Geometry", "Landmarks (3D)", "", "Common Allometric Component", "MenuItemLm3dCAC", "", window<Tlandmark3dCACForm>("Tlandmark3dCACForm")},
    {"Geometry", "Landmarks (3D)", "", "Edit landmark lines/polygons", "MenuItemLandlink3D", "", window<Tlandlink3dForm>("Tlandlink3dForm", 3)},
    {"Geometry", "Outlines (2D)", "Elliptic Fourier", "EFA coefficients", "MenuItemEFA2", "", window<TefacoeffForm>("TefacoeffForm")},
    {"Geometry", "Outlines (2D)", "Elliptic Fourier", "EFA PCA", "MenuItemEFAPCA", "", window<TefapcaForm>("TefapcaForm")},
    {"Geometry", "Outlines (2D)", "Elliptic Fourier", "EFA linear regression, 1 indep.", "MenuItemEFAlinreg", "", none()},
    {"Geometry", "Outlines (2D)", "Elliptic Fourier", "EFA Common Allom. Component", "MenuItemCAC", "", window<TefacacForm>("TefacacForm")},
    {"Geometry", "Outlines (2D)", "Hangle Fourier", "Hangle coefficients", "MenuItemHangle2", "", window<ThangleForm>("ThangleForm")},
    {"Geometry", "Outlines (2D)", "", "Eigenshapes", "MenuItemEigenshapes", "", window<TeigenshapesForm>("TeigenshapesForm")},
    {"Geometry", "", "", "Multivariate allometry", "MenuItemMultAllom", "", window<TmultAllometryForm>("TmultAllometryForm")},
    {"Geometry", "", "", "Map coordinate transformation", "MenuItemCoordtrans", "", window<TcoordtransForm>("TcoordtransForm")},
    {"Geometry", "", "", "Open Street Maps", "MenuItemGoogleMaps", "", window<TfncmapsForm>("TfncmapsForm")},
    {"Geometry", "", "", "Measure on image", "MenuItemDigitize", "", window<TmeasureForm>("TmeasureForm")},

    // Stratigraphy
    {"Stratigraphy", "", "", "Unitary Associations", "MenuItemUA", "", window<TunitaryForm>("TunitaryForm")},
    {"Stratigraphy", "", "", "Ranking-Scaling", "MenuItemRASC", "", window<TrankingForm>("TrankingForm")},
    {"Stratigraphy", "", "", "Constrained optimization", "MenuItemCONOP", "", window<TconopForm>("TconopForm")},
    {"Stratigraphy", "", "", "Range confidence interval", "MenuItemRangeConf", "", window<TrangeconfForm>("TrangeconfForm")},
    {"Stratigraphy", "", "", "Distrib. free range conf. interval", "MenuItemRangeFree", "", window<TrangefreeForm>("TrangefreeForm")},
    {"Stratigraphy", "", "", "Stratigraphic chart", "MenuItemStratchart", "", handler(&TmainForm::MenuItemStratchartClick)},
    {"Stratigraphy", "", "", "Radiocarbon calibration", "MenuItem1", "", window<TradiocarbonForm>("TradiocarbonForm")},

    // Script
    {"Script", "", "", "Open scripting", "MenuItemScript2", "", handler(&TmainForm::MenuItemScript2Click)},

    // Help
    {"Help", "", "", "Open Help", "MenuItemHelp2", "", handler(&TmainForm::MenuItemHelp2Click)},
    {"Help", "", "", "About Lumo", "MenuItemAbout1", "", window<TaboutForm>("TaboutForm")},
};
// clang-format on

}  // namespace

// Builds the text that findmenuitem compares with. Only levels that are filled in take part, so an
// item directly in a menu gives "File/Exit", while one two sub-menus down gives "Geometry/Outlines
// (2D)/Elliptic Fourier/EFA PCA". The string is built anew at each call and is not stored in the
// item.
QString Tmenuitem::path() const {
  // The top menu is added without a test, so every row must name one. An empty menu would give a
  // path that begins with a slash.
  QStringList levels{QString::fromUtf8(menu)};
  // Unused levels are empty strings, not null pointers, because the first character is read
  // without a null check; a new row must write "" for them. An empty level is left out rather than
  // joined, so no double slash appears. buildmenubar stops at the first empty level while this
  // loop goes on to the next; the two agree as long as no row fills sub2 and leaves sub empty.
  for (const char* s : {sub, sub2})
    if (*s) levels << QString::fromUtf8(s);
  // The caption is taken exactly as the menu shows it. The path of the open command is therefore
  // "File/Open ...", with the space and the dots, and "Neighbour  joining" is matched only with
  // both of its spaces. Changing a caption changes the path, and callers that look the item up by
  // its old path will no longer find it.
  levels << QString::fromUtf8(caption);
  // A slash inside a caption is not escaped. "Barchart/Boxplot" in the Plot menu gives
  // "Plot/Barchart/Boxplot", which looks like three levels but comes from two, so a path cannot be
  // split back into its levels with certainty.
  return levels.join(u'/');
}

// Derived from the item name alone: "MenuNew" gives "MenuNewClick" and "sortascMenuItem" gives
// "sortascMenuItemClick". The run part is not looked at, so items that open a window get such a
// name as well; "Graph" gives "GraphClick" although its row holds no handler. Renaming an item
// changes this name too, while the member pointer in its row stays as it was.
QString Tmenuitem::handlername() const { return QString::fromUtf8(name) + QStringLiteral("Click"); }

// The span views the static array itself, and its length follows the number of rows, so there is
// no count to keep in step when a row is added. buildmenubar relies on this lifetime: its
// connections keep references to the rows for as long as the main form lives.
std::span<const Tmenuitem> menutable() { return items; }

// Matching the joined captions is matching level by level with every caption taken whole: a caption
// holding "/" can only match as a whole, and two items whose captions join to the same path make the
// path ambiguous.
const Tmenuitem* findmenuitem(const QString& path, QString* error) {
  // Holds the latest match, not the first. That makes no difference to the result, because it is
  // returned only when there was exactly one.
  const Tmenuitem* found = nullptr;
  // Counted, rather than stopping at the first hit, so that an ambiguous path can be told from a
  // good one and the message can say how many items share it.
  int matches = 0;
  // The scan always covers the whole table and builds a path for each row. The comparison is exact
  // and case sensitive: "file/exit" does not find "File/Exit", and neither does a path with a
  // slash at its end. A path that names only a menu or sub-menu, such as "Multivariate/Tests",
  // matches nothing, since each row's path ends in the caption of an item.
  for (const Tmenuitem& item : items)
    if (item.path() == path) {
      // The loop variable is a reference, so this is the address of the row in the table and stays
      // valid after the loop. With a copy as loop variable the pointer would be left dangling.
      found = &item;
      ++matches;
    }
  // On success the error string is left untouched, not cleared. A caller that reuses one string
  // over several lookups must therefore judge by the returned pointer and not by whether the
  // string is empty.
  if (matches == 1) return found;
  // The caller may pass null when it does not need the reason. Otherwise the text separates the
  // two failures: with no match for "File/Print" it reads: no menu item "File/Print". With two
  // matches it quotes the path and says that it names 2 items.
  if (error)
    *error = matches == 0 ? QStringLiteral("no menu item \"%1\"").arg(path)
                          : QStringLiteral("the menu path \"%1\" names %2 items").arg(path).arg(matches);
  // Null covers both an unknown and an ambiguous path. An ambiguous one is refused instead of
  // settled by table order, so that a caller never runs an item it did not mean.
  return nullptr;
}

// Looks up by the object name, which is independent of the captions, so it still finds an item
// whose caption or place in the menu has changed. Unlike findmenuitem it gives no message and does
// not detect duplicates: the first row with the name wins. Names must therefore stay unique in the
// table, also because menuaction finds the action in the menu bar by the same name.
const Tmenuitem* menuitembyname(const QString& name) {
  // The comparison is exact and case sensitive, and the names do not follow one pattern: "Graph",
  // "MenuNew" and "sortascMenuItem" are all complete names. The table text is read as Latin-1 here
  // but as UTF-8 where the actions get their object names. The two agree only for plain ASCII, so
  // item names must keep to it; a name with an accented letter would reach the menu but not be
  // found here.
  for (const Tmenuitem& item : items)
    if (name == QLatin1String(item.name)) return &item;
  // Reached when no row has the name. An empty name ends here too, since every row has a name, so
  // callers must test for null before they use the item.
  return nullptr;
}

}  // namespace lumo
