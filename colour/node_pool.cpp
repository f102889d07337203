/*
 * Hands out tree nodes from the free list first, then from the newest malloc block, adding a block
 * when that one is full. Single nodes return to the list; blocks are freed only all together.
 */
#include "colour/node_pool.h"

#include <cstdlib>
#include <new>

#include "core/fatal_error.h"
#include "core/picture_buffer.h"
#include "platform/console.h"

namespace {

[[noreturn]] void ReportNoNodeMemory() {
  ConsoleWriteLine();
  FatalError("Not enough memory to create a new node in the tree.");
}

TreeNode* TakeFromBlocks(NodePool& pool) {
  // A pool without blocks also counts as full, so back() is never called on an empty vector.
  if (pool.UsedInLastBlock == kNodesPerBlock) {
    constexpr uint64_t kBlockBytes = uint64_t{kNodesPerBlock} * sizeof(TreeNode);
    if (AvailableMemory() < kBlockBytes) ReportNoNodeMemory();
    auto* block = static_cast<TreeNode*>(std::malloc(kBlockBytes));
    if (block == nullptr) ReportNoNodeMemory();
    pool.Blocks.push_back(block);
    pool.UsedInLastBlock = 0;
  }
  return pool.Blocks.back() + pool.UsedInLastBlock++;
}

}  // namespace

TreeNode* NewTreeNode(NodePool& pool) {
  TreeNode* node = pool.FreeList;
  if (node != nullptr)
    pool.FreeList = node->Children[0];
  else
    node = TakeFromBlocks(pool);
  // This overwrites the link in Children[0], so FreeList must have advanced before.
  return new (node) TreeNode{};
}

void ReleaseTreeNode(NodePool& pool, TreeNode* node) {
  node->Children[0] = pool.FreeList;
  pool.FreeList = node;
}

void ReleaseAllTreeNodes(NodePool& pool) {
  for (TreeNode* block : pool.Blocks) std::free(block);
  pool.Blocks.clear();
  pool.UsedInLastBlock = kNodesPerBlock;
  pool.FreeList = nullptr;
}
