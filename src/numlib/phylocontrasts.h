// Felsenstein's standardized independent contrasts of one character along a tree with branch
// lengths, taken pair by pair of sister leaves in the order of a search from the root.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "numlib/trees.h"

namespace lumo {

// A node that lacks a child is a leaf for the contrasts.
inline bool iscontrastleaf(const nodeT* n) { return !n->left || !n->right; }

// The nodes whose two children are both leaves, one at a time, as a search started at the root
// chooses them: visiting an inner node, it is chosen when both its children are leaves (replacing
// an earlier choice); otherwise, when nothing is chosen yet, its left child and then its right child
// are visited. So the choice is the first such node in pre-order, unless an ancestor of it that holds
// it on the left has such a node as its right child; the highest of those ancestors then gives its
// right child.
//
// Searching from the root every time is quadratic on a ladder tree, so the path from the root to the
// first choice is kept between calls: taking a node changes only its parent's part of that path.
class Tadjacentsearch {
public:
  explicit Tadjacentsearch(nodeP root) : root_(root) {}
  // The next node whose two children are leaves; null once the root is a leaf. Before the next call
  // the caller turns the node returned into a leaf (it removes both its children).
  nodeP findadjacent();

private:
  void descend(nodeP v);
  nodeP root_;
  nodeP last_ = nullptr;
  std::vector<nodeP> path_;      // from the root to the first choice in pre-order
  std::vector<nodeP> ancestor_;  // nodes of path_ going left whose right child is chosen first
  std::size_t next_ = 0;         // the first of ancestor_ not yet taken
};

// The contrasts (x_i - x_j)/sqrt(v_i + v_j) of every pair i, j (left, right) in the order found, on a
// working copy of tree: each leaf takes tipvalue(its taxon), and each pair is replaced by its parent
// as a leaf with the weighted mean of the two values and its branch lengthened by v_i v_j/(v_i + v_j).
// A tree of n leaves gives n - 1 contrasts. False, with no contrast, when a leaf's value is the
// missing value. The tree itself is never changed. Zero lengths divide by zero unchecked.
bool independentcontrasts(const treeT& tree, const std::function<double(std::int32_t taxon)>& tipvalue,
                          std::vector<double>& contrasts);

}  // namespace lumo
