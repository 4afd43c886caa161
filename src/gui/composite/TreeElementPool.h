// The tree-list items and where they come from: the doubly linked list
// primitives that child lists and the pool are built on, the item record
// (`TreeElement`), and the program-wide pool that hands items out from
// blocks of 1024 and gives all its memory back once no item is in use.
// The pool takes no lock: every tree list lives on the UI thread.
#pragma once

#include "platform/win32/Geometry.h"
#include "platform/win32/Types.h"

#include <cstdint>

struct TreeListNode {
    TreeListNode* next = nullptr;
    TreeListNode* prev = nullptr;
};

// A list with a head and a tail node of its own, so linking needs no
// special case: the head's next is the first node, the tail's previous the
// last; a node is the last one when its next node has no next. The header
// points into itself and so is neither copied nor moved.
struct TreeListHeader {
    TreeListNode head;
    TreeListNode tail;
    int32_t count = 0;

    TreeListHeader();
    TreeListHeader(const TreeListHeader&) = delete;
    TreeListHeader& operator=(const TreeListHeader&) = delete;

    TreeListNode* First() const { return IsEmpty() ? nullptr : head.next; }
    TreeListNode* Last() const { return IsEmpty() ? nullptr : tail.prev; }
    bool IsEmpty() const { return head.next == &tail; }
    // Whether the node is a list end (the tail), not a real node.
    static bool IsEnd(const TreeListNode* node) { return !node || !node->next; }
    static bool IsStart(const TreeListNode* node) { return !node || !node->prev; }
};

// Each primitive adjusts `counter` when given, else the header's count.
void ListInit(TreeListHeader* header);
void ListAddHead(TreeListHeader* header, TreeListNode* node, int32_t* counter = nullptr);
void ListAddTail(TreeListHeader* header, TreeListNode* node, int32_t* counter = nullptr);
// After `after`; at the head for null; as the last node for the tail.
void ListInsert(TreeListHeader* header, TreeListNode* node, TreeListNode* after, int32_t* counter = nullptr);
TreeListNode* ListRemHead(TreeListHeader* header, int32_t* counter = nullptr); // null when empty
// Unlinks the node from whatever list holds it; `counter` falls by one.
void ListRemove(TreeListNode* node, int32_t* counter);

// Item state bits.
constexpr DWORD TLIS_SHOWN = 0x1;
constexpr DWORD TLIS_SELECTED = 0x2;
constexpr DWORD TLIS_EXPANDED = 0x4;
constexpr DWORD TLIS_STORED_8 = 0x8;
constexpr DWORD TLIS_MOVABLE = 0x10;
constexpr DWORD TLIS_CHECKED = 0x20;
constexpr DWORD TLIS_UNCHECKED = 0x40;
constexpr DWORD TLIS_STORED_80 = 0x80;
constexpr DWORD TLIS_COMMENT = 0x100;
// Only as an argument of SetItemState: lets TLIS_SHOWN change; never stored.
constexpr DWORD TLIS_CHANGE_SHOWN = 0x200;
constexpr DWORD TLIS_CUSTOM_TEXT = 0x400;

constexpr int kTreeElementTextSize = 68; // 67 characters and the terminator

// One item. It begins with its sibling links; its children hang in their
// own list. The data value is pointer-sized so list items can carry objects;
// it sits beside the links, so that a walk over the items that reads it
// (a sort by a column) mostly touches one cache line per item.
struct TreeElement : TreeListNode {
    DWORD_PTR data = 0;
    TreeListHeader children;
    TreeElement* parent = nullptr;
    DWORD state = 0;
    RECT rect{};
    int image = -1;
    int selectedImage = -1;
    int measuredWidth = -1;
    int measuredHeight = -1;
    char text[kTreeElementTextSize] = {};
    RECT margins{};

    TreeElement* FirstChild() const { return static_cast<TreeElement*>(children.First()); }
    TreeElement* LastChild() const { return static_cast<TreeElement*>(children.Last()); }
    TreeElement* NextSibling() const { return TreeListHeader::IsEnd(next) ? nullptr : static_cast<TreeElement*>(next); }
    TreeElement* PrevSibling() const
    {
        return TreeListHeader::IsStart(prev) ? nullptr : static_cast<TreeElement*>(prev);
    }
};

constexpr int kElementsPerPoolBlock = 1024;

// An initialised element (no children, the given state, no text, no
// images, not measured), or null when no memory is left.
TreeElement* CreateTreeElement(DWORD state);
// The element is handed out next; when every element of every block is free
// afterwards, all blocks are given back (a null element only runs that check).
void FreeTreeElement(TreeElement* element);
// At program end: gives the blocks back unless elements are still in use.
void FreeAllPools();

int GetElementPoolBlockCount();
int GetElementPoolFreeCount();
