#include "views/StripComposition.h"

#include "platform/gdi/Gdi.h"

#include <mutex>
#include <unordered_map>

namespace {

struct Record {
    DWORD generation; // of the cache's pixels when recorded
    StripDrawing drawing;
};

struct Records {
    std::mutex lock;
    std::unordered_map<HGDIOBJ, Record> byCache;
};

Records& GetRecords()
{
    static Records records;
    return records;
}

// The planned copies the shown ones hold too. Both lists follow the
// track's order of objects: a walk through the shown ones finds each
// planned copy that is still there.
std::vector<StripPicture> CopiesKept(const std::vector<StripPicture>& shown, const std::vector<StripPicture>& planned)
{
    std::vector<StripPicture> kept;
    size_t next = 0;
    for (const StripPicture& copy : planned)
        for (size_t at = next; at < shown.size(); ++at)
            if (shown[at].object == copy.object) {
                if (shown[at] == copy)
                    kept.push_back(copy);
                next = at + 1;
                break;
            }
    return kept;
}

} // namespace

StripKept StripPartsKept(CBitmap* cache, const StripDrawing& planned)
{
    StripKept kept;
    const HBITMAP handle = BitmapHandle(cache);
    if (!handle)
        return kept;
    Records& records = GetRecords();
    std::lock_guard hold(records.lock);
    const auto found = records.byCache.find(handle);
    if (found == records.byCache.end() || found->second.generation != GdiGetBitmapGeneration(handle))
        return kept;
    const StripDrawing& shown = found->second.drawing;
    kept.copies = CopiesKept(shown.copies, planned.copies);
    // Around the same copies, and nothing else, the same fill left the same
    // pixels.
    kept.background = planned.background && shown.background == planned.background &&
                      EqualRect(&shown.area, &planned.area) && shown.onlyCopies && planned.onlyCopies &&
                      kept.copies.size() == planned.copies.size() && shown.copies.size() == planned.copies.size();
    return kept;
}

void RecordStripDrawing(CBitmap* cache, StripDrawing drawing)
{
    const HBITMAP handle = BitmapHandle(cache);
    if (!handle)
        return;
    Records& records = GetRecords();
    std::lock_guard hold(records.lock);
    records.byCache[handle] = Record{GdiGetBitmapGeneration(handle), std::move(drawing)};
}

void ForgetStripDrawing(CBitmap* cache)
{
    const HBITMAP handle = BitmapHandle(cache);
    if (!handle)
        return;
    Records& records = GetRecords();
    std::lock_guard hold(records.lock);
    records.byCache.erase(handle);
}
