// The script window: an editor for user scripts and their runner. Created at start and kept for the
// whole run; it owns the script engine, registers the program's vocabulary with it, runs the
// editor's text and marks the line of an error.
#pragma once

#include <QRgb>
#include <QWidget>
#include <memory>

#include "scripting/scriptengine.h"
#include "sheet/selectioncopy.h"

class QToolButton;

namespace lumo {

class TscriptEditor;
class TscriptoutputForm;

class TscriptForm : public QWidget {
  Q_OBJECT
public:
  explicit TscriptForm(QWidget* owner = nullptr);
  ~TscriptForm() override;
  // Shows the editor as it was left.
  void execute();
  // The colour of a script's colour code; any other code is black.
  static QRgb inttocolor(int64_t col);

  std::unique_ptr<script::engine> Scripter;
  int lasterrorline = -1;  // zero-based editor line of the last error, -1 when none
  // The selection copy the spreadsheet routines share during a run; empty outside a run.
  TmyarrayP selectedarr;

  TscriptEditor* TMSFMXMemo1;
  QWidget* Panel1;
  QToolButton *runSpeedButton, *openSpeedButton, *saveSpeedButton, *copySpeedButton, *pasteSpeedButton,
      *undoSpeedButton, *redoSpeedButton, *closeSpeedButton, *stopSpeedButton, *helpSpeedButton;

  void runSpeedButtonClick();
  void openSpeedButtonClick();
  void saveSpeedButtonClick();
  void copySpeedButtonClick();
  void pasteSpeedButtonClick();
  void undoSpeedButtonClick();
  void redoSpeedButtonClick();
  void closeSpeedButtonClick();
  void helpSpeedButtonClick();
  void stopSpeedButtonClick();
  // Ends a running script at its next statement (the main window does this before it closes).
  void stoprun();
  bool running() const { return Scripter->running(); }
  // The output window made at start beside this one; null when there is none.
  TscriptoutputForm* outputform() const;

  // The routines that write to the output window: text, graph and table, and sleep.
  void textoutProc(script::machine& m);
  void cleartextProc(script::machine& m);
  void sleepProc(script::machine& m);
  void cleargraphicProc(script::machine& m);
  void redrawProc(script::machine& m);
  void savegraphicProc(script::machine& m);
  void setaxesProc(script::machine& m);
  void drawlineProc(script::machine& m);
  void drawpolylineProc(script::machine& m);
  void drawtextProc(script::machine& m);
  void drawpointsProc(script::machine& m);
  void drawconvexhullProc(script::machine& m);
  void drawsymbolsProc(script::machine& m);
  void drawmatrixProc(script::machine& m);
  void drawhistogramProc(script::machine& m);
  void drawbarsProc(script::machine& m);
  void drawboxplotProc(script::machine& m);
  void drawroseProc(script::machine& m);
  void drawellipseProc(script::machine& m);
  void drawrectangleProc(script::machine& m);
  void tablesizeProc(script::machine& m);
  void tableoutProc(script::machine& m);

  // The routines that read the spreadsheet's selection and its columns, and write its cells.
  void spreadsheetarrayProc(script::machine& m);
  void spreadsheetgroupsProc(script::machine& m);
  void spreadsheetsymbolsProc(script::machine& m);
  void spreadsheetrowlabelsProc(script::machine& m);
  void spreadsheetcolumnlabelsProc(script::machine& m);
  void spreadsheetcolumnProc(script::machine& m);
  void spreadsheetsetProc(script::machine& m);

  // Making and taking apart arrays, element functions and matrix algebra.
  void vectorProc(script::machine& m);
  void arrayProc(script::machine& m);
  void nrowsProc(script::machine& m);
  void ncolsProc(script::machine& m);
  void rowProc(script::machine& m);
  void columnProc(script::machine& m);
  void arrabsProc(script::machine& m);
  void arrcosProc(script::machine& m);
  void arrsinProc(script::machine& m);
  void arrtanProc(script::machine& m);
  void arrsqrtProc(script::machine& m);
  void arrlnProc(script::machine& m);
  void arrexpProc(script::machine& m);
  void invProc(script::machine& m);
  void arrmultProc(script::machine& m);
  void svdProc(script::machine& m);
  void eigProc(script::machine& m);

  // Descriptive statistics, correlation, line fits, distributions, random numbers.
  void meanProc(script::machine& m);
  void skewProc(script::machine& m);
  void kurtosisProc(script::machine& m);
  void medianProc(script::machine& m);
  void covProc(script::machine& m);
  void tanProc(script::machine& m);
  void arctan2Proc(script::machine& m);
  void fresnelProc(script::machine& m);
  void gaussProc(script::machine& m);
  void gammaProc(script::machine& m);
  void invnormProc(script::machine& m);
  void cumulnormProc(script::machine& m);
  void invchi2Proc(script::machine& m);
  void linfitProc(script::machine& m);
  void studentpProc(script::machine& m);
  void pearsonrProc(script::machine& m);
  void spearmanrsProc(script::machine& m);

  // Runs a main-menu command by its caption.
  void clickmenuProc(script::machine& m);

signals:
  // A run that ended normally, neither by an error nor by Stop.
  void runfinished();

private:
  void FormCreate();
  void compileError(const script::scripterror& e);
  void runtimeError(const script::scripterror& e);
  void reporterror(const script::scripterror& e);
  void showoutput();
  // The run's selection copy, made on first use; false (after getarray's message) when none can be made.
  bool getselection();
};

}  // namespace lumo
