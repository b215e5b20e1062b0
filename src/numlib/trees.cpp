#include "numlib/trees.h"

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

nodeP copysubtree(const nodeT* node) {
  if (!node) return nullptr;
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
  if (node->left) {
    copy->left = copysubtree(node->left);
    copy->left->parent = copy;
  }
  if (node->right) {
    copy->right = copysubtree(node->right);
    copy->right->parent = copy;
  }
  return copy;
}

void copytree(const treeT& tree, treeP& newtree) {
  newtree = new treeT;
  newtree->length = tree.length;
  newtree->root = copysubtree(tree.root);
}

void disposesubtree(nodeP node) {
  // A stack in place of recursion: a caterpillar tree is as deep as it has leaves.
  std::vector<nodeP> stack;
  if (node) stack.push_back(node);
  while (!stack.empty()) {
    nodeP n = stack.back();
    stack.pop_back();
    if (n->left) stack.push_back(n->left);
    if (n->right) stack.push_back(n->right);
    delete n;  // each shared array goes with the last node that refers to it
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
