// Sorting a long list by byte keys: each item's key is made once into one
// buffer; small records holding the eight bytes after the start all keys
// share are sorted by those bytes in linear time, and only keys equal in
// them compare the rest. Names in a folder often share their start
// ("clip 000...").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class SortKeys {
public:
    explicit SortKeys(size_t count = 0);
    // Forgets the keys and keeps the buffers: a long list sorted again
    // needs no fresh memory paged in.
    void Clear(size_t count);
    // The bytes of the key being made; append to them, then EndKey.
    std::string& Bytes() { return m_bytes; }
    void EndKey();
    size_t Count() const { return m_spans.size(); }
    // The keys' indexes in sorted order, ascending or descending by bytes
    // (a key that is the start of another comes before it); equal keys keep
    // the order they were made in. Valid until the next Order or Clear.
    const std::vector<uint32_t>& Order(bool ascending);

    struct Keyed {
        uint64_t prefix; // the eight bytes after the shared start, most significant first
        uint32_t index;
    };

private:
    struct Span {
        uint32_t offset, length;
    };
    std::string m_bytes;
    std::vector<Span> m_spans;
    std::vector<Keyed> m_keyed, m_moved;
    std::vector<uint32_t> m_order;
};

// Appends a 32-bit value so that the bytes compare as the signed values do.
void AppendSortKeyValue(std::string& bytes, int32_t value);
