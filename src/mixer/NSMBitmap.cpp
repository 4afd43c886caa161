/*
 * Loads bitmap files into records, keeps those records in lists and frees them. A request by name
 * goes through the list first, then through the folders of the list's search path, and a file
 * found there is loaded into a new record. Each record owns its GDI objects and memory blocks, and
 * its kind tells whether it is usable. NSMInitBitmapList has to set up a list, the skin list
 * included, before bitmaps are requested from it.
 */
#include "mixer/NSMBitmap.h"

#include "mixer/MixerState.h"

#include "core/File.h"
#include "core/Memory.h"
#include "core/Messages.h"
#include "core/TextFormat.h"
#include "platform/gdi/Gdi.h"

#include <cstring>
#include <string>

namespace {

NSMBitmapList g_skinBitmaps;

// Longer combinations of folder and name are not tried.
constexpr size_t kLongestSearchedPath = 199;

// The record starts with null handles, so NSMFreeBitmap can run on it before anything is loaded.
// It is linked at once and belongs to the list from then on.
NSMBitmap* NewBitmapRecord(NSMBitmapList* list)
{
    auto* bitmap = new NSMBitmap{};
    bitmap->backgroundMode = TRANSPARENT;
    bitmap->keyColour = kDefaultKeyColour;
    AddTailNode(&list->list, bitmap, &list->count, 0);
    return bitmap;
}

// The file of that name in the first folder of the search path that holds
// it (as written, else in another case: skins made on Windows).
std::string FindInSearchPath(const char* searchPath, const char* name)
{
    const std::string path = searchPath;
    size_t start = 0;
    // For "a;b" the start values are 0 and 2, and 4 ends the loop. The test includes the path's
    // length, so an empty path, or one ending in ';', still gives an empty folder, which stands
    // for the current directory.
    while (start <= path.size()) {
        size_t end = path.find(';', start);
        if (end == std::string::npos)
            end = path.size();
        std::string candidate = path.substr(start, end - start);
        if (!candidate.empty() && candidate.back() != '\\' && candidate.back() != '/')
            candidate += '/';
        candidate += name;
        // A candidate that is too long is passed over without a message, and the search goes on
        // with the next folder.
        if (candidate.size() <= kLongestSearchedPath) {
            if (FileExists(candidate.c_str()))
                return candidate;
            const std::string folder = path.substr(start, end - start);
            const std::string spelled = FindPathIgnoringCase(folder.empty() ? "." : folder, name);
            if (FileExists(spelled.c_str()))
                return spelled;
        }
        start = end + 1;
    }
    return {};
}

} // namespace

void NSMInitBitmapList(NSMBitmapList* list, const char* searchPath)
{
    NewList(&list->list, &list->count);
    StrCopySafe(list->searchPath, searchPath ? searchPath : "", sizeof list->searchPath);
}

NSMBitmap* NSMFindOrLoadBitmap(NSMBitmapList* list, const char* name, int32_t tag)
{
    for (ListNode* node = GetFirstNode(&list->list); node; node = GetNextNode(node)) {
        auto* bitmap = static_cast<NSMBitmap*>(node);
        // Names are compared with their case, so two spellings of one file give two records. A
        // record found here keeps the tag it was created with.
        if (std::strcmp(bitmap->name, name) == 0)
            return bitmap;
    }
    const std::string path = FindInSearchPath(list->searchPath, name);
    if (path.empty())
        return nullptr;
    NSMBitmap* bitmap = NewBitmapRecord(list);
    bitmap->tag = tag;
    StrCopySafe(bitmap->name, name, sizeof bitmap->name);
    // The record stays in the list even when loading fails. The next request for the name then
    // returns it, with the kind kBitmapEmpty, and shows no second message; null means that no file
    // was found.
    NSMLoadBitmapFile(bitmap, path.c_str());
    return bitmap;
}

NSMBitmapList& GetSkinBitmapList() { return g_skinBitmaps; }

NSMBitmap* NSMGetSkinBitmap(const char* name, int32_t tag) { return NSMFindOrLoadBitmap(&g_skinBitmaps, name, tag); }

