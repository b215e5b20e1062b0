#include "numlib/phylocontrasts.h"

#include <cmath>
#include <memory>

#include "numlib/arrays.h"

namespace lumo {

namespace {

bool ischerry(const nodeT* n) {
  return !iscontrastleaf(n) && iscontrastleaf(n->left) && iscontrastleaf(n->right);
}

}  // namespace

// Goes down from the inner node v as the search does before anything is chosen: left while the left
// child is inner, else right, to the first node whose children are both leaves.
void Tadjacentsearch::descend(nodeP v) {
  while (!ischerry(v)) {
    path_.push_back(v);
    if (!iscontrastleaf(v->left)) {
      if (ischerry(v->right)) ancestor_.push_back(v);
      v = v->left;
    } else {
      v = v->right;
    }
  }
  path_.push_back(v);
}

nodeP Tadjacentsearch::findadjacent() {
  if (!last_) {
    if (!root_ || iscontrastleaf(root_)) return nullptr;
    descend(root_);
  } else if (next_ < ancestor_.size() && last_ == ancestor_[next_]->right) {
    // A right child taken leaves the path as it was; its ancestor holds no choice any more.
    ++next_;
  } else {
    // The end of the path was taken, which happens only once no ancestor holds a choice: its parent
    // is now either a pair of leaves itself or goes right into the part of the tree not yet seen.
    path_.pop_back();
    if (path_.empty()) return last_ = nullptr;
    nodeP p = path_.back();
    if (!ischerry(p)) {
      path_.pop_back();
      descend(p);
    }
  }
  last_ = next_ < ancestor_.size() ? ancestor_[next_]->right : path_.back();
  return last_;
}

bool independentcontrasts(const treeT& tree, const std::function<double(std::int32_t taxon)>& tipvalue,
                          std::vector<double>& contrasts) {
  contrasts.clear();
  treeP copy = nullptr;
  copytree(tree, copy);
  std::unique_ptr<treeT, treedisposer> owner(copy);
  if (!copy->root) return true;

  // The values of the leaves, by a walk with a stack of its own.
  std::vector<nodeP> stack{copy->root};
  while (!stack.empty()) {
    nodeP n = stack.back();
    stack.pop_back();
    if (iscontrastleaf(n)) {
      n->contchar = tipvalue(n->taxon);
      if (ismissing(n->contchar)) return false;
    } else {
      stack.push_back(n->right);
      stack.push_back(n->left);
    }
  }

  Tadjacentsearch search(copy->root);
  while (nodeP k = search.findadjacent()) {
    const nodeP i = k->left, j = k->right;
    const double xi = i->contchar, xj = j->contchar;
    const double vi = i->branchlength, vj = j->branchlength;
    contrasts.push_back((xi - xj) / std::sqrt(vi + vj));
    k->contchar = (xi / vi + xj / vj) / (1 / vi + 1 / vj);
    k->branchlength += vi * vj / (vi + vj);
    k->left = k->right = nullptr;
    disposesubtree(i);
    disposesubtree(j);
  }
  return true;
}

}  // namespace lumo
