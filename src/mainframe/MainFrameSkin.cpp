#include "mainframe/MainFrameSkin.h"

#include "core/InstallationFiles.h"
#include "core/SpecialFolders.h"
#include "gui/core/ControlTemplate.h"
#include "core/IniFileReader.h"
#include "gui/core/WindowRegion.h"
#include "platform/user/Resources.h"
#include "gui/dialogs/SkinFiles.h"
#include "transport/controls/SkinValues.h"
#include "views/SkinPieces.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

constexpr COLORREF kKeyColour = RGB(255, 0, 255);
// The skin's surface.ini among the installation's files.
constexpr DWORD kSkinSurfaceFile = 0x10009;

struct PieceKey {
    const char* section;
    const char* key;
};

// Cuts one piece from each face named, in order.
bool CutFaces(CZQ_DIB* targets, const CZQ_DIB (&faces)[kFaceCount], std::initializer_list<SkinFace> from,
              const PieceKey& piece)
{
    int i = 0;
    for (SkinFace face : from)
        if (!CutSkinPiece(targets[i++], faces[face], piece.section, piece.key))
            return false;
    return true;
}

// The edges in the loaders' order; the side pieces move one pixel inwards
// on a scaled frame.
bool CutEdges(EdgePieces& e, const CZQ_DIB& picture, const char* section, bool scaled, bool withSides)
{
    const int in = scaled ? 1 : 0;
    if (!CutSkinPiece(e.leftTop, picture, section, "LEFTTOPEDGE", in) ||
        !CutSkinPiece(e.rightTop, picture, section, "RIGHTTOPEDGE", -in) ||
        !CutSkinPiece(e.rightBottom, picture, section, "RIGHTBOTTOMEDGE", -in) ||
        !CutSkinPiece(e.leftBottom, picture, section, "LEFTBOTTOMEDGE", in) ||
        !CutSkinPiece(e.top, picture, section, "TOPEDGE"))
        return false;
    return !withSides || (CutSkinPiece(e.right, picture, section, "RIGHTEDGE", -in) &&
                          CutSkinPiece(e.bottom, picture, section, "BOTTOMEDGE") &&
                          CutSkinPiece(e.left, picture, section, "LEFTEDGE", in));
}

std::string SourcePrefix(int n)
{
    char prefix[32];
    if (n == 0)
        std::snprintf(prefix, sizeof prefix, "trackctrl.source");
    else
        std::snprintf(prefix, sizeof prefix, "trackctrl.source_%02d", n);
    return prefix;
}

} // namespace

bool MainFramePieces::HasBorderPieces() const
{
    for (const CZQ_DIB& piece : border)
        if (!piece.IsEmpty())
            return true;
    return false;
}

bool CutSkinPiece(CZQ_DIB& target, const CZQ_DIB& picture, const char* section, const char* key, int nudge)
{
    RECT r{};
    if (!GetSkinRectWithOffset(section, key, &r))
        return false;
    OffsetRect(&r, nudge, 0);
    if (r.left < 0 || r.top < 0 || r.right > picture.GetWidth() || r.bottom > picture.GetHeight() ||
        r.left >= r.right || r.top >= r.bottom)
        return false;
    return target.CopyFrom(picture, &r) != 0;
}

