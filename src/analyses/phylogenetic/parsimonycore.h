// Cladistic parsimony without the window: the reduced character matrix prepared from a selection,
// Fitch and Wagner optimisation of a tree, the tree statistics, and the exhaustive, branch-and-bound
// and heuristic searches that keep the shortest trees.
//
// Trees are built in the search form: the root carries taxon 1 (the root taxon) and two children,
// and the length counts the changes between the root taxon and the root's sets. Stored trees are in
// the stored form: a root of taxon 0 whose left child is a leaf for the root taxon and whose right
// child is the former root. Copies share the per-character arrays of the nodes they were copied
// from, so a stored tree's sets are re-derived before they are read.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "numlib/arrays.h"
#include "numlib/trees.h"

namespace lumo {

struct Tparsimonydata {
  std::int32_t M = 0;               // taxa
  std::int32_t Norg = 0;            // characters of the selection
  std::int32_t Nred = 0;            // informative characters
  TarrayII redarr;                  // [taxon][informative character], missing 2147483647
  TarrayI fulltored;                // column of each character in redarr, -1 when left out
  Tarray<std::uint32_t> allstates;  // states occurring in each informative character
  TarrayI Nabsent;                  // (character, state) pairs not seen among taxa 1..j
  std::array<std::int32_t, 256> bitsinbyte{};
  std::int32_t Nsingletons = 0, Nsingletons_wagner = 0;
  TarrayI Nsingletons_pertaxon, Nsingletons_pertaxon_wagner;
};

constexpr std::int32_t missingstate = 2147483647;

// allstates and the absent-state table from the current redarr.
void setabsentstates(Tparsimonydata& d);

// The checks and the reduction of a selection of M rows and Norg columns (arr one-based); false with
// the message in error when the selection is refused.
bool prepareparsimony(const TarrayDD& arr, std::int32_t M, std::int32_t Norg, Tparsimonydata& out,
                      std::string& error);

// The default search for a number of taxa: 0 exhaustive, 1 branch and bound, 3 SPR, 2 NNI (the order
// of the window's algorithm radios).
int defaultalgorithm(std::int32_t taxa);

class Tparsimony {
public:
  explicit Tparsimony(const Tparsimonydata& data) : d(data) {}
  ~Tparsimony();
  Tparsimony(const Tparsimony&) = delete;
  Tparsimony& operator=(const Tparsimony&) = delete;

  // Options.
  bool ordered = false;
  std::int32_t bremer = 0;  // keep every tree up to this length; 0 only the shortest

  // What the searches report: the label texts as they change, a message, and one pass of the event
  // loop (at evaluations 1, 10001, 20001 ...).
  std::function<void(const std::string&)> showevaluated, showshortest, showstored;
  std::function<void(const std::string&)> showerror;
  std::function<void()> yield;

  // State of the last search.
  Ttreelist forest;  // stored form
  std::int32_t shortest = 2147483647;
  std::int32_t numshortest = 0;
  std::int64_t numtrees = 0;
  std::int32_t err = 0;
  std::vector<double> lengthcounts;  // [0 .. 1000000], exhaustive search only
  TarrayI permorder;                 // addition order of the heuristic search
  bool heurist = false, branchbound = false;
  std::int32_t swapmethod = 0;

  void clearforest();
  // Sets permorder to 1..M.
  void resetorder();
  void permutate();

  // The searches; each starts from an empty forest and shortest 2147483647.
  void exhaustive(bool bb);
  void heuristic(std::int32_t swapm, std::int32_t reorderings);

  // Optimisation of one tree.
  nodeP newnode(std::int32_t taxon) const;
  void terminalstate(nodeP node) const;
  void terminalstates(nodeP node) const;
  void fitch(nodeP node) const;
  void wagner(nodeP node) const;
  void evaluatetree(treeT& tree);
  static void reset_tree(nodeP node);

  // Conversions between the two forms, in place.
  void tostoredform(treeT& tree) const;
  static void tosearchform(treeT& tree);
  // A stored tree's sets, length and assigned states made current: back to the search form,
  // terminal states, evaluation, the stored form again, the second pass of every character and the
  // branch lengths.
  void rederive(treeT& tree);
  void secondfitch(nodeP root, std::int32_t c) const;
  void secondwagner(nodeP root, std::int32_t c) const;
  void countsteps(nodeP root) const;
  static void compute_s(nodeP root, std::uint32_t& states, std::int32_t& s, std::int32_t c);

  struct Tstatistics {
    std::string ensembleCI, ensembleRI, CI, RI;  // CI, RI empty for no character
  };
  // On a rederived stored tree; character is a column of the selection 1..Norg, 0 for none.
  Tstatistics treestatistics(nodeP root, std::int32_t character) const;

