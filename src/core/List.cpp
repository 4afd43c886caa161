#include "core/List.h"

#include "platform/win32/Sync.h"

using tev::list_detail::Pred;
using tev::list_detail::Succ;

namespace {

// The links of a node as writable pointers; a sentinel's links are fields
// of its header.
ListNode*& SuccRef(ListNode* n) { return *reinterpret_cast<ListNode**>(n); }
ListNode*& PredRef(ListNode* n)
{
    return *reinterpret_cast<ListNode**>(reinterpret_cast<char*>(n) + sizeof(ListNode*));
}

CRITICAL_SECTION& ListLock()
{
    // Built on first use and never torn down: objects destroyed at exit may
    // still edit lists, and the process end frees it anyway.
    static CRITICAL_SECTION* lock = [] {
        auto* cs = new CRITICAL_SECTION;
        InitializeCriticalSection(cs);
        return cs;
    }();
    return *lock;
}

// Holds the lock for one edit when the mode asks for it.
class ModeLock {
public:
    explicit ModeLock(int mode) : m_locked(mode >= 0)
    {
        if (m_locked)
            CListAccess::Enter();
    }
    ~ModeLock()
    {
        if (m_locked)
            CListAccess::Leave();
    }
    ModeLock(const ModeLock&) = delete;
    ModeLock& operator=(const ModeLock&) = delete;

private:
    bool m_locked;
};

void CountUp(LONG* count, int mode)
{
    if (!count)
        return;
    if (mode == -1)
        InterlockedIncrement(count);
    else
        ++*count;
}

void CountDown(LONG* count, int mode)
{
    if (!count)
        return;
    if (mode == -1)
        InterlockedDecrement(count);
    else
        --*count;
}

// Links node between two neighbours (either may be a sentinel).
void LinkBetween(ListNode* before, ListNode* node, ListNode* after)
{
    SuccRef(node) = after;
    PredRef(node) = before;
    SuccRef(before) = node;
    PredRef(after) = node;
}

} // namespace

void CListAccess::Enter() { EnterCriticalSection(&ListLock()); }

void CListAccess::Leave() { LeaveCriticalSection(&ListLock()); }

void NewList(ListHeader* header, LONG* count)
{
    if (header) {
        header->head = ListTailSentinel(header);
        header->tail = nullptr;
        header->tailPred = ListHeadSentinel(header);
    }
    if (count)
        *count = 0;
}

void NewListLocked(ListHeader* header, LONG* count, int mode)
{
    ModeLock lock(mode);
    NewList(header, count);
}

void AddHeadNode(ListHeader* header, ListNode* node, LONG* count, int mode)
{
    if (!header || !node)
        return;
    ModeLock lock(mode);
    LinkBetween(ListHeadSentinel(header), node, header->head);
    CountUp(count, mode);
}

void AddTailNode(ListHeader* header, ListNode* node, LONG* count, int mode)
{
    if (!header || !node)
        return;
    ModeLock lock(mode);
    LinkBetween(header->tailPred, node, ListTailSentinel(header));
    CountUp(count, mode);
}

void RemoveNode(ListNode* node, LONG* count, int mode)
{
    if (!node)
        return;
    ModeLock lock(mode);
    ListNode* pred = Pred(node);
    ListNode* succ = Succ(node);
    if (pred)
        SuccRef(pred) = succ;
    if (succ)
        PredRef(succ) = pred;
    CountDown(count, mode);
}

ListNode* RemoveHeadNode(ListHeader* header, LONG* count, int mode)
{
    if (!header)
        return nullptr;
    ModeLock lock(mode);
    ListNode* first = header->head;
    ListNode* next = Succ(first);
    if (!next)
        return nullptr; // only the tail sentinel: empty
    header->head = next;
    PredRef(next) = ListHeadSentinel(header);
    CountDown(count, mode);
    return first;
}

ListNode* RemoveTailNode(ListHeader* header, LONG* count, int mode)
{
    if (!header)
        return nullptr;
    ModeLock lock(mode);
    ListNode* last = header->tailPred;
    ListNode* prev = Pred(last);
    if (!prev)
        return nullptr; // only the head sentinel: empty
    header->tailPred = prev;
    SuccRef(prev) = ListTailSentinel(header);
    CountDown(count, mode);
    return last;
}

void InsertNode(ListHeader* header, ListNode* node, ListNode* predecessor, LONG* count)
{
    if (!header || !node)
        return;
    CListAccess access;
    if (!predecessor) {
        AddHeadNode(header, node, count, 0);
        return;
    }
    if (Succ(predecessor))
        LinkBetween(predecessor, node, Succ(predecessor));
    else // the tail sentinel: after the last node
        LinkBetween(header->tailPred, node, ListTailSentinel(header));
    CountUp(count, 0);
}

void InsertNodeBefore(ListHeader* header, ListNode* node, ListNode* successor, LONG* count)
{
    if (successor)
        InsertNode(header, node, GetPrevNode(successor), count);
    else
        AddTailNode(header, node, count, 0);
}

bool InsertNodeAt(ListHeader* header, LONG* count, ListNode* node, int index)
{
    if (!header || !node)
        return false;
    if (index <= 0) {
        AddHeadNode(header, node, count, 0);
        return true;
    }
    CListAccess access; // the walk and the insert are one edit
    ListNode* at = nullptr;
    if (count) {
        if (index < *count)
            at = GetNodeAt(header, *count, index);
    } else {
        ListNode* walk = header->head;
        for (int i = 0; i < index && walk; ++i)
            walk = Succ(walk);
        if (walk && Succ(walk))
            at = walk;
    }
    if (at)
        InsertNodeBefore(header, node, at, count);
    else
        AddTailNode(header, node, count, 0);
    return true;
}

ListNode* GetNodeAt(const ListHeader* header, LONG count, int index)
{
    if (!header || index < 0 || index >= count)
        return nullptr;
    ListNode* node = header->head;
    for (int i = 0; i < index && node; ++i)
        node = Succ(node);
    return node;
}
