#include "numlib/linkage.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <unordered_map>

#include <utility>
#include "numlib/randomgenerators.h"

namespace lumo::linkage {

namespace {

using i32 = std::int32_t;

constexpr double nolink = -1e20;      // below any linkage value a partner must beat
constexpr double margin = 1e-10;      // reciprocity tolerance of the linkage methods
constexpr double wardmargin = 1e-30;  // and of Ward's method

void release(std::vector<i32>& v) { std::vector<i32>().swap(v); }

// sum continued by S[r][s] over the rows r in [rbegin, rend), outermost, and the columns s in
// [sbegin, send), in that order. Kept out of line: inlined into the linker's large routines the
// running sum was given a stack slot, which puts a store and a load into every addition's chain.
[[gnu::noinline]] double continuesum(const TarrayDD& S, double sum, const i32* rbegin, const i32* rend,
                                     const i32* sbegin, const i32* send) {
  for (const i32* r = rbegin; r != rend; ++r) {
    const double* row = S[*r];
    for (const i32* s = sbegin; s != send; ++s)
      sum += row[*s];
  }
  return sum;
}

const i32* leavesbegin(const nodetype& a) { return a.leaflist.data(); }
const i32* leavesend(const nodetype& a) { return a.leaflist.data() + a.leaflist.size(); }

// The sum of S[r][s] over the leaves r of a, outermost, and s of b, in list order.
double pairsum(const TarrayDD& S, const nodetype& a, const nodetype& b) {
  return continuesum(S, 0, leavesbegin(a), leavesend(a), leavesbegin(b), leavesend(b));
}

nodetypeP joinnodes(nodetypeP left, nodetypeP right) {
  auto* node = new nodetype;
  node->left = left;
  node->right = right;
  left->parent = node;
  right->parent = node;
  node->nodesabove = left->nodesabove + right->nodesabove;
  return node;
}

void takeleaves(nodetypeP node) {
  node->leaflist.reserve(node->left->leaflist.size() + node->right->leaflist.size());
  node->leaflist = node->left->leaflist;
  node->leaflist.insert(node->leaflist.end(), node->right->leaflist.begin(), node->right->leaflist.end());
  release(node->left->leaflist);
  release(node->right->leaflist);
}

// The staged joining of the linkage methods. Clusters live in slots: a slot is a cluster's position
// in the first list, a joined node keeps its seeker's slot and its partner's slot falls empty, so the
// current list is the occupied slots in ascending order. t(j, p) holds L(Cp, Cj) of the current
// clusters; each one's best partner is kept until a cluster it depends on changes.
class stagedlinker {
public:
  stagedlinker(const TarrayDD& S, std::vector<nodetypeP>& list, linkrule rule, constraint c)
      : S_(S),
        rule_(rule),
        c_(c),
        n_(static_cast<i32>(list.size())),
        width_(static_cast<std::size_t>(n_) + 1) {
    cl_.assign(width_, nullptr);
    for (i32 i = 1; i <= n_; ++i) {
      cl_[i] = list[i - 1];
      alive_.push_back(i);
    }
    list.clear();
    T_.assign(width_ * width_, 0.0);
    // A leaf's list is itself, so the linkage of two leaves is their similarity put through the
    // method's own comparison (the mean of one value is that value).
    for (i32 j = 1; j <= n_; ++j)
      for (i32 p = 1; p <= n_; ++p)
        if (p != j) t(j, p) = leafvalue(S_[cl_[p]->indx][cl_[j]->indx]);
    best_.assign(width_, 0);
    bestval_.assign(width_, nolink);
    pos_.assign(width_, 0);
    isnew_.assign(width_, 0);
    mark_.assign(width_, 0);
    sz_.assign(width_, 1.0);
  }

  void run(nodetypeP& root, i32& errflag) {
    for (i32 x : alive_)
      rescan(x);
    while (alive_.size() >= 2) {
      if (!stage()) {
        errflag = 1;
        for (i32 x : alive_)
          freetree(cl_[x]);
        root = nullptr;
        return;
      }
    }
    root = alive_.empty() ? nullptr : cl_[alive_.front()];
  }

private:
  // Under paired group t holds the sums over the leaf pairs, from which a node's sums continue.
  double& t(i32 j, i32 p) { return T_[static_cast<std::size_t>(j) * width_ + p]; }
  // L(Cp, Cj).
  double link(i32 j, i32 p) { return rule_ == linkrule::average ? t(j, p) / (sz_[p] * sz_[j]) : t(j, p); }

