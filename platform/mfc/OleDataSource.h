// The data a drag carries: COleDataSource keeps global memory blocks by
// clipboard format (one per format, a later one replacing it) until it is
// emptied or destroyed; a drop target reads them back by format. DROPFILES
// is the header of a CF_HDROP block: the offset of the file list, the drop
// point and whether the names are UTF-16 or bytes.
#pragma once

#include "platform/mfc/Geometry.h"
#include "platform/win32/GlobalMemory.h"

#include <map>

using CLIPFORMAT = WORD;

constexpr DWORD DVASPECT_CONTENT = 1;
constexpr DWORD TYMED_HGLOBAL = 1;

struct FORMATETC {
    CLIPFORMAT cfFormat;
    void* ptd;
    DWORD dwAspect;
    LONG lindex;
    DWORD tymed;
};

struct DROPFILES {
    DWORD pFiles; // offset of the file list from the start of the block
    POINT pt;
    BOOL fNC;
    BOOL fWide;
};
static_assert(sizeof(DROPFILES) == 20, "the header has the size drop targets expect");

class COleDataSource {
public:
    COleDataSource() = default;
    ~COleDataSource() { Empty(); }
    COleDataSource(const COleDataSource&) = delete;
    COleDataSource& operator=(const COleDataSource&) = delete;

    // The source owns the block from now on.
    void CacheGlobalData(CLIPFORMAT format, HGLOBAL block, const FORMATETC* description = nullptr);
    // The cached block of a format (still owned by the source), null for none.
    HGLOBAL GetCachedData(CLIPFORMAT format) const;
    void Empty();

private:
    std::map<CLIPFORMAT, HGLOBAL> m_blocks;
};
