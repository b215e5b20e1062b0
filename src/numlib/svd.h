// Singular value decomposition A = U diag(w) V^T of an m x n matrix and the least-squares solution
// built on it. The results are unsorted: column j of U (left in a) and of v belongs to w[j].
// The ...ext copies take the extended array types and compute exactly the same.
#pragma once

#include <cstdint>
#include <functional>

#include "numlib/arrays.h"

namespace lumo {

// a ((m + 1) x (n + 1)) is overwritten by U; w needs n + 1 elements and v (n + 1) x (n + 1), all
// sized by the caller. On non-convergence err is set to 1 (it is never cleared) and, unless quiet,
// "SVD did not converge" is shown. With processmessages the event loop runs at fixed points of the
// reduction, the accumulations and the diagonalisation (UI thread only); checkpoint (when given) is
// called at the same points, on any thread, and may end the decomposition by throwing.
void svdecompose(TarrayDD& a, int m, int n, TarrayD& w, TarrayDD& v, std::int32_t& err, bool processmessages,
                 bool quiet, const std::function<void()>& checkpoint = {});
// The same for a background task: step(done, total) is told at those points how far it has come
// (and may throw to end the decomposition); no events run.
void svdecompose(TarrayDD& a, int m, int n, TarrayD& w, TarrayDD& v, std::int32_t& err,
                 const std::function<void(double done, double total)>& step, bool quiet);
void svdecomposeext(TarrayEE& a, int m, int n, TarrayE& w, TarrayEE& v, std::int32_t& err, bool quiet);

// sqrt(a^2 + b^2) without overflow or underflow on the way.
double hypotenuse(double a, double b);

// x = V diag(1/w) U^T b, skipping the components whose w is 0. x needs n + 1 elements. mp and np
// are the declared sizes of the caller's arrays; the solution needs neither.
void svdsolve(const TarrayDD& u, const TarrayD& w, const TarrayDD& v, int m, int n, int mp, int np,
              const TarrayD& b, TarrayD& x);
void svdsolveext(const TarrayEE& u, const TarrayE& w, const TarrayEE& v, int m, int n, int mp, int np,
                 const TarrayE& b, TarrayE& x);

// Sorts the decomposition by decreasing w (equal values keep their order) and flips each pair of
// singular vectors whose entries are mostly negative.
void svdreorder(TarrayDD& u, TarrayDD& v, TarrayD& w, int m, int n);

}  // namespace lumo
