#include "colour/colour_tree.h"

#include <algorithm>

#include "colour/mapping_table.h"
#include "colour/node_pool.h"
#include "colour/tree_node.h"

uint8_t LeafLevel = 6;
ColourTreeRecord ColourTree;

namespace {

constexpr int64_t kHeavyLeafLimit = 1'000'000'000;

void EmptyTree() {
  ForgetMappingTable();
  ReleaseAllTreeNodes();
  ColourTree.Root = nullptr;
  ColourTree.LeafCount = 0;
  ColourTree.NodeCount = 0;
}

// The interior nodes at depth LeafLevel - 1, depth first in octant order.
void CollectInOrder(TreeNode* node, unsigned depth, std::vector<TreeNode*>& found) {
  if (node == nullptr || node->IsLeaf) return;
  if (depth + 1 == LeafLevel) {
    found.push_back(node);
    return;
  }
  for (TreeNode* child : node->Children) CollectInOrder(child, depth + 1, found);
}

// Sorted by count, smallest first; among equal counts the node found later
// comes first.
void CollectReducible(std::vector<TreeNode*>& list) {
  list.clear();
  CollectInOrder(ColourTree.Root, 0, list);
  std::reverse(list.begin(), list.end());
  std::stable_sort(list.begin(), list.end(),
                   [](const TreeNode* a, const TreeNode* b) { return a->Count < b->Count; });
}

// The node takes over its children's colours and becomes a leaf.
void Fold(TreeNode* node) {
  ForgetMappingTable();
  int64_t count = 0;
  int64_t red = 0;
  int64_t green = 0;
  int64_t blue = 0;
  int32_t children = 0;
  for (TreeNode*& child : node->Children) {
    if (child == nullptr) continue;
    count += child->Count;
    red += child->SumRed;
    green += child->SumGreen;
    blue += child->SumBlue;
    ++children;
    ReleaseTreeNode(child);
    child = nullptr;
    --ColourTree.NodeCount;
  }
  node->IsLeaf = true;
  node->Count = count;
  node->SumRed = red;
  node->SumGreen = green;
  node->SumBlue = blue;
  ColourTree.LeafCount += 1 - children;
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
TreeNode* LeafOf(uint8_t red, uint8_t green, uint8_t blue, int64_t weight) {
  ForgetMappingTable();
  uint32_t path = OctantPath(red, green, blue);  // shifted up by one octant per level
  TreeNode** slot = &ColourTree.Root;
  for (unsigned depth = 0;; ++depth, path <<= 3) {
    if (*slot == nullptr) {
      *slot = NewTreeNode();
      ++ColourTree.NodeCount;
      (*slot)->IsLeaf = depth >= LeafLevel;
    }
    TreeNode* node = *slot;
    if (node->IsLeaf) {
      if (node->Count == -1) {
        ++ColourTree.LeafCount;
        node->Count = 0;
      }
      return node;
    }
    node->Count += weight;
    slot = &node->Children[FirstOctant(path)];
  }
}

}  // namespace

void ResetColourTree(int32_t colourLimit) {
  EmptyTree();
  ColourTree.Limit = colourLimit;
}

void SetColourLimit(int32_t colourLimit) { ColourTree.Limit = colourLimit; }

bool ColourTreeIsEmpty() { return ColourTree.LeafCount <= 0; }

int32_t ColourTreeLeafCount() { return ColourTree.LeafCount; }

void AddColour(uint8_t red, uint8_t green, uint8_t blue, int64_t weight) {
  TreeNode* leaf = LeafOf(red, green, blue, weight);
  leaf->Count += weight;
  leaf->SumRed += int64_t{red} * weight;
  leaf->SumGreen += int64_t{green} * weight;
  leaf->SumBlue += int64_t{blue} * weight;
}

void AddColourGroup(const ColourGroup& group) {
  TreeNode* leaf = LeafOf(group.Red, group.Green, group.Blue, group.Weight);
  leaf->Count += group.Weight;
  leaf->SumRed += group.SumRed;
  leaf->SumGreen += group.SumGreen;
  leaf->SumBlue += group.SumBlue;
}

// A limit below 1 still folds into one colour, and LeafLevel stops at 1 (the
// root's children), where one fold leaves a single leaf.
void ReduceTree() {
  const int32_t limit = std::max(ColourTree.Limit, int32_t{1});
  if (ColourTree.LeafCount <= limit) return;
  static std::vector<TreeNode*> list;  // kept, so reducing after every row does not allocate
  while (ColourTree.LeafCount > limit) {
    CollectReducible(list);
    if (list.empty()) {
      if (LeafLevel <= 1) return;
      --LeafLevel;
      CollectReducible(list);
      if (list.empty()) return;
    }
    for (TreeNode* node : list) {
      if (ColourTree.LeafCount <= limit) break;
      Fold(node);
    }
  }
}

uint8_t LookupIndex(uint8_t red, uint8_t green, uint8_t blue) { return WalkToIndex(red, green, blue); }

void ReleaseTree() { EmptyTree(); }

std::vector<ColourLeaf> ColourTreeLeaves() {
  std::vector<ColourLeaf> leaves;
  CollectLeaves(ColourTree.Root, 0, leaves);
  return leaves;
}

void HalveHeavyLeaves() {
  ForgetMappingTable();
  HalveLeavesBelow(ColourTree.Root);
}
