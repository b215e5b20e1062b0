// The dissimilarity measures of the modern analog technique between samples of taxon proportions.
// Each fills dist[i][j], i = 1..M1, j = 1..M2 (dist sized by the caller), with the dissimilarity of
// row i of arr1 and row j of arr2 over the taxa 1..ntax. A taxon counts only where both samples
// hold a value; every measure but Bray-Curtis scales its sum by ntax over the number of taxa that
// count, so that a missing value does not make two samples look closer. Two samples with no taxon
// known in both get the missing value 2147483647.0: no dissimilarity, and no analogue.
#pragma once

#include <functional>

#include "numlib/arrays.h"

namespace lumo {

// Told before row i of arr1 is compared with arr2: where a long run shows its progress or is ended
// by a throw.
using Tmatrows = std::function<void(int i)>;

void mat_manhattan(TarrayDD& dist, const TarrayDD& arr1, const TarrayDD& arr2, int M1, int M2, int ntax,
                   const Tmatrows& onrow = {});
void mat_sqrdeuclid(TarrayDD& dist, const TarrayDD& arr1, const TarrayDD& arr2, int M1, int M2, int ntax,
                    const Tmatrows& onrow = {});
// Squared Euclidean distance of the samples scaled to unit length; 0 when either has no length.
void mat_sqrdcosine(TarrayDD& dist, const TarrayDD& arr1, const TarrayDD& arr2, int M1, int M2, int ntax,
                    const Tmatrows& onrow = {});
// A taxon absent from both samples adds nothing but still counts.
void mat_canberra(TarrayDD& dist, const TarrayDD& arr1, const TarrayDD& arr2, int M1, int M2, int ntax,
                  const Tmatrows& onrow = {});
// Squared differences over each taxon's standard deviation among the rows of arr2 (not its
// variance); a taxon without spread there adds nothing but still counts.
void mat_sqrdstdeuclid(TarrayDD& dist, const TarrayDD& arr1, const TarrayDD& arr2, int M1, int M2, int ntax,
                       const Tmatrows& onrow = {});
void mat_sqrdchord(TarrayDD& dist, const TarrayDD& arr1, const TarrayDD& arr2, int M1, int M2, int ntax,
                   const Tmatrows& onrow = {});
// Squared differences over the sums; a taxon absent from both adds nothing but still counts.
void mat_sqrdchi2(TarrayDD& dist, const TarrayDD& arr1, const TarrayDD& arr2, int M1, int M2, int ntax,
                  const Tmatrows& onrow = {});
// 0 when neither sample holds anything, never above 1.
void mat_braycurtis(TarrayDD& dist, const TarrayDD& arr1, const TarrayDD& arr2, int M1, int M2, int ntax,
                    const Tmatrows& onrow = {});

// The measure of that position in the window's list (0 Manhattan .. 7 Bray-Curtis).
void matdissimilarity(int measure, TarrayDD& dist, const TarrayDD& arr1, const TarrayDD& arr2, int M1, int M2,
                      int ntax, const Tmatrows& onrow = {});

}  // namespace lumo
