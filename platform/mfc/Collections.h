// The framework's collections: growable arrays, doubly linked lists with
// POSITION cursors, and maps. Indexes out of range throw std::out_of_range
// (the framework would assert and corrupt memory).
#pragma once

#include "platform/object/Object.h"
#include "platform/mfc/String.h"
#include "platform/win32/Types.h"

#include <iterator>
#include <list>
#include <map>
#include <stdexcept>
#include <vector>

// Exists only to give POSITION a pointer type of its own. The containers below cast the address of
// a stored element to it and back, so a POSITION is meaningful only to the container that made it,
// and null stands for the end.
struct __POSITION {};
using POSITION = __POSITION*;
// Differs from null, which the containers below return for "no element". CList::At finds no
// element at this address and throws.
#define BEFORE_START_POSITION reinterpret_cast<POSITION>(-1)

// An array over std::vector with signed indexes. The element accessors go through Index() for the
// lower bound and at() for the upper one. Only SetAtGrow and InsertAt accept an index past the
// end, and they grow the array to reach it.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
public:
    INT_PTR GetSize() const { return static_cast<INT_PTR>(m_items.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    bool IsEmpty() const { return m_items.empty(); }
    // Is -1 for an empty array, so a loop running up to and including it does not execute.
    INT_PTR GetUpperBound() const { return GetSize() - 1; }
    // A size of zero or less empties the array. Elements gained by growing are value-initialized,
    // so pointers and numbers start as zero. growBy has no effect, because the vector chooses its
    // own growth.
    void SetSize(INT_PTR size, INT_PTR growBy = -1)
    {
        (void)growBy;
        m_items.resize(size > 0 ? static_cast<size_t>(size) : 0);
    }
    void FreeExtra() { m_items.shrink_to_fit(); }
    void RemoveAll() { m_items.clear(); }

    // Throws for an index below 0 or from GetSize() on. The reference stays good only until the
    // array next reallocates or the element is moved or removed.
    const TYPE& GetAt(INT_PTR i) const { return m_items.at(Index(i)); }
    TYPE& GetAt(INT_PTR i) { return m_items.at(Index(i)); }
    void SetAt(INT_PTR i, ARG_TYPE v) { m_items.at(Index(i)) = v; }
    TYPE& ElementAt(INT_PTR i) { return m_items.at(Index(i)); }
    const TYPE& ElementAt(INT_PTR i) const { return m_items.at(Index(i)); }
    TYPE& operator[](INT_PTR i) { return m_items.at(Index(i)); }
    const TYPE& operator[](INT_PTR i) const { return m_items.at(Index(i)); }
    // Points into the vector's own storage, so anything that makes the array grow can leave the
    // pointer dangling. Fetch it again after such calls, and do not read through it when the array
    // is empty.
    TYPE* GetData() { return m_items.data(); }
    const TYPE* GetData() const { return m_items.data(); }

    // Replaces an existing element or extends the array to hold index i. With 2 elements,
    // SetAtGrow(5, v) resizes to 6: indexes 2 to 4 are value-initialized and 5 receives v.
    void SetAtGrow(INT_PTR i, ARG_TYPE v)
    {
        if (i < 0)
            throw std::out_of_range("CArray index");
        if (static_cast<size_t>(i) >= m_items.size())
            m_items.resize(static_cast<size_t>(i) + 1);
        // Needs no bounds check, since the resize above guarantees i < size.
        m_items[static_cast<size_t>(i)] = v;
    }
    INT_PTR Add(ARG_TYPE v)
    {
        m_items.push_back(v);
        // The new element is the last one, so its index is the new size less one.
        return GetSize() - 1;
    }
    INT_PTR Append(const CArray& other)
    {
        // Taken before the insertion: the old size is the index at which the first copied element
        // lands. Appending 2 elements to 3 returns 3.
        INT_PTR first = GetSize();
        m_items.insert(m_items.end(), other.m_items.begin(), other.m_items.end());
        return first;
    }
    void Copy(const CArray& other)
    {
        if (this != &other)
            m_items = other.m_items;
    }
    // Inserts count copies of v before index i and shifts the rest up. An index past the end first
    // pads the array: with 2 elements, InsertAt(5, v) fills 2 to 4 with value-initialized elements
    // and puts v at 5, giving 6.
    void InsertAt(INT_PTR i, ARG_TYPE v, INT_PTR count = 1)
    {
        if (i < 0 || count < 0)
            throw std::out_of_range("CArray index");
        if (static_cast<size_t>(i) > m_items.size())
            m_items.resize(static_cast<size_t>(i));
        m_items.insert(m_items.begin() + i, static_cast<size_t>(count), v);
    }
    void RemoveAt(INT_PTR i, INT_PTR count = 1)
    {
        // The range must lie wholly inside the array. With 5 elements, RemoveAt(3, 2) passes
        // because 3 + 2 is 5, while RemoveAt(4, 2) gives 6 and throws with nothing removed.
        if (i < 0 || count < 0 || static_cast<size_t>(i + count) > m_items.size())
            throw std::out_of_range("CArray index");
        m_items.erase(m_items.begin() + i, m_items.begin() + i + count);
    }

    // Range-for support.
    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    // Checks the lower bound only and makes the index unsigned; the callers' at() rejects indexes
    // that are too large.
    size_t Index(INT_PTR i) const
    {
        if (i < 0)
            throw std::out_of_range("CArray index");
        return static_cast<size_t>(i);
    }
    std::vector<TYPE> m_items;
};

using CPtrArray = CArray<void*, void*>;
using CObArray = CArray<CObject*, CObject*>;
using CStringArray = CArray<CString, const char*>;
using CDWordArray = CArray<DWORD, DWORD>;
using CUIntArray = CArray<UINT, UINT>;
using CWordArray = CArray<WORD, WORD>;
using CByteArray = CArray<BYTE, BYTE>;

// An array of pointers to one type over a pointer array.
template <class BASE, class TYPE>
class CTypedPtrArray : public BASE {
public:
    // The stored pointer is converted without a run-time check, so the array must hold only
    // pointers that really are of TYPE.
    TYPE GetAt(INT_PTR i) const { return static_cast<TYPE>(BASE::GetAt(i)); }
    // Views the stored slot itself as a TYPE rather than converting a copy, so that assigning
    // through the reference changes the array. The non-const operator[] relies on this.
    TYPE& ElementAt(INT_PTR i) { return reinterpret_cast<TYPE&>(BASE::ElementAt(i)); }
    TYPE operator[](INT_PTR i) const { return GetAt(i); }
    TYPE& operator[](INT_PTR i) { return ElementAt(i); }
};

// A doubly linked list; a POSITION names one element until it is removed.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
    using Store = std::list<TYPE>;
    using It = typename Store::iterator;

public:
    CList() = default;
    CList(const CList&) = delete;
    CList& operator=(const CList&) = delete;
    // The positions map holds iterators into the list, so both are emptied together.
    ~CList() override { RemoveAll(); }

    INT_PTR GetCount() const { return static_cast<INT_PTR>(m_items.size()); }
    INT_PTR GetSize() const { return GetCount(); }
    bool IsEmpty() const { return m_items.empty(); }
    void RemoveAll()
    {
        m_items.clear();
        m_positions.clear();
    }

    // The list must not be empty: front() and back() make no check, unlike the access by POSITION.
    TYPE& GetHead() { return m_items.front(); }
    TYPE& GetTail() { return m_items.back(); }
    const TYPE& GetHead() const { return m_items.front(); }
    const TYPE& GetTail() const { return m_items.back(); }
    TYPE RemoveHead()
    {
        // Copied out first, because RemoveAt destroys the element. The list must not be empty.
        TYPE v = m_items.front();
        RemoveAt(GetHeadPosition());
        return v;
    }
    TYPE RemoveTail()
    {
        TYPE v = m_items.back();
        RemoveAt(GetTailPosition());
        return v;
    }
    // Each of the four insertions passes through Track(), which registers the new element; without
    // that its POSITION would be refused by At().
    POSITION AddHead(ARG_TYPE v) { return Track(m_items.insert(m_items.begin(), v)); }
    POSITION AddTail(ARG_TYPE v) { return Track(m_items.insert(m_items.end(), v)); }
    // A null position falls back to the head here and to the tail in InsertAfter.
    POSITION InsertBefore(POSITION p, ARG_TYPE v) { return p ? Track(m_items.insert(At(p), v)) : AddHead(v); }
    POSITION InsertAfter(POSITION p, ARG_TYPE v) { return p ? Track(m_items.insert(std::next(At(p)), v)) : AddTail(v); }

    POSITION GetHeadPosition() const { return m_items.empty() ? nullptr : PositionOf(m_items.begin()); }
    POSITION GetTailPosition() const { return m_items.empty() ? nullptr : PositionOf(std::prev(m_items.end())); }
    // Returns the element at p and moves p to the following one, or to null after the last. p must
    // not be null on entry, so loops test it before each call. Since p has already moved on, the
    // element just returned may be removed without disturbing the walk.
    TYPE& GetNext(POSITION& p)
    {
        It it = At(p);
        TYPE& v = *it;
        ++it;
        p = it == m_items.end() ? nullptr : PositionOf(it);
        return v;
    }
    const TYPE& GetNext(POSITION& p) const { return const_cast<CList*>(this)->GetNext(p); }
    // Mirror of GetNext: p becomes null once the head has been returned.
    TYPE& GetPrev(POSITION& p)
    {
        It it = At(p);
        TYPE& v = *it;
        p = it == m_items.begin() ? nullptr : PositionOf(std::prev(it));
        return v;
    }
    TYPE& GetAt(POSITION p) { return *At(p); }
    void SetAt(POSITION p, ARG_TYPE v) { *At(p) = v; }
    void RemoveAt(POSITION p)
    {
        It it = At(p);
        // The key is the element's address, so the map entry has to go while the element still
        // exists.
        m_positions.erase(Key(it));
        m_items.erase(it);
    }
    POSITION Find(ARG_TYPE v, POSITION after = nullptr) const
    {
        // The search starts behind `after`, so passing the last match back in finds the next one.
        // For 7, 3, 7 the first call for 7 gives the head, and a call with that position gives the
        // tail.
        It it = after ? std::next(const_cast<CList*>(this)->At(after)) : m_items.begin();
        for (; it != m_items.end(); ++it)
            if (*it == v)
                return PositionOf(it);
        return nullptr;
    }
    POSITION FindIndex(INT_PTR index) const
    {
        if (index < 0 || index >= GetCount())
            return nullptr;
        // Steps node by node from the head, so the cost grows with the index.
        return PositionOf(std::next(m_items.begin(), index));
    }

private:
    // A POSITION is the address of the element, which std::list keeps stable.
    static const TYPE* Key(It it) { return &*it; }
    POSITION PositionOf(It it) const { return reinterpret_cast<POSITION>(const_cast<TYPE*>(Key(it))); }
    // Records the iterator under the element's address, which lets At() turn a POSITION back into
    // an iterator.
    POSITION Track(It it)
    {
        m_positions[Key(it)] = it;
        return PositionOf(it);
    }
    // Accepts only positions found in the map; null or an unknown one throws instead of being
    // dereferenced.
    It At(POSITION p)
    {
        auto found = m_positions.find(reinterpret_cast<const TYPE*>(p));
        if (!p || found == m_positions.end())
            throw std::out_of_range("CList position");
        return found->second;
    }
    mutable Store m_items; // mutable: positions are made from iterators in const members
    std::map<const TYPE*, It> m_positions;
};

