// "clickmenu": a script runs a command of the main menu by its caption, as choosing the item does.
// The captions are the items' texts in capitals without a trailing " ..." or parenthetical remark,
// save a few kept short. Not every item has one: none of the stratigraphy commands, the script
// window, help, undo and several edits of the sheet are reachable from a script.
#include "scripting/scriptmenu.h"

#include "app/mainUnit.h"
#include "app/menudispatch.h"
#include "app/menutable.h"
#include "app/transformrun.h"
#include "scripting/scriptUnit.h"

namespace lumo {

namespace {

// clang-format off
const Tscriptcaption captions[] = {
    // File
    {"OPEN", "MenuOpen"},
    {"NEW", "MenuNew"},
    {"SAVE", "MenuSave"},
    {"SAVE AS", "MenuSaveAs"},
    {"EXIT", "MenuExit"},
    // Edit
    {"CUT", "MenuItemCut"},
    {"COPY", "MenuItemCopy"},
    {"PASTE", "MenuItemPaste"},
    {"SELECT ALL", "MenuItemSelall"},
    // Edit > Rearrange
    {"TRANSPOSE", "MenuItemTranspose"},
    {"SORT ASCENDING", "sortascMenuItem"},
    {"SORT DESCENDING", "MenuItemSortdesc"},
    // Transform
    {"LOG", "MenuItemLogtrans"},
    {"SUBTRACT MEAN", "MenuItemSubtractmean"},
    {"REMOVE TREND", "MenuItemRemovetrend"},
    {"CONVERT TO RANKS", "MenuItemRank"},
    {"ROW PERCENTAGE", "MenuItemRowperc"},
    {"ROW NORMALIZE LENGTH", "MenuItemRownormalize"},
    {"BOX-COX", "MenuItemBoxcox"},
    {"COMPOSITIONAL DATA TRANSFORMS", "MenuItemCompositional"},
    {"REMOVE SIZE FROM DISTANCES", "MenuItemRemSizeDist"},
    {"REGULAR INTERPOLATION", "MenuItemReginter"},
    {"EVALUATE EXPRESSION", "MenuItemExpr"},
    // Transform > Landmarks
    {"PROCRUSTES", "MenuItemProcrustes"},
    {"BOOKSTEIN FITTING", "MenuItemBookstein"},
    {"LANDMARKS TRANSFORM", "MenuItemLMtrans"},
    // Plot
    {"GRAPH", "Graph"},
    {"XY GRAPH", "XYGraph"},
    {"XY GRAPH WITH ERROR BARS", "XYGraphError"},
    {"HISTOGRAM", "Histogram"},
    {"BARCHART/BOXPLOT", "Boxplot"},
    {"PIE CHART", "MenuItemPiechart"},
    {"STACKED CHART", "Stackedchart"},
    {"PERCENTILES", "Percentiles"},
    {"NORMAL PROBABILITY PLOT", "Normalprob"},
    {"TERNARY PLOT", "Ternary"},
    {"BUBBLE PLOT", "Bubble"},
    {"MATRIX PLOT", "Matrixplot"},
    {"MOSAIC PLOT", "MenuItemMosaic"},
    {"VENN DIAGRAM", "MenuItemVenn"},
    {"RADAR CHART", "MenuItemRadar"},
    {"POLAR PLOT", "MenuItemPolar"},
    {"NETWORK PLOT", "MenuItemNetwork"},
    {"GRAPHICS BASKET", "MenuItemBasket"},
    // Plot > 3D plots
    {"SCATTER/BUBBLE/LINE", "MenuItem3dPlot"},
    {"SURFACE PLOT", "MenuItemSurface"},
    {"PARAMETRIC SURFACE", "MenuItemParamsurf"},
    // Univariate
    {"SUMMARY STATISTICS", "MenuUnisummary"},
    {"ONE-SAMPLE TESTS", "MenuItemOnesample"},
    {"CORRELATION", "MenuItemCorr"},
    {"INTRACLASS CORRELATION", "MenuItemIntraclass"},
    {"NORMALITY TESTS", "MenuItemNormality"},
    {"OUTLIER TESTS", "MenuItemOutliers"},
    {"CONTINGENCY TABLE", "MenuItemContingency"},
    {"MANTEL-COCHRAN-HAENSZEL TEST", "MenuItemMantelCochran"},
    {"RISK/ODDS", "MenuItemRisk"},
    {"SINGLE PROPORTION TEST", "MenuItemProportion"},
    {"MULTIPLE PROPORTION CIS", "MenuItemMultipleProps"},
    {"RATIOS OF COUNTS CI", "MenuItemCountRatios"},
    {"SURVIVAL ANALYSIS", "MenuItemSurvival"},
    {"COMBINE ERRORS", "MenuItemErrors"},
    // Univariate > Two-sample tests
    {"TWO-SAMPLE TESTS", "MenuTwosample"},
    {"TWO-SAMPLE PAIRED TESTS", "MenuTwosamplePaired"},
    {"F AND T TESTS FROM PARAMETERS", "MenuItemFandt"},
    // Univariate > ANOVA etc. (several samples)
    {"SEVERAL-SAMPLE TESTS", "MenuItemANOVAs"},
    {"SEVERAL-SAMPLE REPEATED MEASURES TESTS", "MenuItemRepmeas"},
    {"TWO-WAY ANOVA", "MenuItemTwoway"},
    {"TWO-WAY ANOVA WITHOUT REPLICATION", "MenuItemTwowayNorep"},
    {"TWO-WAY REPEATED MEASURES ANOVA", "twowayrepmeasMenuItem"},
    {"ONE-WAY ANCOVA", "MenuItemANCOVA"},
    // Multivariate > Ordination
    {"PRINCIPAL COMPONENTS", "MenuItemPCA"},
    {"PRINCIPAL COORDINATES", "MenuItemPCoA"},
    {"NON-METRIC MDS", "MenuItemNMDS"},
    {"CORRESPONDENCE", "MenuItemCA"},
    {"DETRENDED CORRESPONDENCE", "MenuItemDetrend"},
    {"CANONICAL CORRESPONDENCE", "MenuItemCCA"},
    {"SERIATION", "MenuItemSeriation"},
    {"DISCRIMINANT ANALYSIS", "MenuItemDiscrim"},
    {"PARTIAL LEAST SQUARES", "MenuItemPLS"},
    {"FACTOR ANALYSIS", "MenuItemCABFAC"},
    {"REDUNDANCY ANALYSIS", "MenuItemRDA"},
    {"NONLINEAR ORDINATION", "MenuItemUMAP"},
    // Multivariate > Clustering
    {"CLASSICAL CLUSTERING", "MenuItemClassicCluster"},
    {"NEIGHBOUR JOINING", "MenuItemNeighbourJoin"},
    {"K-MEANS", "MenuItemKmeans"},
    // Multivariate > Tests
    {"MULTIVARIATE NORMALITY", "MenuItemMultinorm"},
    {"BOX M", "MenuItemBoxM"},
    {"MANOVA", "MenuItemMANOVA"},
    {"ONE-WAY ANOSIM", "MenuItemOneANOSIM"},
    {"ONE-WAY PERMANOVA", "MenuItemOnePermanova"},
    {"TWO-WAY ANOSIM", "MenuItemTwoANOSIM"},
    {"TWO-WAY ANOSIM WITHOUT REPLICATION", "MenuItemtwowayANOSIMnorep"},
    {"TWO-WAY PERMANOVA", "MenuItemTwoPermanova"},
    {"MULTIVARIATE DISPERSION", "MenuItemPermdisp"},
    {"MANTEL TEST", "MenuItemMantel"},
    {"PAIRED HOTELLING", "MenuPairhotel"},
    {"SIMPER", "MenuItemSimper"},
    {"INDICATOR SPECIES", "MenuItemIndval"},
    // Multivariate > Calibration
    {"MODERN ANALOG TECHNIQUE", "MenuItemMAT"},
    {"WA-PLS", "MenuItemWAPLS"},
    {"RECONSTRUCTION FROM CABFAC", "MenuItemCabRecon"},
    // Multivariate > Phylogenetic
    {"PARSIMONY", "MenuItemParsimony"},
    {"PHYL. INDEP. CONTRASTS", "MenuItemContrasts"},
    // Multivariate
    {"SIMILARITY AND DISTANCE INDICES", "MenuItemSimilarity"},
    {"GENETIC SEQUENCE STATS", "MenuItemGenetic"},
    // Model > Linear
    {"BIVARIATE REGRESSION", "MenuItemBivar"},
    {"MULTIVARIATE REGRESSION", "MenuItemMultivarReg"},
    {"MULTIPLE REGRESSION", "MenuItemMultiple"},
    {"MULTIVARIATE MULTIPLE", "MenuItemMultimulti"},
    // Model
    {"GENERALIZED LINEAR MODEL", "MenuItemGLM"},
    {"POLYNOMIAL", "MenuItemPolynomial"},
    {"NONLINEAR FIT", "MenuItemNonlinear"},
    {"SUM-OF-SINUSOIDS", "MenuItemSinusoidal"},
    {"SMOOTHING SPLINE", "MenuItemdeBoor"},
    {"LOESS SMOOTHING", "MenuItemLOESS"},
    {"ABUNDANCE DISTRIBUTION", "MenuItemAbundance"},
    {"SPECIES PACKING", "MenuItemSpeciespack"},
    {"MIXTURE ANALYSIS", "MenuItemMixture"},
    {"LOGARITHMIC SPIRAL", "MenuItemSpiral"},
    {"CHANGE-POINT", "MenuItemChangepoint"},
    // Diversity
    {"DIVERSITY INDICES", "MenuItemDivind"},
    {"QUADRAT RICHNESS", "MenuItemQuadrat"},
    {"BETA DIVERSITY", "MenuItemBeta"},
    {"TAXONOMIC DISTINCTNESS", "MenuItemDistinct"},
    {"INDIVIDUAL RAREFACTION", "MenuItemRarefactInd"},
    {"SAMPLE RAREFACTION", "MenuItemMaotau"},
    {"SHAREHOLDER QUORUM SUBSAMPLING", "MenuItemSQS"},
    {"SHE ANALYSIS", "MenuItemSHE"},
    {"DIVERSITY PERMUTATION TEST", "MenuItemComparediv"},
    {"DIVERSITY T TEST", "MenuItemDiversityT"},
    {"DIVERSITY PROFILES", "MenuItemDivprofiles"},
    // Timeseries > Spectral analysis
    {"SIMPLE PERIODOGRAM", "MenuItemSimple"},
    {"REDFIT", "MenuItemRedfit"},
    {"MULTITAPER", "MenuItemMultitaper"},
    {"WALSH TRANSFORM", "MenuItemWalsh"},
    {"EVOLUTIVE FOURIER", "MenuItemSTFT"},
    {"WAVELET TRANSFORM", "MenuItemWavelets"},
    {"WAVELETS FOR UNEQUAL SPACING", "MenuItemWaveletUnequal"},
    {"POINT EVENTS SPECTRUM", "MenuItemPointSpectrum"},
    // Timeseries > Correlation
    {"AUTOCORRELATION", "MenuItemAutocorr"},
    {"AUTOASSOCIATION", "MenuItemAutoassoc"},
    {"CROSS CORRELATION", "MenuItemCrosscorr"},
    {"MANTEL CORRELOGRAM", "MenuItemMantelcorr"},
    // Timeseries
    {"RUNS TEST", "MenuItemRuns"},
    {"MANN-KENDALL TREND TEST", "MenuItemMannKendall"},
    {"POINT EVENTS", "MenuItemPointevents"},
    {"MARKOV CHAIN", "MenuItemMarkov"},
    {"ARMA", "MenuItemARMA"},
    {"SIMPLE SMOOTHERS", "MenuItemSmooth"},
    {"FIR FILTER", "MenuItemFilter"},
    {"INSOLATION", "MenuItemInsolation"},
    {"DATE/TIME CONVERSION", "MenuItemTimetrans"},
    // Geometry > Directional analysis
    {"CIRCULAR, ONE SAMPLE", "MenuItemCircOne"},
    {"CIRCULAR, TWO SAMPLES", "MenuItemCircTwo"},
    {"CIRCULAR CORRELATION", "MenuItemCircCorr"},
    {"SPHERICAL, ONE SAMPLE", "MenuItemSpherical"},
    // Geometry > Point pattern analysis (2D)
    {"NEAREST NEIGHBOURS", "MenuItemNeighbour"},
    {"RIPLEYS K", "MenuItemRipley"},
    {"CORRELATION LENGTH ANALYSIS", "MenuItemCorrlength"},
    {"KERNEL DENSITY", "MenuItemKerneldens"},
    {"POINT ALIGNMENTS", "MenuItemPointalign"},
    {"QUADRAT COUNTS", "MenuItemQuadratcounts"},
    {"MINIMAL SPANNING TREE", "MenuItemMST"},
    // Geometry > Points with z values (2D+z)
    {"SPATIAL AUTOCORRELATION", "MenuItemSpatautocorr"},
    {"GRIDDING", "MenuItemGridding"},
    // Geometry > Landmarks (2D)
    {"2D PCA", "MenuItemLm2dPCA"},
    {"THIN-PLATE SPLINES", "MenuItemLm2dTPS"},
    {"2D LINEAR REGRESSION, 1 INDEP.", "MenuItemLm2dLinreg"},
    {"2D COMMON ALLOMETRIC COMPONENT", "MenuItemLm2dCAC"},
    {"2D EDIT LANDMARK LINES/POLYGONS", "MenuItemLandlink2D"},
    // Geometry > Landmarks (3D)
    {"3D PCA", "MenuItemLandPCA3D"},
    {"3D LINEAR REGRESSION, 1 INDEP.", "MenuItemLandlinreg3D"},
    // Geometry
    {"MAP COORDINATE TRANSFORMATION", "MenuItemCoordtrans"},
    {"OPEN STREET MAPS", "MenuItemGoogleMaps"},
};
// clang-format on

std::string uppercase(std::string s) {
  // Works on its own copy, byte by byte and regardless of the locale, so "k-means" becomes
  // "K-MEANS" on every system. Bytes of multi-byte UTF-8 characters lie outside a-z and stay
  // whole. Since only the script's side of the comparison is raised, the captions in the table
  // must themselves be in capitals: one with a lower-case letter would never match.
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

}  // namespace

// A view of the constant table, not a copy. The table lasts as long as the program, so the span
// may be kept, and its length follows from the array, so a new row needs no count changed.
std::span<const Tscriptcaption> scriptcaptions() { return captions; }

// Looks the caption up in two steps: the table turns it into the item's name, and menuitembyname
// turns that into the item to run. For clickmenu('k-means') the argument becomes K-MEANS, its row
// gives MenuItemKmeans, and that item is run on the main form. No result is set, so a script that
// reads one gets an unassigned value.
void TscriptForm::clickmenuProc(script::machine& m) {
  // Only a-z are raised and nothing is trimmed: a caption with blanks around it names nothing.
  const std::string caption = uppercase(m.argstring(0));
  // Fetched on each call rather than kept, because both running the item and waiting for the
  // transform need the form as it is now.
  TmainForm* form = mainForm();
  // Without a main form there is nothing to run the command on. The call then ends quietly and the
  // script goes on with its next statement.
  if (!form) return;
  // The whole caption has to match, punctuation included: "BARCHART/BOXPLOT" is found, "BOXPLOT"
  // alone is not. If no row matches, the loop simply runs out and the script goes on without an
  // error. The rows are tried in order and the first match wins, so a second row with the same
  // caption would never be reached.
  for (const Tscriptcaption& c : captions)
    if (caption == c.caption) {
      // An item whose command is not built yet does nothing, as in the menu.
      if (const Tmenuitem* item = menuitembyname(QString::fromLatin1(c.itemname))) runmenuitem(*form, *item);
      // The script reads the sheet next: a Transform run in the background has written it by then.
      waittransformrun(*form);
      // One call runs at most one command. Leaving only after the wait above matters for scripts
      // that chain commands: with clickmenu('log') followed by clickmenu('histogram'), the second
      // call starts once the first one's transform has been waited for.
      return;
    }
}

}  // namespace lumo
