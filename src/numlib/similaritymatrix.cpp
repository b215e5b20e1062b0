/*
 * Looks up one index in the chosen list and fills the matrix with either its similarity or its
 * distance routine, the choice resting on a fixed set of labels.
 */
#include "numlib/similaritymatrix.h"

#include <set>
#include <string>

namespace lumo {

bool shownassimilarity(int index, distancelist list) {
  static const std::set<std::string> similarities = {
      "Bray-Curtis", "Cosine",  "Morisita", "Horn",       "Correlation", "Rho",
      "Dice",        "Jaccard", "Ochiai",   "Kulczynski", "Simpson",     "Raup-Crick"};
  const distanceindex& entry = distanceindices(list).at(static_cast<std::size_t>(index));
  // Having a similarity routine is not enough: an entry whose label is not in the set is still
  // shown as a distance.
  return entry.similarity && similarities.count(entry.label) > 0;
}

bool similaritymatrix(int index, const TarrayDD& data, std::int32_t n, std::int32_t m, TarrayDD& d,
                      const distanceoptions& options, distancelist list) {
  const distanceindex& entry = distanceindices(list).at(static_cast<std::size_t>(index));
  std::int32_t err = 0;
  (shownassimilarity(index, list) ? entry.similarity : entry.distance)(data, d, n, m, err, options);
  return err == 0;
}

}  // namespace lumo