bool LoadMainFramePieces(MainFramePieces& p, const CZQ_DIB (&faces)[kFaceCount], bool withCaption)
{
    if (withCaption) {
        if (!CutSkinPiece(p.title, faces[kFaceBase], "MAINFRAME", "TITLE") ||
            !CutFaces(p.close, faces, {kFaceUp, kFaceSelected}, {"MAINFRAME", "CLOSE"}) ||
            !CutFaces(p.minimize, faces, {kFaceUp, kFaceSelected}, {"MAINFRAME", "MINIMIZE"}) ||
            !CutFaces(p.maximize, faces, {kFaceUp, kFaceSelected}, {"MAINFRAME", "MAXIMIZE"}))
            return false;
    }
    if (!CutFaces(p.fillInfoBar, faces, {kFaceBase, kFaceUp, kFaceSelected, kFaceHighlighted},
                  {"MAINFRAME", "FILL_INFOBAR"}))
        return false;
    // The pieces no older skin has: each one missing only leaves it empty.
    CutSkinPiece(p.menuBarStrip, faces[kFaceBase], "MAINFRAME", "MENUBAR_STRIP");
    const PieceKey childButtons[] = {{"MAINFRAME", "CHILD_CLOSE"},
                                     {"MAINFRAME", "CHILD_MAXIMIZE"},
                                     {"MAINFRAME", "CHILD_RESTORE"},
                                     {"MAINFRAME", "CHILD_MINIMIZE"}};
    for (int i = 0; i < 4; ++i)
        if (!CutFaces(p.childButtons[i], faces, {kFaceUp, kFaceSelected}, childButtons[i]))
            for (CZQ_DIB& face : p.childButtons[i])
                face.Free();
    // The border: a picture of its own, or the base picture.
    char name[MAX_PATH] = {};
    ReadInstallationStringBuf(name, sizeof name, 1, "MAINFRAME", "border.file", "");
    CZQ_DIB borderPicture;
    const CZQ_DIB* border = &faces[kFaceBase];
    if (name[0]) {
        std::string path;
        BuildSkinFilePath(path, ("Bitmaps\\" + std::string(name)).c_str(), true, false);
        border = borderPicture.LoadFile(path.c_str()) > 0 ? &borderPicture : nullptr;
    }
    for (int i = 0; border && i < 8; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "border.placement.%d", i);
        CutSkinPiece(p.border[i], *border, "MAINFRAME", key);
    }
    return CutFaces(p.videoMonitor, faces, {kFaceBase, kFaceUp, kFaceSelected, kFaceHighlighted},
                    {"VIDEO_MONITOR", "VIDEO_MONITOR_BKG"});
}

bool LoadArrangerPieces(ArrangerPieces& p, const CZQ_DIB (&faces)[kFaceCount], bool scaled)
{
    const CZQ_DIB& base = faces[kFaceBase];
    const int in = scaled ? 1 : 0;
    const std::initializer_list<SkinFace> three{kFaceUp, kFaceSelected, kFaceHighlighted};
    const bool good = CutEdges(p, base, "ARRANGER", scaled, false) &&
                      CutFaces(p.topControls, faces, three, {"ARRANGER", "TOPEDGE_CONTROLS_BKG"}) &&
                      CutSkinPiece(p.right, base, "ARRANGER", "RIGHTEDGE", -in) &&
                      CutSkinPiece(p.bottom, base, "ARRANGER", "BOTTOMEDGE") &&
                      CutSkinPiece(p.left, base, "ARRANGER", "LEFTEDGE", in) &&
                      CutFaces(p.scrollLeft, faces, three, {"ARRANGER", "SCROLL_LEFT"}) &&
                      CutFaces(p.scrollRight, faces, three, {"ARRANGER", "SCROLL_RIGHT"}) &&
                      CutFaces(p.scrollBar, faces, {kFaceUp, kFaceSelected}, {"ARRANGER", "HORIZONTAL_SCROLLBAR"}) &&
                      CutFaces(p.transport, faces, three, {"ARRANGER", "TRANSPORTBKG"});
    if (good)
        LoadTrackControls(p);
    return good;
}

bool LoadStoryboardPieces(StoryboardPieces& p, const CZQ_DIB& picture, bool scaled)
{
    if (!CutEdges(p, picture, "STORYBOARD", scaled, true) ||
        !CutSkinPiece(p.tracks, picture, "STORYBOARD", "TRACKS_BKG"))
        return false;
    ReadSkinDibDescriptor(&p.tracksDescriptor, "STORYBOARD", "TRACKS_BKG");
    return CutSkinPiece(p.scrollBar, picture, "STORYBOARD", "HORIZONTAL_SCROLLBAR");
}

namespace {

std::unique_ptr<CDIB> ViewPicture(const CZQ_DIB& piece)
{
    auto picture = std::make_unique<CDIB>();
    if (piece.IsEmpty() || !picture->CreateFromPackedDib(&piece.GetHeader()->bmiHeader, piece.GetBits()))
        return nullptr;
    return picture;
}

} // namespace

