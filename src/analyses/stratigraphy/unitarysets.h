// The levels of the unitary associations window (samples, horizons, cliques, path positions and
// associations) with their taxon sets, the set operations every stage of a run uses, and the lists
// the stages build. Taxon t is member t of a level's set, so members 1..N are used.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "numlib/trees.h"

namespace lumo {

struct levelT {
  std::int32_t section = 0;   // 1-based among the selected sections; 0 for path levels and UAs
  std::int32_t level = 0;     // 1-based row within its section, or the position on the path
  std::int32_t orglevel = 0;  // 0-based position of the sample in BGA
  std::int32_t gridrow = 0;   // 1-based row of the selection
  std::int32_t cardinality = 0;
  std::int32_t ua1 = 0, ua2 = 0;
  std::int32_t levetag = 0;  // group number of the row
  setofbyte16 taxa{};
  setofbyte16 origtaxa{};             // samples: the taxa seen before range-through filling
  std::vector<std::int32_t> taxlist;  // cliques: the taxon numbers, ascending
  bool notmax = false, deleted = false, cherry = false, island = false, notmerged = false;
  bool visited = false;
  QString levelabel;
};
using levelP = levelT*;
using Tlevellist = std::vector<std::unique_ptr<levelT>>;
// A list that a run has not made (yet) is null.
using TlevellistP = std::unique_ptr<Tlevellist>;

levelP newlevel(Tlevellist& list, std::int32_t section, std::int32_t level, std::int32_t gridrow);
void freelist(TlevellistP& list);

bool empty(const setofbyte16& sett);
bool equalset(const setofbyte16& set1, const setofbyte16& set2);
// set1 is a subset of set2.
bool setsetin(const setofbyte16& set1, const setofbyte16& set2);
// set1 \ set2 is empty: the same test as setsetin.
bool emptydiff(const setofbyte16& set1, const setofbyte16& set2);
void intersect(setofbyte16& sett, const setofbyte16& set1, const setofbyte16& set2);
void addsets(setofbyte16& sett, const setofbyte16& set1, const setofbyte16& set2);
void subtractsets(setofbyte16& sett, const setofbyte16& set1, const setofbyte16& set2);
void addtoset(setofbyte16& sett, const setofbyte16& addset);
void subtractfrom(setofbyte16& sett, std::int32_t el);
// The members among 1..N.
std::int32_t countset(const setofbyte16& sett, std::int32_t N);
void setcardinality(Tlevellist& list, std::int32_t N);

// Removes (and releases) every level whose taxa another unmarked level holds, marking them in list
// order first.
void compactlist2(Tlevellist& list);
// The same, keeping the position ranges ua1..ua2 of the cliques in cliques in step with the list.
void compactlist(Tlevellist& list, Tlevellist* cliques);

}  // namespace lumo
