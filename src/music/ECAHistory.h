// A bounded memory of what the emotion generator used last: a ring of
// entries, newest last, each with how often it was used in a row of uses.
// An entry used again is counted and moved to the newest place instead of
// being stored twice. Entries are records owned elsewhere, compared by
// their own equality; the history never frees them.
#pragma once

#include "core/Logger.h"

#include <cstdint>
#include <utility>
#include <vector>

template <class T>
class CECAHistory {
public:
    explicit CECAHistory(int32_t capacity) : m_slots(static_cast<size_t>(capacity)) {}

    int32_t Capacity() const { return static_cast<int32_t>(m_slots.size()); }
    int32_t Fill() const { return m_fill; }
    int32_t WritePos() const { return m_writePos; }
    // The count of the entry visited last.
    int32_t CursorCount() const { return m_slots[Index(m_cursor)].count; }

    void Push(T* entry)
    {
        if (m_slots.empty())
            return;
        m_slots[Index(m_writePos)] = {entry, 1};
        m_cursor = m_last = m_writePos;
        m_writePos = (m_writePos + 1) % Capacity();
        if (m_fill < Capacity())
            ++m_fill;
    }
    // The newest entry; false when there is none.
    bool First(T** out)
    {
        if (m_slots.empty() || !m_slots[Index(m_last)].entry)
            return false;
        m_cursor = m_last;
        *out = m_slots[Index(m_cursor)].entry;
        return true;
    }
    // The entry before the one visited last; false at the oldest.
    bool Prev(T** out)
    {
        if (m_fill == 0 || m_cursor == Oldest())
            return false;
        m_cursor = m_cursor == 0 ? Capacity() - 1 : m_cursor - 1;
        *out = m_slots[Index(m_cursor)].entry;
        return true;
    }
    // Whether an equal entry is held; the cursor then stands on it.
    bool Contains(const T* entry)
    {
        T* e = nullptr;
        for (bool more = First(&e); more; more = Prev(&e))
            if (e && *e == *entry)
                return true;
        return false;
    }
    // Counts the entry at the cursor once more and makes it the newest.
    void Bump()
    {
        ++m_slots[Index(m_cursor)].count;
        MoveCursorToNewest();
    }
    void AddOrBump(T* entry)
    {
        if (Contains(entry))
            Bump();
        else
            Push(entry);
    }
    // The entry equal to old becomes the newest, as a fresh use of the new
    // one; false when new is held already or old is not.
    bool Replace(const T* old, T* replacement)
    {
        if (Contains(replacement) || !Contains(old))
            return false;
        m_slots[Index(m_cursor)] = {replacement, 1};
        MoveCursorToNewest();
        return true;
    }
    // Keeps the newest entries that fit the new capacity.
    void Resize(int32_t n)
    {
        if (n <= 0 || n == Capacity())
            return;
        if (n < m_fill)
            TracePrintf("\nHistory warning: new size is lower than the old --> loss of data\n");
        std::vector<Slot> slots(static_cast<size_t>(n));
        const int32_t k = m_fill < n ? m_fill - 1 : n - 1;
        int32_t from = m_last;
        for (int32_t i = k; i >= 0; --i) {
            slots[static_cast<size_t>(i)] = m_slots[Index(from)];
            from = from == 0 ? Capacity() - 1 : from - 1;
        }
        m_slots = std::move(slots);
        m_cursor = m_last = k < 0 ? 0 : k;
        m_fill = k + 1;
        m_writePos = k < n - 1 ? k + 1 : 0;
    }
    void Reset()
    {
        m_slots.assign(m_slots.size(), Slot{});
        m_fill = m_cursor = m_last = m_writePos = 0;
    }

private:
    struct Slot {
        T* entry = nullptr;
        int32_t count = 0;
    };

    size_t Index(int32_t slot) const { return static_cast<size_t>(slot); }
    int32_t Oldest() const { return ((m_writePos - m_fill) % Capacity() + Capacity()) % Capacity(); }
    void MoveCursorToNewest()
    {
        while (m_cursor != m_last) {
            const int32_t j = (m_cursor + 1) % Capacity();
            if (j == m_writePos)
                break;
            std::swap(m_slots[Index(m_cursor)], m_slots[Index(j)]);
            m_cursor = j;
        }
    }

    std::vector<Slot> m_slots;
    int32_t m_fill = 0;
    int32_t m_cursor = 0;
    int32_t m_last = 0;
    int32_t m_writePos = 0;
};
