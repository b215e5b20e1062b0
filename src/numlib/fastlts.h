// Least-trimmed-squares line fit by the FAST-LTS search (elemental starts, concentration steps,
// best-solution lists, a partition of large samples), with the small routines it rests on.
// All arrays are one-based and sized by the caller; the support routines allocate nothing.
// Random subsets come from the second generator, which is never seeded here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "numlib/arrays.h"

namespace lumo {

// Fits y = slope·x + interc (interc = 0 with zeroInter) to xdata[1..n], ydata[1..n]. ltserr is set
// when no fit was made; too few rows are also reported unless quiet: into refusal when it is given
// (for a caller off the UI thread to show in its order), else through the message hook.
void fastlts(const TarrayD& xdata, const TarrayD& ydata, int n, double& slope, double& interc, bool& ltserr,
             bool zeroInter, bool quiet, std::string* refusal = nullptr);

// How the search is laid out for n rows and p coefficients (2 with an intercept, 1 without).
struct Tltsplan {
  int n = 0, p = 0;
  int h = 0;                   // floor((n + p + 1) / 2)
  bool enumerate = false;      // the first stage tries every subset of p rows once
  int starts = 0;              // starts of the first stage, per group when partitioned
  int ngroup = 0;              // groups of the partition; 0 without one
  std::vector<int> groupsize;  // ngroup sizes
  int ntot = 0;                // rows drawn into the merged sample (n without partition)
  int firsth = 0;              // subset-h of the first stage
  int mergedh = 0;             // subset-h of the second stage; 0 without partition
  int finalstarts = 0;         // ranks of the single list refined by the final stage
};
Tltsplan ltsplan(int n, int p);

// k-th smallest of aw[1..ncas] by Hoare's FIND; aw is rearranged and index[i] tells where aw[i] was.
double findq(TarrayD& aw, int ncas, int k, TarrayI& index);
// Median of aa[1..n]; aa is rearranged.
double amdan(TarrayD& aa, int n, TarrayI& index2);
void shsort(TarrayD& a, int n);
// The doubles from[0..n) in ascending order into to[0..n) (-0 before +0) by a radix sort, which
// beats a comparison sort on the residual vectors every concentration step sorts; keys and spare
// hold n values each.
void radixsort(const double* from, int n, double* to, std::vector<std::uint64_t>& keys,
               std::vector<std::uint64_t>& spare);
void ishsort(TarrayI& a, int kk);
// Next combination of nsel of 1..n in lexicographic order; from 1, 2, ..., nsel-1, nsel-1 the first
// call gives 1..nsel.
void genpn(int n, int nsel, TarrayI& index);
int ncomb(int k, int n);
// nsel distinct random numbers from 1..n.
void rangen(int n, int nsel, TarrayI& index);
// Draws ntot of the rows 1..n into a[1][·] (row numbers, ascending) and a[2][·] (their groups):
// mini[1] rows of group 1 first, then mini[2] of group 2, and so on. a needs 3 rows of ntot + 1.
void rdraw(TarrayII& a, int n, int ntot, const TarrayI& mini, int ngroup);
// Location of the shortest window of jqu consecutive values of the sorted w[1..ncas] into slutn[1];
// returns the position where the chosen window starts. slutn, aw, aw2 hold ncas - jqu + 2 values.
int mcduni(const TarrayD& w, int ncas, int jqu, TarrayD& slutn, TarrayD& aw, TarrayD& aw2);
// Solves the na × na system in am[·][1..na] for the nb right-hand sides in the columns after it;
// solution j lands in am[1..na][j]. nerr = -1 when a pivot is at most 1e-8. hvec holds na·(na+nb).
void equat(TarrayDD& am, int na, int nb, TarrayD& hvec, int& nerr);
// Inverts an[1..na][1..na] in place (Gauss-Jordan); the nb columns after it end as the solutions.
// Returns false, leaving the matrix half done, at an exactly zero pivot. hvec holds na + nb.
bool matnv(TarrayDD& an, int na, int nb, TarrayD& hvec, TarrayI& jmiss);
// Weighted least squares of column k + 1 of x[1..nnn] on its columns 1..k into f[1..k]; h is a
// (k+1) × (k+2) work matrix. Returns false when the cross-product matrix is singular.
bool lsreg(int k, const TarrayDD& x, int nnn, const TarrayD& w, TarrayD& f, TarrayDD& h, TarrayD& hvec,
           TarrayI& jmiss);

}  // namespace lumo