using CPtrList = CList<void*, void*>;
using CObList = CList<CObject*, CObject*>;
using CStringList = CList<CString, const char*>;

// A list of pointers to one type over a pointer list.
template <class BASE, class TYPE>
class CTypedPtrList : public BASE {
public:
    // Returns the list's own slot seen as a TYPE, so an assignment replaces the stored pointer.
    // The removing methods below return a converted copy instead, as the slot is gone by then.
    TYPE& GetHead() { return reinterpret_cast<TYPE&>(BASE::GetHead()); }
    TYPE& GetTail() { return reinterpret_cast<TYPE&>(BASE::GetTail()); }
    TYPE RemoveHead() { return static_cast<TYPE>(BASE::RemoveHead()); }
    TYPE RemoveTail() { return static_cast<TYPE>(BASE::RemoveTail()); }
    TYPE& GetNext(POSITION& p) { return reinterpret_cast<TYPE&>(BASE::GetNext(p)); }
    TYPE GetNext(POSITION& p) const { return static_cast<TYPE>(BASE::GetNext(p)); }
    TYPE& GetPrev(POSITION& p) { return reinterpret_cast<TYPE&>(BASE::GetPrev(p)); }
    TYPE& GetAt(POSITION p) { return reinterpret_cast<TYPE&>(BASE::GetAt(p)); }
};

