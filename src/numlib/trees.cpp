#include "numlib/trees.h"

#include <vector>

namespace lumo {

void clearset16(setofbyte16& s) {
  for (auto& part : s)
    part.reset();
}

bool inset16(std::int32_t e, const setofbyte16& s) {
  if (e < 0 || e > 4095) return false;
  return s[e / 256].test(e % 256);
}

void includeset16(setofbyte16& s, std::int32_t e) {
  if (e < 0 || e > 4095) return;
  s[e / 256].set(e % 256);
}

nodeP newtreenode(std::int32_t taxon, std::int32_t nchar) {
  auto* node = new nodeT;
  node->taxon = taxon;
  node->states = Tsharedarray<std::uint32_t>(nchar + 1);
  node->lostate = Tsharedarray<std::uint8_t>(nchar + 1);
  node->histate = Tsharedarray<std::uint8_t>(nchar + 1);
  node->misschar = Tsharedarray<bool>(nchar + 1);
  return node;
}

namespace {

nodeP copynode(const nodeT* node) {
  auto* copy = new nodeT;
  copy->states = node->states;
  copy->misschar = node->misschar;
  copy->lostate = node->lostate;
  copy->histate = node->histate;
  copy->taxa = node->taxa;
  copy->taxon = node->taxon;
  copy->evaluated = node->evaluated;
  copy->isroot = node->isroot;
  copy->deltasteps = node->deltasteps;
  copy->branchlength = node->branchlength;
  copy->contchar = node->contchar;
  copy->leafname = node->leafname;
  return copy;
}

}  // namespace

// Trees read from files can be ladders as deep as they have taxa, so every walk here keeps its
// own stack on the heap instead of recursing.
nodeP copysubtree(const nodeT* node) {
  if (!node) return nullptr;
  nodeP root = copynode(node);
  struct pending {
    const nodeT* from;
    nodeP to;
  };
  std::vector<pending> stack{{node, root}};
  try {
    while (!stack.empty()) {
      pending p = stack.back();
      stack.pop_back();
      // Each child is linked before its own children are copied, so a failed allocation leaves
      // one tree that disposesubtree frees whole.
      if (p.from->left) {
        p.to->left = copynode(p.from->left);
        p.to->left->parent = p.to;
        stack.push_back({p.from->left, p.to->left});
      }
      if (p.from->right) {
        p.to->right = copynode(p.from->right);
        p.to->right->parent = p.to;
        stack.push_back({p.from->right, p.to->right});
      }
    }
  } catch (...) {
    disposesubtree(root);
    throw;
  }
  return root;
}

void copytree(const treeT& tree, treeP& newtree) {
  newtree = new treeT;
  newtree->length = tree.length;
  newtree->root = copysubtree(tree.root);
}

void disposesubtree(nodeP node) {
  // Rotating each left branch up until a node has none lets the walk free nodes one by one with no
  // stack at all, so disposal cannot fail for want of memory however deep the tree.
  while (node) {
    if (nodeP left = node->left) {
      node->left = left->right;
      left->right = node;
      node = left;
    } else {
      nodeP next = node->right;
      delete node;  // each shared array goes with the last node that refers to it
      node = next;
    }
  }
}

std::int32_t countleaves(const nodeT* root) {
  std::int32_t count = 0;
  std::vector<const nodeT*> stack;
  if (root) stack.push_back(root);
  while (!stack.empty()) {
    const nodeT* n = stack.back();
    stack.pop_back();
    if (!n->left) {
      ++count;
      continue;
    }
    stack.push_back(n->left);
    if (n->right) stack.push_back(n->right);
  }
  return count;
}

void Ttreereading::add(nodeP node, bool inner) {
  if (open_.empty()) {
    node->parent = parent_;
    root_ = node;
  } else {
    nodeP up = open_.back();
    node->parent = up;
    (up->left ? up->right : up->left) = node;
  }
  if (inner) open_.push_back(node);
}

nodeP Ttreereading::completed() {
  if (open_.empty() || !open_.back()->right) return nullptr;
  nodeP done = open_.back();
  open_.pop_back();
  return done;
}

void disposetree(treeP tree) {
  if (!tree) return;
  disposesubtree(tree->root);
  delete tree;
}

void disposetreelist(Ttreelist* list) {
  if (!list) return;
  for (treeP tree : *list)
    disposetree(tree);
  delete list;
}

}  // namespace lumo
