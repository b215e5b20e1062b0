/*
 * Exercises the life cycle of tree nodes, from creation through copying to disposal, and the sets
 * of 0 to 4095 stored in sixteen parts. Copying makes new nodes but shares the per-character
 * arrays, so several tests keep an extra reference to one array and read its count to see whether
 * nodes were really freed. Trees built here own their nodes through raw pointers, so each test
 * must dispose of what it creates. The last test uses trees deep enough to exhaust the stack if
 * copying or freeing recursed once per level.
 */
#include <gtest/gtest.h>

#include "laddertree.h"
#include "numlib/trees.h"

using namespace lumo;

namespace test_trees {

// (A:0.5, B:0.25):1 with a state written into each leaf.
nodeP threenodes() {
  // The second argument is the highest array index, here 3. Fields a copy must carry over (names,
  // branch lengths, taxa, states) and work values it must reset (x, sum, y, oldestfad) both get
  // non-zero contents, so that either mistake shows.
  nodeP root = newtreenode(0, 3);
  root->branchlength = 1;
  root->isroot = true;
  root->x = 3;
  root->sum = 4;
  root->left = newtreenode(1, 3);
  root->right = newtreenode(2, 3);
  // A new node has a null parent, so both directions of each link are set by hand.
  root->left->parent = root;
  root->right->parent = root;
  root->left->leafname = "A";
  root->left->branchlength = 0.5;
  root->right->leafname = "B b";
  root->right->branchlength = 0.25;
  root->left->states[2] = 6;
  root->right->taxa[1].set(3);
  root->right->y = 7;
  root->right->oldestfad = 8;
  return root;
}

TEST(trees, newtreenode) {
  nodeP n = newtreenode(5, 3);
  EXPECT_EQ(n->taxon, 5);
  // Index 0 is included: a highest index of 3 gives 4 elements, and the checked access at(4) is
  // the first that throws.
  ASSERT_EQ(n->states.length(), 4);
  ASSERT_EQ(n->lostate.length(), 4);
  ASSERT_EQ(n->histate.length(), 4);
  ASSERT_EQ(n->misschar.length(), 4);
  for (int j = 0; j <= 3; ++j) {
    EXPECT_EQ(n->states[j], 0u);
    EXPECT_EQ(n->lostate[j], 0);
    EXPECT_EQ(n->histate[j], 0);
    EXPECT_FALSE(n->misschar[j]);
  }
  EXPECT_THROW(n->states.at(4), rangeerror);
  EXPECT_EQ(n->left, nullptr);
  EXPECT_EQ(n->right, nullptr);
  EXPECT_EQ(n->parent, nullptr);
  EXPECT_TRUE(n->taxa[0].none() && n->taxa[1].none());
  EXPECT_FALSE(n->evaluated);
  EXPECT_FALSE(n->isroot);
  EXPECT_EQ(n->deltasteps, 0);
  for (double v : {n->branchlength, n->sum, n->x, n->y, n->oldestfad, n->contchar})
    EXPECT_EQ(v, 0);
  EXPECT_TRUE(n->leafname.empty());
  disposesubtree(n);
}

TEST(trees, copysharesthearraysandresetsworkvalues) {
  // The treeT itself is a local, with only its nodes on the heap, so it is released through
  // disposesubtree(source.root). The copy is allocated by copytree and goes through disposetree.
  treeT source{7, threenodes()};
  treeP copy = nullptr;
  copytree(source, copy);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->length, 7);
  nodeP r = copy->root;
  ASSERT_NE(r, source.root);
  ASSERT_NE(r->left, nullptr);
  ASSERT_NE(r->right, nullptr);
  EXPECT_NE(r->left, source.root->left);
  EXPECT_EQ(r->parent, nullptr);
  EXPECT_EQ(r->left->parent, r);
  EXPECT_EQ(r->right->parent, r);
  EXPECT_TRUE(r->isroot);
  EXPECT_EQ(r->branchlength, 1);
  EXPECT_EQ(r->left->leafname, "A");
  EXPECT_EQ(r->left->taxon, 1);
  EXPECT_EQ(r->left->branchlength, 0.5);
  EXPECT_EQ(r->right->leafname, "B b");
  EXPECT_EQ(r->right->branchlength, 0.25);
  EXPECT_TRUE(r->right->taxa[1].test(3));
  EXPECT_EQ(r->x, 0);
  EXPECT_EQ(r->sum, 0);
  EXPECT_EQ(r->right->y, 0);
  EXPECT_EQ(r->right->oldestfad, 0);

