#include "gui/composite/SortKeys.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <utility>

SortKeys::SortKeys(size_t count) { Clear(count); }

void SortKeys::Clear(size_t count)
{
    m_bytes.clear();
    m_spans.clear();
    m_spans.reserve(count);
    m_bytes.reserve(count * 24);
}

void SortKeys::EndKey()
{
    const uint32_t offset = m_spans.empty() ? 0 : m_spans.back().offset + m_spans.back().length;
    m_spans.push_back({offset, static_cast<uint32_t>(m_bytes.size() - offset)});
}

namespace {

using Keyed = SortKeys::Keyed;

// A stable sort by prefix, a byte at a time from the least significant:
// linear in the count, where a comparison sort grows faster once the
// records leave the cache. A byte every prefix shares costs no pass.
void SortByPrefix(std::vector<Keyed>& keyed, std::vector<Keyed>& moved)
{
    std::array<std::array<uint32_t, 256>, 8> counts{};
    for (const Keyed& k : keyed)
        for (size_t b = 0; b < 8; ++b)
            ++counts[b][(k.prefix >> (8 * b)) & 0xFF];
    moved.resize(keyed.size());
    for (size_t b = 0; b < 8; ++b) {
        std::array<uint32_t, 256>& count = counts[b];
        if (std::find(count.begin(), count.end(), keyed.size()) != count.end())
            continue;
        uint32_t next = 0;
        for (uint32_t& c : count)
            next += std::exchange(c, next);
        for (const Keyed& k : keyed)
            moved[count[(k.prefix >> (8 * b)) & 0xFF]++] = k;
        keyed.swap(moved);
    }
}

} // namespace

const std::vector<uint32_t>& SortKeys::Order(bool ascending)
{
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
    // Descending sorts the inverted prefixes ascending, so that equal keys
    // keep the order they were made in either way.
    std::vector<Keyed>& keyed = m_keyed;
    keyed.resize(m_spans.size());
    for (uint32_t i = 0; i < m_spans.size(); ++i) {
        const std::string_view k = key(i);
        uint64_t prefix = 0;
        if (shared + 8 <= k.size()) {
            std::memcpy(&prefix, k.data() + shared, sizeof prefix);
            prefix = __builtin_bswap64(prefix);
        } else {
            for (size_t b = 0; b < 8; ++b)
                prefix = (prefix << 8) | (shared + b < k.size() ? static_cast<unsigned char>(k[shared + b]) : 0u);
        }
        keyed[i] = {ascending ? prefix : ~prefix, i};
    }
    SortByPrefix(keyed, m_moved);
    // A key shorter than another that has zero bytes where it ended shares
    // the other's prefix; the comparison of the rest tells them apart.
    for (auto run = keyed.begin(); run != keyed.end();) {
        const auto end = std::find_if(run, keyed.end(), [&](const Keyed& k) { return k.prefix != run->prefix; });
        if (end - run > 1)
            std::stable_sort(run, end, [&](const Keyed& a, const Keyed& b) {
                const int order = key(a.index).substr(shared).compare(key(b.index).substr(shared));
                return ascending ? order < 0 : order > 0;
            });
        run = end;
    }
    m_order.resize(keyed.size());
    for (size_t i = 0; i < keyed.size(); ++i)
        m_order[i] = keyed[i].index;
    return m_order;
}

void AppendSortKeyValue(std::string& bytes, int32_t value)
{
    const uint32_t flipped = static_cast<uint32_t>(value) ^ 0x80000000u;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<char>((flipped >> shift) & 0xFF));
}
