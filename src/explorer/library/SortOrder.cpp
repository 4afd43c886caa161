/*
 * Orders file-list entries for a chosen column and turns explorer paths into readable text. The
 * name column reduces an entry to a rank and a collation key and compares those, so a sort that
 * makes its keys beforehand and one that calls CompareExplorerEntries agree in name modes 0 and 1.
 * The other columns put folders before files and then compare one property.
 */
#include "explorer/library/SortOrder.h"

#include <strings.h>
#include <wchar.h>
#include <wctype.h>

#include <cctype>
#include <ctime>
#include <vector>

namespace {

// The text in wide characters of the locale, each folded to lower case.
std::wstring Folded(const char* text, locale_t locale)
{
    std::wstring wide;
    mbstate_t state{};
    // mbrtowc and MB_CUR_MAX follow the calling thread's current locale, so it is switched before
    // the loop and put back after it. uselocale touches this thread alone.
    const locale_t previous = uselocale(locale);
    for (const char* at = text; *at;) {
        wchar_t character = 0;
        const size_t length = mbrtowc(&character, at, MB_CUR_MAX, &state);
        // mbrtowc reports an invalid or cut-off sequence as (size_t)-1 or -2, both far above
        // MB_CUR_MAX, so one test catches either.
        if (length == 0 || length > MB_CUR_MAX) {
            // A byte that is no character of the locale stands for itself.
            character = static_cast<unsigned char>(*at);
            // After a failure the state may still hold half a character; without the reset the
            // next byte would be read as its continuation.
            state = mbstate_t{};
            ++at;
        } else {
            at += length;
        }
        wide += static_cast<wchar_t>(towlower_l(static_cast<wint_t>(character), locale));
    }
    uselocale(previous);
    return wide;
}

int Sign(long long difference) { return difference < 0 ? -1 : difference > 0 ? 1 : 0; }

// -1 or 1 when exactly one of the two is a folder; 0 otherwise.
int FoldersFirst(const CZQExplorerFileEntryBase& a, const CZQExplorerFileEntryBase& b)
{
    if (a.IsDirectory() != b.IsDirectory())
        return a.IsDirectory() ? -1 : 1;
    return 0;
}

// Drives come first, then folders, then files.
int RankOf(const CZQExplorerFileEntryBase& entry) { return entry.IsDrive() ? 0 : entry.IsDirectory() ? 1 : 2; }

// A FILETIME counts 100-nanosecond ticks from 1601, and 11644473600 seconds lie between 1601 and
// 1970: 116444736010000000 ticks become second 1. Fractions are dropped, so two times within the
// same second compare as equal.
long long LocalSeconds(const FILETIME& time)
{
    const ULONGLONG ticks = (ULONGLONG{time.dwHighDateTime} << 32) | time.dwLowDateTime;
    const time_t seconds = static_cast<time_t>(ticks / 10000000ULL) - 11644473600LL;
    tm local{};
    localtime_r(&seconds, &local);
    // -1 lets mktime work out itself whether daylight saving time applied.
    local.tm_isdst = -1;
    return static_cast<long long>(mktime(&local));
}

} // namespace

