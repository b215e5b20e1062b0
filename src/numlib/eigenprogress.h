// The eigen-decompositions of a background task: the same routines, telling how far they have come
// between their steps, where the caller may end them by throwing. They run no events.
#pragma once

#include <cstdint>
#include <functional>

#include "numlib/arrays.h"
#include "numlib/pcoord.h"

namespace lumo {

// done of total, called between the steps of a decomposition.
using eigenprogress = std::function<void(double done, double total)>;

// eigensymmetric, its reduction to tridiagonal form, its QL step and cyclic Jacobi, each reporting
// its own steps (the QL routine a third for the reduction, the rest for the iterations); with an
// empty progress they are the plain routines.
void eigensymmetric(TarrayDD& a, int n, TarrayD& d, TarrayDD& v, std::int32_t& iter, bool quiet,
                    const eigenprogress& progress);
void tridiagonalize(TarrayDD& a, int n, TarrayD& d, TarrayD& e, const eigenprogress& progress);
void tridiagonalql(TarrayD& d, TarrayD& e, int n, TarrayDD& z, std::int32_t& iter, bool quiet,
                   const eigenprogress& progress);
void jacobieigen(TarrayDD& a, int n, TarrayD& d, TarrayDD& v, std::int32_t& nrot, bool processmessages,
                 const eigenprogress& progress);

// pcoeigen telling its progress from 0 to 1 over the whole decomposition, Jacobi's sweeps running
// no events; a staged ql solver reports nothing.
pcosolver pcoeigen(TarrayDD& A, std::int32_t n, TarrayD& d, TarrayDD& v, qlsolver ql,
                   const eigenprogress& progress);

}  // namespace lumo
