#include "mediadb/Collations.h"

#include "mediadb/DBException.h"

namespace zqdba {

namespace {
constexpr uint32_t kUtf8CodePage = 65001;
}

CCollations::CCollations() : m_entries{{"UCS_BASIC", kUtf8CodePage}} {}

const CCollations& CCollations::Get()
{
    static const CCollations collations;
    return collations;
}

const CCollation& CCollations::GetByACP() const
{
    for (const CCollation& entry : m_entries)
        if (entry.codePage == kUtf8CodePage)
            return entry;
    throw CIBPPExtensionException(kResultFailed, "could not get an collation for current codepage 65001",
                                  "CCollation* CCollations::GetByACP");
}

} // namespace zqdba
