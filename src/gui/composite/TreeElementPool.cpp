#include "gui/composite/TreeElementPool.h"

#include <cstdlib>
#include <new>

TreeListHeader::TreeListHeader() { ListInit(this); }

void ListInit(TreeListHeader* header)
{
    header->head.next = &header->tail;
    header->head.prev = nullptr;
    header->tail.next = nullptr;
    header->tail.prev = &header->head;
    header->count = 0;
}

namespace {

void LinkAfter(TreeListNode* node, TreeListNode* before)
{
    node->prev = before;
    node->next = before->next;
    before->next->prev = node;
    before->next = node;
}

} // namespace

void ListAddHead(TreeListHeader* header, TreeListNode* node, int32_t* counter)
{
    LinkAfter(node, &header->head);
    ++(counter ? *counter : header->count);
}

void ListAddTail(TreeListHeader* header, TreeListNode* node, int32_t* counter)
{
    LinkAfter(node, header->tail.prev);
    ++(counter ? *counter : header->count);
}

void ListInsert(TreeListHeader* header, TreeListNode* node, TreeListNode* after, int32_t* counter)
{
    if (!after)
        after = &header->head;
    else if (after == &header->tail)
        after = header->tail.prev;
    LinkAfter(node, after);
    ++(counter ? *counter : header->count);
}

TreeListNode* ListRemHead(TreeListHeader* header, int32_t* counter)
{
    if (header->IsEmpty())
        return nullptr;
    TreeListNode* node = header->head.next;
    ListRemove(node, counter ? counter : &header->count);
    return node;
}

void ListRemove(TreeListNode* node, int32_t* counter)
{
    if (!node || !node->next || !node->prev)
        return;
    node->prev->next = node->next;
    node->next->prev = node->prev;
    node->next = node->prev = nullptr;
    if (counter)
        --*counter;
}

// ---- the pool ----

namespace {

struct PoolInfo : TreeListNode {
    TreeElement* block = nullptr;
    TreeElement* end = nullptr;
};

void ReleaseAllBlocks();
bool AllFree();

struct ElementPool {
    TreeListHeader blocks;
    TreeListHeader free;
    // At program end, the blocks go back unless elements are still in use.
    ~ElementPool()
    {
        if (AllFree())
            ReleaseAllBlocks();
    }
};

ElementPool& Pool()
{
    static ElementPool pool;
    return pool;
}

void* PoolAlloc(size_t bytes) { return std::malloc(bytes); }

void PoolFree(void* memory) { std::free(memory); }

void FreePool(PoolInfo* info)
{
    if (!info)
        return;
    if (info->block) {
        Pool().free.count -= kElementsPerPoolBlock;
        PoolFree(info->block);
    }
    info->~PoolInfo();
    PoolFree(info);
}

bool AllocPool()
{
    void* record = PoolAlloc(sizeof(PoolInfo));
    if (!record)
        return false;
    void* memory = PoolAlloc(sizeof(TreeElement) * kElementsPerPoolBlock);
    if (!memory) {
        PoolFree(record);
        return false;
    }
    auto* info = new (record) PoolInfo;
    info->block = static_cast<TreeElement*>(memory);
    info->end = info->block + kElementsPerPoolBlock;
    ListAddTail(&Pool().blocks, info);
    for (TreeElement* e = info->block; e != info->end; ++e)
        ListAddTail(&Pool().free, new (e) TreeElement);
    return true;
}

bool AllFree()
{
    const ElementPool& pool = Pool();
    return pool.blocks.count * kElementsPerPoolBlock == pool.free.count;
}

void ReleaseAllBlocks()
{
    ElementPool& pool = Pool();
    while (TreeListNode* node = ListRemHead(&pool.blocks))
        FreePool(static_cast<PoolInfo*>(node));
    ListInit(&pool.free);
}

} // namespace

TreeElement* CreateTreeElement(DWORD state)
{
    ElementPool& pool = Pool();
    if (pool.free.IsEmpty() && !AllocPool())
        return nullptr;
    TreeListNode* node = ListRemHead(&pool.free);
    if (!node)
        return nullptr;
    auto* element = static_cast<TreeElement*>(node);
    element->~TreeElement();
    new (element) TreeElement;
    element->state = state;
    return element;
}

void FreeTreeElement(TreeElement* element)
{
    if (element)
        ListAddHead(&Pool().free, element);
    if (AllFree())
        ReleaseAllBlocks();
}

void FreeAllPools()
{
    if (AllFree())
        ReleaseAllBlocks();
}

int GetElementPoolBlockCount() { return Pool().blocks.count; }

int GetElementPoolFreeCount() { return Pool().free.count; }
