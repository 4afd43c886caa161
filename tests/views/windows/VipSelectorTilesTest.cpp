// The project selector's tiles follow the open arrangements that have a
// view, and its virtual buttons appear over the tile under the pointer.
#include "views/windows/VipSelectorTiles.h"

#include "model/records/ModelRecords.h"

#include <gtest/gtest.h>

#include <vector>

TEST(VipSelectorTiles, TilesFollowTheArrangementsThatHaveAView)
{
    // The records are value-initialised, so pi_View starts out null, and null is what keeps second
    // out of the first result.
    ProjektInfo first{}, second{}, third{};
    int view = 0;
    // first and third share one address, so the expected lists tell tiles apart by record pointer,
    // not by view.
    first.pi_View = &view;
    third.pi_View = &view;
    const std::vector<ProjektInfo*> open{&first, &second, &third};

    std::vector<ProjektInfo*> tiles = RebuildVipTiles({}, open);
    EXPECT_EQ(tiles, (std::vector<ProjektInfo*>{&first, &third})) << "the second has no view window yet";

    // The second gets its view: its tile goes before the third's.
    second.pi_View = &view;
    // The previous result is passed back in, so this checks an update of existing tiles and not a
    // build from an empty list.
    tiles = RebuildVipTiles(tiles, open);
    EXPECT_EQ(tiles, (std::vector<ProjektInfo*>{&first, &second, &third}));

    // The first is closed; rebuilding again changes nothing more.
    tiles = RebuildVipTiles(tiles, {&second, &third});
    EXPECT_EQ(tiles, (std::vector<ProjektInfo*>{&second, &third}));
    EXPECT_EQ(RebuildVipTiles(tiles, {&second, &third}), tiles);

    // A new last arrangement goes last.
    ProjektInfo fourth{};
    fourth.pi_View = &view;
    EXPECT_EQ(RebuildVipTiles(tiles, {&second, &third, &fourth}),
              (std::vector<ProjektInfo*>{&second, &third, &fourth}));
}

TEST(VipSelectorTiles, TileBoxesAreCentredAcrossAndPlacedByTheOffset)
{
    const RECT item{100, 10, 300, 130};
    // The item is 200 wide and the tile 120, which leaves 40 on each side: left is 100 + 40 = 140.
    // The offset counts from the item's top: 10 + 4 = 14.
    const RECT placed = VipTileBox(item, SIZE{120, 90}, 4, 200);
    EXPECT_EQ(placed.left, 140);
    EXPECT_EQ(placed.top, 14);
    EXPECT_EQ(placed.right, 260);
    EXPECT_EQ(placed.bottom, 104);
    // Here the item's top plays no part: (200 - 90) / 2 = 55.
    const RECT centred = VipTileBox(item, SIZE{120, 90}, -1, 200);
    EXPECT_EQ(centred.top, 55) << "offset -1 centres the tile in the strip's height";
    // A tile with no size takes the item's full width instead of collapsing to its centre.
    const RECT whole = VipTileBox(item, SIZE{0, 0}, 0, 200);
    EXPECT_EQ(whole.left, item.left);
    EXPECT_EQ(whole.right, item.right);
}

TEST(VipSelectorTiles, AVirtualButtonShowsWhileThePointerIsInItsPlaceOnTheTile)
{
    EXPECT_EQ(VirtualButtonBase("ID_TITLE_EDITOR_VIP_VIRTUAL"), "ID_TITLE_EDITOR_VIP");
    // The suffix matches in lower case too.
    EXPECT_EQ(VirtualButtonBase("ID_OBJECT_VOLUME_virtual"), "ID_OBJECT_VOLUME");
    EXPECT_EQ(VirtualButtonBase("IDC_VIP_ZQTLC"), "");
    // A bare suffix leaves no base name, so it gives the same empty result as a name without the
    // suffix.
    EXPECT_EQ(VirtualButtonBase("_VIRTUAL"), "");

    // Button places are relative to the tile's top left corner. With the tile at 140,14 the first
    // covers 144..164 by 18..38 and the second 170..190 by 18..38.
    const std::vector<VirtualButton> buttons{{"ID_TITLE_EDITOR_VIP", {4, 4, 24, 24}},
                                             {"ID_OBJECT_VOLUME", {30, 4, 50, 24}}};
    const RECT tile{140, 14, 260, 104};
    struct Case {
        POINT pointer;
        int shown;
    };
    // Left and top edges belong to a button, right and bottom edges do not: 144,18 hits and 164,38
    // misses. The last point is on the tile but over neither button.
    const Case cases[] = {
        {{150, 20}, 0}, {{144, 18}, 0}, {{164, 38}, -1}, {{175, 30}, 1}, {{139, 20}, -1}, {{200, 80}, -1},
    };
    for (const Case& c : cases) {
        RECT place{};
        EXPECT_EQ(FindVirtualButton(buttons, tile, c.pointer, &place), c.shown) << c.pointer.x << "," << c.pointer.y;
        // The place comes back in the pointer's coordinates, already shifted by the tile's origin.
        if (c.shown == 0) {
            EXPECT_EQ(place.left, 144);
            EXPECT_EQ(place.top, 18);
        }
    }
}