  double leafvalue(double v) const {
    switch (rule_) {
    case linkrule::average:
      return 0.0 + v;  // as the sum over one pair gives it, signed zero included
    case linkrule::single:
      return v > nolink ? v : nolink;
    case linkrule::complete:
      return v < 1e20 ? v : 1e20;
    }
    return v;
  }

  bool better(double v, double than) const { return rule_ == linkrule::complete ? v < than : v > than; }

  bool admissible(i32 x, i32 q) const {
    if (c_ == constraint::groups) return cl_[x]->group == cl_[q]->group;
    if (c_ == constraint::stratigraphic) return std::abs(pos_[x] - pos_[q]) == 1;
    return true;
  }

  // The candidates of x in list order, calling f(q) for each.
  template <class F>
  void eachcandidate(i32 x, F f) {
    if (c_ == constraint::stratigraphic) {
      const i32 k = pos_[x];
      if (k > 0) f(alive_[k - 1]);
      if (k + 1 < static_cast<i32>(alive_.size())) f(alive_[k + 1]);
      return;
    }
    for (i32 q : alive_)
      if (q != x && admissible(x, q)) f(q);
  }

  void rescan(i32 x) {
    i32 b = 0;
    double f = nolink;
    eachcandidate(x, [&](i32 q) {
      const double v = link(x, q);
      if (v > f) {
        f = v;
        b = q;
      }
    });
    best_[x] = b;
    bestval_[x] = f;
  }

  bool refused(i32 partner, i32 j, double f) {
    if (best_[partner] != j) return bestval_[partner] > f + margin;
    bool found = false;
    eachcandidate(partner, [&](i32 q) {
      if (q != j && link(partner, q) > f + margin) found = true;
    });
    return found;
  }

  bool stage() {
    const i32 n = static_cast<i32>(alive_.size());
    for (i32 k = 0; k < n; ++k)
      pos_[alive_[k]] = k;
    if (c_ == constraint::stratigraphic)
      for (i32 x : alive_)
        rescan(x);
    std::vector<i32>& mark = mark_;
    i32 joins = 0;
    for (i32 k = 1; k < n; ++k) {
      const i32 j = alive_[k];
      if (mark[j] != 0) continue;
      const i32 partner = best_[j];
      if (partner == 0) continue;
      if (refused(partner, j, bestval_[j])) continue;
      if (mark[partner] == 0) {
        mark[j] = partner;
        mark[partner] = -j;
        ++joins;
      }
    }
    if (joins == 0) return false;

    // The next list; the new nodes' linkage values come from the clusters as they were.
    std::vector<i32> next, created;
    next.reserve(alive_.size() - joins);
    std::vector<std::pair<i32, i32>> children;  // old slots of the left and right child
    for (i32 p : alive_) {
      if (mark[p] < 0) continue;
      next.push_back(p);
      if (mark[p] > 0) {
        const i32 q = mark[p];
        nodetypeP node = joinnodes(cl_[p], cl_[q]);
        node->group = cl_[p]->group;
        node->groupn = cl_[p]->groupn;
        node->color = cl_[p]->color;
        node->level = link(q, p);
        if (node->nodesabove == node->groupn) node->group = 0;
        takeleaves(node);
        cl_[p] = node;
        cl_[q] = nullptr;
        sz_[p] = node->nodesabove;
        created.push_back(p);
        children.emplace_back(p, q);
      }
    }
    std::vector<i32> old = std::move(alive_);
    alive_ = std::move(next);
    updatelinks(created, children, mark);
    updatebest(created, mark);
    for (i32 p : old)
      mark[p] = 0;
    return true;
  }

  // The combined value of a cluster made of the old clusters outer (first argument) and inner, from
  // their kept values; false when equal values differ in sign (signed zeros), where the order of the
  // leaf pairs decides and the value is computed from the leaves.
  bool combined(const i32* outer, int no, const i32* inner, int ni, double& out) {
    double b = rule_ == linkrule::complete ? 1e20 : nolink;
    for (int a = 0; a < no; ++a)
      for (int c = 0; c < ni; ++c) {
        const double v = t(inner[c], outer[a]);
        if (better(v, b)) b = v;
      }
    for (int a = 0; a < no; ++a)
      for (int c = 0; c < ni; ++c) {
        const double v = t(inner[c], outer[a]);
        if (v == b && std::signbit(v) != std::signbit(b)) return false;
      }
    out = b;
    return true;
  }

