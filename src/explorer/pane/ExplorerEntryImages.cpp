/*
 * Turns explorer entries into icon indices or thumbnail bitmaps and keeps them in two image lists,
 * large and small, keyed by the file's path. A path's extension becomes a kind, a number that
 * selects both the icon and the way a thumbnail is made. LoadEntryImage fills the lists, drawing
 * on the kind tests and thumbnail makers before it. A mark bit on the item records that its image
 * of one size was made, and with it a hold on the path's image that OnFileEntryDestroyed gives
 * back. Images are made for a whole list, on first drawing, or one per timer tick.
 */
#include "explorer/pane/ExplorerEntryImages.h"

#include "explorer/pane/ExplorerConfigEasy.h"

#include "explorer/library/FileList.h"
#include "editing/MediaThumbnails.h"
#include "import/MediaFileReader.h"
#include "import/FileKinds.h"
#include "audio/VPointer.h"
#include "listeners/ExportServices.h"

#include "core/File.h"
#include "gui/core/DIB.h"
#include "gui/core/Timers.h"
#include "core/SpecialFolders.h"
#include "platform/mmio/FileSystem.h"
#include "platform/mmio/Mmio.h"
#include "pictures/DibToolkit.h"
#include "pictures/PictureFiles.h"
#include "platform/shell/FileTypes.h"
#include "projectfiles/Thumbnails.h"
#include "shell/OnlineServices.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <strings.h>
#include <sys/stat.h>

namespace {

// The format of the files a module claims but leaves to the picture
// loader: the module does not draw them.
constexpr GUID kUndrawnModuleFormat = {0xD42AB085, 0x7E24, 0x460F, {0x9B, 0xFB, 0x9A, 0xDE, 0x54, 0x2A, 0x81, 0xB9}};

// An extension's kind is the offset of its dot in this joined text: .wav is 0, .mp3 is 4, .avi is
// 42 and .bmp is 133. The ranges in kKindIcons and the kind tests are such offsets, so a piece
// inserted, removed or moved shifts the kinds behind it and those numbers must follow. A piece
// added at the end leaves the earlier kinds as they are.
const std::string& KnownExtensions()
{
    static const std::string known = [] {
        std::string text;
        for (const char* piece : {".wav.mp3.wma.aif.aiff.aifc.mpa.m1a.m2a.ogg",
                                  ".avi.mov.mpg.zqv.mp2.qt.m1v.m2v.mpeg.dv.raw.dif",
                                  ".mp4.3gp",
                                  ".wmv.asf.vob.m2t.pva.ts.mts.m2ts",
                                  ".vis",
                                  ".bmp.jpg.tif.tga.jpeg.tiff.gif",
                                  ".zqb",
                                  ".dib.rle.jpe.jfif.pcx.png.ppm.pgm.psd.ras.sun.pdp.pcd",
                                  ".cda",
                                  ".mid",
                                  ".vfx",
                                  ".ttl",
                                  ".RTF",
                                  ".tpt.tfx",
                                  ".VIP",
                                  ".MMM",
                                  ".MRM",
                                  ".ZUR",
                                  ".MVM",
                                  ".DIP",
                                  ".SYN",
                                  ".asx.url.cmf",
                                  ".tak",
                                  ".cfx",
                                  ".afx.ifx.3fx",
                                  ".snd",
                                  ".LMS",
                                  ".alb",
                                  ".zav",
                                  ".M3D",
                                  ".T3D",
                                  ".SIS",
                                  ".MTP",
                                  ".S3D",
                                  ".MIS",
                                  ".LNK",
                                  ".EDL",
                                  ".CTF",
                                  ".FLV",
                                  ".MVP",
                                  ".DLL",
                                  ".MFI",
                                  ".MPH",
                                  ".x3d",
                                  ".tod",
                                  ".mod"})
            text += piece;
        // Some pieces are written in capitals, while GetMediaKind searches with a lowered
        // extension. Lowering replaces one character by one, so the offsets stay the same.
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return text;
    }();
    return known;
}

// The icon of a file that has a style effect of its title beside it.
constexpr int kStyleCompanionIcon = 46;
// Files without an icon of their kind: programs, files of a type the
// desktop knows, any other file.
constexpr int kProgramIcon = 19, kKnownTypeIcon = 10, kOtherFileIcon = 26;

// A plain file that its owner, group or others may run.
bool IsExecutableFile(const std::string& path)
{
    struct stat status {};
    // Directories carry the run bits too, where they mean search, so the S_ISREG test has to come
    // with them. stat follows symbolic links: a link to a program counts as one.
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           (status.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH));
}

