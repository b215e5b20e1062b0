/*
 * Builds a rooted binary tree from a distance matrix by neighbour joining, can move its root onto
 * a leaf's branch, and counts how often its clades return when data columns are resampled.
 * neighjoin joins the pair with the smallest Q until two nodes are left, then lets reroot replace
 * the tree by a copy if an outgroup is given. clusterboot turns the reference tree into leaf sets,
 * builds one tree per replicate and adds matches to numrep of the reference nodes, which
 * bootsupport turns into a percentage. The groups point into the reference tree, so it must
 * outlive them. An inner node is taken to have both children.
 */
#include "numlib/neighjoin.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>
#include <limits>
#include <unordered_map>
#include <utility>

#include "numlib/randomgenerators.h"

namespace lumo::nj {

namespace {

// Mixes the parts in order, so equal sets give equal hashes, as the map in bootcountgroups
// requires.
struct sethash {
  std::size_t operator()(const setofbyte16& s) const noexcept {
    std::size_t h = 0;
    for (const auto& part : s)
      h = h * 1000003u ^ std::hash<std::bitset<256>>{}(part);
    return h;
  }
};

// A leaf counts 1 towards its parent.
std::int32_t leafcount(const nodetype* n) { return n->nodesabove == 0 ? 1 : n->nodesabove; }

// Branch lengths are stored in the parent, so child must have one: the root would dereference null
// here.
double& lengthabove(nodetypeP child) {
  nodetypeP p = child->parent;
  return p->left == child ? p->lbranchlength : p->rbranchlength;
}

}  // namespace

nodetypeP newleaf(std::int32_t i, std::string name, Talphacolor color) {
  auto* leaf = new nodetype;
  leaf->name = std::move(name);
  leaf->color = color;
  leaf->index = i;
  return leaf;
}

std::vector<nodetypeP> postorder(nodetypeP root) {
  std::vector<nodetypeP> out;
  if (!root) return out;
  std::vector<std::pair<nodetypeP, bool>> stack{{root, false}};
  while (!stack.empty()) {
    // An inner node passes through the stack twice: first to queue its children, then, with
    // expanded set, to be output after both. Right is pushed before left so that left is popped
    // first.
    auto [n, expanded] = stack.back();
    stack.pop_back();
    if (expanded || !n->left) {
      out.push_back(n);
      continue;
    }
    stack.push_back({n, true});
    stack.push_back({n->right, false});
    stack.push_back({n->left, false});
  }
  return out;
}

void freetree(nodetypeP& root) {
  std::vector<nodetypeP> stack;
  if (root) stack.push_back(root);
  while (!stack.empty()) {
    nodetypeP n = stack.back();
    stack.pop_back();
    // The child pointers must be read before the node is deleted.
    if (n->left) stack.push_back(n->left);
    if (n->right) stack.push_back(n->right);
    delete n;
  }
  root = nullptr;
}

void freetrees(std::vector<nodetypeP>& list) {
  for (nodetypeP& n : list)
    freetree(n);
  list.clear();
}

// Throughout the joining, list[i - 1] is the node of matrix row and column i, and just the block
// 1..n of d is live.
void neighjoin(nodetypeP& root, std::vector<nodetypeP>& list, TarrayDD& d, std::int32_t M,
               std::int32_t outgroup, const joinprogress& progress) {
  // The old tree goes before the arguments are checked, so it is lost even when rangeerror
  // follows.
  freetree(root);
  if (M < 2 || static_cast<std::int32_t>(list.size()) != M || d.length() <= M || d.width() <= M)
    throw rangeerror();
  // Kept as a pointer because positions in list shift with each join.
  const nodetypeP out =
      outgroup >= 1 && outgroup <= M ? list[static_cast<std::size_t>(outgroup - 1)] : nullptr;
  double* base = d.data();
  const std::ptrdiff_t stride = d.width();
  auto row = [&](std::int32_t i) { return base + i * stride; };
  std::vector<double> r(static_cast<std::size_t>(M) + 1), joined(static_cast<std::size_t>(M) + 1);
  // A symmetric matrix stays symmetric; its row sums are then its column sums, added in the same
  // order but for all rows at once.
  bool symmetric = true;
  // A NaN off the diagonal compares unequal to itself and so selects the row-by-row sums. One test
  // is enough for all rounds, since each join writes its new row and column with the same values.
  for (std::int32_t i = 1; i <= M && symmetric; ++i)
    for (std::int32_t j = 1; j < i; ++j)
      if (!(row(i)[j] == row(j)[i])) {
        symmetric = false;
        break;
      }
  std::int32_t n = M;
  // A join of n nodes costs about n^2: the work left is (n/M)^3 of the whole.
  const double whole = static_cast<double>(M) * M * M;
  // Stopping at two nodes also keeps the divisor n - 2 above 0. With M = 2 the loop is skipped.
  while (n > 2) {
    // Called before this round changes anything, so if it throws, list and the nodes are still
    // consistent. For M = 4 the second call, at n = 3, reports 1 - 27/64, about 0.58.
    if (progress) progress(1 - static_cast<double>(n) * n * n / whole);
    if (symmetric) {
      double* __restrict rs = r.data();
      for (std::int32_t i = 1; i <= n; ++i)
        rs[i] = 0;
      for (std::int32_t k = 1; k <= n; ++k) {
        const double* __restrict dk = row(k);
        for (std::int32_t i = 1; i <= n; ++i)
          rs[i] += dk[i];
      }
    } else {
      for (std::int32_t i = 1; i <= n; ++i) {
        const double* di = row(i);
        double s = 0;
        for (std::int32_t j = 1; j <= n; ++j)
          s += di[j];
        r[static_cast<std::size_t>(i)] = s;
      }
    }
    for (std::int32_t i = 1; i <= n; ++i)
      list[static_cast<std::size_t>(i - 1)]->r = r[static_cast<std::size_t>(i)];
    // The first pair in scan order wins among equal Q; a NaN never wins. A product with the
    // reciprocal screens the pairs: only one that may beat the best is divided exactly.
    const double denom = n - 2, inv = 1 / denom;
    // Relative margin for the rounding difference between multiplying by inv and dividing by
    // denom. It is subtracted from the approximate Q, so a pair is skipped only when even that
    // lower bound fails to beat best.
    constexpr double slack = 8 * std::numeric_limits<double>::epsilon();
    double best = 2147483647.0;
    std::int32_t bi = 0, bj = 0;
    for (std::int32_t i = 1; i <= n; ++i) {
      const double* di = row(i);
      const double ri = r[static_cast<std::size_t>(i)];
      for (std::int32_t j = 1; j < i; ++j) {
        const double sum = ri + r[static_cast<std::size_t>(j)];
        const double scaled = sum * inv;
        const double approx = di[j] - scaled;
        if (!(approx - slack * (std::abs(di[j]) + std::abs(scaled)) < best)) continue;
        const double q = di[j] - sum / denom;
        if (q < best) {
          best = q;
          bi = i;
          bj = j;
        }
      }
    }
    // bi is still 0 when no Q was below the starting value of best. Nothing has been joined in
    // this round, so the caller can still free the nodes through list.
    if (bi == 0) throw rangeerror();
    const double dij = row(bi)[bj];
    auto* node = new nodetype;
    node->name = "internal";
    node->left = list[static_cast<std::size_t>(bi - 1)];
    node->right = list[static_cast<std::size_t>(bj - 1)];
    node->nodesabove = leafcount(node->left) + leafcount(node->right);
    // Half the distance, shifted towards the node with the larger row sum. With n = 5, dij = 5 and
    // row sums 34 and 31, lb = 2.5 + 3/6 = 3 and rb = 2.
    double lb = dij / 2 + (r[static_cast<std::size_t>(bi)] - r[static_cast<std::size_t>(bj)]) / (2 * denom);
    double rb = dij - lb;
    // The sum stays d(i, j) where it can.
    if (lb < 0) {
      rb += lb;
      lb = 0;
    } else if (rb < 0) {
      lb += rb;
      rb = 0;
    }
    // A negative d(i, j) leaves both below 0.
    node->lbranchlength = std::max(lb, 0.0);
    node->rbranchlength = std::max(rb, 0.0);
    node->left->parent = node;
    node->right->parent = node;
    // Distances to the new node, which must be computed before the shrinking overwrites rows bi
    // and bj. Distances 10 and 9 with dij = 5 give 7. The entries for bi and bj themselves are
    // never read, as shift steps over them.
    for (std::int32_t k = 1; k <= n; ++k)
      joined[static_cast<std::size_t>(k)] = (row(bi)[k] + row(bj)[k] - dij) / 2;
    // Shrink in place, j < i: the kept rows and columns move up or left by 0, 1 or 2 places, never
    // down, so moving them in increasing order reads each value before it is overwritten.
    const std::int32_t lo = bj, hi = bi, last = n - 1;
    // Maps a new index to the old one it comes from. With n = 6, lo = 2 and hi = 4, the new
    // indices 1, 2, 3, 4 read from 1, 3, 5, 6.
    auto shift = [&](std::int32_t a) -> std::int32_t { return a < lo ? a : a < hi - 1 ? a + 1 : a + 2; };
    for (std::int32_t a = 1; a < last; ++a) {
      const double* src = row(shift(a));
      double* dst = row(a);
      // Columns 1 .. lo - 1 stay where they are; the next two stretches close the gaps.
      if (src != dst) std::memmove(dst + 1, src + 1, sizeof(double) * static_cast<std::size_t>(lo - 1));
      // For rows above lo the source and destination are the same row and the stretches can
      // overlap, hence memmove. Adjacent lo and hi make this length 0.
      std::memmove(dst + lo, src + lo + 1, sizeof(double) * static_cast<std::size_t>(hi - lo - 1));
      std::memmove(dst + hi - 1, src + hi + 1, sizeof(double) * static_cast<std::size_t>(n - hi));
    }
    // The new node takes index n - 1. This has to wait for the shift, because that row and column
    // may hold values that were still to be moved.
    for (std::int32_t a = 1; a < last; ++a) {
      const double v = joined[static_cast<std::size_t>(shift(a))];
      row(a)[last] = v;
      row(last)[a] = v;
    }
    row(last)[last] = 0;
    // The higher position goes first, so that bj - 1 is still right for the second erase.
    // Appending the new node then matches its place as the last row.
    list.erase(list.begin() + (bi - 1));
    list.erase(list.begin() + (bj - 1));
    list.push_back(node);
    --n;
  }
  auto* top = new nodetype;
  top->name = "root";
  top->left = list[0];
  top->right = list[1];
  // The two remaining nodes are joined by a single branch, and the root is put at its middle.
  top->lbranchlength = top->rbranchlength = row(1)[2] / 2;
  top->nodesabove = M;
  top->left->parent = top;
  top->right->parent = top;
  // Drops the pointers without freeing: the nodes now belong to the tree.
  list.clear();
  root = top;
  // This frees every node built above, so leaf pointers the caller kept from list are dangling
  // once an outgroup was used.
  if (out) reroot(root, out);
}

// outgroup must be a leaf of the tree in root; if it has no parent, nothing changes. Pointers into
// the old tree are invalid afterwards. Copied nodes start with default xpos, r and numrep.
void reroot(nodetypeP& root, nodetypeP outgroup) {
  if (!root || !outgroup || !outgroup->parent) return;
  const nodetypeP old = root;
  const double finalbranch = old->lbranchlength + old->rbranchlength;
  // The length of the branch between a node and its parent, the old root's two halves as one.
  auto above = [&](nodetypeP node) { return node->parent == old ? finalbranch : lengthabove(node); };

  auto* top = new nodetype;
  top->name = "root";
  top->left = newleaf(outgroup->index, outgroup->name, outgroup->color);
  top->left->parent = top;
  top->lbranchlength = top->rbranchlength = above(outgroup) / 2;

  // Each task copies the part of the old tree reached from caller through node into *slot.
  struct task {
    nodetypeP node, caller, parentcopy;
    nodetypeP* slot;
  };
  // The slots point into nodes allocated one by one, so they stay valid while the stack grows.
  std::vector<task> stack{{outgroup->parent, outgroup, top, &top->right}};
  while (!stack.empty()) {
    task t = stack.back();
    stack.pop_back();
    if (t.node == old) {
      // The old root is not copied: the way goes on into its other child.
      const nodetypeP other = old->left == t.caller ? old->right : old->left;
      // The old root is the parent of other, so with it as caller the copy goes downwards from
      // there.
      t.caller = old;
      t.node = other;
    }
    nodetypeP n = t.node;
    nodetypeP copy;
    if (!n->left) {
      copy = newleaf(n->index, n->name, n->color);
    } else {
      copy = new nodetype;
      copy->name = n->name;
      // Reached from its parent, a node keeps its orientation and both lengths.
      if (t.caller == n->parent) {
        copy->lbranchlength = n->lbranchlength;
        copy->rbranchlength = n->rbranchlength;
        stack.push_back({n->right, n, copy, &copy->right});
        stack.push_back({n->left, n, copy, &copy->left});
      } else {
        // Reached from a child, the node is turned over: its other child becomes the left one and
        // its former parent the right one, at the length of the branch that joined them.
        const nodetypeP other = n->left == t.caller ? n->right : n->left;
        copy->lbranchlength = other == n->left ? n->lbranchlength : n->rbranchlength;
        copy->rbranchlength = above(n);
        stack.push_back({n->parent, n, copy, &copy->right});
        stack.push_back({other, n, copy, &copy->left});
      }
    }
    copy->parent = t.parentcopy;
    *t.slot = copy;
  }
  // The turned nodes have different leaves below them, so counts are taken afresh. The old tree
  // can be freed only now, since the copying reads it throughout.
  setnodesabove(top);
  freetree(root);
  root = top;
}

void setnodesabove(nodetypeP root) {
  // Post-order guarantees that both children's counts are already renewed when leafcount reads
  // them.
  for (nodetypeP n : postorder(root))
    n->nodesabove = n->left ? leafcount(n->left) + leafcount(n->right) : 0;
}

namespace {

// The leaf sets of the inner nodes of a tree in post-order, each handed to visit.
template <class F>
void innersets(nodetypeP root, F&& visit) {
  std::vector<setofbyte16> stack;
  for (nodetypeP n : postorder(root)) {
    if (!n->left) {
      setofbyte16 s{};
      includeset16(s, n->index);
      stack.push_back(s);
      continue;
    }
    // The stack holds one set for each finished subtree not yet merged, so the top two belong to
    // the right and left child of n. The union is built in the left one's place and becomes the
    // set of n.
    setofbyte16 right = std::move(stack.back());
    stack.pop_back();
    setofbyte16& left = stack.back();
    for (std::size_t k = 0; k < left.size(); ++k)
      left[k] |= right[k];
    // The set is overwritten by later merges, so visit must copy what it wants to keep.
    visit(n, left);
  }
}

}  // namespace

std::vector<bootgroupT> bootmakegroups(nodetypeP root) {
  std::vector<bootgroupT> groups;
  for (nodetypeP n : postorder(root))
    n->numrep = 0;
  innersets(root, [&](nodetypeP n, const setofbyte16& s) { groups.push_back({s, n}); });
  return groups;
}

void bootcountgroups(nodetypeP tree, const std::vector<bootgroupT>& groups) {
  std::unordered_map<setofbyte16, std::size_t, sethash> first;
  for (std::size_t k = 0; k < groups.size(); ++k)
    first.emplace(groups[k].taxa, k);
  innersets(tree, [&](nodetypeP, const setofbyte16& s) {
    if (auto it = first.find(s); it != first.end()) groups[it->second].belongstonode->numrep += 1;
  });
}

bool clusterboot(const TarrayDD& data, std::int32_t M, std::int32_t N, std::int32_t bootn, nodetypeP root,
                 std::int32_t outgroup, const replicatedistances& distances, const bootprogress& progress) {
  const std::vector<bootgroupT> groups = bootmakegroups(root);
  TarrayDD replicate(M + 1, N + 1);
  for (std::int32_t b = 1; b <= bootn; ++b) {
    if (progress) progress(b, 0);
    for (std::int32_t j = 1; j <= N; ++j) {
      // One column is drawn for all rows, with replacement. u must be below 1 to stay within 1..N:
      // with N = 10, u = 0.37 gives column 4.
      const auto c = static_cast<std::int32_t>(std::trunc(uniformrandom() * N)) + 1;
      for (std::int32_t i = 1; i <= M; ++i)
        replicate.at(i, j) = data.at(i, c);
    }
    std::vector<nodetypeP> leaves;
    leaves.reserve(static_cast<std::size_t>(M));
    for (std::int32_t i = 1; i <= M; ++i)
      leaves.push_back(newleaf(i));
    nodetypeP tree = nullptr;
    try {
      TarrayDD d;
      if (!distances(replicate, d)) {
        freetrees(leaves);
        return false;
      }
      joinprogress joining;
      if (progress) joining = [&progress, b](double share) { progress(b, share); };
      // Clades are compared as rooted leaf sets, so the replicate must be rooted by the same rule
      // as the reference tree.
      neighjoin(tree, leaves, d, M, outgroup, joining);
    } catch (...) {
      // neighjoin empties leaves when it succeeds. If it throws while joining, leaves holds the
      // leaves and partial trees left over, which are freed here.
      freetrees(leaves);
      throw;
    }
    bootcountgroups(tree, groups);
    freetree(tree);
  }
  return true;
}

std::int32_t bootsupport(const nodetype& node, std::int32_t bootn) {
  // numrep is a double, so the division keeps its fraction until Trunc: 2 of 3 replicates give 66.
  // bootn must not be 0.
  return static_cast<std::int32_t>(std::trunc(node.numrep * 100 / bootn));
}

// Reads the source without changing it and returns new nodes. Each task carries the branch length
// from the parent, because the target records keep it in the child.
nodeP copynode_nj(const nodetype* node) {
  if (!node) return nullptr;
  struct task {
    const nodetype* node;
    nodeP parent;
    double length;
    nodeP* slot;
  };
  nodeP top = nullptr;
  std::vector<task> stack{{node, nullptr, 0.0, &top}};
  while (!stack.empty()) {
    const task t = stack.back();
    stack.pop_back();
    auto* copy = new nodeT;
    copy->taxon = t.node->index;
    copy->leafname = t.node->name;
    copy->branchlength = t.length;
    copy->parent = t.parent;
    *t.slot = copy;
    if (t.node->left) {
      stack.push_back({t.node->right, copy, t.node->rbranchlength, &copy->right});
      stack.push_back({t.node->left, copy, t.node->lbranchlength, &copy->left});
    }
  }
  return top;
}

treeP copytree_nj(const nodetype* root) {
  auto* tree = new treeT;
  tree->length = 0;
  tree->root = copynode_nj(root);
  return tree;
}

}  // namespace lumo::nj
