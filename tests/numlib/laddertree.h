// Ladder (caterpillar) trees, the deepest a tree of n taxa can be: ((((1,2),3),4),...,n), every
// branch of length 1. Built and compared without recursion, as the code under test must be.
#pragma once

#include <string>

#include "numlib/trees.h"

namespace lumo::test {

inline nodeP laddertree(int leaves, int nchar = 0) {
  auto leaf = [nchar](int taxon) {
    nodeP n = newtreenode(taxon, nchar);
    n->branchlength = 1;
    return n;
  };
  nodeP root = leaf(1);
  for (int t = 2; t <= leaves; ++t) {
    nodeP join = newtreenode(0, nchar);
    join->branchlength = 1;
    join->left = root;
    join->right = leaf(t);
    root->parent = join->right->parent = join;
    root = join;
  }
  return root;
}

// The compact Newick text of laddertree(leaves), written out by hand from its shape.
inline std::string laddernewick(int leaves) {
  std::string text(leaves - 1, '(');
  text += "1:1";
  for (int t = 2; t <= leaves; ++t)
    text += ',' + std::to_string(t) + ":1):1";
  return text;
}

// True when the tree is laddertree(leaves) by shape, taxa and lengths, with its parents set.
inline bool isladder(const nodeT* root, int leaves) {
  const nodeT* n = root;
  for (int t = leaves; t >= 2; --t) {
    if (!n || !n->left || !n->right || n->right->left || n->right->taxon != t) return false;
    if (n->branchlength != 1 || n->right->branchlength != 1) return false;
    if (n->left->parent != n || n->right->parent != n) return false;
    n = n->left;
  }
  return n && !n->left && !n->right && n->taxon == 1 && n->branchlength == 1;
}

}  // namespace lumo::test
