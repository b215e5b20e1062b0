// Binary phylogenetic trees as the tree readers, neighbour joining and parsimony build them, and
// the bit sets of taxon numbers used with them.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "numlib/arrays.h"

namespace lumo {

// 0 .. 511: taxa 0 to 255 in the first set, t from 256 to 511 is member t - 256 of the second.
using setofbyte2 = std::array<std::bitset<256>, 2>;
// 0 .. 4095: member e is bit e mod 256 of set e div 256.
using setofbyte16 = std::array<std::bitset<256>, 16>;

void clearset16(setofbyte16& s);
bool inset16(std::int32_t e, const setofbyte16& s);
void includeset16(setofbyte16& s, std::int32_t e);  // e outside 0 .. 4095 is ignored

// A per-character array of a node (element 0 unused). Copies of a node refer to the same storage,
// so a write through one is seen by all; it is freed with the last node that refers to it.
template <class T>
class Tsharedarray {
public:
  Tsharedarray() = default;
  explicit Tsharedarray(std::ptrdiff_t len) : p_(std::make_shared<Tarray<T>>(len)) {}

  std::ptrdiff_t length() const { return p_ ? p_->length() : 0; }
  std::ptrdiff_t high() const { return length() - 1; }
  T& operator[](std::ptrdiff_t i) noexcept { return (*p_)[i]; }
  const T& operator[](std::ptrdiff_t i) const noexcept { return (*p_)[i]; }
  T& at(std::ptrdiff_t i) {
    if (!p_) throw rangeerror();
    return p_->at(i);
  }
  const T& at(std::ptrdiff_t i) const {
    if (!p_) throw rangeerror();
    return p_->at(i);
  }
  // How many nodes refer to the storage.
  long refcount() const { return p_.use_count(); }

private:
  std::shared_ptr<Tarray<T>> p_;
};

struct nodeT;
using nodeP = nodeT*;

struct nodeT {
  nodeP left = nullptr;    // null at a leaf
  nodeP right = nullptr;   // null at a leaf
  nodeP parent = nullptr;  // null at the root
  std::int32_t taxon = 0;  // data row of a leaf, counted from 1
  std::int32_t deltasteps = 0;
  setofbyte2 taxa{};                   // the taxa of the leaves below the node
  Tsharedarray<std::uint32_t> states;  // per character: bit s set for state s
  Tsharedarray<std::uint8_t> lostate;  // per character: lower state of an ordered character
  Tsharedarray<std::uint8_t> histate;  // per character: upper state of an ordered character
  double x = 0;
  double y = 0;
  Tsharedarray<bool> misschar;  // per character: the state is unknown
  bool evaluated = false;
  bool isroot = false;
  double oldestfad = 0;
  double contchar = 0;
  double branchlength = 0;
  double sum = 0;
  std::string leafname;  // UTF-8
};

struct treeT {
  std::int32_t length = 0;  // steps, 0 for trees read from files
  nodeP root = nullptr;
};
using treeP = treeT*;

// A list of trees that owns them, as the tree collection.
using Ttreelist = std::vector<treeP>;

// The four per-character arrays get nchar + 1 elements, all 0 or false.
nodeP newtreenode(std::int32_t taxon, std::int32_t nchar);
// The copy shares the per-character arrays with the source; x, y, oldestfad and sum start at 0,
// and the copy's parent is null. Null gives null.
nodeP copysubtree(const nodeT* node);
void copytree(const treeT& tree, treeP& newtree);
void disposesubtree(nodeP node);  // null is ignored
void disposetree(treeP tree);     // null is ignored
// Lets a std::unique_ptr own a tree.
struct treedisposer {
  void operator()(treeP t) const { disposetree(t); }
};
// The nodes without a left child under root; 0 for null.
std::int32_t countleaves(const nodeT* root);
// Disposes every tree in list order, then the list itself; null is ignored.
void disposetreelist(Ttreelist* list);

// A binary tree taken node by node in the order a Newick text gives them, with a heap stack of the
// inner nodes still open instead of recursion: a ladder tree nests as deep as it has taxa. Each node
// is linked to its parent as it is added, so a reading that stops part way frees everything read
// so far when the object goes, unless the finished tree was released.
class Ttreereading {
public:
  explicit Ttreereading(nodeP parent) : parent_(parent) {}
  ~Ttreereading() { disposesubtree(root_); }
  Ttreereading(const Ttreereading&) = delete;
  Ttreereading& operator=(const Ttreereading&) = delete;

  // How many inner nodes are open: the depth of the next node.
  std::size_t depth() const { return open_.size(); }
  // Links node as the next branch of the innermost open node (the root at first); an inner node
  // stays open until its two branches are in.
  void add(nodeP node, bool inner);
  // The innermost open node once both its branches are in, taken off the stack; null while none is.
  nodeP completed();
  bool finished() const { return root_ && open_.empty(); }
  nodeP release() {
    nodeP root = root_;
    root_ = nullptr;
    return root;
  }

private:
  nodeP parent_;
  nodeP root_ = nullptr;
  std::vector<nodeP> open_;
};

}  // namespace lumo