  static void set_taxasets(nodeP node);
  static bool sametree(nodeP node1, nodeP node2);
  bool alreadyinforest(treeT& tree);

  // How far the running search has come, 0 to 1, in the order it visits the trees: the share of the
  // insertions passed at every level (a branch cut off by the bound counts as passed), or of the
  // addition orders of a heuristic search. Grows as the search goes on; for a progress bar.
  double progress() const;

  const Tparsimonydata& d;

private:
  // Taxon 1 at the root over two leaves, all with their terminal states.
  nodeP starttree(std::int32_t left, std::int32_t right) const;
  void finishtree(treeT& tree);
  void insert(nodeP position, nodeP leaf, nodeP inner);
  void remove(nodeP position, nodeP leaf, nodeP inner);
  void tryall(std::int32_t taxcnt, treeT& tree);
  void heutryall(std::int32_t taxcnt, treeT& tree);
  void rearrange(treeT& tree);
  void regraft(treeT& tree, nodeP prunode, nodeP joint);
  bool recomputeall() const { return heurist && swapmethod > 1; }

  std::vector<nodeP> nodestack;
  std::vector<nodeP> nodelist;
  // The insertion taken and the insertions there are at every level of the running search.
  std::vector<std::pair<std::size_t, std::size_t>> path_;
  std::int32_t order_ = 0, orders_ = 1;  // the heuristic's addition order and their number
};

struct Tsethash {
  std::size_t operator()(const setofbyte2& s) const noexcept;
};
// How many of the stored trees hold an inner node with each taxon set, counted below each tree's
// former root (the former root itself included); the trees' sets must be current.
using Tgroupcounts = std::unordered_map<setofbyte2, std::int32_t, Tsethash>;
Tgroupcounts groupcounts(const Ttreelist& forest);

// Every group seen in any bootstrap replicate with the number of replicates that had it, in the order
// first seen.
class Tbootgroups {
public:
  struct Tentry {
    setofbyte2 taxa;
    std::int32_t count = 0;
  };
  void clear();
  // One replicate's groups: each counts once more, a new one is appended with count 1.
  void update(const std::vector<setofbyte2>& groups);
  std::int32_t count(const setofbyte2& taxa) const;
  const std::vector<Tentry>& entries() const { return list_; }
  bool empty() const { return list_.empty(); }

private:
  std::vector<Tentry> list_;
  std::unordered_map<setofbyte2, std::size_t, Tsethash> index_;
};

// The groups one replicate supports: those in more than half of its stored trees, in the order met
// walking each former root's subtree parents first. Sets the taxon sets of the trees.
std::vector<setofbyte2> bootconsensus(const Ttreelist& forest);

// One resampling of the informative characters: column i takes column 1 + a draw 0..Nred - 1 of the
// second generator of kept, for every taxon, then the absent-state table follows the new matrix.
void randomsample(Tparsimonydata& d, const TarrayII& kept);

// The replicates: each resamples d (which p searches), runs search on an emptied forest and counts
// its groups into groups. showreplicate gets j before replicate j; afterreplicate sees the
// replicate's stored trees. d's own matrix and tables are back on every way out.
void bootstrap(Tparsimonydata& d, Tparsimony& p, std::int32_t numbootrep, Tbootgroups& groups,
               const std::function<void()>& search, const std::function<void(std::int32_t)>& showreplicate,
               const std::function<void()>& afterreplicate = {});

// The bootstrap percentage of a group: count x 100 / replicates, rounded; 0 for a group never seen.
std::int32_t bootval(const Tbootgroups& groups, const setofbyte2& taxa, std::int32_t numbootrep);

// A node of the consensus tree: any number of children, none at a leaf.
struct pnodeT {
  pnodeT* parent = nullptr;
  std::vector<pnodeT*> children;
  setofbyte2 taxa{};
  std::int32_t taxon = 0;  // a leaf's taxon, 0 for inner nodes
  double x = 0, y = 0;
};
using pnodeP = pnodeT*;

struct Tconsensus {
  pnodeP root = nullptr;
  std::vector<std::unique_ptr<pnodeT>> nodes;  // owns every node, collapsed ones too
};

// The consensus of the stored trees from a copy of the first one (its positions included): a group
// of the first tree stays when every tree holds it ("Strict") or more than half do (majority);
// otherwise its first child takes its place and the other children follow at the end of its
// parent's list. The root and the root-taxon leaf always stay.
void strictconsensus(const Ttreelist& forest, bool majority, Tconsensus& out);

// Slanted cladogram positions: leaves x = 1, 2, ... from the left at y = 0, each inner node where
// lines at 45 degrees from its children meet.
void set_node_xy(nodeP root);
// Phylogram positions: the root at height 0, each node above its parent by its branch length; a
// leaf's x its number from the left, an inner node's x the mean of its children's.
void phylopositions(nodeP root);

}  // namespace lumo
