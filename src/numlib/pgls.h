// Phylogenetic generalized least squares: the covariance of the taxa from a tree's shared root
// distances, the regression of y on x under that covariance with Pagel's lambda scaling its
// off-diagonal elements, and the log-likelihood profiles of lambda on a grid.
#pragma once

#include <cstdint>
#include <vector>

#include "numlib/arrays.h"
#include "numlib/trees.h"

namespace lumo {

// The rows used number 1..n: index[j] is the taxon of row j, invindex[t] the row of taxon t or
// 2147483647. On a copy of tree whose root and both root children have length 0, C (n x n) gets each
// row's root distance on the diagonal and, off it, the root distance of the two taxa's most recent
// common ancestor (0 where one of them is no leaf of the tree). A leaf's taxon above invindex's
// range, or above 511 (the taxon sets hold 0 to 511), throws rangeerror. With leafrows, (*leafrows)[j]
// (1..n) tells whether row j's taxon is a leaf of the tree.
// The taxon numbers of the tree's leaves, in no particular order.
std::vector<std::int32_t> leaftaxa(const treeT& tree);

void phylogeneticmatrix(const treeT& tree, const TarrayI& index, const TarrayI& invindex, std::int32_t n,
                        TarrayDD& C, std::vector<bool>* leafrows = nullptr);

// The rows (1..n, ascending) whose taxon is a leaf lying at the root: root distance 0, as the first
// taxon of a tree rooted by parsimony lies. Under Brownian motion such a taxon has no variance and no
// covariance with any other, so every V(lambda) is singular while it takes part.
std::vector<std::int32_t> rootleafrows(const TarrayDD& C, const std::vector<bool>& leafrows, std::int32_t n);

// C, x and y restricted to the rows keep (1-based, ascending), numbered 1..keep.size() in that order.
void keeprows(const TarrayDD& C, const TarrayD& x, const TarrayD& y, const std::vector<std::int32_t>& keep,
              TarrayDD& Ckept, TarrayD& xkept, TarrayD& ykept);

// C with every off-diagonal element times lambda.
void scaleoffdiagonal(const TarrayDD& C, std::int32_t n, double lambda, TarrayDD& V);

enum class Tglsfailure { none, phylomatrix, xcx };

struct Tglsfit {
  double slope = 0, intercept = 0, slopestd = 0, interceptstd = 0;
};

// y = intercept + slope x by generalized least squares under V(lambda) of C, x and y 1..n, the
// standard errors with the residual rate e' V^-1 e/(n - 2). V and X' V^-1 X are inverted by
// Gauss-Jordan elimination; a failure of either is returned and leaves fit as it was.
Tglsfailure pglsfit(const TarrayDD& C, std::int32_t n, double lambda, const TarrayD& x, const TarrayD& y,
                    Tglsfit& fit);

inline constexpr std::int32_t lambdasteps = 1001;  // lambda 0, 0.001, .., 1

struct Tlambdaprofile {
  // Position l for lambda (l - 1)/1000; NaN for the joint likelihood where S cannot be inverted.
  TarrayD xprofile, yprofile, bothprofile, residprofile;
  // The lambda of each maximum, -1 while no value exceeded -1e99; ties keep the smallest lambda.
  double lambdamax1 = -1, lambdamax2 = -1, lambdamaxboth = -1, lambdamaxresid = -1;
  // The first step (1-based) at which the rate matrix S, or X' V^-1 X, could not be inverted; 0 when
  // it never happened. Such a step does not stop the profile.
  std::int32_t kroneckerfailure = 0, xcxfailure = 0;
  // The step at which V(lambda) could not be factorised, which ends the profile; 0 when none.
  std::int32_t vfailure = 0;
};

// The four log-likelihood profiles of x alone, y alone, x and y jointly (covariance S (x) V) and the
// GLS residuals, over the 1001 lambdas. One LU factorisation of V per step gives both its log
// determinant (the sum of ln |u_ii|, which neither overflows nor underflows) and the products with
// V^-1; the joint likelihood uses K^-1 = S^-1 (x) V^-1 and ln det K = n ln det S + 2 ln det V rather
// than the 2n x 2n matrix. Returns false when V(lambda) failed.
bool lambdaprofiles(const TarrayDD& C, std::int32_t n, const TarrayD& x, const TarrayD& y, Tlambdaprofile& p);

}  // namespace lumo