// A map from keys to values; iteration order is the key order.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
    using Store = std::map<KEY, VALUE>;

public:
    using ArgKey = ARG_KEY;
    using Value = VALUE;

    INT_PTR GetCount() const { return static_cast<INT_PTR>(m_items.size()); }
    INT_PTR GetSize() const { return GetCount(); }
    bool IsEmpty() const { return m_items.empty(); }
    // On a miss, value keeps what the caller had in it, and no entry is created.
    bool Lookup(ARG_KEY key, VALUE& value) const
    {
        auto it = m_items.find(KEY(key));
        if (it == m_items.end())
            return false;
        value = it->second;
        return true;
    }
    // Inserts a value-initialized entry when the key is absent, so use Lookup for a mere test.
    VALUE& operator[](ARG_KEY key) { return m_items[KEY(key)]; }
    void SetAt(ARG_KEY key, ARG_VALUE value) { m_items[KEY(key)] = value; }
    bool RemoveKey(ARG_KEY key) { return m_items.erase(KEY(key)) > 0; }
    void RemoveAll() { m_items.clear(); }
    // The ordered map has no hash table to size, so the call does nothing.
    void InitHashTable(UINT, bool = true) {}

    POSITION GetStartPosition() const { return m_items.empty() ? nullptr : PositionOf(m_items.begin()); }
    // Copies out the entry at p and advances p, to null after the last. The entry is found again
    // through the key stored at that address, so it must still be in the map; the one just
    // returned may be removed, because p already names its successor.
    void GetNextAssoc(POSITION& p, KEY& key, VALUE& value) const
    {
        if (!p)
            throw std::out_of_range("CMap position");
        auto it = m_items.find(reinterpret_cast<const typename Store::value_type*>(p)->first);
        key = it->first;
        value = it->second;
        ++it;
        p = it == m_items.end() ? nullptr : PositionOf(it);
    }

