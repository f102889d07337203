/*
 * Grows an octree of weighted colours and folds its lightest branches until it fits the colour
 * limit. Adding a colour walks down one octant per level: interior nodes gather the weight that
 * later ranks them for folding, and the leaf gathers the count and component sums that give its
 * mean colour. The functions here that change nodes first forget the mapping table, whose answers
 * belong to the earlier tree. BuildPalette turns leaf counts into palette indices, so the tree
 * must be reset before it gathers colours again.
 */
#include "colour/colour_tree.h"

#include <algorithm>

#include "colour/mapping_table.h"
#include "colour/node_pool.h"
#include "colour/tree_node.h"

namespace {

constexpr int64_t kHeavyLeafLimit = 1'000'000'000;

void EmptyTree(ColourTreeRecord& tree) {
  ForgetMappingTable(tree.Mapping);
  // The pool takes back its nodes at once instead of by a walk: in a completed tree several slots
  // share one leaf, which a walk would release more than once.
  ReleaseAllTreeNodes(tree.Nodes);
  tree.Root = nullptr;
  tree.LeafCount = 0;
  tree.NodeCount = 0;
}

// The interior nodes at depth leafLevel - 1, depth first in octant order.
void CollectInOrder(TreeNode* node, unsigned depth, unsigned leafLevel, std::vector<TreeNode*>& found) {
  if (node == nullptr || node->IsLeaf) return;
  if (depth + 1 == leafLevel) {
    found.push_back(node);
    return;
  }
  for (TreeNode* child : node->Children) CollectInOrder(child, depth + 1, leafLevel, found);
}

// Sorted by count, smallest first; among equal counts the node found later
// comes first.
void CollectReducible(const ColourTreeRecord& tree, std::vector<TreeNode*>& list) {
  list.clear();
  CollectInOrder(tree.Root, 0, tree.LeafLevel, list);
  // Reversing first lets the stable sort keep later nodes ahead on ties: A(5), B(3), C(5) becomes
  // C, B, A and sorts to B, C, A.
  std::reverse(list.begin(), list.end());
  std::stable_sort(list.begin(), list.end(),
                   [](const TreeNode* a, const TreeNode* b) { return a->Count < b->Count; });
}

// The node takes over its children's colours and becomes a leaf.
void Fold(ColourTreeRecord& tree, TreeNode* node) {
  ForgetMappingTable(tree.Mapping);
  int64_t count = 0;
  int64_t red = 0;
  int64_t green = 0;
  int64_t blue = 0;
  int32_t children = 0;
  // The children are all leaves, because LeafLevel drops only when no interior node is left just
  // above it, so their sums cover the whole branch.
  for (TreeNode*& child : node->Children) {
    if (child == nullptr) continue;
    count += child->Count;
    red += child->SumRed;
    green += child->SumGreen;
    blue += child->SumBlue;
    ++children;
    ReleaseTreeNode(tree.Nodes, child);
    child = nullptr;
    --tree.NodeCount;
  }
  node->IsLeaf = true;
  node->Count = count;
  node->SumRed = red;
  node->SumGreen = green;
  node->SumBlue = blue;
  // Three children becoming one leaf lower LeafCount by 2; a single child leaves it unchanged.
  tree.LeafCount += 1 - children;
}

void CollectLeaves(const TreeNode* node, uint32_t depth, std::vector<ColourLeaf>& leaves) {
  if (node == nullptr) return;
  if (node->IsLeaf) {
    leaves.push_back({depth, node->Count, node->SumRed, node->SumGreen, node->SumBlue});
    return;
  }
  for (const TreeNode* child : node->Children) CollectLeaves(child, depth + 1, leaves);
}

void HalveLeavesBelow(TreeNode* node) {
  if (node == nullptr) return;
  if (!node->IsLeaf) {
    for (TreeNode* child : node->Children) HalveLeavesBelow(child);
    return;
  }
  // Sums and count are halved together to keep the mean nearly the same: a sum of 3,000,000,000
  // with count 20,000,000 ends as 750,000,000 with 5,000,000. The count is tested too because the
  // sums of a near-black leaf can stay below it.
  while (node->SumRed > kHeavyLeafLimit || node->SumGreen > kHeavyLeafLimit || node->SumBlue > kHeavyLeafLimit ||
         node->Count > kHeavyLeafLimit) {
    node->SumRed >>= 1;
    node->SumGreen >>= 1;
    node->SumBlue >>= 1;
    node->Count >>= 1;
  }
}

// Walks from the root to the colour's leaf, creating what is missing, and
// adds the weight to every interior node on the way. A new leaf is counted
// and starts from 0.
TreeNode* LeafOf(ColourTreeRecord& tree, uint8_t red, uint8_t green, uint8_t blue, int64_t weight) {
  ForgetMappingTable(tree.Mapping);
  uint32_t path = OctantPath(red, green, blue);  // shifted up by one octant per level
  const unsigned leafLevel = tree.LeafLevel;
  TreeNode** slot = &tree.Root;
  for (unsigned depth = 0;; ++depth, path <<= 3) {
    if (*slot == nullptr) {
      *slot = NewTreeNode(tree.Nodes);
      ++tree.NodeCount;
      (*slot)->IsLeaf = depth >= leafLevel;
    }
    TreeNode* node = *slot;
    if (node->IsLeaf) {
      // A count of -1 marks a leaf that no colour has reached yet; a leaf made by folding has its
      // count already and is not counted again.
      if (node->Count == -1) {
        ++tree.LeafCount;
        node->Count = 0;
      }
      return node;
    }
    node->Count += weight;
    slot = &node->Children[FirstOctant(path)];
  }
}

}  // namespace

