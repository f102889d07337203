// Memory for tree nodes: taken from blocks of many nodes, so a scan does not
// allocate once per node, and a completed tree (whose leaves sit in several
// slots) is given back in one step.
#pragma once

#include "colour/tree_node.h"

// A fresh node (count -1, no children, interior). When no memory is left,
// ends the run with "Not enough memory to create a new node in the tree.".
TreeNode* NewTreeNode();
// Hands one node back for reuse.
void ReleaseTreeNode(TreeNode* node);
// Gives back every node and the blocks they came from.
void ReleaseAllTreeNodes();
