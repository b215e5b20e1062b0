// The dense symmetric eigenproblems and SVDs of large matrices through LAPACK's blocked routines
// (OpenBLAS, on all cores). They solve the same problems as the routines written here, so the values
// agree to rounding; only the eigenvectors' signs are arbitrary, and every caller fixes them with
// orientcolumns, so that a result does not depend on the routine that found it.
#pragma once

#include <cstdint>
#include <functional>

#include "numlib/arrays.h"

namespace lumo {

// From this order on the symmetric eigenproblems go to LAPACK; below it the written routines are
// quick and keep the results they always gave.
constexpr int lapackorder = 501;

// Eigenvalues of the symmetric n x n matrix a (rows and columns 1..n), ascending, in d[1..n], and
// their eigenvectors as the columns of v (v[i][k] component i of vector k); d and v are sized here.
// With first <= last only the eigenvalues first..last of the ascending order (1-based) and their
// vectors are found, in d[1..last - first + 1] and the columns of v ((n + 1) x (count + 1)). a is
// destroyed. False when an eigenvalue did not converge.
bool lapackeigen(TarrayDD& a, int n, TarrayD& d, TarrayDD& v, int first = 1, int last = 0);
// The same for a background task: the call runs on a thread of its own while progress is told the
// time gone against the time expected. When progress throws (the task stopped) the exception goes
// on at once and the call finishes unseen; a is taken (left empty) and v may be resized.
bool lapackeigen(TarrayDD& a, int n, TarrayD& d, TarrayDD& v,
                 const std::function<void(double, double)>& progress, int first = 1, int last = 0);
// Waits up to timeoutms for the calls that stopped tasks left to finish; false on the time-out.
bool lapackidle(int timeoutms);

// The singular values (descending, w[1..min(m, n)]) of the m x n matrix a (rows 1..m, columns 1..n)
// and its right singular vectors as the columns of v ((n + 1) x (n + 1), sized here). a is left as
// it was. False when the decomposition did not converge.
bool lapacksingular(const TarrayDD& a, int m, int n, TarrayD& w, TarrayDD& v);
// The same for a background task, as the eigenproblem's variant above: progress hears the time gone
// and may throw, leaving the call (on a copy of a) to finish unseen.
bool lapacksingular(const TarrayDD& a, int m, int n, TarrayD& w, TarrayDD& v,
                    const std::function<void(double, double)>& progress);

// The sign rule of every eigenvector and singular vector: each of columns 1..cols of v (rows
// 1..rows) is turned so that its element of largest magnitude (the first of equal ones) is positive.
// The columns' counterparts (the left singular vectors) turn with them when given.
void orientcolumns(TarrayDD& v, int rows, int cols, TarrayDD* partner = nullptr, int partnerrows = 0);

// False on the threads of a parallelfor: there the written routines answer, so that LAPACK's threads
// and the program's workers never compete for the cores.
bool lapackallowed();

}  // namespace lumo
