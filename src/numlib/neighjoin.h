// Neighbour joining of a distance matrix into a rooted binary tree, rerooting on an outgroup leaf,
// the bootstrap of its rooted clades over resampled columns and its copy into the tree collection's
// records. Nothing here recurses over a tree's depth: a caterpillar of many
// thousand leaves is as safe as a balanced tree.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "numlib/arrays.h"
#include "numlib/trees.h"

namespace lumo::nj {

struct nodetype;
using nodetypeP = nodetype*;

struct nodetype {
  std::string name;  // row name of a leaf; "internal" for a join; "root" for the root
  Talphacolor color = opaqueblack;
  nodetypeP left = nullptr, right = nullptr, parent = nullptr;
  double r = 0;  // row sum of distances at the last join
  double lbranchlength = 0, rbranchlength = 0;
  double xpos = 0;              // position along the leaf axis of the drawing
  double numrep = 0;            // bootstrap replicates holding the node's clade
  std::int32_t nodesabove = 0;  // leaves below; 0 for a leaf
  std::int32_t index = 0;       // a leaf's row number 1..M; 0 for an inner node
};

// A leaf of row i.
nodetypeP newleaf(std::int32_t i, std::string name = {}, Talphacolor color = opaqueblack);
// Frees a tree, children first; root becomes null.
void freetree(nodetypeP& root);
void freetrees(std::vector<nodetypeP>& list);
// The nodes of a tree, children before their parent, left subtree first.
std::vector<nodetypeP> postorder(nodetypeP root);

// Joins the M nodes of list (in matrix order) on d[1..M][1..M] into the tree in root (freed first).
// d is consumed: it is shrunk in place at every join. outgroup 1..M roots the tree on the branch
// above the leaf at that list position; 0 roots it in the middle of the final branch. list is
// empty afterwards. Throws rangeerror when no pair can be chosen (every Q undefined). progress,
// when given, gets the share of the joining's work done (0 to 1) before each join; it may throw to
// end the joining, and list then holds the nodes not yet joined, each a tree of its own.
using joinprogress = std::function<void(double share)>;
void neighjoin(nodetypeP& root, std::vector<nodetypeP>& list, TarrayDD& d, std::int32_t M,
               std::int32_t outgroup, const joinprogress& progress = {});

// Replaces the tree in root by a copy rooted on the branch above the leaf outgroup, split in two
// equal halves; the old tree is freed.
void reroot(nodetypeP& root, nodetypeP outgroup);
// Recounts nodesabove in a subtree: a leaf 0, counting 1 towards its parent.
void setnodesabove(nodetypeP root);

// The bootstrap's clades: the taxon numbers of the leaves under one inner node.
struct bootgroupT {
  setofbyte16 taxa;
  nodetypeP belongstonode = nullptr;
};
// One group for every inner node of the tree, the root included, children's groups before their
// parent's; every node's numrep := 0.
std::vector<bootgroupT> bootmakegroups(nodetypeP root);
// Adds 1 to numrep of the node of the first group whose set equals that of an inner node of tree.
void bootcountgroups(nodetypeP tree, const std::vector<bootgroupT>& groups);

// The replicate's distances: false when they cannot be formed.
using replicatedistances = std::function<bool(const TarrayDD& replicate, TarrayDD& d)>;
// bootn replicates of data[1..M][1..N]: column j = 1..N in turn of each takes column Trunc(u N) + 1
// of data (u from the shared generator); each is joined with the same outgroup and its clades are
// counted into numrep of root's nodes. A replicate whose distances fail ends the bootstrap with
// false, the counts so far kept. progress, when given, gets the replicate under way (1..bootn) and
// the share of its joining done, first with share 0 before its columns are drawn; it may throw to
// end the bootstrap.
using bootprogress = std::function<void(std::int32_t replicate, double share)>;
bool clusterboot(const TarrayDD& data, std::int32_t M, std::int32_t N, std::int32_t bootn, nodetypeP root,
                 std::int32_t outgroup, const replicatedistances& distances,
                 const bootprogress& progress = {});
// Trunc(numrep x 100 / bootn).
std::int32_t bootsupport(const nodetype& node, std::int32_t bootn);

// The tree as a record of the tree collection: taxon = index, leafname = name, each child's
// branchlength its parent's left or right length, the root's 0; the tree's length 0.
nodeP copynode_nj(const nodetype* node);
treeP copytree_nj(const nodetype* root);

}  // namespace lumo::nj