private:
    static POSITION PositionOf(typename Store::const_iterator it)
    {
        return reinterpret_cast<POSITION>(const_cast<typename Store::value_type*>(&*it));
    }
    Store m_items;
};

using CMapStringToPtr = CMap<CString, const char*, void*, void*>;

// A map from keys to pointers of one type over a pointer map.
template <class BASE, class KEY, class VALUE>
class CTypedPtrMap : public BASE {
public:
    bool Lookup(typename BASE::ArgKey key, VALUE& value) const
    {
        // The base map stores untyped or base-class pointers, so the lookup goes through a
        // variable of that type and value is written only on a hit.
        typename BASE::Value found = nullptr;
        if (!BASE::Lookup(key, found))
            return false;
        value = static_cast<VALUE>(found);
        return true;
    }
    // Gives the map's slot itself, so assignment stores into the map; an absent key gets a null
    // entry first.
    VALUE& operator[](typename BASE::ArgKey key) { return reinterpret_cast<VALUE&>(BASE::operator[](key)); }
    void SetAt(typename BASE::ArgKey key, VALUE value) { BASE::SetAt(key, value); }
    void GetNextAssoc(POSITION& p, KEY& key, VALUE& value) const
    {
        typename BASE::Value found = nullptr;
        BASE::GetNextAssoc(p, key, found);
        value = static_cast<VALUE>(found);
    }
};
using CMapStringToOb = CMap<CString, const char*, CObject*, CObject*>;
using CMapStringToString = CMap<CString, const char*, CString, const char*>;
using CMapPtrToPtr = CMap<void*, void*, void*, void*>;
using CMapWordToPtr = CMap<WORD, WORD, void*, void*>;
using CMapPtrToWord = CMap<void*, void*, WORD, WORD>;