  // One storage seen through both trees.
  EXPECT_EQ(r->left->states[2], 6u);
  r->left->states[3] = 9;
  EXPECT_EQ(source.root->left->states[3], 9u);
  source.root->right->misschar[1] = true;
  EXPECT_TRUE(r->right->misschar[1]);

  // Holding one more reference shows when both trees have let go of the storage.
  Tsharedarray<std::uint32_t> held = source.root->left->states;
  // The three holders are the source leaf, the copied leaf and held. Disposing of the copy leaves
  // 2 and of the source leaves 1.
  EXPECT_EQ(held.refcount(), 3);
  disposetree(copy);
  EXPECT_EQ(held.refcount(), 2);
  // The 9 written through the copy outlives it, since the source leaf still holds the array.
  EXPECT_EQ(source.root->left->states[3], 9u);
  disposesubtree(source.root);
  EXPECT_EQ(held.refcount(), 1);
}

TEST(trees, disposal) {
  // Null pointers and an empty list are accepted by the disposal routines.
  disposetreelist(nullptr);
  disposesubtree(nullptr);
  disposetree(nullptr);
  disposetreelist(new Ttreelist);
  auto* list = new Ttreelist{new treeT{0, threenodes()}, new treeT{3, newtreenode(1, 0)}};
  // Taken before disposal as a probe: a count of 1 afterwards means the leaf inside the first tree
  // was freed along with the list.
  Tsharedarray<bool> held = (*list)[0]->root->right->misschar;
  disposetreelist(list);
  EXPECT_EQ(held.refcount(), 1);
}

TEST(trees, set16) {
  setofbyte16 s;
  clearset16(s);
  includeset16(s, 256);
  EXPECT_TRUE(inset16(256, s));
  EXPECT_FALSE(inset16(0, s));
  EXPECT_FALSE(inset16(255, s));
  // Element e sits in part e div 256 at bit e mod 256, so 256 is part 1, bit 0, and 4095 is part
  // 15, bit 255.
  EXPECT_TRUE(s[1].test(0));
  includeset16(s, 255);
  EXPECT_TRUE(s[0].test(255));
  includeset16(s, 4095);
  EXPECT_TRUE(s[15].test(255));
  EXPECT_TRUE(inset16(4095, s));
  // Values outside 0..4095 are ignored without an error. The member count below confirms that they
  // did not land on some other element: just 256, 255 and 4095 remain.
  includeset16(s, -1);
  includeset16(s, 4096);
  EXPECT_FALSE(inset16(-1, s));
  EXPECT_FALSE(inset16(4096, s));
  std::size_t members = 0;
  for (const auto& part : s)
    members += part.count();
  EXPECT_EQ(members, 3u);
  clearset16(s);
  for (int e : {0, 255, 256, 4095})
    EXPECT_FALSE(inset16(e, s));
}

// A ladder of n taxa nests n levels: copying and freeing it must not recurse.
TEST(trees, deeptreescopyandfree) {
  constexpr int leaves = 200000;
  nodeP source = test::laddertree(leaves);
  nodeP copy = copysubtree(source);
  EXPECT_TRUE(test::isladder(copy, leaves));
  EXPECT_EQ(copy->parent, nullptr);
  EXPECT_NE(copy, source);
  // The source goes first, so the second copy is made from nodes that must stand on their own.
  disposesubtree(source);
  // A local treeT that borrows the copied root; the nodes are therefore freed with disposesubtree
  // and not with disposetree.
  treeT tree{0, copy};
  treeP again = nullptr;
  copytree(tree, again);
  disposesubtree(copy);
  EXPECT_TRUE(test::isladder(again->root, leaves));
  disposetree(again);

  // Right-leaning trees free as well as left-leaning ones.
  nodeP right = newtreenode(1, 0);
  // Built from the bottom up: each join takes a new leaf on the left and the tree so far on the
  // right, so the loop itself needs no recursion and ends with the root in right.
  for (int t = 2; t <= leaves; ++t) {
    nodeP join = newtreenode(0, 0);
    join->left = newtreenode(t, 0);
    join->right = right;
    join->left->parent = right->parent = join;
    right = join;
  }
  disposesubtree(right);
}

}  // namespace test_trees
