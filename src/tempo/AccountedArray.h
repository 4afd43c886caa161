// A zero-filled array from the accounted allocator, kept with the count and
// category it was allocated with so that freeing gives back the same bytes.
#pragma once

#include "core/Memory.h"

#include <cstdint>
#include <span>

template <typename T>
class AccountedArray {
public:
    AccountedArray() = default;
    AccountedArray(const AccountedArray&) = delete;
    AccountedArray& operator=(const AccountedArray&) = delete;
    ~AccountedArray() { Free(); }

    // Replaces the array; false (and empty) when the allocator refused.
    bool Alloc(int32_t count, int category)
    {
        Free();
        const auto bytes = static_cast<int64_t>(count) * static_cast<int64_t>(sizeof(T));
        if (count <= 0 || bytes > INT32_MAX)
            return false;
        m_data = static_cast<T*>(AllocMem(static_cast<LONG>(bytes), category));
        if (!m_data)
            return false;
        ClearMem(m_data, static_cast<size_t>(bytes));
        m_count = count;
        m_category = category;
        return true;
    }
    void Free()
    {
        if (m_data)
            FreeMem(m_data, static_cast<LONG>(static_cast<int64_t>(m_count) * static_cast<int64_t>(sizeof(T))),
                    m_category);
        m_data = nullptr;
        m_count = 0;
    }

    explicit operator bool() const { return m_data != nullptr; }
    T* Data() const { return m_data; }
    int32_t Count() const { return m_count; }
    std::span<T> Span() const { return {m_data, static_cast<size_t>(m_count)}; }
    T& operator[](int32_t i) const { return m_data[i]; }

private:
    T* m_data = nullptr;
    int32_t m_count = 0;
    int m_category = 0;
};
