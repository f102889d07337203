/*
 * Hands out tree nodes from blocks of 1024, reusing released nodes first. One shared Pool holds
 * the blocks and the free list. Blocks return to the heap only all together, and from then on no
 * node pointer may be used.
 */
#include "colour/node_pool.h"

#include <cstdlib>
#include <new>
#include <vector>

#include "core/fatal_error.h"
#include "core/picture_buffer.h"
#include "platform/console.h"

namespace {

constexpr uint32_t kNodesPerBlock = 1024;

struct NodePool {
  std::vector<TreeNode*> Blocks;
  uint32_t UsedInLastBlock = kNodesPerBlock;  // no block yet
  TreeNode* FreeList = nullptr;                // linked through Children[0]
};

NodePool Pool;

[[noreturn]] void ReportNoNodeMemory() {
  ConsoleWriteLine();
  FatalError("Not enough memory to create a new node in the tree.");
}

TreeNode* TakeFromBlocks() {
  if (Pool.UsedInLastBlock == kNodesPerBlock) {
    constexpr uint64_t kBlockBytes = uint64_t{kNodesPerBlock} * sizeof(TreeNode);
    if (AvailableMemory() < kBlockBytes) ReportNoNodeMemory();
    auto* block = static_cast<TreeNode*>(std::malloc(kBlockBytes));
    if (block == nullptr) ReportNoNodeMemory();
    Pool.Blocks.push_back(block);
    Pool.UsedInLastBlock = 0;
  }
  return Pool.Blocks.back() + Pool.UsedInLastBlock++;
}

}  // namespace

TreeNode* NewTreeNode() {
  TreeNode* node = Pool.FreeList;
  if (node != nullptr)
    Pool.FreeList = node->Children[0];
  else
    node = TakeFromBlocks();
  // Clears what a reused node held, its free-list link included, so the link has to be read before
  // this.
  return new (node) TreeNode{};
}

// Releasing a node twice in a row would link it to itself, and NewTreeNode would then hand it out
// repeatedly.
void ReleaseTreeNode(TreeNode* node) {
  node->Children[0] = Pool.FreeList;
  Pool.FreeList = node;
}

void ReleaseAllTreeNodes() {
  for (TreeNode* block : Pool.Blocks) std::free(block);
  Pool.Blocks.clear();
  Pool.UsedInLastBlock = kNodesPerBlock;
  Pool.FreeList = nullptr;
}