int32_t NSMLoadBitmapFile(NSMBitmap* bitmap, const char* path)
{
    // A record can be loaded again, as its old contents are released first.
    NSMFreeBitmap(bitmap);
    if (!IsRegularFile(path)) {
        ShowMessage((std::string("Can't open bitmapfile ") + path).c_str());
        return kBitmapEmpty;
    }
    bitmap->header = NSMReadDIBHeaderOfFile(path);
    if (!bitmap->header) {
        MixerMessageBox("%s is not a Legitimate DIB File!", path);
        return kBitmapEmpty;
    }
    BITMAPINFOHEADER info;
    NSMGetDIBInfo(bitmap->header, &info);
    // NSMFreeBitmap does not reset the size, so after a later failure these values remain. Test
    // the kind, not the width, to see whether a bitmap is loaded.
    bitmap->width = info.biWidth;
    bitmap->height = info.biHeight;
    // Only DIBs with a colour table and 24-bit ones get a palette: it
    // decides which files are taken, nothing draws with it.
    bitmap->palette = NSMCreateDIBBlockPalette(bitmap->header);
    if (!bitmap->palette) {
        MixerMessageBox("CreatePalette() Failed");
        NSMFreeBitmap(bitmap);
        return kBitmapEmpty;
    }
    bitmap->kind = kBitmapFile;
    bitmap->dib = NSMReadDIBFile(path);
    if (!bitmap->dib && info.biCompression != BI_RGB) {
        MixerMessageBox("Could not load RLE!");
        NSMFreeBitmap(bitmap);
        return kBitmapEmpty;
    }
    return kBitmapFile;
}

// Releases what the record owns and nulls the pointers, so a second call frees nothing. Name, tag,
// size and key colour are kept. GDI does not delete a bitmap that is still selected into a DC, so
// deselect it first.
void NSMFreeBitmap(NSMBitmap* bitmap)
{
    if (bitmap->palette)
        DeleteObject(bitmap->palette);
    if (bitmap->deviceBitmap)
        DeleteObject(bitmap->deviceBitmap);
    for (HBITMAP* copy : {&bitmap->unscaledCopy, &bitmap->keyedCopy}) {
        if (*copy)
            DeleteObject(*copy);
        *copy = nullptr;
    }
    if (bitmap->dib)
        GlobalFree(bitmap->dib);
    // Header and DIB may be the same block, which must be freed only once.
    if (bitmap->header && bitmap->header != bitmap->dib)
        GlobalFree(bitmap->header);
    bitmap->palette = nullptr;
    bitmap->deviceBitmap = nullptr;
    bitmap->dib = nullptr;
    bitmap->header = nullptr;
    bitmap->kind = kBitmapEmpty;
}

void NSMDeleteBitmap(NSMBitmapList* list, NSMBitmap* bitmap)
{
    NSMFreeBitmap(bitmap);
    // The record must leave the list before its memory goes, as its links are part of it. Other
    // pointers to the bitmap are invalid afterwards.
    RemoveNode(bitmap, &list->count, 0);
    delete bitmap;
}

void NSMFreeBitmapList(NSMBitmapList* list)
{
    if (!list->list.head)
        return;
    // The first node is fetched anew each time, because the previous one has been deleted.
    while (ListNode* node = GetFirstNode(&list->list))
        NSMDeleteBitmap(list, static_cast<NSMBitmap*>(node));
}

NSMBitmap* NSMCreateOffscreenBitmap(NSMBitmapList* list, HDC dc, int32_t width, int32_t height)
{
    NSMBitmap* bitmap = NewBitmapRecord(list);
    bitmap->kind = kBitmapOffscreen;
    // The bitmap takes its colour format from dc. A fresh memory DC would give a monochrome one,
    // so pass the DC of the window or screen.
    bitmap->deviceBitmap = CreateCompatibleBitmap(dc, width, height);
    bitmap->width = width;
    bitmap->height = height;
    return bitmap;
}

void NSMSetBitmapTransparency(NSMBitmap* bitmap, COLORREF keyColour)
{
    // Only a loaded file changes its kind; an offscreen bitmap keeps its own but still takes the
    // colour. The value -1 leaves the current key, at first kDefaultKeyColour; white is 0x00FFFFFF
    // and so remains usable as a key.
    if (bitmap->kind == kBitmapFile)
        bitmap->kind = kBitmapTransparent;
    if (keyColour != static_cast<COLORREF>(-1))
        bitmap->keyColour = keyColour;
}

void NSMInitDIB24HeaderForRect(const RECT* rect, BITMAPINFOHEADER* header)
{
    *header = BITMAPINFOHEADER{};
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = rect->right - rect->left;
    header->biHeight = rect->bottom - rect->top;
    header->biPlanes = 1;
    header->biBitCount = 24;
    header->biCompression = BI_RGB;
    // Width and bit count must be set before the row size is asked for. DIB rows are padded to 4
    // bytes: 10 pixels take 30 bytes, stored as 32, so 5 rows need 160.
    header->biSizeImage = static_cast<DWORD>(NSMDIBRowSize(header) * header->biHeight);
}

void* NSMInitDIB24(BITMAPINFOHEADER* header, int32_t width, int32_t height)
{
    const RECT rect{0, 0, width, height};
    NSMInitDIB24HeaderForRect(&rect, header);
    // The header is filled in even when the size is empty and null is returned. Otherwise the
    // block has room for the pixels only; the header stays in the caller's structure.
    if (width <= 0 || height <= 0)
        return nullptr;
    return DebugAlloc(header->biSizeImage);
}
