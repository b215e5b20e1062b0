/*
 * Finds the trees that need the fewest character changes for a matrix of taxa and discrete states,
 * and measures, compares and lays out the trees found. prepareparsimony reduces the matrix to the
 * characters whose cost depends on the tree; the searches then grow one working tree by insert and
 * remove, evaluatetree measures it, and finishtree copies the good ones into forest. The working
 * tree has a two-child root that also carries the root taxon, while a stored tree has that taxon
 * as a leaf of its own under an extra root. A stored tree has to pass through rederive before its
 * statistics, branch lengths or phylopositions mean anything. Bootstrap runs a caller's search on
 * resampled data, and the consensus functions compare trees by the taxon sets below their inner
 * nodes.
 */
#include "analyses/phylogenetic/parsimonycore.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "numlib/descriptivestats.h"
#include "numlib/numtext.h"
#include "numlib/randomgenerators.h"

namespace lumo {

namespace {

constexpr std::int32_t infinite = 2147483647;
constexpr std::int32_t maxlength = 1000000;
// Once this many trees are stored, finishtree adds no more, and numshortest stops rising with
// them.
constexpr std::size_t maxstored = 10000;

// Only the left link is tested, so a tree node must have both children or none. A fresh inner node
// counts as a leaf until insert gives it children.
bool isleaf(const nodeT* n) { return n->left == nullptr; }

// Clears the evaluated flag from node up to the root: their sets no longer hold.
void clearup(nodeP node) {
  // The first pass stops at a node still marked evaluated, so one ancestor left marked would hide
  // a change made below it.
  for (nodeP n = node; n; n = n->parent)
    n->evaluated = false;
}

// Puts replacement where node hangs under its parent.
void replacechild(nodeP parent, nodeP node, nodeP replacement) {
  if (parent->left == node)
    parent->left = replacement;
  else
    parent->right = replacement;
  replacement->parent = parent;
}

// Makes left and right the children of parent.
void adopt(nodeP parent, nodeP left, nodeP right) {
  parent->left = left;
  parent->right = right;
  left->parent = parent;
  right->parent = parent;
}

// The nodes of a subtree, children before their parent, left subtree first.
void postorder(nodeP root, std::vector<nodeP>& out) {
  out.clear();
  if (!root) return;
  // The flag tells whether a node's children are already on their way out: an inner node is pushed
  // back with true beneath its children and is emitted when it surfaces again.
  std::vector<std::pair<nodeP, bool>> stack{{root, false}};
  while (!stack.empty()) {
    auto [n, done] = stack.back();
    stack.pop_back();
    if (done || isleaf(n)) {
      out.push_back(n);
      continue;
    }
    stack.push_back({n, true});
    stack.push_back({n->right, false});
    stack.push_back({n->left, false});
  }
}

std::string fmt4(double x) { return formatg(x, 4); }

// Holds a reference to the tree's root, so it must be declared after the tree and go out of scope
// first. It frees the working tree on a normal return as well as on an exception.
struct treeguard {
  nodeP& root;
  ~treeguard() {
    disposesubtree(root);
    root = nullptr;
  }
};

// A node that serves position after position: freed here unless a tree holds it when an exception
// leaves, the tree's own disposal then takes it.
struct sparenode {
  nodeP node;
  // A set parent means the node hangs in a tree, which then owns it. This is why remove has to
  // clear the parent links: without that the spare nodes would not be freed here.
  ~sparenode() {
    if (node && !node->parent) delete node;
  }
  nodeP get() const { return node; }
};

}  // namespace

// Checks the matrix and splits off the characters whose cost is the same on every tree. Constant
// characters are dropped and singletons, where one taxon alone differs, become fixed amounts that
// evaluatetree adds back; the rest are numbered 1 to Nred. The result is built in a local and
// moved to out at the end, so a refused matrix leaves out untouched.
bool prepareparsimony(const TarrayDD& arr, std::int32_t M, std::int32_t Norg, Tparsimonydata& out,
                      std::string& error) {
  if (M < 4) {
    error = "At least four rows (taxa) required";
    return false;
  }
  if (M > 250) {
    error = "Too many taxa (max 250)";
    return false;
  }
  Tparsimonydata p;
  p.M = M;
  p.Norg = Norg;
  p.fulltored = TarrayI(Norg + 1, -1);
  p.Nsingletons_pertaxon = TarrayI(M + 1, 0);
  p.Nsingletons_pertaxon_wagner = TarrayI(M + 1, 0);
  TarrayII states(M + 1, Norg + 1, missingstate);
  for (std::int32_t i = 1; i <= Norg; ++i) {
    TarrayD counts(33, 0.0), statenums(33, 0.0);
    for (int v = 0; v < 32; ++v)
      statenums[v + 1] = v;
    std::int32_t m = 0;
    for (std::int32_t j = 1; j <= M; ++j) {
      const double x = arr.at(j, i);
      if (x == missingvalue) continue;
      const double t = std::trunc(x);
      // Written as a negated range test so that a NaN fails it too.
      if (!(t >= 0 && t <= 31)) {
        error = "Character states must be in the range 0-31";
        return false;
      }
      // A fraction would be cut to its integer part and count as another state than the one meant.
      if (t != x) {
        error = "Character states must be whole numbers: taxon " + std::to_string(j) + ", character " +
                std::to_string(i) + " holds " + formatg(x, 6);
        return false;
      }
      const auto v = static_cast<std::int32_t>(t);
      states[j][i] = v;
      counts[v + 1] += 1;
      ++m;
    }
    // The heapsort's order of equal counts decides which taxon a two-valued singleton is charged to.
    sortpair(32, counts, statenums);
    const auto largest = static_cast<std::int32_t>(counts[32]);
    // With m known cells, a largest count of m - 1 leaves one deviating taxon. States 0, 0, 0, 3
    // add 1 to Nsingletons but 3 to Nsingletons_wagner, as ordered states are charged by distance.
    // A count equal to m is a constant character, which keeps the -1 in fulltored just as a
    // singleton does.
    if (largest == m - 1) {
      const auto unique = static_cast<std::int32_t>(statenums[31]);
      std::int32_t j = 1;
      while (states[j][i] != unique)
        ++j;
      const std::int32_t dist = std::abs(static_cast<std::int32_t>(statenums[32]) - unique);
      ++p.Nsingletons;
      ++p.Nsingletons_pertaxon[j];
      p.Nsingletons_wagner += dist;
      p.Nsingletons_pertaxon_wagner[j] += dist;
    } else if (largest < m - 1) {
      p.fulltored[i] = ++p.Nred;
    }
  }
  p.redarr = TarrayII(M + 1, p.Nred + 1, missingstate);
  for (std::int32_t i = 1; i <= Norg; ++i) {
    const std::int32_t s = p.fulltored[i];
    if (s < 0) continue;
    for (std::int32_t j = 1; j <= M; ++j)
      p.redarr[j][s] = states[j][i];
  }
  // This table has to be filled before setabsentstates, which counts bits with it.
  for (int b = 0; b < 256; ++b)
    p.bitsinbyte[b] = std::popcount(static_cast<unsigned>(b));
  setabsentstates(p);
  out = std::move(p);
  return true;
}

// Nabsent[j] sums, over the characters, the states that occur somewhere in the matrix but not yet
// among taxa 1 to j. A character with states 0, 1, 1, 2 contributes 2, 1, 1, 0 for j = 1 to 4. It
// follows row order, so it fits only a search that adds the taxa in that order, as tryall does.
void setabsentstates(Tparsimonydata& p) {
  p.allstates = Tarray<std::uint32_t>(p.Nred + 1, 0);
  for (std::int32_t j = 1; j <= p.M; ++j)
    for (std::int32_t s = 1; s <= p.Nred; ++s)
      if (p.redarr[j][s] != missingstate) p.allstates[s] |= 1u << p.redarr[j][s];
  p.Nabsent = TarrayI(p.M + 1, 0);
  Tarray<std::uint32_t> seen(p.Nred + 1, 0);
  for (std::int32_t j = 1; j <= p.M; ++j) {
    std::int32_t absent = 0;
    for (std::int32_t s = 1; s <= p.Nred; ++s) {
      if (p.redarr[j][s] != missingstate) seen[s] |= 1u << p.redarr[j][s];
      const std::uint32_t notyet = p.allstates[s] & ~seen[s];
      for (int byte = 0; byte < 4; ++byte)
        absent += p.bitsinbyte[(notyet >> (8 * byte)) & 0xFF];
    }
    p.Nabsent[j] = absent;
  }
}

// The codes do not rise with the number of taxa: 10 taxa give 0, 13 give 1, 40 give 3 and 41 give
// 2.
int defaultalgorithm(std::int32_t taxa) {
  if (taxa <= 10) return 0;
  if (taxa <= 13) return 1;
  if (taxa <= 40) return 3;
  return 2;
}

Tparsimony::~Tparsimony() { clearforest(); }

// The forest owns its trees. numshortest is not reset here, so callers that start afresh set it to
// 0 themselves.
void Tparsimony::clearforest() {
  for (treeP t : forest)
    disposetree(t);
  forest.clear();
}

void Tparsimony::resetorder() {
  permorder = TarrayI(d.M + 1, 0);
  for (std::int32_t i = 1; i <= d.M; ++i)
    permorder[i] = i;
}

// Swaps only entries from 2 on, so entry 1 stays taxon 1, which starttree always puts at the root.
// Shuffling it into the list would add that taxon twice.
void Tparsimony::permutate() {
  if (permorder.length() != d.M + 1) resetorder();
  for (std::int32_t i = 2; i <= d.M; ++i) {
    const std::int32_t r = 2 + secondrandomint(d.M - 1);
    std::swap(permorder[i], permorder[r]);
  }
}

// ---- optimisation ----

nodeP Tparsimony::newnode(std::int32_t taxon) const { return newtreenode(taxon, d.Nred); }

void Tparsimony::terminalstate(nodeP node) const {
  const std::int32_t* row = d.redarr[node->taxon];
  for (std::int32_t i = 1; i <= d.Nred; ++i) {
    const std::int32_t v = row[i];
    if (v == missingstate) {
      // A missing cell is every state at once: the full bit set and the interval 0 to 255 meet
      // whatever the sister node holds, so it costs no step and passes the sister's set upward
      // unchanged.
      node->states[i] = 0xFFFFFFFFu;
      node->lostate[i] = 0;
      node->histate[i] = 255;
      node->misschar[i] = true;
    } else {
      node->states[i] = 1u << v;
      node->lostate[i] = static_cast<std::uint8_t>(v);
      node->histate[i] = static_cast<std::uint8_t>(v);
      node->misschar[i] = false;
    }
  }
}

void Tparsimony::terminalstates(nodeP node) const {
  std::vector<nodeP> nodes;
  postorder(node, nodes);
  for (nodeP n : nodes)
    if (isleaf(n)) terminalstate(n);
}

namespace {

// The first pass below node, children before parents; with skip, an evaluated inner node stands for
// its whole subtree.
template <class Combine>
void firstpass(nodeP node, bool skip, Combine combine) {
  if (isleaf(node) || (skip && node->evaluated)) return;
  // The stack keeps its memory between calls on a thread, so combine must not start another pass
  // of the same kind.
  thread_local std::vector<std::pair<nodeP, bool>> stack;
  stack.clear();
  stack.push_back({node, false});
  while (!stack.empty()) {
    auto [n, done] = stack.back();
    stack.pop_back();
    if (done) {
      combine(n);
      n->evaluated = true;
      continue;
    }
    stack.push_back({n, true});
    for (nodeP c : {n->right, n->left})
      if (!isleaf(c) && !(skip && c->evaluated)) stack.push_back({c, false});
  }
}

}  // namespace

// Gives each inner node the states its two children share, or their union plus one step if they
// share none. Sets {0} and {1} are 1 and 2: no common bit, so the node gets 3 and a step; joined
// next with {1}, 3 & 2 leaves 2 at no cost. deltasteps is the sum for the whole subtree, which is
// what lets an evaluated node stand for it.
void Tparsimony::fitch(nodeP node) const {
  const std::int32_t nred = d.Nred;
  firstpass(node, !recomputeall(), [nred](nodeP n) {
    const std::uint32_t* l = &n->left->states[0];
    const std::uint32_t* r = &n->right->states[0];
    std::uint32_t* s = &n->states[0];
    std::int32_t steps = 0;
    for (std::int32_t i = 1; i <= nred; ++i) {
      const std::uint32_t w = l[i] & r[i];
      if (w) {
        s[i] = w;
      } else {
        s[i] = l[i] | r[i];
        ++steps;
      }
    }
    n->deltasteps = n->left->deltasteps + n->right->deltasteps + steps;
  });
}

// The same pass for ordered states, with an interval per node instead of a set. Overlapping
// intervals give their overlap; otherwise the node gets the gap between them and the gap's width
// in steps: [1,1] and [4,4] give [1,4] and 3 steps.
void Tparsimony::wagner(nodeP node) const {
  const std::int32_t nred = d.Nred;
  firstpass(node, !recomputeall(), [nred](nodeP n) {
    const std::uint8_t *l1 = &n->left->lostate[0], *h1 = &n->left->histate[0];
    const std::uint8_t *l2 = &n->right->lostate[0], *h2 = &n->right->histate[0];
    std::uint8_t *lo = &n->lostate[0], *hi = &n->histate[0];
    std::int32_t steps = 0;
    for (std::int32_t i = 1; i <= nred; ++i) {
      const std::uint8_t a = std::max(l1[i], l2[i]), b = std::min(h1[i], h2[i]);
      if (a <= b) {
        lo[i] = a;
        // The intervals are disjoint here, so if the first does not lie below the second, it lies
        // above it.
        hi[i] = b;
      } else if (h1[i] < l2[i]) {
        lo[i] = h1[i];
        hi[i] = l2[i];
        steps += l2[i] - h1[i];
      } else {
        lo[i] = h2[i];
        hi[i] = l1[i];
        steps += l1[i] - h2[i];
      }
    }
    n->deltasteps = n->left->deltasteps + n->right->deltasteps + steps;
  });
}

// Needs the working form, where the first pass leaves at the root the set of all the other taxa.
// The root taxon's own states are then read from the matrix and joined on: with ordered states, an
// interval [2,4] against a state of 6 adds 2. The singletons' fixed cost completes the length.
void Tparsimony::evaluatetree(treeT& tree) {
  nodeP root = tree.root;
  const std::int32_t* u = d.redarr[root->taxon];
  std::int32_t length = 0;
  if (ordered) {
    wagner(root);
    length = root->deltasteps + d.Nsingletons_wagner;
    for (std::int32_t i = 1; i <= d.Nred; ++i) {
      if (u[i] == missingstate) continue;
      if (u[i] < root->lostate[i])
        length += root->lostate[i] - u[i];
      else if (u[i] > root->histate[i])
        length += u[i] - root->histate[i];
    }
  } else {
    fitch(root);
    length = root->deltasteps + d.Nsingletons;
    for (std::int32_t i = 1; i <= d.Nred; ++i)
      if (u[i] != missingstate && !(root->states[i] & (1u << u[i]))) ++length;
  }
  tree.length = length;
  ++numtrees;
  // Fires on the first evaluation and then every 10000, such as the 10001st. Partial trees count
  // as well, so branch and bound and the heuristic report more evaluations than finished trees.
  if ((numtrees - 1) % 10000 == 0) {
    if (showevaluated) showevaluated(std::to_string(numtrees) + "  ");
    if (yield) yield();
  }
}

// countsteps adds to branchlength, so without this reset a tree shown twice would double its
// branch lengths.
void Tparsimony::reset_tree(nodeP node) {
  std::vector<nodeP> nodes;
  postorder(node, nodes);
  for (nodeP n : nodes) {
    n->evaluated = false;
    n->deltasteps = 0;
    n->branchlength = 0;
  }
}

// ---- the two tree forms ----

void Tparsimony::tostoredform(treeT& tree) const {
  nodeP former = tree.root;
  nodeP leaf = newnode(former->taxon);
  terminalstate(leaf);
  auto* root = new nodeT;
  // The root's sets are the root taxon's own.
  root->states = leaf->states;
  root->lostate = leaf->lostate;
  root->histate = leaf->histate;
  root->misschar = Tsharedarray<bool>(d.Nred + 1);
  adopt(root, leaf, former);
  former->taxon = 0;
  tree.root = root;
}

// Undoes tostoredform and requires its layout, a leaf on the left and an inner node on the right.
// The root's sets are not brought back, so the caller has to fill them again.
void Tparsimony::tosearchform(treeT& tree) {
  nodeP root = tree.root;
  nodeP leaf = root->left;
  nodeP former = root->right;
  root->taxon = leaf->taxon;
  adopt(root, former->left, former->right);
  former->left = former->right = nullptr;
  delete leaf;
  delete former;
}

// Fixes one state per node from the root down and writes it to lostate, where the ordered pass
// leaves its result too. A child keeps its parent's state if its set has it, else takes its own
// lowest: {2,3} becomes 3 below 3, but 2 below 1. The sets are narrowed to the chosen state, so a
// second run needs a fresh first pass.
void Tparsimony::secondfitch(nodeP root, std::int32_t c) const {
  std::vector<nodeP> stack{root};
  while (!stack.empty()) {
    nodeP n = stack.back();
    stack.pop_back();
    const std::uint32_t set = n->states[c];
    const int state = set ? std::countr_zero(set) : 0;
    n->lostate[c] = static_cast<std::uint8_t>(state);
    if (isleaf(n)) continue;
    for (nodeP child : {n->left, n->right}) {
      const std::uint32_t own = child->states[c];
      if (own & (1u << state))
        child->states[c] = 1u << state;
      else
        child->states[c] = own ? 1u << std::countr_zero(own) : 1u;
    }
    stack.push_back(n->right);
    stack.push_back(n->left);
  }
}

// Moves each child's value as close to its parent's as its interval allows: [2,5] gives 5 below 7,
// 3 below 3 and 2 below 1. Parents must come first, since a child's settled lostate is the target
// for its own children.
void Tparsimony::secondwagner(nodeP root, std::int32_t c) const {
  std::vector<nodeP> stack{root};
  while (!stack.empty()) {
    nodeP n = stack.back();
    stack.pop_back();
    if (isleaf(n)) continue;
    const std::uint8_t b = n->lostate[c];
    for (nodeP child : {n->left, n->right}) {
      if (child->histate[c] < b)
        child->lostate[c] = child->histate[c];
      else if (child->lostate[c] < b)
        child->lostate[c] = b;
    }
    stack.push_back(n->right);
    stack.push_back(n->left);
  }
}

void Tparsimony::countsteps(nodeP root) const {
  const TarrayI& single = ordered ? d.Nsingletons_pertaxon_wagner : d.Nsingletons_pertaxon;
  // The root taxon's leaf has the same states as the root, so its branch has no length; that
  // taxon's singletons go on the branch to the rest of the tree instead.
  root->right->branchlength += single[root->left->taxon];
  std::vector<nodeP> nodes;
  postorder(root, nodes);
  for (nodeP n : nodes) {
    if (n == root) continue;
    nodeP p = n->parent;
    double steps = 0;
    for (std::int32_t c = 1; c <= d.Nred; ++c) {
      // A missing cell shows no change. The node at root->right carries the root taxon's flags,
      // having been the working root, so a character missing there adds nothing to that branch.
      if (n->misschar[c] || n->lostate[c] == p->lostate[c]) continue;
      steps += ordered ? std::abs(n->lostate[c] - p->lostate[c]) : 1;
    }
    n->branchlength += steps;
    if (isleaf(n) && p != root) n->branchlength += single[n->taxon];
  }
}

// Adds to both states and s without clearing them, so the caller sets them to zero. It reads the
// single states left in lostate by the second pass.
void Tparsimony::compute_s(nodeP root, std::uint32_t& states, std::int32_t& s, std::int32_t c) {
  std::vector<nodeP> nodes;
  postorder(root, nodes);
  for (nodeP n : nodes) {
    states |= 1u << (n->lostate[c] & 31);
    if (n != root && n->lostate[c] != n->parent->lostate[c]) ++s;
  }
}

// The order matters: the first pass needs the working form and fresh terminal sets, the second
// needs its results in the stored form, and countsteps needs the final states. terminalstates
// fills leaves only, so the root is filled on its own.
void Tparsimony::rederive(treeT& tree) {
  tosearchform(tree);
  terminalstate(tree.root);
  terminalstates(tree.root);
  reset_tree(tree.root);
  evaluatetree(tree);
  tostoredform(tree);
  set_taxasets(tree.root);
  for (std::int32_t c = 1; c <= d.Nred; ++c) {
    if (ordered)
      secondwagner(tree.root, c);
    else
      secondfitch(tree.root, c);
  }
  countsteps(tree.root);
}

// The tree must have been through rederive. For six taxa with states 0, 0, 0, 1, 1, 1 and two
// changes, the least possible is 1 and the most 3, so CI is 1/2 = 0.5 and RI is (3 - 2) / (3 - 1)
// = 0.5. A character outside 1 to Norg gets the ensemble values only.
Tparsimony::Tstatistics Tparsimony::treestatistics(nodeP root, std::int32_t character) const {
  // s: changes of the character on the tree, l: states it takes, c: taxa of its commonest state.
  auto measure = [&](std::int32_t j, std::int32_t& s, std::int32_t& l, std::int32_t& c) {
    std::uint32_t set = 0;
    s = 0;
    compute_s(root, set, s, j);
    l = std::popcount(set);
    c = 0;
    for (int v = 0; v < 32; ++v) {
      if (!(set & (1u << v))) continue;
      std::int32_t count = 0;
      for (std::int32_t t = 1; t <= d.M; ++t)
        if (d.redarr[t][j] == v) ++count;
      c = std::max(c, count);
    }
  };
  std::int32_t Smin = 0, Sobs = 0, Smax = 0;
  for (std::int32_t j = 1; j <= d.Nred; ++j) {
    std::int32_t s, l, c;
    measure(j, s, l, c);
    Smin += l - 1;
    Sobs += s;
    Smax += d.M - c;
  }
  Tstatistics st;
  // A singleton needs one change and shows one on any tree, so it raises both sides of the ratio
  // equally.
  st.ensembleCI = Sobs == 0 ? "NA" : fmt4(static_cast<double>(Smin + d.Nsingletons) / (Sobs + d.Nsingletons));
  st.ensembleRI = !ordered && Smax != Smin ? fmt4(static_cast<double>(Smax - Sobs) / (Smax - Smin)) : "NA";
  if (character < 1 || character > d.Norg) return st;
  const std::int32_t j = d.fulltored[character];
  // Constant characters and singletons have no reduced column, and no tree can fit them worse than
  // another.
  if (j < 0) {
    st.CI = st.RI = "1";
    return st;
  }
  std::int32_t s, l, c;
  measure(j, s, l, c);
  const std::int32_t smax1 = d.M - c;
  st.CI = s == 0 ? "NA" : fmt4(static_cast<double>(l - 1) / s);
  // If the most and the least possible changes are equal, the usual quotient would divide by zero,
  // so that case is settled first.
  if (ordered)
    st.RI = "NA";
  else if (smax1 == l - 1)
    st.RI = smax1 == s ? "1" : "NA";
  else
    st.RI = fmt4(static_cast<double>(smax1 - s) / (smax1 - (l - 1)));
  return st;
}

// ---- topology comparison ----

void Tparsimony::set_taxasets(nodeP node) {
  std::vector<nodeP> nodes;
  postorder(node, nodes);
  for (nodeP n : nodes) {
    if (isleaf(n)) {
      n->taxa = setofbyte2{};
      if (n->taxon >= 0 && n->taxon < 512) n->taxa[n->taxon / 256].set(n->taxon % 256);
    } else {
      n->taxa[0] = n->left->taxa[0] | n->right->taxa[0];
      n->taxa[1] = n->left->taxa[1] | n->right->taxa[1];
    }
  }
}

// Compares two trees whatever the left and right order, pairing children by equal taxon sets, so
// ((1,2),3) matches (3,(2,1)). Both trees need set_taxasets beforehand. Siblings never share a
// taxon, so at most one pairing can fit.
bool Tparsimony::sametree(nodeP node1, nodeP node2) {
  std::vector<std::pair<nodeP, nodeP>> stack{{node1, node2}};
  while (!stack.empty()) {
    auto [a, b] = stack.back();
    stack.pop_back();
    if (isleaf(a)) continue;
    if (isleaf(b)) return false;
    std::pair<nodeP, nodeP> first, second;
    if (a->left->taxa == b->left->taxa) {
      first = {a->left, b->left};
      second = {a->right, b->right};
    } else if (a->left->taxa == b->right->taxa) {
      first = {a->left, b->right};
      second = {a->right, b->left};
    } else {
      return false;
    }
    if (second.first->taxa != second.second->taxa) return false;
    stack.push_back(second);
    stack.push_back(first);
  }
  return true;
}

bool Tparsimony::alreadyinforest(treeT& tree) {
  // The other two searches reach each topology once, because every leaf has a single place in the
  // growing tree; only rearrangements and new orders can repeat one.
  if (!heurist) return false;
  set_taxasets(tree.root);
  for (treeP stored : forest) {
    // The working root spans all taxa but the root taxon, which matches the right child of a
    // stored root.
    set_taxasets(stored->root->right);
    if (sametree(tree.root, stored->root->right)) return true;
  }
  return false;
}

// ---- storing ----

void Tparsimony::finishtree(treeT& tree) {
  if (!branchbound && !heurist) {
    evaluatetree(tree);
    if (tree.length >= 0 && tree.length <= maxlength) lengthcounts[tree.length] += 1;
  }
  const std::int32_t L = tree.length;
  // With bremer at 0 only trees as short as the best survive. Otherwise each tree up to bremer is
  // kept: with 23, a tree of 22 is stored beside a shortest of 20, and one of 24 is dropped.
  if (L > shortest && L > bremer) return;
  if (L < shortest) {
    // With a bremer limit, the longer trees stored so far still qualify, so a new shortest one
    // does not empty the list.
    if (bremer == 0) {
      clearforest();
      numshortest = 0;
    }
    shortest = L;
    if (showshortest) showshortest(std::to_string(L) + "  ");
  }
  if ((bremer == 0 || L <= bremer) && forest.size() < maxstored && !alreadyinforest(tree)) {
    ++numshortest;
    if (showstored) showstored(std::to_string(numshortest) + "   ");
    treeP copy = nullptr;
    copytree(tree, copy);
    tostoredform(*copy);
    forest.push_back(copy);
  }
}

// ---- insertion and removal ----

void Tparsimony::insert(nodeP position, nodeP leaf, nodeP inner) {
  inner->evaluated = false;
  if (!position->parent) {
    nodeP root = position;
    adopt(inner, root->left, root->right);
    adopt(root, leaf, inner);
    root->evaluated = false;
    return;
  }
  replacechild(position->parent, position, inner);
  adopt(inner, position, leaf);
  clearup(inner);
}

// Exact inverse of insert, for the same three nodes and an otherwise unchanged tree; position
// returns to the side it came from.
void Tparsimony::remove(nodeP position, nodeP leaf, nodeP inner) {
  if (!position->parent) {
    nodeP root = position;
    adopt(root, inner->left, inner->right);
    root->evaluated = false;
  } else {
    nodeP parent = inner->parent;
    replacechild(parent, inner, position);
    clearup(parent);
  }
  inner->left = inner->right = inner->parent = nullptr;
  leaf->parent = nullptr;
}

// ---- exhaustive search and branch and bound ----

nodeP Tparsimony::starttree(std::int32_t left, std::int32_t right) const {
  nodeP root = newnode(1);
  adopt(root, newnode(left), newnode(right));
  terminalstates(root);
  terminalstate(root);
  return root;
}

// The caller sets shortest, numshortest and the forest beforehand, as bootstrap does; here they
// are taken as they stand. Without bounding, 12 taxa already mean 3 x 5 x ... x 19 = 654729075
// trees, hence the limit.
void Tparsimony::exhaustive(bool bb) {
  branchbound = bb;
  heurist = false;
  if (!bb && d.M > 12) {
    if (showerror) showerror("Can not do exhaustive search for more than 12 taxa");
    err = 1;
    return;
  }
  if (bb && d.M > 30) {
    if (showerror) showerror("Can not do branch&bound search for more than 30 taxa");
    err = 1;
    return;
  }
  if (!bb) lengthcounts.assign(maxlength + 1, 0.0);
  treeT tree;
  tree.root = starttree(2, 3);
  treeguard guard{tree.root};
  // Each listed node stands for the branch above it, so the list holds every place where the next
  // taxon can go: 3 for three taxa, 5 for four.
  nodestack = {tree.root, tree.root->left, tree.root->right};
  numtrees = 0;
  tryall(3, tree);
  nodestack.clear();
  if (showevaluated) showevaluated(std::to_string(numtrees));
}

void Tparsimony::tryall(std::int32_t taxcnt, treeT& tree) {
  if (taxcnt == d.M) {
    finishtree(tree);
    return;
  }
  // One leaf and one inner node serve every position of this level.
  sparenode leaf{newnode(taxcnt + 1)}, inner{newnode(0)};
  terminalstate(leaf.get());
  const std::size_t npos = nodestack.size();
  path_.emplace_back(0, npos);
  struct popper {
    std::vector<std::pair<std::size_t, std::size_t>>& path;
    ~popper() { path.pop_back(); }
  } level{path_};
  // The new leaf and fork are insertion places for deeper levels only, so both are popped again
  // before the tree is put back.
  auto descend = [&](std::size_t k, nodeP position, std::int32_t length, bool setlength) {
    path_.back().first = k;
    insert(position, leaf.get(), inner.get());
    nodestack.push_back(leaf.get());
    nodestack.push_back(inner.get());
    if (setlength) tree.length = length;
    tryall(taxcnt + 1, tree);
    nodestack.pop_back();
    nodestack.pop_back();
    remove(position, leaf.get(), inner.get());
  };
  if (!branchbound) {
    for (std::size_t k = 0; k < npos; ++k)
      descend(k, nodestack[k], 0, false);
    return;
  }
  // The tree with this taxon in covers taxa 1 to taxcnt + 1, and with unordered states every state
  // not yet seen will cost at least one more step.
  const std::int32_t bound = ordered ? 0 : d.Nabsent[taxcnt + 1];
  TarrayD lengths(static_cast<std::ptrdiff_t>(npos) + 1), positions(static_cast<std::ptrdiff_t>(npos) + 1);
  for (std::size_t k = 0; k < npos; ++k) {
    insert(nodestack[k], leaf.get(), inner.get());
    evaluatetree(tree);
    lengths[static_cast<std::ptrdiff_t>(k) + 1] = tree.length;
    positions[static_cast<std::ptrdiff_t>(k) + 1] = static_cast<double>(k);
    remove(nodestack[k], leaf.get(), inner.get());
  }
  // Shortest first, so a good tree turns up early and tightens shortest for the rest.
  sortpair(static_cast<std::int32_t>(npos), lengths, positions);
  for (std::size_t q = 1; q <= npos; ++q) {
    const auto length = static_cast<std::int32_t>(lengths[static_cast<std::ptrdiff_t>(q)]);
    // The lengths ascend, so all later positions fail as well and the loop can end. A length of 18
    // with 3 absent states gives 21 and is cut at a shortest of 20, unless bremer is 21 or more.
    // Ties go on, so equally short trees are found.
    if (length + bound > shortest && length + bound > bremer) break;
    descend(q - 1, nodestack[static_cast<std::size_t>(positions[static_cast<std::ptrdiff_t>(q)])], length,
            true);
  }
}

// Nests the share done on each level: 1 of 3 positions finished above 2 of 5 gives 1/3 + 2/15,
// about 0.47. The heuristic counts finished orders instead.
double Tparsimony::progress() const {
  if (heurist) return static_cast<double>(order_) / orders_;
  double done = 0, scale = 1;
  for (const auto& [taken, count] : path_) {
    if (count == 0 || scale < 1e-12) break;
    scale /= static_cast<double>(count);
    done += static_cast<double>(taken) * scale;
  }
  return done;
}

// ---- heuristic search ----

void Tparsimony::heuristic(std::int32_t swapm, std::int32_t reorderings) {
  swapmethod = swapm;
  heurist = true;
  branchbound = false;
  if (permorder.length() != d.M + 1) resetorder();
  numtrees = 0;
  orders_ = reorderings + 1;
  for (std::int32_t rep = 0; rep <= reorderings; ++rep) {
    order_ = rep;
    treeT tree;
    tree.root = starttree(permorder[2], permorder[3]);
    treeguard guard{tree.root};
    nodelist = {tree.root, tree.root->left, tree.root->right};
    evaluatetree(tree);
    heutryall(3, tree);
    nodelist.clear();
    permutate();
  }
  if (showevaluated) showevaluated(std::to_string(numtrees));
}

// Adds the taxa one by one in permorder, each at the place that gives the shortest tree, and never
// moves an earlier one. The finished tree is stored if good enough and then serves as the start
// for rearrange.
void Tparsimony::heutryall(std::int32_t taxcnt, treeT& tree) {
  for (std::int32_t k = taxcnt; k < d.M; ++k) {
    const std::int32_t taxon = permorder[k + 1];
    sparenode leaf{newnode(taxon)}, inner{newnode(0)};
    terminalstate(leaf.get());
    std::int32_t best = infinite;
    nodeP bestposition = nullptr;
    for (nodeP position : nodelist) {
      insert(position, leaf.get(), inner.get());
      evaluatetree(tree);
      // Among equally short places the last one tried wins.
      if (tree.length <= best) {
        best = tree.length;
        bestposition = position;
      }
      remove(position, leaf.get(), inner.get());
    }
    insert(bestposition, leaf.get(), inner.get());
    nodelist.push_back(leaf.node);
    nodelist.push_back(inner.node);
    // Brings tree.length back to the chosen tree after the trials; finishtree relies on it.
    evaluatetree(tree);
  }
  finishtree(tree);
  rearrange(tree);
}

// Tries the neighbours of this one tree and puts it back after each, so it does not move on to a
// better neighbour. The node list is taken once, as restoring the links keeps it valid.
void Tparsimony::rearrange(treeT& tree) {
  nodeP root = tree.root;
  std::vector<nodeP> nodes;
  postorder(root, nodes);
  auto tryit = [&] {
    evaluatetree(tree);
    finishtree(tree);
  };
  if (swapmethod == 1) {
    // Exchanges two nodes under different parents.
    auto exchange = [](nodeP a, nodeP b) {
      nodeP pa = a->parent, pb = b->parent;
      if (pa->left == a)
        pa->left = b;
      else
        pa->right = b;
      if (pb->left == b)
        pb->left = a;
      else
        pb->right = a;
      a->parent = pb;
      b->parent = pa;
    };
    for (nodeP x : nodes) {
      // Each inner node below the root gives two exchanges, one per child with its sibling: 2 x (M
      // - 3) neighbours, 6 for six taxa.
      if (isleaf(x) || !x->parent) continue;
      for (int side = 0; side < 2; ++side) {
        nodeP p = x->parent;
        nodeP sibling = p->left == x ? p->right : p->left;
        nodeP child = side == 0 ? x->left : x->right;
        exchange(child, sibling);
        clearup(x);
        tryit();
        exchange(sibling, child);
        clearup(x);
      }
    }
    return;
  }
  sparenode joint{newnode(0)};
  for (nodeP x : nodes) {
    nodeP p = x->parent;
    if (!p) continue;
    nodeP sibling = p->left == x ? p->right : p->left;
    // Takes x and its parent p out by linking the sibling to the grandparent. The child links of p
    // are left alone, which is what allows it to be put back. The evaluated flags above the cut
    // are not cleared, so the lengths depend on recomputeall() making the first pass cover the
    // whole tree.
    if (p != root) {
      nodeP g = p->parent;
      replacechild(g, p, sibling);
      regraft(tree, x, joint.get());
      replacechild(g, sibling, p);
      sibling->parent = p;
      x->parent = p;
    } else {
      // Pruning x would leave the root taxon with a single leaf and the root without children.
      if (isleaf(sibling)) continue;
      const bool xleft = root->left == x;
      adopt(root, sibling->left, sibling->right);
      regraft(tree, x, joint.get());
      // The sibling still knows its children, but their parent links were turned to the root, so
      // they are set back first.
      adopt(sibling, sibling->left, sibling->right);
      if (xleft)
        adopt(root, x, sibling);
      else
        adopt(root, sibling, x);
    }
  }
}

// Hangs the pruned subtree on one branch after another by way of joint, measuring each tree and
// undoing it. The list is taken while prunode is detached, so it can never be grafted into itself.
// prunode->parent is left pointing at joint, and rearrange resets it.
void Tparsimony::regraft(treeT& tree, nodeP prunode, nodeP joint) {
  std::vector<nodeP> nodes;
  postorder(tree.root, nodes);
  for (nodeP y : nodes) {
    nodeP q = y->parent;
    if (isleaf(y) || !q) continue;
    if (q->left == y) {
      q->left = joint;
      joint->left = y;
      joint->right = prunode;
    } else {
      q->right = joint;
      joint->left = prunode;
      joint->right = y;
    }
    joint->parent = q;
    y->parent = joint;
    prunode->parent = joint;
    joint->evaluated = false;
    evaluatetree(tree);
    finishtree(tree);
    replacechild(q, joint, y);
    joint->left = joint->right = joint->parent = nullptr;
  }
}

// ---- bootstrap ----

std::size_t Tsethash::operator()(const setofbyte2& s) const noexcept {
  const std::hash<std::bitset<256>> h;
  return h(s[0]) * 1000003u ^ h(s[1]);
}

// Requires the taxon sets to be up to date. Counting starts at the root's right child, so the
// group of all taxa but the root taxon scores in every tree.
Tgroupcounts groupcounts(const Ttreelist& forest) {
  Tgroupcounts counts;
  std::vector<nodeP> nodes;
  for (const treeT* t : forest) {
    postorder(t->root->right, nodes);
    // The sets of one tree's inner nodes differ from each other, so each tree counts once.
    for (nodeP n : nodes)
      if (!isleaf(n)) ++counts[n->taxa];
  }
  return counts;
}

void Tbootgroups::clear() {
  list_.clear();
  index_.clear();
}

// index_ maps a group to its place in list_, which only grows until clear. A group must appear
// once per call, as bootconsensus ensures, for the count to be the number of replicates.
void Tbootgroups::update(const std::vector<setofbyte2>& groups) {
  for (const setofbyte2& g : groups) {
    auto [it, fresh] = index_.try_emplace(g, list_.size());
    if (fresh)
      list_.push_back({g, 1});
    else
      ++list_[it->second].count;
  }
}

std::int32_t Tbootgroups::count(const setofbyte2& taxa) const {
  const auto it = index_.find(taxa);
  return it == index_.end() ? 0 : list_[it->second].count;
}

// Returns the groups found in more than half of the trees, each once. The half is rounded down: 4
// trees and 5 trees both require 3.
std::vector<setofbyte2> bootconsensus(const Ttreelist& forest) {
  for (const treeT* t : forest)
    Tparsimony::set_taxasets(t->root->right);
  const Tgroupcounts counts = groupcounts(forest);
  const auto half = static_cast<std::int32_t>(forest.size() / 2);
  std::vector<setofbyte2> groups;
  std::unordered_map<setofbyte2, bool, Tsethash> listed;
  for (const treeT* t : forest) {
    std::vector<nodeP> stack{t->root->right};
    while (!stack.empty()) {
      nodeP n = stack.back();
      stack.pop_back();
      if (isleaf(n)) continue;
      if (!listed.contains(n->taxa)) {
        listed[n->taxa] = true;
        if (counts.at(n->taxa) > half) groups.push_back(n->taxa);
      }
      stack.push_back(n->right);
      stack.push_back(n->left);
    }
  }
  return groups;
}

// Draws columns with replacement, using one k for all taxa so that a column stays whole. It reads
// from kept because d.redarr is overwritten along the way.
void randomsample(Tparsimonydata& d, const TarrayII& kept) {
  for (std::int32_t i = 1; i <= d.Nred; ++i) {
    const std::int32_t k = 1 + secondrandomint(d.Nred);
    for (std::int32_t j = 1; j <= d.M; ++j)
      d.redarr[j][i] = kept[j][k];
  }
  // A resampled matrix repeats and drops characters: the data's own absent states would be no lower
  // bound for it, and branch and bound would prune its shortest trees.
  setabsentstates(d);
}

namespace {

// Puts the data's own matrix and tables back, however the replicates end.
struct datarestore {
  Tparsimonydata& d;
  TarrayII redarr;
  Tarray<std::uint32_t> allstates;
  TarrayI Nabsent;
  explicit datarestore(Tparsimonydata& data)
      : d(data), redarr(data.redarr), allstates(data.allstates), Nabsent(data.Nabsent) {}
  ~datarestore() {
    d.redarr = std::move(redarr);
    d.allstates = std::move(allstates);
    d.Nabsent = std::move(Nabsent);
  }
};

}  // namespace

// Every replicate starts with no bound and an empty forest, so search sees nothing of the one
// before. Trees stored earlier are lost at the first replicate, and at the end p has an empty
// forest and the last replicate's shortest.
void bootstrap(Tparsimonydata& d, Tparsimony& p, std::int32_t numbootrep, Tbootgroups& groups,
               const std::function<void()>& search, const std::function<void(std::int32_t)>& showreplicate,
               const std::function<void()>& afterreplicate) {
  if (&p.d != &d) throw std::logic_error("bootstrap: the search does not read the resampled data");
  groups.clear();
  datarestore saved(d);
  for (std::int32_t j = 1; j <= numbootrep; ++j) {
    if (showreplicate) showreplicate(j);
    randomsample(d, saved.redarr);
    p.shortest = infinite;
    p.clearforest();
    p.numshortest = 0;
    search();
    groups.update(bootconsensus(p.forest));
    // Called before the forest is emptied, so the callback can still read the replicate's trees.
    if (afterreplicate) afterreplicate();
    p.clearforest();
    p.numshortest = 0;
  }
}

std::int32_t bootval(const Tbootgroups& groups, const setofbyte2& taxa, std::int32_t numbootrep) {
  if (numbootrep <= 0) return 0;
  // Rounds to a whole percentage: 67 of 200 is 33.5 and becomes 34.
  return static_cast<std::int32_t>(groups.count(taxa) * 100.0 / numbootrep + 0.5);
}

// ---- consensus ----

void strictconsensus(const Ttreelist& forest, bool majority, Tconsensus& out) {
  out.nodes.clear();
  out.root = nullptr;
  if (forest.empty()) return;
  for (const treeT* t : forest)
    Tparsimony::set_taxasets(t->root);
  const Tgroupcounts counts = groupcounts(forest);
  const auto ntrees = static_cast<std::int32_t>(forest.size());

  // The copy, children before parents, so each inner node finds its children's copies made.
  std::vector<nodeP> nodes;
  postorder(forest.front()->root, nodes);
  std::unordered_map<const nodeT*, pnodeP> copyof;
  for (nodeP n : nodes) {
    auto c = std::make_unique<pnodeT>();
    c->taxa = n->taxa;
    c->taxon = isleaf(n) ? n->taxon : 0;
    c->x = n->x;
    c->y = n->y;
    if (!isleaf(n))
      for (nodeP child : {n->left, n->right}) {
        pnodeP cc = copyof.at(child);
        cc->parent = c.get();
        c->children.push_back(cc);
      }
    copyof[n] = c.get();
    out.nodes.push_back(std::move(c));
  }
  out.root = copyof.at(forest.front()->root);

  // Children are settled before their parent is judged: a collapsed child's children already hang
  // in the parent's list when the parent's own group is counted.
  postorder(forest.front()->root->right, nodes);
  for (nodeP n : nodes) {
    if (isleaf(n)) continue;
    pnodeP c = copyof.at(n);
    const auto it = counts.find(c->taxa);
    const std::int32_t count = it == counts.end() ? 0 : it->second;
    // The topmost group is in every tree and always passes, so a node that is dissolved has a
    // parent to give its children to.
    if (majority ? count > ntrees / 2 : count == ntrees) continue;
    pnodeP parent = c->parent;
    auto& siblings = parent->children;
    const auto at = std::find(siblings.begin(), siblings.end(), c);
    *at = c->children.front();
    // The first child took the dissolved node's slot; the others go to the end of the parent's
    // list.
    siblings.insert(siblings.end(), c->children.begin() + 1, c->children.end());
    for (pnodeP child : c->children)
      child->parent = parent;
    c->children.clear();
    c->parent = nullptr;
  }
}

// ---- drawing positions ----

void set_node_xy(nodeP root) {
  std::vector<nodeP> nodes;
  postorder(root, nodes);
  double level = 1;
  for (nodeP n : nodes) {
    if (isleaf(n)) {
      n->x = level++;
      n->y = 0;
      continue;
    }
    const nodeP l = n->left, r = n->right;
    n->x = (l->x + l->y + r->x - r->y) / 2;
    n->y = (l->x + l->y - r->x + r->y) / 2;
  }
}

// Here y is the sum of the branch lengths from the root, so countsteps must have run.
void phylopositions(nodeP root) {
  std::vector<nodeP> nodes;
  postorder(root, nodes);
  double level = 1;
  for (nodeP n : nodes) {
    if (isleaf(n))
      n->x = level++;
    else
      n->x = (n->left->x + n->right->x) / 2;
  }
  // Heights from the root down, parents before children.
  root->y = 0;
  // Postorder read backwards visits each parent before its children, so the parent's height is
  // ready.
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    nodeP n = *it;
    if (n != root) n->y = n->parent->y + n->branchlength;
  }
}

}  // namespace lumo