CFileNameCollation::CFileNameCollation()
    : m_locale(newlocale(LC_COLLATE_MASK | LC_CTYPE_MASK, "en_US.UTF-8", static_cast<locale_t>(0)))
{
    // If this fails too, m_locale stays null, and Compare and Key both fall back to the same byte
    // order.
    if (!m_locale)
        m_locale = newlocale(LC_COLLATE_MASK | LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
}

CFileNameCollation::~CFileNameCollation()
{
    if (m_locale)
        freelocale(m_locale);
}

int CFileNameCollation::Compare(const char* a, const char* b) const
{
    if (!m_locale)
        return Sign(strcasecmp(a, b));
    return Sign(wcscoll_l(Folded(a, m_locale).c_str(), Folded(b, m_locale).c_str(), m_locale));
}

std::wstring CFileNameCollation::Key(const char* text) const
{
    if (!m_locale) {
        // strcasecmp's order: the bytes folded to lower case.
        std::wstring key;
        for (const char* at = text; *at; ++at)
            key += static_cast<wchar_t>(std::tolower(static_cast<unsigned char>(*at)));
        return key;
    }
    const std::wstring folded = Folded(text, m_locale);
    // The first wcsxfrm_l call only measures, without the terminator. For a length of 12 the
    // string gets 12 characters and the second call room for 13, its terminator landing on the
    // string's own.
    std::wstring key(wcsxfrm_l(nullptr, folded.c_str(), 0, m_locale), L'\0');
    wcsxfrm_l(key.data(), folded.c_str(), key.size() + 1, m_locale);
    return key;
}

NameSortKey MakeNameSortKey(const CZQExplorerFileEntryBase& entry, const CString& text, int nameMode,
                            const CFileNameCollation& collation)
{
    const int rank = RankOf(entry);
    return {rank, collation.Key(rank < 2 || nameMode != 0 ? text : entry.GetFileName())};
}

int CompareNameSortKeys(const NameSortKey& a, const NameSortKey& b)
{
    if (a.rank != b.rank)
        return a.rank < b.rank ? -1 : 1;
    return Sign(a.key.compare(b.key));
}

int CompareExplorerEntries(const CZQExplorerFileEntryBase* a, const CString& aText, const CZQExplorerFileEntryBase* b,
                           const CString& bText, int column, int nameMode, const CFileNameCollation& collation)
{
    if (!a || !b)
        return -1;
    switch (column) {
    case 0:
    case 4: {
        if (nameMode == 0 || nameMode == 1)
            return CompareNameSortKeys(MakeNameSortKey(*a, aText, nameMode, collation),
                                       MakeNameSortKey(*b, bText, nameMode, collation));
        // Another name mode keeps only the order of drives and folders.
        const int aRank = RankOf(*a), bRank = RankOf(*b);
        return aRank > bRank ? 1 : -1;
    }
    // Only folders fall back to the name here; files whose extensions differ in case alone, such
    // as JPG and jpg, compare as 0.
    case 2:
        if (int order = FoldersFirst(*a, *b))
            return order;
        if (a->IsDirectory())
            return collation.Compare(a->GetFileName(), b->GetFileName());
        return Sign(strcasecmp(a->GetExtension(), b->GetExtension()));
    case 5:
        if (int order = FoldersFirst(*a, *b))
            return order;
        if (a->IsDirectory())
            return collation.Compare(a->GetFileName(), b->GetFileName());
        // The sizes are compared, not subtracted, so a large difference cannot overflow.
        return Sign(static_cast<long long>(a->GetFileSize()) < static_cast<long long>(b->GetFileSize())   ? -1
                    : static_cast<long long>(a->GetFileSize()) > static_cast<long long>(b->GetFileSize()) ? 1
                                                                                                          : 0);
    case 6: {
        const long long aTime = LocalSeconds(a->GetLastWriteTime());
        const long long bTime = LocalSeconds(b->GetLastWriteTime());
        if (int order = FoldersFirst(*a, *b))
            return order;
        // Two folders are ordered by their time as well, unlike in the type and size columns.
        return Sign(aTime - bTime);
    }
    default: return -1;
    }
}

bool FormatPathForDisplay(std::string* path)
{
    const ExplorerPathKind kind = PathKindOf(path->c_str());
    switch (kind) {
    case FileSystemPath:
    case CameraPath:
        if (path->size() <= 4)
            return false;
        path->erase(0, 4);
        return true;
    case DatabasePath:
    case AlbumPath:
    case VideoDiscPath: {
        if (path->size() <= 4) {
            *path = ">>";
            return true;
        }
        if (path->back() != '\n')
            *path += '\n';
        // With a four-character prefix pppp, "pppp\nRock\nLive" first gets a closing line break,
        // which the loop leaves out. The display becomes "pppp >> Rock >> Live", and cutting at 5
        // drops the prefix and the space after it: ">> Rock >> Live".
        std::string display;
        for (size_t at = 0; at + 1 < path->size(); ++at)
            display += (*path)[at] == '\n' ? std::string(" >> ") : std::string(1, (*path)[at]);
        if (display.size() >= 6)
            *path = display.substr(5);
        return true;
    }
    default: return false;
    }
}