// The image lists: large pictures for the icon look, small ones for the others.
constexpr int kLargeImageList = 0;
constexpr int kSmallImageList = 1;
constexpr UINT IDS_READING_FOLDER = 3747;
constexpr const char* kIconStrips = "Bitmaps/zqgui.4.0/explorer/ImagesExplorer%s.bmp";

std::string IconStrip(const char* size)
{
    // The size word becomes part of the file name: Large gives ImagesExplorerLarge.bmp. snprintf
    // cuts what does not fit the buffer, so the word has to stay short.
    char name[128];
    snprintf(name, sizeof name, kIconStrips, size);
    return ProgramFilePath(name);
}

// Icons by ranges of kinds, first match wins.
constexpr struct {
    // Both ends belong to the range. Order matters where ranges overlap: kind 129 gets icon 40
    // because its entry stands before 126 to 216, and 236 gets 10 because it stands before 229 to
    // 244.
    int first, last, icon;
} kKindIcons[] = {
    {0, 38, 29},          {217, 219, 29}, {129, 129, 40}, {39, 125, 30},  {126, 216, 31}, {220, 220, 44},
    {221, 224, 33},       {225, 228, 38}, {236, 236, 10}, {336, 336, 10}, {344, 344, 10}, {229, 244, 36},
    {245, 264, 34},       {316, 316, 34}, {320, 320, 34}, {265, 268, 47}, {364, 364, 47}, {372, 372, 47},
    {376, 376, 47},       {269, 272, 42}, {273, 284, 32}, {285, 288, 43}, {292, 292, 45}, {296, 296, 37},
    {300, 300, 35},       {304, 304, 41}, {324, 324, 41}, {328, 328, 41}, {340, 340, 49}, {348, 348, 9},
    {100001, 100001, 48},
};

} // namespace

