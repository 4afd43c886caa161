// Sorting a long list by byte keys: each item's key is made once into one
// buffer, and the sort moves small records whose first eight bytes after
// the start all keys share decide most comparisons as one integer. Names
// in a folder often share their start ("clip 000...").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class SortKeys {
public:
    explicit SortKeys(size_t count);
    // The bytes of the key being made; append to them, then EndKey.
    std::string& Bytes() { return m_bytes; }
    void EndKey();
    size_t Count() const { return m_spans.size(); }
    // The keys' indexes in sorted order, ascending or descending by bytes
    // (a key that is the start of another comes before it); equal keys keep
    // the order they were made in.
    std::vector<uint32_t> Order(bool ascending) const;

private:
    struct Span {
        uint32_t offset, length;
    };
    std::string m_bytes;
    std::vector<Span> m_spans;
};

// Appends a 32-bit value so that the bytes compare as the signed values do.
void AppendSortKeyValue(std::string& bytes, int32_t value);