  // The sums of the leaf pairs of the new node in slot k and cluster x, in both orders, from the
  // sums its left child had where the order of the pairs allows: kx over (x, k), xk over (k, x).
  void pairsums(i32 k, i32 x, double& kx, double& xk) {
    const nodetype& K = *cl_[k];
    const nodetype& X = *cl_[x];
    if (isnew_[x]) {
      kx = pairsum(S_, X, K);
      xk = pairsum(S_, K, X);
      return;
    }
    // K's leaves are its left child's followed by its right child's.
    const i32* rightbegin = leavesbegin(K) + K.left->nodesabove;
    xk =
        continuesum(S_, t(x, k) /* over (left, x) */, rightbegin, leavesend(K), leavesbegin(X), leavesend(X));
    if (X.leaflist.size() == 1)
      kx = continuesum(S_, t(k, x) /* over (x, left) */, leavesbegin(X), leavesend(X), rightbegin,
                       leavesend(K));
    else
      kx = pairsum(S_, X, K);
  }

  // Continues the sums of four single rows with the leaves of K's right child, in the order of the
  // leaf pairs: kx over (row, K), xk over (K, row). The four chains are independent, so they run
  // side by side.
  void rightsums(const nodetype& K, const i32 (&rows)[4], double (&kx)[4], double (&xk)[4]) {
    const double* x0 = S_[rows[0]];
    const double* x1 = S_[rows[1]];
    const double* x2 = S_[rows[2]];
    const double* x3 = S_[rows[3]];
    double k0 = kx[0], k1 = kx[1], k2 = kx[2], k3 = kx[3];
    double c0 = xk[0], c1 = xk[1], c2 = xk[2], c3 = xk[3];
    const i32* end = K.leaflist.data() + K.leaflist.size();
    for (const i32* r = K.leaflist.data() + K.left->nodesabove; r != end; ++r) {
      const double* row = S_[*r];
      k0 += x0[*r];
      k1 += x1[*r];
      k2 += x2[*r];
      k3 += x3[*r];
      c0 += row[rows[0]];
      c1 += row[rows[1]];
      c2 += row[rows[2]];
      c3 += row[rows[3]];
    }
    kx[0] = k0, kx[1] = k1, kx[2] = k2, kx[3] = k3;
    xk[0] = c0, xk[1] = c1, xk[2] = c2, xk[3] = c3;
  }

  void updatelinks(const std::vector<i32>& created, const std::vector<std::pair<i32, i32>>& children,
                   const std::vector<i32>& mark) {
    for (i32 k : created)
      isnew_[k] = 1;
    // The buffer is kept from stage to stage: a fresh one of this size would have every page of
    // it faulted in again at each stage.
    std::vector<value>& values = values_;
    values.clear();
    values.reserve(created.size() * alive_.size());
    for (std::size_t a = 0; a < created.size(); ++a) {
      const i32 k = created[a];
      const i32 kc[2] = {children[a].first, children[a].second};
      std::vector<i32> leaves;  // unchanged single rows, whose sums continue four at a time
      for (i32 x : alive_) {
        if (x == k || (isnew_[x] && x < k)) continue;  // a pair of new nodes is done once
        if (rule_ == linkrule::average && !isnew_[x] && cl_[x]->nodesabove == 1) {
          leaves.push_back(x);
          continue;
        }
        value v{k, x, 0, 0};
        bool exact = false;
        if (rule_ != linkrule::average) {
          i32 xc[2] = {x, 0};
          int nx = 1;
          if (isnew_[x]) {
            xc[1] = mark[x];
            nx = 2;
          }
          exact = combined(xc, nx, kc, 2, v.kx) && combined(kc, 2, xc, nx, v.xk);
        }
        if (rule_ == linkrule::average)
          pairsums(k, x, v.kx, v.xk);
        else if (!exact) {
          v.kx = linkvalue(S_, *cl_[x], *cl_[k], rule_);
          v.xk = linkvalue(S_, *cl_[k], *cl_[x], rule_);
        }
        values.push_back(v);
      }
      for (std::size_t b = 0; b < leaves.size(); b += 4) {
        i32 xs[4], rows[4];
        double kx[4], xk[4];
        for (int i = 0; i < 4; ++i) {
          xs[i] = leaves[std::min(b + i, leaves.size() - 1)];
          rows[i] = cl_[xs[i]]->indx;
          kx[i] = t(k, xs[i]);  // over (x, left)
          xk[i] = t(xs[i], k);  // over (left, x)
        }
        rightsums(*cl_[k], rows, kx, xk);
        for (std::size_t i = 0; i < 4 && b + i < leaves.size(); ++i)
          values.push_back({k, xs[i], kx[i], xk[i]});
      }
    }
    for (const value& v : values) {
      t(v.k, v.x) = v.kx;
      t(v.x, v.k) = v.xk;
    }
  }