void ResetColourTree(ColourTreeRecord& tree, int32_t colourLimit) {
  EmptyTree(tree);
  tree.Limit = colourLimit;
}

// Folds nothing itself; the new limit takes effect at the next ReduceTree.
void SetColourLimit(ColourTreeRecord& tree, int32_t colourLimit) { tree.Limit = colourLimit; }

bool ColourTreeIsEmpty(const ColourTreeRecord& tree) { return tree.LeafCount <= 0; }

int32_t ColourTreeLeafCount(const ColourTreeRecord& tree) { return tree.LeafCount; }

void AddColour(ColourTreeRecord& tree, uint8_t red, uint8_t green, uint8_t blue, int64_t weight) {
  TreeNode* leaf = LeafOf(tree, red, green, blue, weight);
  leaf->Count += weight;
  leaf->SumRed += int64_t{red} * weight;
  leaf->SumGreen += int64_t{green} * weight;
  leaf->SumBlue += int64_t{blue} * weight;
}

void AddColourGroup(ColourTreeRecord& tree, const ColourGroup& group) {
  TreeNode* leaf = LeafOf(tree, group.Red, group.Green, group.Blue, group.Weight);
  leaf->Count += group.Weight;
  leaf->SumRed += group.SumRed;
  leaf->SumGreen += group.SumGreen;
  leaf->SumBlue += group.SumBlue;
}

// A limit below 1 still folds into one colour, and LeafLevel stops at 1 (the
// root's children), where one fold leaves a single leaf.
void ReduceTree(ColourTreeRecord& tree) {
  const int32_t limit = std::max(tree.Limit, int32_t{1});
  if (tree.LeafCount <= limit) return;
  std::vector<TreeNode*>& list = tree.Reducible;
  while (tree.LeafCount > limit) {
    CollectReducible(tree, list);
    if (list.empty()) {
      if (tree.LeafLevel <= 1) return;
      // The deepest interior level is used up, so folding moves one level up, and colours added
      // later stop at this shallower depth too.
      --tree.LeafLevel;
      CollectReducible(tree, list);
      if (list.empty()) return;
    }
    for (TreeNode* node : list) {
      // Tested before each fold so that no more detail is lost than needed, though one fold can
      // remove seven leaves: 257 leaves with a limit of 256 may end at 250.
      if (tree.LeafCount <= limit) break;
      Fold(tree, node);
    }
  }
}

uint8_t LookupIndex(const ColourTreeRecord& tree, uint8_t red, uint8_t green, uint8_t blue) {
  return WalkToIndex(tree.Root, red, green, blue);
}

void ReleaseTree(ColourTreeRecord& tree) { EmptyTree(tree); }

std::vector<ColourLeaf> ColourTreeLeaves(const ColourTreeRecord& tree) {
  std::vector<ColourLeaf> leaves;
  CollectLeaves(tree.Root, 0, leaves);
  return leaves;
}

void HalveHeavyLeaves(ColourTreeRecord& tree) {
  ForgetMappingTable(tree.Mapping);
  HalveLeavesBelow(tree.Root);
}
