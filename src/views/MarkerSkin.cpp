/*
 * Keeps one table of marker looks, filled from the skin on first use, and works out from it the
 * size and tip of a marker's picture. The lookups end in GetMarkerSkin, which triggers the
 * loading, so callers need no set-up call. The table owns the pictures: a bitmap pointer taken
 * from an entry is dead after FreeMarkerSkin.
 */
#include "views/MarkerSkin.h"

#include "core/InstallationFiles.h"
#include "model/Markers.h"
#include "core/SpecialFolders.h"
#include "gui/dialogs/SkinFiles.h"
#include "pictures/DIB.h"
#include "pictures/DibToolkit.h"
#include "platform/profile/Profile.h"
#include "transport/controls/SkinPictures.h"
#include "transport/controls/SkinValues.h"

#include <cstdio>

namespace {

constexpr const char* kSection = "TIMELINE";
constexpr DWORD kSkinSettings = 0x60009;

struct MarkerSkin {
    // Says that loading was tried, not that it succeeded.
    bool loaded = false;
    MarkerSkinEntry entries[kMarkerSkinEntries];
};

MarkerSkin& Skin()
{
    static MarkerSkin skin;
    return skin;
}

bool ReadNumbered(const char* name, int32_t n, RECT* rect)
{
    char key[64];
    // The number has at least two digits: "MarkerRow" and 3 make the key MarkerRow_03.
    std::snprintf(key, sizeof key, "%s_%02ld", name, static_cast<long>(n));
    return ReadMarkerSkinRect(kSection, key, rect, 0) == 1;
}

// A key that cannot be read leaves the entry's default in place. Values travel in the fields of a
// RECT: left 10, top 20 and right 30 make the colour RGB(10, 20, 30).
void LoadEntry(int32_t n, MarkerSkinEntry& entry)
{
    RECT r{};
    if (ReadNumbered("MarkerOffset", n, &r))
        entry.offset = POINT{r.left, r.top};
    if (ReadNumbered("MarkerPeak", n, &r))
        entry.peak = r.left;
    if (ReadNumbered("MarkerTextOffset", n, &r))
        entry.textOffset = POINT{r.left, r.top};
    if (ReadNumbered("MarkerColor", n, &r))
        entry.colour = RGB(r.left, r.top, r.right);
    if (ReadNumbered("MarkerColorHidden", n, &r))
        entry.hiddenColour = RGB(r.left, r.top, r.right);
    if (ReadNumbered("MarkerRow", n, &r))
        entry.row = r.left;
    if (ReadNumbered("MarkerTextHeight", n, &r))
        entry.textHeight = r.left;
}

// The picture named by the entry's key, below the program's Bitmaps folder.
bool LoadPicture(int32_t n, MarkerSkinEntry& entry)
{
    char key[64], name[260] = {};
    std::snprintf(key, sizeof key, "MarkerBitmap_%02ld", static_cast<long>(n));
    // An entry that names no picture is no failure, so loading goes on and the type simply has no
    // bitmap. Only a named file that fails to load gives false.
    if (ReadInstallationStringBuf(name, sizeof name, kSkinSettings, kSection, key, "") <= 0 || !name[0])
        return true;
    char folder[MAX_PATH] = {};
    GetProgramFolderPath(folder, "Bitmaps", nullptr, false);
    return LoadDibFromBmpFile(name, folder, &entry.bitmap) == 1;
}

} // namespace

int ReadMarkerSkinRect(const char* section, const char* key, RECT* rect, int)
{
    if (!section || !key || !rect)
        return 0;
    // For key MarkerRow_03 and skin 2 the first try is MarkerRow_03_SKIN02.
    if (const int skin = GetActiveSkinNumber(); skin > 0) {
        char skinned[128];
        std::snprintf(skinned, sizeof skinned, "%s%s%02d", key, "_SKIN", skin);
        if (GetSkinRectWithOffset(section, skinned, rect) == 1)
            return 1;
    }
    return GetSkinRectWithOffset(section, key, rect);
}

void LoadMarkerSkinIfNeeded()
{
    MarkerSkin& skin = Skin();
    if (skin.loaded)
        return;
    // Set before reading, so that a failed load is not repeated at each drawing.
    skin.loaded = true;
    // Seven keys an entry from the one skin file: it is checked once.
    const ProfileReadBatch batch;
    for (int32_t n = 0; n < kMarkerSkinEntries; ++n) {
        if (!LoadPicture(n, skin.entries[n]))
            return; // this entry and the remaining ones keep their defaults
        LoadEntry(n, skin.entries[n]);
    }
}

void FreeMarkerSkin()
{
    MarkerSkin& skin = Skin();
    for (MarkerSkinEntry& entry : skin.entries)
        delete entry.bitmap;
    // Clears the deleted pointers and the loaded mark together.
    skin = MarkerSkin{};
}

const MarkerSkinEntry& GetMarkerSkin(int32_t type)
{
    LoadMarkerSkinIfNeeded();
    return Skin().entries[type >= 0 && type < kMarkerSkinEntries ? type : 0];
}

const MarkerSkinEntry& GetMarkerPictureSkin(const MarkerListEntry* marker)
{
    return GetMarkerSkin((marker->mle_Flags & MLE_ALTERNATIVE_PICTURE) ? kAlternativeMarkerPicture : marker->mle_Type);
}

int32_t GetStartMarkerBitmapHeight()
{
    const CDIB* bitmap = GetMarkerSkin(MARKER_START).bitmap;
    return bitmap ? bitmap->GetHeight() : 0;
}

int32_t MarkerPeak(const CDIB& bitmap, int32_t skinPeak)
{
    const int32_t width = bitmap.GetWidth();
    // A negative peak counts from the right: -3 in a picture 20 wide gives column 17.
    if (skinPeak != kNoSkinPeak)
        return skinPeak < 0 ? skinPeak + width : skinPeak;
    if (bitmap.GetBitCount() != 24)
        return width / 2;
    // The tip is in the lowest picture row that is not all transparent.
    for (int32_t y = bitmap.GetHeight() - 1; y >= 0; --y) {
        const BYTE* row = DibRowAddress(bitmap.GetHeader(), bitmap.GetBits(), y);
        int32_t found = -1;
        for (int32_t x = 0; x < width; ++x) {
            const BYTE* pixel = row + 3 * x;
            // A 24-bit pixel is stored as blue, green, red, and magenta reads the same both ways.
            // The scan runs on to the row's end, so opaque columns 6 to 8 give 8.
            if (!(pixel[0] == 255 && pixel[1] == 0 && pixel[2] == 255))
                found = x;
        }
        if (found >= 0)
            return found;
    }
    return width / 2;
}

// Either output may be null, and both stay untouched when the result is false, so a caller's
// preset values hold.
bool GetMarkerBitmapSize(const MarkerListEntry* marker, SIZE* size, int32_t* peak)
{
    if (!marker)
        return false;
    const MarkerSkinEntry& entry = GetMarkerPictureSkin(marker);
    if (!entry.bitmap)
        return false;
    if (size)
        *size = SIZE{entry.bitmap->GetWidth(), entry.bitmap->GetHeight()};
    if (peak)
        *peak = MarkerPeak(*entry.bitmap, entry.peak);
    return true;
}