  // Under single linkage a node is at least as alike to x as either child, so when x's best partner
  // went into a node, that node is the best of the clusters that stayed, unless it only ties and a
  // cluster before it in the list had the same value.
  bool singlesuccessor(i32 x, i32 b, const std::vector<i32>& mark) {
    if (rule_ != linkrule::single) return false;
    const i32 k = isnew_[b] ? b : -mark[b];
    if (!admissible(x, k)) return false;
    const double v = link(x, k);
    if (!(v > bestval_[x] || (v == bestval_[x] && k <= b))) return false;
    best_[x] = k;
    bestval_[x] = v;
    return true;
  }

  void updatebest(const std::vector<i32>& created, const std::vector<i32>& mark) {
    if (c_ != constraint::stratigraphic) {
      for (i32 x : alive_) {
        const i32 b = best_[x];
        if (isnew_[x] || (b != 0 && (isnew_[b] || mark[b] < 0))) {
          if (isnew_[x] || !singlesuccessor(x, b, mark)) {
            rescan(x);
            continue;
          }
        }
        for (i32 k : created) {
          if (!admissible(x, k)) continue;
          const double v = link(x, k);
          if (v > bestval_[x] || (best_[x] != 0 && v == bestval_[x] && k < best_[x])) {
            best_[x] = k;
            bestval_[x] = v;
          }
        }
      }
    }
    for (i32 k : created)
      isnew_[k] = 0;
  }

  struct value {
    i32 k, x;
    double kx, xk;  // t(k, x) = L(Cx, Ck) and t(x, k) = L(Ck, Cx)
  };

