// How a test window's check of the selection refuses it: the message, the window's copy freed and
// the window hidden.
#pragma once

#include <QString>
#include <QStringList>

#include "sheet/selectioncopy.h"

class QWidget;

namespace lumo {

// The selection copied into arr, replacing what it held; false when there is none to take.
bool takeselection(TmyarrayP& arr);
void refuseselection(QWidget* window, TmyarrayP& arr, const char* message);
void refuseselection(QWidget* window, TmyarrayP& arr, const QString& message);

// Leaves out the rows of arr with a missing value in any data column: the tests on whole observation
// vectors have no value to put in its place. The groups of the first group column are numbered again
// over the rows kept, in their order, and a group with no row left is dropped; the other group
// columns, whose numbers no test here reads, are left out with the rows too. Returns how many rows
// were left out.
int leaveoutincompleterows(Tmyarray& arr);

// Why the covariance matrix named by which ("The pooled covariance matrix") cannot be used, from
// singularcovariance's answer bad (a variable without variance, or -1 for collinear variables).
QString singularmessage(const QString& which, int bad, const QStringList& names);

}  // namespace lumo
