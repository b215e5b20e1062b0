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
      *undoSpeedButton, *redoSpeedButton, *closeSpeedButton, *stopSpeedButton;

  void runSpeedButtonClick();
  void openSpeedButtonClick();
  void saveSpeedButtonClick();
  void copySpeedButtonClick();
  void pasteSpeedButtonClick();
  void undoSpeedButtonClick();
  void redoSpeedButtonClick();
  void closeSpeedButtonClick();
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

signals:
  // A run that ended normally, neither by an error nor by Stop.
  void runfinished();

private:
  void FormCreate();
  void compileError(const script::scripterror& e);
  void runtimeError(const script::scripterror& e);
  void reporterror(const script::scripterror& e);
  void showoutput();
};

}  // namespace lumo