  const TarrayDD& S_;
  linkrule rule_;
  constraint c_;
  i32 n_;
  std::size_t width_;
  std::vector<nodetypeP> cl_;
  std::vector<double> T_;
  std::vector<i32> alive_, best_, pos_, mark_;
  std::vector<double> bestval_, sz_;
  std::vector<char> isnew_;
  std::vector<value> values_;
};

}  // namespace

nodetypeP newleaf(std::int32_t i, double level) {
  auto* leaf = new nodetype;
  leaf->indx = i;
  leaf->ordpos = i;
  leaf->level = level;
  leaf->leaflist = {i};
  return leaf;
}

std::vector<nodetypeP> postorder(nodetypeP root) {
  std::vector<nodetypeP> out, stack;
  if (!root) return out;
  // Node, right, left in reverse is left, right, node.
  stack.push_back(root);
  while (!stack.empty()) {
    nodetypeP n = stack.back();
    stack.pop_back();
    out.push_back(n);
    if (n->left) stack.push_back(n->left);
    if (n->right) stack.push_back(n->right);
  }
  std::reverse(out.begin(), out.end());
  return out;
}

void freetree(nodetypeP& root) {
  for (nodetypeP n : postorder(root))
    delete n;
  root = nullptr;
}

void freetrees(std::vector<nodetypeP>& list) {
  for (nodetypeP& n : list)
    freetree(n);
  list.clear();
}

double linkvalue(const TarrayDD& S, const nodetype& a, const nodetype& b, linkrule rule) {
  switch (rule) {
  case linkrule::average:
    return pairsum(S, a, b) /
           (static_cast<double>(a.leaflist.size()) * static_cast<double>(b.leaflist.size()));
  case linkrule::single: {
    double best = nolink;
    for (i32 r : a.leaflist) {
      const double* row = S[r];
      for (i32 s : b.leaflist)
        if (row[s] > best) best = row[s];
    }
    return best;
  }
  case linkrule::complete: {
    double best = 1e20;
    for (i32 r : a.leaflist) {
      const double* row = S[r];
      for (i32 s : b.leaflist)
        if (row[s] < best) best = row[s];
    }
    return best;
  }
  }
  return 0;
}

void linkcluster(const TarrayDD& S, std::vector<nodetypeP>& list, linkrule rule, constraint c,
                 nodetypeP& root, std::int32_t& errflag) {
  root = nullptr;
  if (list.empty()) return;
  stagedlinker(S, list, rule, c).run(root, errflag);
}

double wgss(const TarrayDD& data, std::int32_t N, const nodetype& a, const nodetype* b) {
  const nodetype* first = &a;
  const nodetype* second = b;
  if (b && b->leaflist.front() < a.leaflist.front()) std::swap(first, second);
  const double count = static_cast<double>(a.leaflist.size() + (b ? b->leaflist.size() : 0));
  double w = 0;
  for (i32 v = 1; v <= N; ++v) {
    double sum = 0;
    for (const nodetype* c : {first, second})
      if (c)
        for (i32 i : c->leaflist)
          sum += data[i][v];
    const double m = sum / count;
    for (const nodetype* c : {first, second})
      if (c)
        for (i32 i : c->leaflist) {
          const double d = data[i][v] - m;
          w += d * d;
        }
  }
  return w;
}

void ward(const TarrayDD& data, std::int32_t N, std::vector<nodetypeP>& list, nodetypeP& root,
          std::int32_t& errflag) {
  root = nullptr;
  // The current clusters in list order: those carried over keep their order, the nodes of a stage
  // follow in the order they were made.
  std::vector<nodetypeP> cur = std::move(list);
  list.clear();
  while (cur.size() >= 2) {
    const i32 n = static_cast<i32>(cur.size());
    std::vector<double> w(n);
    for (i32 k = 0; k < n; ++k)
      w[k] = wgss(data, N, *cur[k]);
    std::vector<char> merged(n, 0);
    std::vector<nodetypeP> created;
    for (i32 i = 0; i < n; ++i) {
      if (merged[i]) continue;
      i32 best = -1;
      double inc = 1e50;
      // Every cluster is a candidate, those merged in this stage included: when the nearest one is
      // already taken, Ci waits for the next stage, since joining its second nearest would not be
      // the Ward merge.
      for (i32 j = 0; j < n; ++j) {
        if (j == i) continue;
        const double v = wgss(data, N, *cur[i], cur[j]) - w[i] - w[j];
        if (v < inc) {
          best = j;
          inc = v;
        }
      }
      if (best < 0 || merged[best]) continue;
      bool refused = false;
      for (i32 q = 0; q < n && !refused; ++q) {
        if (q == i || q == best) continue;
        if (inc - wardmargin > wgss(data, N, *cur[best], cur[q]) - w[best] - w[q]) refused = true;
      }
      if (refused) continue;
      nodetypeP node = joinnodes(cur[i], cur[best]);
      node->color = 0;
      node->level = -std::sqrt(wgss(data, N, *cur[i], cur[best]));
      merged[i] = merged[best] = 1;
      created.push_back(node);
    }
    if (created.empty()) {
      // Nothing could join (every increase undefined or infinite): no tree.
      errflag = 1;
      freetrees(cur);
      return;
    }
    std::vector<nodetypeP> next;
    next.reserve(n - created.size());
    for (i32 k = 0; k < n; ++k)
      if (!merged[k]) next.push_back(cur[k]);
    for (nodetypeP node : created) {
      takeleaves(node);
      next.push_back(node);
    }
    cur = std::move(next);
  }
  root = cur.empty() ? nullptr : cur.front();
}

void set_tree_ordpos(nodetypeP root) {
  for (nodetypeP n : postorder(root))
    if (n->left) n->ordpos = (n->left->ordpos + n->right->ordpos) / 2;
}

void fixconstraintree(nodetypeP root) {
  for (nodetypeP n : postorder(root)) {
    if (!n->left) continue;
    n->level = std::min({n->level, n->left->level, n->right->level});
    if (n->left->ordpos > n->right->ordpos) std::swap(n->left, n->right);
  }
}

std::vector<nodetypeP> make_toplist(nodetypeP root) {
  std::vector<nodetypeP> leaves;
  for (nodetypeP node : postorder(root))
    if (!node->left) leaves.push_back(node);
  return leaves;
}

bool cophenetic(const TarrayDD& S, nodetypeP root, std::int32_t M, double& r) {
  r = 0;
  if (!root || M < 2) return false;
  // Post-order visits the leaves left to right, so each subtree covers one run of the leaf list:
  // an inner node's left leaves are [first, middle), its right leaves [middle, end).
  const std::vector<nodetypeP> order = postorder(root);
  std::unordered_map<const nodetype*, std::pair<std::int32_t, std::int32_t>> span;
  std::vector<const nodetype*> leaves;
  struct joint {
    double level;
    std::int32_t first, middle, end;
  };
  std::vector<joint> joints;
  for (nodetypeP node : order) {
    if (!node->left) {
      const auto k = static_cast<std::int32_t>(leaves.size());
      leaves.push_back(node);
      span[node] = {k, k + 1};
      continue;
    }
    const auto l = span.at(node->left), rt = span.at(node->right);
    span[node] = {l.first, rt.second};
    joints.push_back({node->level, l.first, rt.first, rt.second});
  }
  auto s = [&](std::int32_t x, std::int32_t y) {
    const std::int32_t i = leaves[static_cast<std::size_t>(x)]->indx,
                       j = leaves[static_cast<std::size_t>(y)]->indx;
    return i > j ? S.at(i, j) : S.at(j, i);
  };
  const double pairs = 0.5 * M * (M - 1.0);
  double sums = 0, sumc = 0;
  for (std::int32_t i = 2; i <= M; ++i)
    for (std::int32_t j = 1; j < i; ++j)
      sums += S.at(i, j);
  for (const joint& jt : joints)
    sumc += jt.level * (static_cast<double>(jt.middle - jt.first) * (jt.end - jt.middle));
  const double ms = sums / pairs, mc = sumc / pairs;
  double A = 0, B = 0, P = 0;
  for (const joint& jt : joints) {
    const double dc = jt.level - mc;
    for (std::int32_t x = jt.first; x < jt.middle; ++x)
      for (std::int32_t y = jt.middle; y < jt.end; ++y) {
        const double ds = s(x, y) - ms;
        A += ds * ds;
        B += dc * dc;
        P += ds * dc;
      }
  }
  if (A * B == 0) return false;
  r = P / std::sqrt(A * B);
  return true;
}

namespace {

// Calls visit(node, set) for every inner node of tree in post-order, set the leaf numbers under it.
// A stack of the sets of the subtrees done so far stands in for recursion.
template <class F>
void foreachgroup(nodetypeP tree, F visit) {
  std::vector<leafset> done;
  for (nodetypeP node : postorder(tree)) {
    if (!node->left) {
      done.emplace_back();
      done.back().set(static_cast<std::size_t>(node->indx));
      continue;
    }
    leafset right = std::move(done.back());
    done.pop_back();
    done.back() |= right;
    visit(node, done.back());
  }
}

}  // namespace

std::vector<bootgroupT> bootmakegroups(nodetypeP root) {
  std::vector<bootgroupT> groups;
  for (nodetypeP node : postorder(root))
    node->numrep = 0;
  foreachgroup(root, [&](nodetypeP node, const leafset& set) { groups.push_back({set, node}); });
  return groups;
}

bootlookup makebootlookup(const std::vector<bootgroupT>& groups) {
  bootlookup lookup;
  lookup.reserve(groups.size());
  for (std::size_t k = 0; k < groups.size(); ++k)
    lookup.emplace(groups[k].taxa, k);  // an equal set later in the list is never the first
  return lookup;
}

void bootcountgroups(nodetypeP tree, const std::vector<bootgroupT>& groups, const bootlookup& lookup) {
  foreachgroup(tree, [&](nodetypeP, const leafset& set) {
    if (const auto found = lookup.find(set); found != lookup.end())
      ++groups[found->second].belongstonode->numrep;
  });
}

bool clusterboot(TarrayDD& data, std::int32_t M, std::int32_t N, std::int32_t bootn, nodetypeP root,
                 const std::function<nodetypeP()>& replicate,
                 const std::function<void(std::int32_t)>& progress) {
  const std::vector<bootgroupT> groups = bootmakegroups(root);
  const bootlookup lookup = makebootlookup(groups);
  // The caller's matrix holds each replicate; the original goes back whatever way the loop ends.
  struct restore {
    TarrayDD& data;
    TarrayDD kept;
    ~restore() { data = std::move(kept); }
  } saved{data, data};
  const TarrayDD& kept = saved.kept;
  for (std::int32_t r = 1; r <= bootn; ++r) {
    if (r % 100 == 0 && progress) progress(r);
    for (std::int32_t i = 1; i <= N; ++i) {
      const auto k = static_cast<std::int32_t>(std::trunc(uniformrandom() * N)) + 1;
      for (std::int32_t row = 1; row <= M; ++row)
        data.at(row, i) = kept.at(row, k);
    }
    nodetypeP tree = replicate();
    if (!tree) return false;
    bootcountgroups(tree, groups, lookup);
    freetree(tree);
  }
  return true;
}

std::int32_t bootsupport(const nodetype& node, std::int32_t bootn) {
  return static_cast<std::int32_t>(std::trunc(node.numrep * 100 / static_cast<double>(bootn)));
}

}  // namespace lumo::linkage
