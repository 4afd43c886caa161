// The project selector's strip: one tile per open arrangement that has a
// view window, in the order of the program's list, and the virtual buttons
// that appear over the tile under the pointer.
#pragma once

#include "platform/win32/Geometry.h"

#include <string>
#include <vector>

struct ProjektInfo;

// The tiles after a rebuild: tiles of arrangements no longer open go; an
// open arrangement with a view and no tile yet gets one before the tile of
// the next such arrangement, or last. Tiles keep their order otherwise.
std::vector<ProjektInfo*> RebuildVipTiles(const std::vector<ProjektInfo*>& tiles,
                                          const std::vector<ProjektInfo*>& arrangements);
// The program's arrangements in list order.
std::vector<ProjektInfo*> OpenArrangements();

// The tile's box in its item rectangle: the item bitmap's size centred
// across, its top at the item top plus the offset, or centred in the list's
// height with offset -1.
RECT VipTileBox(const RECT& item, SIZE bitmap, int topOffset, int listHeight);

// A button of the layout shown over the tile under the pointer; its
// rectangle is relative to the tile box.
struct VirtualButton {
    std::string name; // the layout control it moves, without "_VIRTUAL"
    RECT rect{};
};

// The name without the "_VIRTUAL" ending (any case), or empty when the name
// has none.
std::string VirtualButtonBase(const std::string& name);

// The first button whose rectangle, placed on the box, holds the point;
// -1 for none. Where it goes on the list in place.
int FindVirtualButton(const std::vector<VirtualButton>& buttons, const RECT& box, POINT pointer, RECT* place);
