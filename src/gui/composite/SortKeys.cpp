#include "gui/composite/SortKeys.h"

#include <algorithm>
#include <string_view>

SortKeys::SortKeys(size_t count)
{
    m_spans.reserve(count);
    m_bytes.reserve(count * 24);
}

void SortKeys::EndKey()
{
    const uint32_t offset = m_spans.empty() ? 0 : m_spans.back().offset + m_spans.back().length;
    m_spans.push_back({offset, static_cast<uint32_t>(m_bytes.size() - offset)});
}

std::vector<uint32_t> SortKeys::Order(bool ascending) const
{
    struct Keyed {
        uint64_t prefix; // the eight bytes after the shared start, most significant first
        uint32_t index;
    };
    const auto key = [&](uint32_t index) {
        return std::string_view(m_bytes.data() + m_spans[index].offset, m_spans[index].length);
    };
    size_t shared = m_spans.empty() ? 0 : m_spans[0].length;
    for (uint32_t i = 1; i < m_spans.size() && shared > 0; ++i) {
        const std::string_view first = key(0), other = key(i);
        const size_t limit = std::min(shared, other.size());
        shared = static_cast<size_t>(std::mismatch(first.begin(), first.begin() + limit, other.begin()).first -
                                     first.begin());
    }
    std::vector<Keyed> keyed(m_spans.size());
    for (uint32_t i = 0; i < m_spans.size(); ++i) {
        const std::string_view k = key(i);
        uint64_t prefix = 0;
        for (size_t b = 0; b < 8; ++b)
            prefix = (prefix << 8) | (shared + b < k.size() ? static_cast<unsigned char>(k[shared + b]) : 0u);
        keyed[i] = {prefix, i};
    }
    // A key shorter than another that has zero bytes where it ended shares
    // the other's prefix; the comparison of the rest tells them apart.
    std::sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
        const int order = a.prefix == b.prefix ? key(a.index).substr(shared).compare(key(b.index).substr(shared))
                                               : (a.prefix < b.prefix ? -1 : 1);
        if (order != 0)
            return ascending ? order < 0 : order > 0;
        return a.index < b.index;
    });
    std::vector<uint32_t> order(keyed.size());
    for (size_t i = 0; i < keyed.size(); ++i)
        order[i] = keyed[i].index;
    return order;
}

void AppendSortKeyValue(std::string& bytes, int32_t value)
{
    const uint32_t flipped = static_cast<uint32_t>(value) ^ 0x80000000u;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<char>((flipped >> shift) & 0xFF));
}
