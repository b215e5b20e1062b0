// The graph work of the unitary associations: sets as large as what they count (taxa, cliques,
// associations), the co-occurrence of the taxa as bit rows, the chordless four-cycles of that
// graph, the breaking of cycles among the cliques, longest chains in a superposition relation, and
// the reproducibility marks of the associations in one section.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "analyses/stratigraphy/unitarysets.h"
#include "numlib/arrays.h"

namespace lumo {

// A set of the numbers 0..size-1 held in 64-bit words, sized to what it counts: a run may have far
// more cliques than a taxon set has members.
class Tbitset {
public:
  Tbitset() = default;
  explicit Tbitset(std::size_t size) : size_(size), words_((size + 63) / 64, 0) {}
  std::size_t size() const { return size_; }
  bool test(std::size_t i) const { return i < size_ && ((words_[i >> 6] >> (i & 63)) & 1u) != 0; }
  void set(std::size_t i) {
    if (i < size_) words_[i >> 6] |= std::uint64_t{1} << (i & 63);
  }
  void reset(std::size_t i) {
    if (i < size_) words_[i >> 6] &= ~(std::uint64_t{1} << (i & 63));
  }
  void clear();
  std::size_t count() const;
  // Every member is one of other's; both of one size.
  bool subsetof(const Tbitset& other) const;
  // The first member at or after i; size() when there is none.
  std::size_t next(std::size_t i) const;
  Tbitset& operator|=(const Tbitset& other);
  Tbitset& operator&=(const Tbitset& other);
  const std::vector<std::uint64_t>& words() const { return words_; }

private:
  std::size_t size_ = 0;
  std::vector<std::uint64_t> words_;
};

// The members 0..size-1 of a taxon set.
Tbitset tobitset(const setofbyte16& s, std::size_t size);

// Which taxa co-occur, read once off the superposition matrix (entry -1): row[i] holds every j
// with BGD[i][j] = -1, col[i] every j with BGD[j][i] = -1; taxa 1..N, member 0 unused.
struct Tcooccurrence {
  std::int32_t N = 0;
  std::vector<Tbitset> row, col;
  void build(const TarrayII& BGD, std::int32_t taxa);
};

// A chordless cycle i, j, m, n of four taxa, i the smallest and j < n.
struct Tz4cycle {
  std::int32_t i = 0, j = 0, m = 0, n = 0;
};
// Counts every chordless four-cycle once. Each is handed to found with its number k (from 1) in the
// order of discovery while found keeps returning true; after that the cycles are only counted.
std::int64_t countz4(const Tcooccurrence& co,
                     const std::function<bool(std::int64_t, const Tz4cycle&)>& found);
// The most such cycles N taxa can have: those of the complete bipartite graph with halves as equal
// as possible.
double z4maximum(std::int32_t N);

// One arc of the relation of cliques: the entry of the row's clique towards clique to (> 0: the
// row's clique lies below to, < 0 above it), and its weight for the cycle breaking.
struct Tcliquearc {
  std::int32_t to = 0;
  std::int32_t value = 0;
  double weight = 0;
};
// Arcs of cliques 1..M (element 0 unused), each row by ascending to; an entry set to 0 is removed.
using Tcliquearcs = std::vector<std::vector<Tcliquearc>>;

Tcliquearcs cliquearcs(const TarrayII& relation, std::int32_t M);
// Adds vertex and every clique reached from it through arcs below it (value < 0), resp. above it
// (value > 0), to the set; a clique already in the set is not followed again.
void reachbelow(const Tcliquearcs& arcs, std::int32_t vertex, Tbitset& set);
void reachabove(const Tcliquearcs& arcs, std::int32_t vertex, Tbitset& set);
// Breaks every cycle: passes over the cliques in turn remove, from each group of cliques that lie
// both below and above a clique, the pair with the largest weight (the first of equals, in both
// directions). onpass is told each pass number before it starts. Returns the number of cliques met
// in a cycle.
std::int32_t breakcycles(Tcliquearcs& arcs, const std::function<void(std::int32_t)>& onpass);

// Reachability in a square relation of size M (entries 1..M): findpredecessors follows
// adjacency[v][u] < 0, findsuccessors and findsuccessors_rev adjacency[v][u] > 0, and
// findpredecessors_rev adjacency[u][v] > 0; each adds vertex and what it reaches to the set.
void findpredecessors(std::int32_t vertex, Tbitset& pred, std::int32_t M, const TarrayII& adjacency);
void findsuccessors(std::int32_t vertex, Tbitset& succ, std::int32_t M, const TarrayII& adjacency);
void findpredecessors_rev(std::int32_t vertex, Tbitset& pred, std::int32_t M, const TarrayII& adjacency);
void findsuccessors_rev(std::int32_t vertex, Tbitset& succ, std::int32_t M, const TarrayII& adjacency);

// The groups of vertices 1..M that lie on a common cycle of the relation v -> u where
// adjacency[v][u] > 0: group[u] = group[v] exactly when each reaches the other (element 0 unused).
// For a relation whose entries change sign with their transpose, u's group is what
// findpredecessors and findsuccessors both reach from v, found for all vertices at once.
std::vector<std::int32_t> cyclegroups(const TarrayII& adjacency, std::int32_t M);

// The first vertex 1..M whose row holds no negative entry (nothing lies below it); 0 when none.
std::int32_t vertex_wo_incoming(const TarrayII& adjacency, std::int32_t M);
// The order in which vertices are spent when each is the first with nothing unspent below it:
// ordering[1..M], 0 for places no vertex could fill.
TarrayI topologicalorder(const TarrayII& adjacency, std::int32_t M);
// lengths[v] := arcs of the longest path from s to v (u below v where adjacency[u][v] > 0), -1 where
// v cannot be reached; lengths[1..M].
void setlengths(std::int32_t s, std::int32_t M, const TarrayII& adjacency, const TarrayI& ordering,
                TarrayI& lengths);
// The longest chain of an acyclic relation from its first vertex to its last: of equally long
// chains the lowest start, then the first end, read back through the last predecessor. Empty when
// no vertex lies below another.
std::vector<std::int32_t> longestchain(const TarrayII& adjacency, std::int32_t M);

// The marks of the associations in one section from its samples' ranges lo..hi (in sample order):
// 2 for a sample within one association, 1 for a wider range touching no bound of a range marked
// before it (narrowest first), 0 otherwise. widths are sorted as the numeric library's sortpair
// sorts them, whose order among equal widths the marks depend on.
std::vector<std::int32_t> reproductionmarks(const std::vector<std::pair<std::int32_t, std::int32_t>>& ranges);

}  // namespace lumo
