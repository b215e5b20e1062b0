// Small trees built node by node for the tests of the tree computations: a leaf of a taxon, the
// join of two subtrees, and a tree that frees itself.
#pragma once

#include <cstdint>

#include "numlib/trees.h"

namespace lumo::test {

inline nodeP leaf(std::int32_t taxon, double length) {
  nodeP n = newtreenode(taxon, 0);
  n->branchlength = length;
  return n;
}

inline nodeP join(nodeP l, nodeP r, double length) {
  nodeP n = newtreenode(0, 0);
  n->left = l;
  n->right = r;
  l->parent = r->parent = n;
  n->branchlength = length;
  return n;
}

struct ownedtree {
  explicit ownedtree(nodeP root) : t(new treeT{0, root}) {}
  ~ownedtree() { disposetree(t); }
  ownedtree(const ownedtree&) = delete;
  ownedtree& operator=(const ownedtree&) = delete;
  treeP t;
};

}  // namespace lumo::test
