/*
 * Set algebra on setofbyte16, worked block by block of 256 bits, and the pruning of level lists by
 * containment. Levels are made by newlevel, their taxa combined with the set functions, and
 * redundant levels marked by markcontained before a compaction erases them. Member 0 can be stored
 * but is not counted, since taxa start at 1.
 */
#include "analyses/stratigraphy/unitarysets.h"

namespace lumo {

// The list owns the level. The returned pointer survives later growth of the list, which moves
// only the owning pointers, and dies when the level is erased.
levelP newlevel(Tlevellist& list, std::int32_t section, std::int32_t level, std::int32_t gridrow) {
  auto l = std::make_unique<levelT>();
  l->section = section;
  l->level = level;
  l->gridrow = gridrow;
  list.push_back(std::move(l));
  return list.back().get();
}

void freelist(TlevellistP& list) { list.reset(); }

bool empty(const setofbyte16& sett) {
  for (const auto& block : sett)
    if (block.any()) return false;
  return true;
}

bool equalset(const setofbyte16& set1, const setofbyte16& set2) { return set1 == set2; }

bool setsetin(const setofbyte16& set1, const setofbyte16& set2) {
  for (std::size_t b = 0; b < set1.size(); ++b)
    if ((set1[b] & ~set2[b]).any()) return false;
  return true;
}

bool emptydiff(const setofbyte16& set1, const setofbyte16& set2) { return setsetin(set1, set2); }

void intersect(setofbyte16& sett, const setofbyte16& set1, const setofbyte16& set2) {
  for (std::size_t b = 0; b < sett.size(); ++b)
    sett[b] = set1[b] & set2[b];
}

void addsets(setofbyte16& sett, const setofbyte16& set1, const setofbyte16& set2) {
  for (std::size_t b = 0; b < sett.size(); ++b)
    sett[b] = set1[b] | set2[b];
}

// The result may be one of the operands, since each block is read before it is written.
void subtractsets(setofbyte16& sett, const setofbyte16& set1, const setofbyte16& set2) {
  for (std::size_t b = 0; b < sett.size(); ++b)
    sett[b] = set1[b] & ~set2[b];
}

void addtoset(setofbyte16& sett, const setofbyte16& addset) {
  for (std::size_t b = 0; b < sett.size(); ++b)
    sett[b] |= addset[b];
}

void subtractfrom(setofbyte16& sett, std::int32_t el) {
  if (el >= 0 && el < 4096)
    sett[static_cast<std::size_t>(el) / 256].reset(static_cast<std::size_t>(el) % 256);
}

std::int32_t countset(const setofbyte16& sett, std::int32_t N) {
  std::int32_t n = 0;
  for (std::int32_t t = 1; t <= N && t < 4096; ++t)
    if (inset16(t, sett)) ++n;
  return n;
}

void setcardinality(Tlevellist& list, std::int32_t N) {
  for (auto& l : list)
    l->cardinality = countset(l->taxa, N);
}

namespace {

// Only an unmarked level can mark another, so of several equal levels the last one stays.
void markcontained(Tlevellist& list) {
  for (std::size_t p = 0; p < list.size(); ++p)
    for (std::size_t q = 0; q < list.size(); ++q)
      if (q != p && !list[q]->notmax && setsetin(list[p]->taxa, list[q]->taxa)) {
        list[p]->notmax = true;
        break;
      }
}

}  // namespace

void compactlist2(Tlevellist& list) {
  markcontained(list);
  std::erase_if(list, [](const std::unique_ptr<levelT>& l) { return l->notmax; });
}

void compactlist(Tlevellist& list, Tlevellist* cliques) {
  markcontained(list);
  // The 1-based position in the list as shortened so far, so it stands still after a removal.
  std::int32_t i = 1;
  for (auto it = list.begin(); it != list.end();) {
    if (!(*it)->notmax) {
      ++it;
      ++i;
      continue;
    }
    if (cliques)
      for (auto& c : *cliques) {
        // Removing position 2 turns the range 2..4 into 2..3 and the range 5..6 into 4..5.
        if (i < c->ua1) --c->ua1;
        if (c->ua2 >= i) --c->ua2;
      }
    it = list.erase(it);
  }
}

}  // namespace lumo
