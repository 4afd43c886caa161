// The intrusive doubly linked lists of the model and of the engine's root
// record. Every listed record begins with a ListNode; a list is a
// ListHeader (two overlapping sentinel nodes) followed, as a rule, by the
// owner's element count.
//
// Edits take the process-wide list-access lock as their lock mode says:
//   mode >= 0   the lock is held for the edit, plain count update
//   mode == -1  no lock, interlocked count update
//   mode < -1   no lock (the caller holds it or owns the list), plain update
// The walking functions take no lock; a walk over a list other threads may
// edit holds the lock (CListAccess) for its whole length.
#pragma once

#include "platform/win32/Types.h"

struct ListNode {
    ListNode* succ; // next node; in the last node, the header's tail sentinel
    ListNode* pred; // previous node; in the first node, the header
};

struct ListHeader {
    ListNode* head;     // first node; the tail sentinel (&tail) when empty
    ListNode* tail;     // always null
    ListNode* tailPred; // last node; the header when empty
};

namespace tev::list_detail {
// Links are read through these so that the header's sentinels (which are
// fields of a ListHeader, not ListNode objects) are read as the pointers
// they are.
inline ListNode* Succ(const ListNode* n) { return *reinterpret_cast<ListNode* const*>(n); }
inline ListNode* Pred(const ListNode* n)
{
    return *reinterpret_cast<ListNode* const*>(reinterpret_cast<const char*>(n) + sizeof(ListNode*));
}
} // namespace tev::list_detail

// The head sentinel (the header itself) and the tail sentinel (its tail
// field), as nodes.
inline ListNode* ListHeadSentinel(ListHeader* header) { return reinterpret_cast<ListNode*>(&header->head); }
inline ListNode* ListTailSentinel(ListHeader* header) { return reinterpret_cast<ListNode*>(&header->tail); }

// The process-wide, recursive list-access lock. As an object it holds the
// lock for its lifetime. Entering waits as long as it takes: no list is ever
// edited without the lock.
class CListAccess {
public:
    CListAccess() { Enter(); }
    ~CListAccess() { Leave(); }
    CListAccess(const CListAccess&) = delete;
    CListAccess& operator=(const CListAccess&) = delete;

    static void Enter();
    static void Leave();
};

void NewList(ListHeader* header, LONG* count);
void AddHeadNode(ListHeader* header, ListNode* node, LONG* count, int mode);
void AddTailNode(ListHeader* header, ListNode* node, LONG* count, int mode);
// Unlinks the node; its own links stay as they were, so a walk may go on
// from a successor taken before the removal.
void RemoveNode(ListNode* node, LONG* count, int mode);
// The unlinked first (last) node, or null for an empty list.
ListNode* RemoveHeadNode(ListHeader* header, LONG* count, int mode);
ListNode* RemoveTailNode(ListHeader* header, LONG* count, int mode);
// Always locked. After the predecessor (a real node or the head sentinel);
// at the head for null; at the end for the tail sentinel.
void InsertNode(ListHeader* header, ListNode* node, ListNode* predecessor, LONG* count);
// Before the successor; at the end for null.
void InsertNodeBefore(ListHeader* header, ListNode* node, ListNode* successor, LONG* count);
// At a zero-based index (at the head for 0 or below, at the end beyond the
// last); false for a null header or node.
bool InsertNodeAt(ListHeader* header, LONG* count, ListNode* node, int index);

// The first real node; null for an empty list or a null header.
inline ListNode* GetFirstNode(const ListHeader* header)
{
    if (!header)
        return nullptr;
    ListNode* first = header->head;
    return first && tev::list_detail::Succ(first) ? first : nullptr;
}

// The next real node; null at the end or for a null node.
inline ListNode* GetNextNode(const ListNode* node)
{
    if (!node)
        return nullptr;
    ListNode* next = tev::list_detail::Succ(node);
    return next && tev::list_detail::Succ(next) ? next : nullptr;
}

// The previous real node; null at the head or for a null node.
inline ListNode* GetPrevNode(const ListNode* node)
{
    if (!node)
        return nullptr;
    ListNode* prev = tev::list_detail::Pred(node);
    return prev && tev::list_detail::Pred(prev) ? prev : nullptr;
}

// The node at a zero-based index, trusting the count; null for a null
// header or an index outside 0..count-1.
ListNode* GetNodeAt(const ListHeader* header, LONG count, int index);

// Called by the lists that several threads share (not built yet).
void NewListLocked(ListHeader* header, LONG* count, int mode);
