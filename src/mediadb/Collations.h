// The collations the layer knows, each with the code page whose texts it
// holds. Paths and names take the binary UCS_BASIC of UTF-8, which keeps
// apart names that differ by case or normal form, as the file system does.
// Collations are told apart by name, never by id.
#pragma once

#include <cstdint>
#include <vector>

namespace zqdba {

struct CCollation {
    const char* name;
    uint32_t codePage;
};

class CCollations {
public:
    static const CCollations& Get();
    // The collation of the program's code page (UTF-8).
    const CCollation& GetByACP() const;

private:
    CCollations();
    std::vector<CCollation> m_entries;
};

} // namespace zqdba
