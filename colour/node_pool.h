// Memory for tree nodes: taken from blocks of many nodes, so a scan does not
// allocate once per node, and a completed tree (whose leaves sit in several
// slots) is given back in one step.
#pragma once

#include <cstdint>
#include <vector>

#include "colour/tree_node.h"

inline constexpr uint32_t kNodesPerBlock = 1024;

// The nodes of one colour tree; part of its ColourTreeRecord.
struct NodePool {
  std::vector<TreeNode*> Blocks;               // each of kNodesPerBlock nodes, from malloc
  uint32_t UsedInLastBlock = kNodesPerBlock;  // no block yet
  TreeNode* FreeList = nullptr;                // linked through Children[0]
};

// A fresh node (count -1, no children, interior). When no memory is left,
// ends the run with "Not enough memory to create a new node in the tree.".
TreeNode* NewTreeNode(NodePool& pool);
// Hands one node back for reuse.
void ReleaseTreeNode(NodePool& pool, TreeNode* node);
// Gives back every node and the blocks they came from.
void ReleaseAllTreeNodes(NodePool& pool);
