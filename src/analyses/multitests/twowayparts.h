// What the tests of two crossed factors on distances share: their fields and window (one report
// beside the permutation count, the index and "Recompute", and the bottom panel with a progress
// bar), the checks of a selection with two group columns, the permutation count as typed, the
// ranked distances of a chosen set of rows, and the run of the two ANOSIM tests, one per factor.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QWidget;

namespace lumo {

class Tbottompanel;
class Tpooltask;
class Treportview;

// The fields and controls of a two-way window, named as the window names them.
struct Ttwowayform {
  TmyarrayP arr;
  int M = 0, N = 0, nfacA = 0, nfacB = 0;
  int errflag = 0;  // 1 when the last computation ended early
  bool processing = false;

  QWidget* Layout1 = nullptr;
  Treportview* TMSFMXHTMLText1 = nullptr;  // "Computing ..." until the first result
  QLineEdit* NEdit = nullptr;              // "Permutation N:", 9999
  QComboBox* corrCombo = nullptr;
  QPushButton* recomputeButton = nullptr;
  QProgressBar* TMSFMXProgressBar1 = nullptr;
  Tbottompanel* bottomPanel = nullptr;
};

// Builds the window of f and makes "Recompute" call recompute.
void setuptwowaywindow(QWidget* window, Ttwowayform& f, const QString& name, const QString& caption,
                       const QString& helppage, const std::function<void()>& recompute);
// Frees the copy of the selection when the window goes.
void releasetwowaycopy(Ttwowayform& f);

// Takes the selection into f for window and checks it, in this order: at least three rows,
// exactly two group columns, at least minlevels levels in each (else fewlevels), no unknown
// level, and then extra, which names what else is wrong (nullptr when nothing is). A failure
// shows its message, frees the copy, hides window and gives false; otherwise M, N, nfacA and
// nfacB are set.
bool taketwowaycopy(QWidget* window, Ttwowayform& f, int minlevels, const char* fewlevels,
                    const std::function<const char*(const Tmyarray&)>& extra = {});

// The count P typed in edit; a text that is no integer shows the conversion message and gives
// false, a negative count is 0.
bool readpermutationcount(const QLineEdit* edit, std::int64_t& P);

// The copy of the selection and the options that one run of a two-way ANOSIM works on, held by
// the task so that nothing of the window is touched from it.
struct Ttwowayrun {
  Tmyarray data;  // the values, their types and the two group columns
  int M = 0, N = 0, nfacA = 0, nfacB = 0;
  int index = 0;
  std::int64_t P = 0;
  // The indices "Mixed" uses, asked once on the window's thread before the run.
  std::array<std::int32_t, 4> mixed{};
  bool mixedasked = false;
  QString failure;  // the message of a test that could not go on
};

// The distances between the given rows of the run's copy (1-based, in this order) by its index,
// ranked below the diagonal (ranked also when the index failed). The two user-supplied indices keep
// the columns numbered like the rows, so that the block stays square. False, after the routine's
// own message, when the index failed. With owner, on the window's thread, "Mixed" asks for its
// indices and keeps them in the run; without, it uses the kept ones.
bool rankdist(Ttwowayrun& run, const std::vector<int>& rows, QWidget* owner, TarrayDD& cmat);

// The computation of a two-way ANOSIM window as the background task of task: P from NEdit (nothing
// happens when it is no integer) and the selection's copy into a run, "Mixed" asking for its indices
// on this thread; then, in the task, test(run, factorA, share, R, p) for the first factor and then the
// second, share told how far the factor's test has come (0 to 1) and a point where a stopped run
// ends. The report, under heading and ended by closing, replaces the shown one only when both are
// through; a test that gives false (its message in run.failure, shown at the hand-over) ends the
// computation with errflag 1. refused, when given, names what is wrong with the copy before any
// work (nullptr when nothing is); its message is shown and nothing runs.
using factoranosim = std::function<bool(Ttwowayrun& run, bool factorA,
                                        const std::function<void(double)>& share, double& R, double& p)>;
void computetwowayanosim(QWidget* window, Ttwowayform& f, Tpooltask& task, const QString& heading,
                         const QString& closing, const factoranosim& test,
                         const std::function<const char*(const Ttwowayrun&)>& refused = {});

}  // namespace lumo
