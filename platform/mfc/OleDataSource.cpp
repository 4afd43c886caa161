/*
 * Keeps one global memory block per format, freeing it when replaced or emptied.
 */
#include "platform/mfc/OleDataSource.h"

void COleDataSource::CacheGlobalData(CLIPFORMAT format, HGLOBAL block, const FORMATETC*)
{
    HGLOBAL& slot = m_blocks[format];
    // Caching the same block again must not free it.
    if (slot && slot != block)
        GlobalFree(slot);
    slot = block;
}

HGLOBAL COleDataSource::GetCachedData(CLIPFORMAT format) const
{
    auto it = m_blocks.find(format);
    return it == m_blocks.end() ? nullptr : it->second;
}

void COleDataSource::Empty()
{
    for (auto& [format, block] : m_blocks)
        GlobalFree(block);
    m_blocks.clear();
}