bool ViewScrollBarPictures::Make(const ArrangerPieces& arranger, const StoryboardPieces& storyboard)
{
    Free();
    m_bar = ViewPicture(arranger.scrollBar[0].IsEmpty() ? storyboard.scrollBar : arranger.scrollBar[0]);
    m_thumb = ViewPicture(arranger.scrollBar[1]);
    if (!m_bar || !m_thumb) {
        Free();
        return false;
    }
    GetScrollBarSkin() = {m_bar.get(), m_thumb.get()};
    return true;
}

void ViewScrollBarPictures::Free()
{
    if (GetScrollBarSkin().bar == m_bar.get() || GetScrollBarSkin().thumb == m_thumb.get())
        GetScrollBarSkin() = {};
    m_bar.reset();
    m_thumb.reset();
}

bool ReadSkinDibDescriptor(tagsZQGUIGenericOptions* record, const char* section, const char* prefix)
{
    // Read as it is now: a skin change may have rewritten it.
    const std::string surface = GetDeviceIniPath(kSkinSurfaceFile);
    CZQIniFileReader reader;
    return !surface.empty() && reader.Open(surface.c_str()) && ReadDibDescriptor(record, &reader, section, prefix);
}

void LoadTrackControls(ArrangerPieces& p)
{
    p.trackControls.clear();
    p.trackControls.resize(kTrackControlSources);
    char name[MAX_PATH] = {};
    ReadInstallationStringBuf(name, sizeof name, 1, "ARRANGER", "trackctrl.source.path", "");
    std::string path;
    CZQ_DIB picture;
    if (!name[0] || !BuildSkinFilePath(path, ("Bitmaps\\" + std::string(name)).c_str(), true, true) ||
        picture.LoadFile(path.c_str()) <= 0)
        return;
    for (int n = 0; n < kTrackControlSources; ++n) {
        const std::string prefix = SourcePrefix(n);
        auto record = std::make_unique<TrackControlDraw>();
        if (!CutSkinPiece(record->empty, picture, "ARRANGER", (prefix + ".placement.empty").c_str()) ||
            !CutSkinPiece(record->full, picture, "ARRANGER", (prefix + ".placement.full").c_str()))
            continue;
        const RECT whole{0, 0, record->empty.GetWidth(), record->empty.GetHeight()};
        record->region.CreateRectRgn(0, 0, 0, 0);
        AddOpaqueRunsFromDib(&record->region, &record->empty, &whole, kKeyColour, 0, true);
        if (ReadSkinDibDescriptor(&record->descriptor, "ARRANGER", prefix.c_str()))
            record->descriptor.source = whole;
        NumberQuad offset;
        if (ReadSkinQuad("ARRANGER", (prefix + ".trackoffset").c_str(), &offset))
            record->offset = {offset.values[0], offset.values[1], offset.values[2], offset.values[3]};
        p.trackControls[n] = std::move(record);
    }
}

int GetArrangerFrameHeight(const ArrangerPieces& p)
{
    if (p.top.IsEmpty() || p.bottom.IsEmpty())
        return 2;
    return p.top.GetHeight() + p.bottom.GetHeight() - 4 + 2;
}

std::string GetExplorerImagesPath(bool large)
{
    char path[MAX_PATH];
    const std::string relative = std::string("Bitmaps/zqgui.4.0/explorer/ImagesExplorer") + (large ? "Large" : "") +
                                 ".bmp";
    const int length = GetProgramFilePath(path, relative.c_str(), int(sizeof path));
    if (length <= 0 || length >= int(sizeof path))
        return {};
    std::error_code failed;
    const std::string file = GetSkinFilePath(path);
    return std::filesystem::is_regular_file(file, failed) ? file : std::string();
}

bool LoadSkinBitmap(CBitmap& bitmap, bool large)
{
    const std::string path = GetExplorerImagesPath(large);
    if (path.empty())
        return false;
    bitmap.DeleteObject();
    return bitmap.Attach(::LoadImage(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE)) != FALSE;
}
