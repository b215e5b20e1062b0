// Agglomerative clustering into a binary dendrogram: paired group (average), single and complete
// linkage on a similarity matrix (larger is more alike; distances enter negated), Ward's method on
// the data, the stratigraphic and group constraints, and the reordering of a stratigraphic tree.
//
// The clustering routines work in stages: in each stage every pair of clusters that prefer each
// other joins, so one stage may join many pairs. The node record is shared with the bootstrap, the
// cophenetic correlation, the drawings and the tree export of the clustering window.
#pragma once

#include <bitset>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "numlib/arrays.h"

namespace lumo::linkage {

struct nodetype;
using nodetypeP = nodetype*;

struct nodetype {
  std::string name;                 // leaf: row (column) name; inner node: empty
  Talphacolor color = opaqueblack;  // leaf: row colour; inner node: its left child's (none under Ward)
  double level = 0;                 // leaf: the leaf level; inner node: the similarity its children join at
  double leftx = 0, rightx = 0;     // drawing positions of the two stems
  double ordpos = 0;                // stratigraphic position (row number of a leaf)
  nodetypeP left = nullptr, right = nullptr, parent = nullptr;
  std::int32_t indx = 0;               // leaf: its row (column) number, from 1
  std::int32_t numrep = 0;             // bootstrap count of the node's group
  std::int32_t nodesabove = 1;         // leaves in the subtree
  std::int32_t group = 0;              // row's group number, 0 when alone in it or once the group is complete
  std::int32_t groupn = 0;             // number of rows sharing the group number
  std::vector<std::int32_t> leaflist;  // leaf numbers under the node while it is a current cluster
};

enum class constraint { none, stratigraphic, groups };
enum class linkrule { average, single, complete };

// A leaf for item i: indx and ordpos i, leaflist {i}, nodesabove 1.
nodetypeP newleaf(std::int32_t i, double level);
// Frees every node of a tree, children before parents, without recursion; root becomes null.
void freetree(nodetypeP& root);
// Frees the trees of a working list and empties it.
void freetrees(std::vector<nodetypeP>& list);
// Nodes of a tree, children before their parent, left subtree first (no recursion).
std::vector<nodetypeP> postorder(nodetypeP root);

// The linkage value of clusters a and b over every pair (r of a, s of b) of their leaves, r in a's
// list order outermost: the mean of S[r][s], the largest (from -1e20) or the smallest (from 1e20).
// A NaN never wins a comparison, so single and complete linkage skip it.
double linkvalue(const TarrayDD& S, const nodetype& a, const nodetype& b, linkrule rule);

// Called with the steps done of the whole run between stages; it may throw to end the run, which
// frees every node it holds.
using linkprogress = std::function<void(double done, double total)>;

// The staged procedure of the three linkage methods. list holds the n leaves in item order; on
// return it is empty and root holds the tree, or is null with errflag 1 when a stage joined nothing.
// The values of the joined clusters come from those of their parts (the sum of the leaf pairs'
// similarities, their largest or their smallest), one value per pair when S is the same both ways,
// so single and complete linkage give the values of linkvalue bit for bit and paired group the
// same means but for the order of the additions. Each cluster keeps its best partner until one of
// the clusters it depends on changes.
void linkcluster(const TarrayDD& S, std::vector<nodetypeP>& list, linkrule rule, constraint c,
                 nodetypeP& root, std::int32_t& errflag, const linkprogress& progress = {});
inline void pairgroup3(const TarrayDD& S, std::vector<nodetypeP>& list, constraint c, nodetypeP& root,
                       std::int32_t& errflag) {
  linkcluster(S, list, linkrule::average, c, root, errflag);
}
inline void singlelink(const TarrayDD& S, std::vector<nodetypeP>& list, constraint c, nodetypeP& root,
                       std::int32_t& errflag) {
  linkcluster(S, list, linkrule::single, c, root, errflag);
}
inline void completelink(const TarrayDD& S, std::vector<nodetypeP>& list, constraint c, nodetypeP& root,
                         std::int32_t& errflag) {
  linkcluster(S, list, linkrule::complete, c, root, errflag);
}

// Within-group sum of squares of the items in a (and b when given) over variables 1..N of data,
// whose missing values the caller has filled. The two clusters are taken in the order of their
// first leaves, so W(a + b) and W(b + a) are the same number.
double wgss(const TarrayDD& data, std::int32_t N, const nodetype& a, const nodetype* b = nullptr);

// Ward's method on data[1..n][1..N] (list holds the n leaves in item order), missing values already
// filled. Same contract as linkcluster; the constraints do not apply while joining. The increases
// of two items are their W as wgss computes it; those of joined clusters follow by the update of
// the sums of squares, and a node's level is the square root of its parts' W plus their increase.
void ward(const TarrayDD& data, std::int32_t N, std::vector<nodetypeP>& list, nodetypeP& root,
          std::int32_t& errflag, const linkprogress& progress = {});

// The stratigraphic reordering: inner ordpos the mean of the children's; then no parent more alike
// than a child, and the child of the smaller ordpos on the left.
void set_tree_ordpos(nodetypeP root);
void fixconstraintree(nodetypeP root);

// The leaves of a tree from left to right (no recursion).
std::vector<nodetypeP> make_toplist(nodetypeP root);

// The cophenetic correlation: the Pearson correlation, over the pairs of rows i > j, of S[i][j]
// with the level of the lowest common ancestor of their leaves (leaf indx 1..M). False when either
// side is constant (including a single pair). Each inner node hands its level to every pair of
// (left leaf, right leaf) in one pass, so the cost is one visit per pair whatever the tree's depth.
bool cophenetic(const TarrayDD& S, nodetypeP root, std::int32_t M, double& r);

// The bootstrap's groups: the leaf numbers (indx, below 5120) under one inner node of the row tree.
using leafset = std::bitset<5120>;
struct bootgroupT {
  leafset taxa;
  nodetypeP belongstonode = nullptr;
};
// One record for every inner node of the tree, the root included, in post-order; every node's
// numrep := 0.
std::vector<bootgroupT> bootmakegroups(nodetypeP root);
// Adds 1 to numrep of the node of the first record whose set equals that of an inner node of tree.
// lookup maps each set of groups to its first record (bootlookup builds it).
using bootlookup = std::unordered_map<leafset, std::size_t>;
bootlookup makebootlookup(const std::vector<bootgroupT>& groups);
void bootcountgroups(nodetypeP tree, const std::vector<bootgroupT>& groups, const bootlookup& lookup);

// The bootstrap of the row tree root on data[1..M][1..N]: each replicate replaces column i = 1..N
// in turn by column Trunc(u N) + 1 of the original (u from the shared generator), and replicate()
// builds the tree of data as it then stands (null when it cannot: the bootstrap stops there, the
// counts so far kept), whose groups are counted into numrep of root's nodes. progress(r) runs
// before replicate r when r is a multiple of 100. data is the original again on every way out.
// False when a replicate failed.
bool clusterboot(TarrayDD& data, std::int32_t M, std::int32_t N, std::int32_t bootn, nodetypeP root,
                 const std::function<nodetypeP()>& replicate,
                 const std::function<void(std::int32_t)>& progress);

// A node's support in percent: Trunc(numrep x 100 / bootn), the product in integers.
std::int32_t bootsupport(const nodetype& node, std::int32_t bootn);

}  // namespace lumo::linkage