// The kind is the extension's offset in KnownExtensions, or -1 when the text does not contain it.
// For C:\Clips\Trip.AVI the name is Trip.AVI, the lowered extension .avi and the kind 42.
int GetMediaKind(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    std::string extension = dot == std::string::npos ? name : name.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // A lone dot names no kind (it would find the list's first entry).
    if (extension.empty() || extension == ".")
        return -1;
    // The search takes the first occurrence, which may be the start of a longer extension: .jpe is
    // found at 149 inside .jpeg, not at its own entry at 175. Both lie in the picture range, so
    // they are treated alike.
    const size_t at = KnownExtensions().find(extension);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

// The range runs up to .pcd at 216 and leaves out .vis at 129, which IsIconPictureKind takes
// instead.
bool IsPictureKind(int kind) { return kind >= 130 && kind <= 216; }

// Gives -1 for no kind and 0 for a kind outside the ranges, such as .snd at 308. GetEntryIcon
// treats both as no icon and falls back on the entry's class.
int GetKindIcon(int kind)
{
    if (kind < 0)
        return -1;
    for (const auto& range : kKindIcons)
        if (kind >= range.first && kind <= range.last)
            return range.icon;
    return 0;
}

int GetEntryClassIcon(const CZQExplorerFileEntry& entry)
{
    if (entry.IsComputer())
        return 12;
    if (entry.IsDrive()) {
        // An entry may answer to more than one of these tests; removable wins over network, and
        // network over CD.
        if (entry.IsRemovableDrive() || entry.IsNetworkDrive() || entry.IsCdDrive())
            return entry.IsRemovableDrive() ? 2 : entry.IsNetworkDrive() ? 5 : 1;
        // A RAM disk is listed with the fixed drives; its mount tells it apart.
        return GetDriveType(entry.GetFullPath().GetString()) == DRIVE_RAMDISK ? 4 : 3;
    }
    if (entry.IsDirectory())
        return 7;
    if (!entry.IsFile())
        return 12;
    const std::string path = entry.GetFullPath().GetString();
    const std::string extension = entry.GetExtension().GetString();
    // The run bits are looked at as well as the extension, so a program without .exe or .bat still
    // gets the program icon. This test precedes the registered types, which would otherwise claim
    // an .exe whose extension is registered.
    if (strcasecmp(extension.c_str(), ".exe") == 0 || strcasecmp(extension.c_str(), ".bat") == 0 ||
        IsExecutableFile(path))
        return kProgramIcon;
    return IsRegisteredFileExtension(extension) ? kKnownTypeIcon : kOtherFileIcon;
}

// Looks for a .cfx file with the same title in the same folder: for /m/Title.avi that is
// /m/Title.cfx. A dot before the last slash belongs to a folder, so /a.b/clip keeps its whole path
// as title and looks for /a.b/clip.cfx.
bool HasStyleCompanion(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.rfind('.');
    const std::string title = dot == std::string::npos || (slash != std::string::npos && dot < slash)
                                  ? path
                                  : path.substr(0, dot);
    // A .cfx file would find itself as its companion; it keeps the icon of its own kind, 45.
    if (title.size() != path.size() && strcasecmp(path.c_str() + title.size(), ".cfx") == 0)
        return false;
    return IsRegularFile((title + ".cfx").c_str()) || IsRegularFile((title + ".CFX").c_str());
}

// A companion style wins over the file's own kind. What yields no positive icon here, like entries
// that are not files, is settled by GetEntryClassIcon.
int GetEntryIcon(const CZQExplorerFileEntry& entry)
{
    if (!entry.IsFile())
        return GetEntryClassIcon(entry);
    const std::string path = entry.GetFullPath().GetString();
    const int icon = HasStyleCompanion(path) ? kStyleCompanionIcon : GetKindIcon(GetMediaKind(path));
    return icon > 0 ? icon : GetEntryClassIcon(entry);
}

bool IsVideoKind(int kind) { return kind >= 39 && kind <= 125; }

// Kinds whose picture is a separate file in an Icons folder beside them, found by
// IconFolderPicture. The default range takes in .cfx at 292, .afx at 296, .ifx at 300 and .3fx at
// 304.
bool IsIconPictureKind(int kind)
{
    switch (kind) {
    case 129:
    case 228:
    case 240:
    case 244:
    case 272:
    case 324:
    case 328:
    case 340: return true;
    default: return kind >= 289 && kind <= 304;
    }
}

// Kinds such as .mvp at 364 that go to MakeProjectThumbnail, which draws the picture stored within
// the file.
bool IsProjectPictureKind(int kind)
{
    switch (kind) {
    case 260:
    case 264:
    case 288:
    case 364:
    case 372:
    case 376: return true;
    default: return false;
    }
}

bool HasThumbnailKind(int kind)
{
    // Waves, videos, pictures and camcorder clips may be drawn by the module that reads them.
    return kind == 0 || (kind >= 39 && kind <= 216) || kind == 384 || kind == 388 || IsIconPictureKind(kind) ||
           IsProjectPictureKind(kind);
}

// For /fx/Glow.cfx this tries /fx/Icons/Glow.jpg and then /fx/Icons/_default_.jpg. The result is
// empty when neither is a regular file of at most 8388608 bytes.
std::string IconFolderPicture(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string title = slash == std::string::npos ? path : path.substr(slash + 1);
    title = title.substr(0, title.rfind('.'));
    // The pictures come from content made elsewhere: their names are found
    // whatever their case, and one too large for an icon is none.
    constexpr uintmax_t kMaxIconPictureFile = 8 << 20;
    for (const std::string& name : {title, std::string("_default_")}) {
        const std::string picture = FindPathIgnoringCase(folder, "Icons/" + name + ".jpg");
        std::error_code error;
        // The size is asked for only after the file is known to be there, and through the error
        // code form, so a file that vanishes in between counts as no picture instead of throwing.
        if (IsRegularFile(picture.c_str()) && std::filesystem::file_size(picture, error) <= kMaxIconPictureFile &&
            !error)
            return picture;
    }
    return {};
}

namespace {

// Wraps a finished bitmap handle in a new CBitmap that the caller has to pass on or delete. Null
// stays null, so a maker can hand over its result unchecked.
CBitmap* Attached(HBITMAP made)
{
    if (!made)
        return nullptr;
    auto* bitmap = new CBitmap;
    bitmap->Attach(made);
    return bitmap;
}

// The project's stored picture on magenta with the kind's small icon in the
// bottom-right corner; an unreadable file gives the bare magenta ground, a
// file without a picture nothing.
HBITMAP MakeProjectThumbnail(const std::string& path, HDC screen, CZQDynamicImageList* smallIcons)
{
    const int width = kLargeImageSize.cx, height = kLargeImageSize.cy;
    ThumbnailCanvas canvas(screen, width, height, kImageMaskColour);
    if (!canvas.IsValid())
        return nullptr;
    if (HMMIO file = mmioOpen(path.c_str(), nullptr, MMIO_READ)) {
        // The result is kept until the file is closed, so the early return for a file without a
        // picture leaves no open handle.
        const bool drawn = DrawFileThumbnail(path.c_str(), file, canvas.Dc(), width, height) != 0;
        mmioClose(file, 0);
        if (!drawn)
            return nullptr;
        const int icon = GetKindIcon(GetMediaKind(path));
        // The small icon is 16 by 16, which puts it flush with the corner. Kinds without an icon
        // (-1 or 0) and indices beyond the strip's static images are not drawn.
        if (smallIcons && icon > 0 && icon < smallIcons->StaticCount())
            smallIcons->DrawIndex(CDC::FromHandle(canvas.Dc()), width - 16, height - 16, icon);
    }
    return canvas.Take();
}

} // namespace

// Gives null for a kind without a thumbnail or when no picture could be made; GetFileImage then
// falls back on an icon. Kinds are tested first, so other files are not offered to the import
// modules.
CBitmap* MakeThumbnail(const std::string& path, CZQDynamicImageList* smallIcons)
{
    const int kind = GetMediaKind(path);
    if (!HasThumbnailKind(kind))
        return nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP made = nullptr;
    const auto drawPicture = [&](const std::string& picture) {
        return GetPictureThumbnailBitmap(picture.c_str(), false, screen, kLargeImageSize.cx, kLargeImageSize.cy,
                                         kImageMaskColour);
    };
    // A file an import module claims is drawn by that module (a frame of a
    // video); without a picture from it the file has none.
    GUID module = CLSID_InternalAviImport;
    // A claiming module has the last word: if its drawing fails, made stays null and the picture
    // branches are not tried. A module reporting kUndrawnModuleFormat is passed over, and the kind
    // decides.
    if (QueryImportFileInfo(path.c_str(), &module) == IFK_ACCEPTED && !IsEqualGUID(module, kUndrawnModuleFormat))
        made = GetVideoThumbnailBitmap(path.c_str(), IFK_ACCEPTED, module, screen, kLargeImageSize.cx,
                                       kLargeImageSize.cy, kImageMaskColour);
    else if (IsPictureKind(kind))
        made = drawPicture(path);
    else if (IsIconPictureKind(kind)) {
        if (const std::string picture = IconFolderPicture(path); !picture.empty())
            made = drawPicture(picture);
    } else if (IsProjectPictureKind(kind))
        made = MakeProjectThumbnail(path, screen, smallIcons);
    // Waves and the other kinds have no picture of their own.
    ReleaseDC(nullptr, screen);
    // The branches meet here instead of returning early, so the screen DC is released once on each
    // path after it was obtained.
    return Attached(made);
}

// Draws the preview picture that the online services extract from a package into a file. Null for
// other kinds or without a readable preview, in which case GetFileImage goes on to the other
// sources.
CBitmap* MakePackageThumbnail(const std::string& path, SIZE size)
{
    const int kind = GetMediaKind(path);
    std::string picture;
    if ((kind != kPackageKind && kind != kSessionPackageKind) ||
        !GetOnlineServices().ExtractPackagePreview(&picture, path.c_str()) || picture.empty())
        return nullptr;
    // Read past the thumbnail cache: the file is gone once read.
    DecodedPicture decoded;
    HBITMAP made = nullptr;
    if (LoadPictureFile(picture, &decoded) == PictureRead::Decoded) {
        HDC screen = GetDC(nullptr);
        made = StretchThumbnailToBitmap(decoded.picture, screen, size.cx, size.cy, kImageMaskColour,
                                        THUMBNAIL_ASPECT_UNKNOWN);
        ReleaseDC(nullptr, screen);
        // The decoded picture and its alpha plane are separate DIBs and are freed separately;
        // StretchThumbnailToBitmap has made its own bitmap by now.
        FreeDib(decoded.picture);
        FreeDib(decoded.alpha);
    }
    // The extracted file is removed whether or not it could be decoded. The error code form keeps
    // a failed removal from throwing, and the failure is ignored.
    std::error_code ec;
    std::filesystem::remove(picture, ec);
    return Attached(made);
}

namespace {

// The icon of an entry whose file is not there to be had.
constexpr int kUnavailableFileIcon = 48;

// Large and small each have a mark bit and a list index; these two helpers keep the pair matched,
// so a bit tested for one size is not followed by work on the other list.
int32_t ImageMadeBit(bool large) { return large ? EXPLORER_LARGE_IMAGE_MADE : EXPLORER_SMALL_IMAGE_MADE; }
int ImageListOf(bool large) { return large ? kLargeImageList : kSmallImageList; }

// The entry's file comes from a result that cannot give it now (the file of
// a disc that is not inserted).
bool IsUnavailableResult(const CZQExplorerFileEntry& entry)
{
    // An entry without a file result, such as a plain file on disk, does not count as unavailable.
    // Passing false asks without fetching, since this runs while images are being loaded.
    auto* file = dynamic_cast<IFileResultBase*>(entry.ScannerItem());
    return file && !file->IsAvailable(false);
}

// The picture a scanner's file result has of its file (an album item's
// thumbnail, a disc title's frame) scaled whole into a new bitmap of the
// size, centred on magenta; null when it has none.
CBitmap* MakeResultThumbnail(const CZQExplorerFileEntry& entry, SIZE size)
{
    IScannerResult* result = entry.ScannerItem();
    if (!dynamic_cast<IFileResultBase*>(result))
        return nullptr;
    // GetThumbnail hands over a picture that belongs to the caller; the unique_ptr frees it on
    // each way out.
    const std::unique_ptr<CZQ_AlphaDIB> picture(result->GetThumbnail());
    if (!picture || picture->IsEmpty())
        return nullptr;
    const int width = picture->GetWidth(), height = picture->GetHeight();
    // The smaller ratio lets the whole picture fit. A 320 by 240 picture in 100 by 80 has ratios
    // 0.3125 and 0.333, so it is drawn 100 by 75 with its top at 2. The lower bound of 1 keeps a
    // very flat or narrow picture from rounding to nothing.
    const double scale = std::min(double(size.cx) / width, double(size.cy) / height);
    const int shownWidth = std::max(1, int(width * scale + 0.5)), shownHeight = std::max(1, int(height * scale + 0.5));
    HDC screen = GetDC(nullptr);
    HBITMAP made = nullptr;
    {
        // The inner block ends the canvas before the screen DC it was made from is released; Take
        // gets the bitmap out first.
        ThumbnailCanvas canvas(screen, size.cx, size.cy, kImageMaskColour);
        if (canvas.IsValid()) {
            (void)picture->StretchDraw(canvas.Dc(), (size.cx - shownWidth) / 2, (size.cy - shownHeight) / 2, shownWidth,
                                       shownHeight, 0, 0, width, height, SRCCOPY);
            made = canvas.Take();
        }
    }
    ReleaseDC(nullptr, screen);
    return Attached(made);
}

} // namespace

// Makes the missing images of a list in the wanted sizes. While an export runs, no progress is
// started, updated or ended here.
void CExplorerConfigEasy::LoadListImages(CZQExplorerZqtlcFileList* list, bool large, bool small)
{
    if (!list)
        return;
    const bool progress = !GetExportServices().IsExportRunning();
    if (progress)
        StartGlobalProgressRes(0, GetListItemCount(list), IDS_READING_FOLDER, 0, 0, 0);
    int done = 0;
    const ThumbnailBatch batch;
    for (CZQ_ZQTLCViewItem* each = list->GetItemAt(0); each; each = list->GetNextItem(each)) {
        auto* item = dynamic_cast<CZQExplorerZqtlcFileEntry*>(each);
        for (bool wanted : {false, true})
            if (item && (wanted ? large : small) && !(item->m_marks & ImageMadeBit(wanted))) {
                (void)LoadEntryImage(item, wanted);
                // Set even when loading gave nothing, so a failing file is not tried again at each
                // pass or drawing. OnEntryImageStale clears the bit to allow another try.
                item->m_marks |= ImageMadeBit(wanted);
            }
        if (progress)
            (void)UpdateProgress(++done, false);
    }
    if (progress)
        EndProgress();
}

// Returns the entry's index in the list, or -1 without an entry. Callers set the item's mark
// afterwards; calling again while it is set would add a hold that the single release in
// OnFileEntryDestroyed does not match.
int CExplorerConfigEasy::LoadEntryImage(CZQExplorerZqtlcFileEntry* item, bool large)
{
    CZQExplorerFileEntry* entry = item ? item->GetEntry() : nullptr;
    if (!entry)
        return -1;
    // The lists are loaded at first use. Large goes in first and small second, to match the
    // indices 0 and 1, and testing the second one shows that both steps were done.
    if (!m_imageLists.List(kSmallImageList)) {
        m_imageLists.AddImageListFromFile(nullptr, IconStrip("Large").c_str(), kLargeImageSize.cx, kLargeImageSize.cy,
                                          kImageMaskColour);
        m_imageLists.AddImageListFromFile(nullptr, IconStrip("").c_str(), 16, 16, kImageMaskColour);
    }
    const std::string path = entry->GetFullPath().GetString();
    const int list = ImageListOf(large);
    // A result's own picture comes before the availability test, so the file of an absent disc can
    // still show its frame in the large look.
    if (large)
        if (CBitmap* picture = MakeResultThumbnail(*entry, kLargeImageSize))
            return m_imageLists.AddBitmap(list, path, picture, false);
    // Album items not yet fetched are the album's to show while it is open.
    int image = IsUnavailableResult(*entry) && !IsAlbumShown() ? kUnavailableFileIcon
                                                               : m_imageLists.GetImageIndex(list, path);
    // -1 means that the list has no image for this path yet. An image another entry already made
    // for the path is reused and merely gets one more hold below.
    if (image == -1) {
        CBitmap* bitmap = nullptr;
        image = GetFileImage(*entry, large, &bitmap);
        if (bitmap)
            return m_imageLists.AddBitmap(list, path, bitmap, false);
    }
    // Each entry holds the path's image once per size while it lives.
    return m_imageLists.MapKeyToImage(list, path, image);
}

// Answers in one of two ways: -1 with a new bitmap in *bitmap, or an icon index without one. For
// entries that are not files *bitmap is left untouched, so the caller sets it to null beforehand.
// With a null pointer only the icon is looked up.
int CExplorerConfigEasy::GetFileImage(const CZQExplorerFileEntry& entry, bool large, CBitmap** bitmap)
{
    SIZE size{};
    (void)GetThumbnailSize(&size, large);
    // Package previews serve both sizes, unlike MakeThumbnail below, which is used for large
    // images alone.
    if (bitmap && entry.IsFile())
        if ((*bitmap = MakePackageThumbnail(entry.GetFullPath().GetString(), size)))
            return -1;
    if (bitmap && large && entry.IsFile())
        if ((*bitmap = MakeThumbnail(entry.GetFullPath().GetString(), m_imageLists.List(kSmallImageList))))
            return -1;
    return GetEntryIcon(entry);
}

void CExplorerConfigEasy::OnEntryImageStale(CZQExplorerZqtlcFileEntry* item)
{
    CZQExplorerFileEntry* entry = item ? item->GetEntry() : nullptr;
    if (!entry)
        return;
    // Every entry of the path loses the image: it shows what the file was.
    const std::string path = entry->GetFullPath().GetString();
    // Entries showing the same path each have a hold, so one release may not be enough; the loop
    // goes on until ReleaseKey reports nothing more to release.
    for (int list : {kLargeImageList, kSmallImageList})
        while (m_imageLists.ReleaseKey(list, path)) {}
    // With the bits cleared, the next drawing of this item loads its image again.
    item->m_marks &= ~(EXPLORER_SMALL_IMAGE_MADE | EXPLORER_LARGE_IMAGE_MADE);
}

// Draws the image for the list's current look, making it first if needed. On return rect is
// narrowed to the image in the stretched and small cases; the large look leaves it alone. False
// means that something was missing and nothing was drawn.
bool CExplorerConfigEasy::DrawFileEntryImage(CZQExplorerZqtlcFileEntry* item, CDC* dc, RECT* rect, int)
{
    auto* list = item ? dynamic_cast<CZQExplorerZqtlcFileList*>(item->GetList()) : nullptr;
    CZQExplorerFileEntry* entry = item ? item->GetEntry() : nullptr;
    if (!list || !entry || !dc || !rect)
        return false;
    const bool large = list->GetViewMode() == IconsMode;
    SIZE size{};
    (void)GetThumbnailSize(&size, large);
    if (!(item->m_marks & ImageMadeBit(large))) {
        (void)LoadEntryImage(item, large);
        item->m_marks |= ImageMadeBit(large);
    }
    const std::string path = entry->GetFullPath().GetString();
    const int images = ImageListOf(large);
    if (m_stateFlags & kStretchedImages) {
        const int height = rect->bottom - rect->top;
        // The image fills the height and its width keeps the thumbnail's proportions: for a 160 by
        // 120 thumbnail in a rectangle 60 high the width is 80.
        const RECT drawn{rect->left, rect->top,
                         rect->left + static_cast<int>(double(size.cx) / double(size.cy) * height), rect->bottom};
        (void)m_imageLists.DrawInRect(images, dc, path, drawn, RECT{});
        rect->right = drawn.right;
    } else if (large) {
        (void)m_imageLists.Draw(images, dc, path, rect->left + (rect->right - rect->left - size.cx) / 2,
                                rect->top + (rect->bottom - rect->top - size.cy) / 2);
    } else {
        // The view hands over the whole row: the image stands in its middle.
        const int top = rect->top + (rect->bottom - rect->top - size.cy) / 2;
        (void)m_imageLists.Draw(images, dc, path, rect->left, top);
        *rect = RECT{rect->left, top, rect->left + size.cx, top + size.cy};
    }
    return true;
}

// Ends a pass whether it finished or is broken off. The timer id is -1 while there is no timer, so
// a second call has none to remove.
void CExplorerConfigEasy::StopThumbnailPass()
{
    m_thumbQueue.clear();
    m_thumbNext = 0;
    m_thumbLoading = false;
    if (CZQTimerObject* timers = CZQTimerObject::GetInstance(); timers && m_thumbTimerId != -1)
        (void)timers->RemoveTimer(static_cast<unsigned>(m_thumbTimerId));
    m_thumbTimerId = -1;
    EndProgress();
}

// Does one entry of the thumbnail pass per tick, so the window can handle input between two
// images. Ticks of other timers go to the base class.
void CExplorerConfigEasy::OnTimerElapsed(UINT timerId, double seconds)
{
    // The stored id is compared with -1 before the cast, since -1 as a UINT is 4294967295 and
    // could pass for a real id.
    if (m_albumReturnTimerId != -1 && timerId == static_cast<UINT>(m_albumReturnTimerId)) {
        ReturnFromAlbum();
        return;
    }
    if (m_thumbTimerId == -1 || timerId != static_cast<UINT>(m_thumbTimerId) || !m_thumbLoading) {
        CZQExplorerConfig::OnTimerElapsed(timerId, seconds);
        return;
    }
    if (m_thumbNext < m_thumbQueue.size()) {
        // The pass makes the large images anew.
        if (m_thumbNext == 0)
            (void)m_imageLists.Clear(kLargeImageList);
        // The index moves on before the image is loaded, so m_thumbNext counts the entries already
        // taken and can serve as the progress value.
        CZQExplorerZqtlcFileEntry* item = m_thumbQueue[m_thumbNext++];
        (void)LoadEntryImage(item, true);
        item->m_marks |= EXPLORER_LARGE_IMAGE_MADE;
        (void)UpdateProgress(static_cast<int64_t>(m_thumbNext), false);
    }
    // Its entries may have gone before it reached them.
    if (m_thumbNext >= m_thumbQueue.size())
        StopThumbnailPass();
}

// Has to run while the item can still be read, as its marks, entry and path are needed to give
// back its holds. The queue and the remembered pointers are cleaned first, for an item without an
// entry too.
void CExplorerConfigEasy::OnFileEntryDestroyed(CZQExplorerZqtlcFileEntry* item)
{
    // A pass does not come back to an entry that went.
    if (const auto queued = std::ranges::find(m_thumbQueue, item); queued != m_thumbQueue.end()) {
        // Removing an entry already passed moves the rest down by one. With the next index at 3
        // and entry 1 removed, the index becomes 2 and still means the same entry; without this
        // step one would be skipped. Removing entry 3 itself leaves the index on its successor.
        if (static_cast<size_t>(queued - m_thumbQueue.begin()) < m_thumbNext)
            --m_thumbNext;
        m_thumbQueue.erase(queued);
    }
    // A later item made at the same place is another entry.
    for (const CZQExplorerZqtlcFileEntry** remembered : {&m_lastPreviewed, &m_lastKeyEntry})
        if (*remembered == item)
            *remembered = nullptr;
    CZQExplorerFileEntry* entry = item ? item->GetEntry() : nullptr;
    if (!entry)
        return;
    // Gives back one hold for each size the marks show, which leaves the image to other entries of
    // the same path that still hold it.
    for (bool large : {false, true})
        if (item->m_marks & ImageMadeBit(large))
            (void)m_imageLists.ReleaseKey(ImageListOf(large), entry->GetFullPath().GetString());
}
