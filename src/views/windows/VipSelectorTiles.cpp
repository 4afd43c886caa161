/*
 * Computes the selector's tile order, tile boxes and button hits from plain values. Nothing is
 * kept between calls: the caller passes in the old tiles and gets a new list back.
 * OpenArrangements reads the program's global project list, the others only their arguments.
 */
#include "views/windows/VipSelectorTiles.h"

#include "audio/SampleBase.h"
#include "model/records/ModelRecords.h"
#include "platform/gdi/Rect.h"

#include <algorithm>
#include <strings.h>

namespace {

constexpr const char* kVirtualEnding = "_VIRTUAL";

bool HasView(const ProjektInfo* project) { return project && project->pi_View; }

bool Contains(const std::vector<ProjektInfo*>& list, const ProjektInfo* project)
{
    return std::find(list.begin(), list.end(), project) != list.end();
}

} // namespace

std::vector<ProjektInfo*> RebuildVipTiles(const std::vector<ProjektInfo*>& tiles,
                                          const std::vector<ProjektInfo*>& arrangements)
{
    std::vector<ProjektInfo*> kept;
    // Old tiles are compared by address only, so a pointer to a closed project is not
    // dereferenced. A project that lost its view keeps its tile.
    for (ProjektInfo* tile : tiles)
        if (Contains(arrangements, tile))
            kept.push_back(tile);
    for (size_t i = 0; i < arrangements.size(); ++i) {
        ProjektInfo* project = arrangements[i];
        if (!HasView(project) || Contains(kept, project))
            continue;
        // Searched afresh for each project, since insert invalidates iterators. With tiles A, D
        // and arrangements A, B, C, D, all with views, B goes before D, then C before D.
        auto before = kept.end();
        for (size_t j = i + 1; j < arrangements.size() && before == kept.end(); ++j)
            if (HasView(arrangements[j]))
                before = std::find(kept.begin(), kept.end(), arrangements[j]);
        kept.insert(before, project);
    }
    return kept;
}

std::vector<ProjektInfo*> OpenArrangements()
{
    std::vector<ProjektInfo*> list;
    if (SampleBase)
        for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); p; p = NextEntry(p))
            list.push_back(p);
    return list;
}

RECT VipTileBox(const RECT& item, SIZE bitmap, int topOffset, int listHeight)
{
    const SIZE size = bitmap.cx > 0 && bitmap.cy > 0 ? bitmap : SIZE{item.right - item.left, item.bottom - item.top};
    const int left = item.left + (item.right - item.left - size.cx) / 2;
    // Offset -1 ignores the item's top: a 60 high bitmap in a 200 high list starts at 70.
    const int top = topOffset == -1 ? (listHeight - size.cy) / 2 : item.top + topOffset;
    return RECT{left, top, left + size.cx, top + size.cy};
}

std::string VirtualButtonBase(const std::string& name)
{
    const size_t n = std::char_traits<char>::length(kVirtualEnding);
    // A name that is nothing but the ending also gives empty.
    if (name.size() <= n || strcasecmp(name.c_str() + name.size() - n, kVirtualEnding) != 0)
        return {};
    return name.substr(0, name.size() - n);
}

int FindVirtualButton(const std::vector<VirtualButton>& buttons, const RECT& box, POINT pointer, RECT* place)
{
    for (size_t i = 0; i < buttons.size(); ++i) {
        RECT r = buttons[i].rect;
        OffsetRect(&r, box.left, box.top);
        // The right and bottom edges count as outside; on a miss, place stays untouched.
        if (PtInRect(&r, pointer)) {
            if (place)
                *place = r;
            return static_cast<int>(i);
        }
    }
    return -1;
}
