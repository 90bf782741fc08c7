// Singly linked lists and their node pool.
//
// Nodes come from blocks of 1024 owned by the process, not by a thread: the predefined types are
// built on the initialising thread and live for the process, and any list may be emptied on
// another thread than the one that built it. One lock guards the pool; file records are used by
// one thread at a time, so the lock is never contended in practice.
#include "sdif/libsdif/sdif.h"

#include <cstdlib>
#include <mutex>

namespace sdif
{

namespace
{

// A function-local static is constructed on first use, so the lock exists even when another file's
// static initialiser builds a list.
std::mutex& PoolLock()
{
    static std::mutex lock;
    return lock;
}

// Callers must hold PoolLock while they use the returned reference. The pool starts with no block,
// so the first take allocates one.
SdifNodePoolS& ProcessPool()
{
    static SdifNodePoolS pool{nullptr, 1024, 0, 0, nullptr};
    return pool;
}

} // namespace

// Tries recycled nodes first, then the newest block, then a new block. The node may still carry an
// old Next, so the caller must set both fields, as SdifCreateListNode does. The pool must be
// locked by the caller.
SdifListNodeS* SdifNodePoolTake(SdifNodePoolS* pool)
{
    if (pool->FreeNodes != nullptr)
    {
        SdifListNodeS* const node = pool->FreeNodes;
        pool->FreeNodes = node->Next;
        return node;
    }
    if (pool->NodeBlocks != nullptr && pool->NbNodesUsed < pool->NodesPerBlock)
        return &pool->NodeBlocks[pool->NbNodesUsed++];
    auto* const block = static_cast<SdifListNodeS*>(std::calloc(pool->NodesPerBlock, sizeof(SdifListNodeS)));
    if (block == nullptr)
        return nullptr;
    // Node 0 of each block is not handed out: its Next chains the blocks together. A block of 1024
    // therefore yields 1023 nodes.
    block[0].Next = pool->NodeBlocks;
    pool->NodeBlocks = block;
    ++pool->NbBlocks;
    // Two are counted as used at once, the chaining node and the one returned here.
    pool->NbNodesUsed = 2;
    return &block[1];
}

// The node goes back to the free list, not to the heap, and is the first to be reused. Its data
// must already be released, since the pointer is simply dropped.
void SdifNodePoolGive(SdifNodePoolS* pool, SdifListNodeS* node)
{
    node->Data = nullptr;
    node->Next = pool->FreeNodes;
    pool->FreeNodes = node;
}

// Returns a copy of the counters and pointers taken under the lock; the nodes they point to may
// change as soon as it is released.
SdifNodePoolS SdifProcessNodePoolState()
{
    std::lock_guard<std::mutex> const guard(PoolLock());
    return ProcessPool();
}

SdifListS* SdifListPutTail(SdifListS* list, void* data)
{
    // If no node can be had, the list is unchanged and the data still belongs to the caller.
    SdifListNodeS* const node = SdifCreateListNode(nullptr, data);
    if (node == nullptr)
        return nullptr;
    if (list->Tail == nullptr)
        list->Head = node;
    else
        list->Tail->Next = node;
    list->Tail = node;
    ++list->NbData;
    return list;
}

void SdifListInitLoop(SdifListS* list)
{
    // A null Curr means "before the first node", so the next SdifListGetNext starts at the head.
    list->Curr = nullptr;
}

int SdifListIsNext(SdifListS* list)
{
    return list->Curr == nullptr ? (list->Head != nullptr) : (list->Curr->Next != nullptr);
}

} // namespace sdif

SDIF_EXTERN_C_BEGIN

SdifListNodeS* SdifCreateListNode(SdifListNodeS* next, void* data)
{
    SdifListNodeS* node = nullptr;
    {
        // The lock covers the take only, so the failure report below runs without it.
        std::lock_guard<std::mutex> const guard(sdif::PoolLock());
        node = sdif::SdifNodePoolTake(&sdif::ProcessPool());
    }
    if (node == nullptr)
    {
        sdif::SdifDirectReport(sdif::eAllocFail, "List node allocation", SDIF_HERE("SdifList"));
        return nullptr;
    }
    node->Next = next;
    node->Data = data;
    return node;
}

sdif::SdifListS* SdifCreateList(sdif::SdifKillerT killer)
{
    auto* const list = static_cast<sdif::SdifListS*>(std::malloc(sizeof(sdif::SdifListS)));
    if (list == nullptr)
    {
        sdif::SdifDirectReport(sdif::eAllocFail, "List allocation", SDIF_HERE("SdifList"));
        return nullptr;
    }
    *list = sdif::SdifListS{nullptr, nullptr, nullptr, killer, 0};
    return list;
}

sdif::SdifListS* SdifKillListHead(sdif::SdifListS* list)
{
    if (list == nullptr || list->Head == nullptr)
    {
        sdif::SdifDirectReport(sdif::eFreeNull, "KillListHead", SDIF_HERE("SdifList"));
        return nullptr;
    }
    SdifListNodeS* const node = list->Head;
    // Without this, removing the last node would leave Tail on a recycled node and the next
    // SdifListPutTail would write through it. Curr is cleared below for the same reason, which
    // restarts a running loop at the new head.
    if (node == list->Tail)
        list->Tail = nullptr;
    if (list->Curr == node)
        list->Curr = nullptr;
    list->Head = node->Next;
    // The killer runs before the pool is locked: one that itself empties a list would otherwise
    // wait forever on this non-recursive mutex.
    if (list->Killer != nullptr)
        list->Killer(node->Data);
    {
        std::lock_guard<std::mutex> const guard(sdif::PoolLock());
        sdif::SdifNodePoolGive(&sdif::ProcessPool(), node);
    }
    --list->NbData;
    return list;
}

// Returns null on every path, so a caller can assign the result back to its pointer.
sdif::SdifListS* SdifKillList(sdif::SdifListS* list)
{
    if (list == nullptr)
    {
        sdif::SdifDirectReport(sdif::eFreeNull, "KillList", SDIF_HERE("SdifList"));
        return nullptr;
    }
    while (list->Head != nullptr)
        SdifKillListHead(list);
    std::free(list);
    return nullptr;
}

void* SdifListGetNext(sdif::SdifListS* list)
{
    // On an empty list this gives null without a report, and Curr stays null. Past the tail it
    // reports, and Curr stays on the tail.
    if (list->Curr == nullptr)
    {
        list->Curr = list->Head;
        return list->Curr != nullptr ? list->Curr->Data : nullptr;
    }
    if (list->Curr == list->Tail || list->Curr->Next == nullptr)
    {
        sdif::SdifDirectReport(sdif::eArrayPosition, "ListGetNext error, current node is the tail",
                               SDIF_HERE("SdifList"));
        return nullptr;
    }
    list->Curr = list->Curr->Next;
    return list->Curr->Data;
}

SDIF_EXTERN_C_END
