// The title editor's template list: the templates of the title directory
// by folder; choosing one puts it on the title, once its minimum length is
// agreed to, and plays it.
#include "titles/TitleEditorDialog.h"

#include "audio/SampleBase.h"
#include "editing/WaveProjektObjects.h"
#include "model/TrackObjects.h"
#include "core/MainFrameServices.h"
#include "core/SpecialFolders.h"
#include "core/StringTable.h"
#include "editing/EffectFileCommands.h"
#include "editing/Questions.h"
#include "listeners/ModelServices.h"
#include "model/ObjectMoves.h"
#include "gui/composite/TreeElementPool.h"
#include "gui/composite/TreeItemTree.h"
#include "gui/core/DIB.h"
#include "ResourceIds.h"
#include "titles/TitleFiles.h"
#include "titles/TitleValues.h"

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <strings.h>
#include <utility>

namespace {

constexpr UINT kMinLengthQuestion = 6111;
constexpr UINT kLengthenButton = 1638;
constexpr UINT kIgnoreButton = 1089;
constexpr const char* kMinLengthKey = "TtlLengthHint";

// The list's look: owner-drawn and measured rows, a vertical scroll bar
// shown when needed, keys, no dragging.
constexpr DWORD kListStyle = TLS_AUTOHIDE_SCROLLBARS | TLS_OWNER_MEASURE | TLS_KEYBOARD | TLS_VSCROLL |
                             TLS_NO_DRAGDROP | TLS_OWNER_ITEMS;
// Where the group row's text stands in it, and the row bitmap's height.
constexpr RECT kGroupTextInset{35, 0, 15, 2};
constexpr int kGroupRowBitmapHeight = 26;
// The fills of the group rows and the list without a skin for them.
constexpr COLORREF kGroupRow = RGB(70, 78, 96), kGroupRowOpen = RGB(50, 58, 76);
constexpr COLORREF kListBackground = RGB(255, 255, 255);
// Stretch modes of the skin pieces: group rows, and the list's area.
constexpr int kRowStretch = 2, kAreaStretch = 6;

// Item data: the group in the high word, the template + 1 in the low one
// (0 for the group row).
DWORD_PTR ItemData(size_t group, size_t item) { return static_cast<DWORD_PTR>((group << 16) | item); }
// Undoes ItemData: group 2 with its first template is stored as 131073, which splits into 2 and 1.
// The low word holds at most 65535, and a larger template number would run into the group's bits.
size_t GroupOf(DWORD_PTR data) { return static_cast<size_t>(data >> 16); }
size_t TemplateOf(DWORD_PTR data) { return static_cast<size_t>(data & 0xFFFF); }

// A picture of that size filled with `fill`, then drawn on by `draw` (DC).
template <typename Draw>
HBITMAP PaintPicture(SIZE size, COLORREF fill, Draw draw)
{
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    // Made from the screen's DC because a new memory DC holds a monochrome bitmap, and a bitmap
    // compatible with that would have no colours.
    HBITMAP picture = ::CreateCompatibleBitmap(screen, size.cx, size.cy);
    ::ReleaseDC(nullptr, screen);
    // The old bitmap goes back before the DC is deleted, which leaves the picture free to be
    // selected into another DC.
    const HGDIOBJ old = ::SelectObject(dc, picture);
    const RECT all{0, 0, size.cx, size.cy};
    HBRUSH brush = ::CreateSolidBrush(fill);
    ::FillRect(dc, &all, brush);
    ::DeleteObject(brush);
    draw(dc);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    // The caller owns the bitmap and has to delete it; this holds for the functions below that
    // pass it on, too.
    return picture;
}

// A picture of the list's size from a template's icon: unchanged at that
// size, scaled into it when larger, else at its top, centred, on `fill`.
HBITMAP FitPicture(CZQ_DIB& icon, SIZE size, COLORREF fill)
{
    return PaintPicture(size, fill, [&](HDC dc) {
        const int w = icon.GetWidth(), h = icon.GetHeight();
        // Being larger in one direction is enough for stretching, and the proportions are not
        // kept: 96 x 36 is squeezed to half its width for 48 x 36. A 30 x 20 icon keeps its size
        // there and starts at x = 9.
        if (w == size.cx && h == size.cy)
            icon.Draw(dc, 0, 0, SRCCOPY);
        else if (w > size.cx || h > size.cy)
            icon.StretchDraw(dc, 0, 0, size.cx, size.cy, 0, 0, w, h, SRCCOPY);
        else
            icon.Draw(dc, (size.cx - w) / 2, 0, SRCCOPY);
    });
}

// The program's picture for a template without one of its own: tile 36 of
// the skin's large icon strip (tiles of 48 x 36), its white see-through
// onto the black it is drawn on; null without the strip.
HBITMAP SkinDefaultPicture(SIZE size, COLORREF fill)
{
    constexpr int kTile = 36;
    constexpr SIZE kTileSize{48, 36};
    constexpr COLORREF kSeeThrough = RGB(255, 255, 255);
    const std::string path = GetMainFrameServices().GetExplorerImagesPath(true);
    CZQ_DIB strip, tile;
    // The tile spans x from 1728 to 1776, so a strip narrower than 1776 or lower than 36 pixels is
    // refused below.
    const RECT cut{kTile * kTileSize.cx, 0, (kTile + 1) * kTileSize.cx, kTileSize.cy};
    if (path.empty() || !strip.LoadFile(path.c_str()) || strip.GetWidth() < cut.right ||
        strip.GetHeight() < cut.bottom || !tile.CopyFrom(strip, &cut))
        return nullptr;
    if (tile.GetBitCount() != 24)
        (void)tile.ConvertTo(24);
    // This bitmap is only a step on the way and is deleted here; the one returned comes from
    // FitPicture.
    HBITMAP keyed = PaintPicture(kTileSize, RGB(0, 0, 0),
                                 [&](HDC dc) { tile.DrawColorKeyed(dc, 0, 0, kSeeThrough, 0, false); });
    CZQ_DIB picture;
    const bool made = picture.LoadFromHBITMAP(keyed) != 0;
    ::DeleteObject(keyed);
    return made ? FitPicture(picture, size, fill) : nullptr;
}

// The picture of a template without one of its own: the skin's, else a
// title's line on the picture background.
HBITMAP DefaultPicture(SIZE size, COLORREF fill)
{
    if (HBITMAP skin = SkinDefaultPicture(size, fill))
        return skin;
    CZQ_DIB drawn;
    drawn.Create(size.cx, size.cy, 24, 0);
    drawn.Fill24(RGB(40, 40, 48));
    HBITMAP picture = FitPicture(drawn, size, fill);
    // A bitmap can be selected into one DC at a time; PaintPicture has already let go of this one,
    // so it can be drawn on again.
    HDC dc = ::CreateCompatibleDC(nullptr);
    const HGDIOBJ old = ::SelectObject(dc, picture);
    HBRUSH line = ::CreateSolidBrush(RGB(235, 235, 235));
    // Two bars, 24 and 16 pixels wide, both centred on x = 24. The coordinates are fixed pixels
    // and do not follow `size`, so they sit in the middle only of a picture 48 wide.
    const RECT words{12, 15, 36, 19}, shorter{16, 22, 32, 25};
    ::FillRect(dc, &words, line);
    ::FillRect(dc, &shorter, line);
    ::DeleteObject(line);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    return picture;
}

// "Icons/<name>.jpg" beside the template, else "Icons/_default_.jpg".
std::string IconOf(const std::string& path)
{
    namespace fs = std::filesystem;
    // Only the last extension is dropped: "Intro.old.x" looks for "Icons/Intro.old.jpg".
    const fs::path file(path), icons = file.parent_path() / "Icons";
    // With an error code passed in, a missing folder or unreadable path counts as no file instead
    // of throwing.
    std::error_code error;
    for (const fs::path& icon : {icons / (file.stem().string() + ".jpg"), icons / "_default_.jpg"})
        if (fs::is_regular_file(icon, error))
            return icon.string();
    // An empty path tells BuildTemplatePictures to use the default picture.
    return {};
}

// The picture less its margins at the same place as it would stand whole.
void DrawPicture(HDC target, HBITMAP picture, int x, int y, SIZE size, const RECT& margins)
{
    // Source and target are shifted by the same margins, so the picture is cropped rather than
    // moved or scaled. With 48 x 36 and margins of 2, a piece of 44 x 32 is copied to x + 2, y +
    // 2.
    HDC dc = ::CreateCompatibleDC(target);
    const HGDIOBJ old = ::SelectObject(dc, picture);
    ::BitBlt(target, x + margins.left, y + margins.top, size.cx - margins.left - margins.right,
             size.cy - margins.top - margins.bottom, dc, margins.left, margins.top, SRCCOPY);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
}

} // namespace

void CVideoTitle::DispatchTemplateFileLoaded(CZQIniFileReader* reader, CZQControlTemplateCacheEntry* shared,
                                             CZQControlTemplateCacheEntry* own)
{
    CBasePrevNextDialog<CZQPako_BeautyDialog>::DispatchTemplateFileLoaded(reader, shared, own);
    // Starting again from the defaults keeps values of an earlier look from staying behind where
    // the reading sets none. The shared entry is preferred, and the own one is used when there is
    // no shared one.
    m_templateLook = TitleTemplateListLook{};
    ReadTitleTemplateListLook(m_templateLook, reader, shared ? shared : own);
}

bool CVideoTitle::CreateTemplateList()
{
    HWND placeholder = Item(IDC_TTL_TEMPLATES);
    if (!placeholder)
        return false;
    // GetWindowRect answers in screen coordinates, while the list is placed in those of the
    // dialog, so both corners are converted.
    RECT place{};
    ::GetWindowRect(placeholder, &place);
    ::MapWindowPoints(nullptr, GetSafeHwnd(), reinterpret_cast<POINT*>(&place), 2);
    m_templateList = CreateZQTreeListCtrl(this, place, nullptr, nullptr, 0xFFFFFFFF, 0, 0, 0);
    if (!m_templateList)
        return false;
    const TitleTemplateListLook& look = m_templateLook;
    m_templateList->SetStyle(kListStyle);
    m_templateList->SetNotifyTarget(static_cast<int>(kTemplateListMessage), this);
    m_templateList->SetBkColor(kListBackground);
    m_templateList->SetIndent(0);
    const int width = place.right - place.left, height = place.bottom - place.top;
    // The skin's background and scroll bar cover the whole area; the group
    // rows stand beside the scroll bar.
    // Without them the list is plain in its colour, the bar's thumb in the
    // group rows'.
    int slot = 0;
    // Slot 0 takes the background and slot 1 the scroll bar.
    for (const auto& [part, plain] :
         {std::pair{&look.background, kListBackground}, std::pair{&look.vFader, kGroupRow}}) {
        std::unique_ptr<CZQ_DIB> fitted = FitSkinPart(*part, width, height, kAreaStretch);
        if (!fitted && width > 0 && height > 0) {
            fitted = std::make_unique<CZQ_DIB>();
            fitted->Create(width, height, 24, 0);
            fitted->Fill24(plain);
        }
        if (fitted && !fitted->IsEmpty())
            m_templateList->SetBackgroundPicture(&fitted->GetHeader()->bmiHeader, fitted->GetBits(), slot);
        // Counted even when no picture was set, so that the scroll bar's picture cannot slip into
        // the background's slot.
        ++slot;
    }
    // A list 300 wide with a bar of 16 leaves 282 for the group rows.
    const int rowWidth = width - look.vFaderWidth - 2;
    // Index 0 is the closed row, 1 the open one. Either may stay null, and DrawTemplateRow then
    // fills the row with a colour.
    m_groupRowPictures[0] = FitSkinPart(look.groupRow, rowWidth, kGroupRowBitmapHeight, kRowStretch);
    m_groupRowPictures[1] = FitSkinPart(look.groupRowOpen, rowWidth, kGroupRowBitmapHeight, kRowStretch);
    LOGFONT font = look.font;
    m_templateFont = ::CreateFontIndirect(&font);
    if (width <= 0 || height <= 0)
        return true;
    // The items beside the vertical scroll bar and above the horizontal
    // one's place; the bar's top and bottom parts and its track between.
    const int bar = look.vFaderWidth, foot = ::GetSystemMetrics(SM_CYHSCROLL);
    // For a list of 200 x 300 at the origin, a bar of 16, a foot of 17 and end parts of 10 and 12,
    // the items get 0 to 184 by 0 to 283, and the track runs from y = 10 to 288.
    const RECT areas[] = {
        place,
        {place.left, place.top, place.right - bar, place.bottom - foot},
        {place.left, place.bottom - foot, place.right, place.bottom},
        {place.right - bar, place.top, place.right, place.top + look.faderTop},
        {place.right - bar, place.bottom - look.faderBottom, place.right, place.bottom},
        {place.right - bar, place.top + look.faderTop, place.right, place.bottom - look.faderBottom},
    };
    // Paired with the rectangles above by index, so a new area needs its entry at the same place
    // in both arrays.
    const int codes[] = {TLA_FRAME, TLA_ITEMS, TLA_HSCROLL, TLA_UP_ARROW, TLA_DOWN_ARROW, TLA_VSCROLL | TLA_APPLY};
    for (size_t i = 0; i < std::size(codes); ++i)
        m_templateList->SetArea(codes[i], &areas[i]);
    return true;
}

// Rebuilds rows, m_templates and pictures together, because the numbers in the item data index
// both arrays. Changing one of them alone would make rows point at the wrong template or picture.
void CVideoTitle::FillTemplateList()
{
    if (!m_templateList)
        return;
    // While this is set, OnTemplateClicked and RefreshPreview return at once, so selecting a row
    // during the filling neither applies a template nor draws a frame.
    m_updating = true;
    m_templateList->DeleteAllItems();
    m_templates = ScanTitleTemplates(GetTitleDirectory());
    // Without a current title the name is empty, and the test on its first character below then
    // leaves every row unselected.
    const char* madeFrom = m_prevNext.current ? m_prevNext.current->ple_SourceFileName : "";
    for (size_t g = 0; g < m_templates.size(); ++g) {
        HTLITEM group = m_templateList->InsertItem(m_templates[g].name.c_str(), ItemData(g, 0), TLI_ROOT, TLI_LAST);
        for (size_t t = 0; group && t < m_templates[g].templates.size(); ++t) {
            const TitleTemplate& entry = m_templates[g].templates[t];
            HTLITEM item = m_templateList->InsertItem(entry.name.c_str(), ItemData(g, t + 1), group, TLI_LAST);
            // Case is ignored, so a path stored with different capitals still finds its row. The
            // group is opened before the row is selected and scrolled to.
            if (item && *madeFrom && strcasecmp(entry.path.c_str(), madeFrom) == 0) {
                m_templateList->Expand(group, TLE_EXPAND);
                m_templateList->SelectItem(item);
                m_templateList->EnsureVisible(item);
            }
        }
    }
    // Has to come after the scan, since it walks m_templates.
    BuildTemplatePictures();
    m_updating = false;
}

// Makes two bitmaps for each template, as an icon smaller than the icon size leaves part of the
// fill visible, and that has to match the row's normal or selected colour.
void CVideoTitle::BuildTemplatePictures()
{
    FreeTemplatePictures();
    // Groups without templates get an empty entry as well, which keeps the group numbers equal to
    // those of m_templates.
    m_templatePictures.resize(m_templates.size());
    for (size_t g = 0; g < m_templates.size(); ++g)
        for (const TitleTemplate& entry : m_templates[g].templates) {
            TemplatePictures pictures;
            CZQ_DIB icon;
            const std::string file = IconOf(entry.path);
            const TitleTemplateListLook& look = m_templateLook;
            // A file that fails to load or has no width is treated like a missing icon.
            if (!file.empty() && icon.LoadFile(file.c_str()) && icon.GetWidth() > 0) {
                pictures.normal = FitPicture(icon, look.iconSize, look.pictureBackground);
                pictures.selected = FitPicture(icon, look.iconSize, look.selected);
            } else {
                pictures.normal = DefaultPicture(look.iconSize, look.pictureBackground);
                pictures.selected = DefaultPicture(look.iconSize, look.selected);
            }
            m_templatePictures[g].push_back(pictures);
        }
}

// Deletes the bitmaps this dialog owns. Pointers handed out by TemplatePicturesOf are invalid
// afterwards.
void CVideoTitle::FreeTemplatePictures()
{
    for (auto& group : m_templatePictures)
        for (TemplatePictures& p : group)
            for (HBITMAP picture : {p.normal, p.selected})
                if (picture)
                    ::DeleteObject(picture);
    // Emptied so that a second call finds no handles to delete again.
    m_templatePictures.clear();
}

// Finds the pictures through the numbers in the item data; null for a group row or numbers out of
// range. The pointer lasts until the pictures are next freed or rebuilt, so it should not be kept.
const TemplatePictures* CVideoTitle::TemplatePicturesOf(HTLITEM item) const
{
    if (!m_templateList || !item)
        return nullptr;
    const DWORD_PTR data = m_templateList->GetItemData(item);
    const size_t g = GroupOf(data), t = TemplateOf(data);
    // Template numbers start at 1, so a number equal to the size is still valid: of three
    // templates, number 3 is found at index 2.
    if (t == 0 || g >= m_templatePictures.size() || t > m_templatePictures[g].size())
        return nullptr;
    return &m_templatePictures[g][t - 1];
}

// Draws one row into the DC the list hands over, and selects that DC's former font again at the
// end. A row with children is drawn as a group, any other as a template.
void CVideoTitle::DrawTemplateRow(const TLCDrawInfo& info)
{
    HDC dc = info.dc;
    if (!dc || !m_templateList)
        return;
    const TitleTemplateListLook& look = m_templateLook;
    const bool group = m_templateList->ItemHasChildren(info.item);
    const bool selected = (info.kind & TLDI_SELECTED) != 0;
    const RECT row = info.rect;
    RECT text{row.left + 1, row.top + 1, row.right, row.bottom};
    const HGDIOBJ oldFont = ::SelectObject(dc, m_templateFont);
    ::SetBkMode(dc, TRANSPARENT);
    if (group) {
        const bool open = (m_templateList->GetItemState(info.item) & TLIS_EXPANDED) != 0;
        // This height, 24 pixels from one below the row's top, applies to the plain fill only; a
        // skin picture sets the bar's size from its own.
        RECT bar{text.left, text.top, text.right, text.top + kGroupRowBitmapHeight - 2};
        if (const CZQ_DIB* picture = m_groupRowPictures[open ? 1 : 0].get()) {
            bar.right = bar.left + picture->GetWidth();
            bar.bottom = bar.top + picture->GetHeight();
            picture->Draw(dc, bar.left, bar.top, SRCCOPY);
        } else {
            HBRUSH fill = ::CreateSolidBrush(open ? kGroupRowOpen : kGroupRow);
            ::FillRect(dc, &bar, fill);
            ::DeleteObject(fill);
        }
        // Measured from the bar as actually drawn, so the caption follows a skin picture narrower
        // than the row.
        RECT caption{bar.left + kGroupTextInset.left, bar.top + kGroupTextInset.top, bar.right - kGroupTextInset.right,
                     bar.bottom - kGroupTextInset.bottom};
        ::SetTextColor(dc, look.groupText);
        const std::string name = m_templateList->GetItemText(info.item).GetString();
        ::DrawText(dc, name.c_str(), -1, &caption,
                   DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP | DT_END_ELLIPSIS);
    } else {
        if (selected) {
            HBRUSH fill = ::CreateSolidBrush(look.selected);
            ::FillRect(dc, &row, fill);
            ::DeleteObject(fill);
        }
        ::OffsetRect(&text, 5, 2);
        // A row without pictures still gets its caption, at the same place.
        if (const TemplatePictures* pictures = TemplatePicturesOf(info.item))
            DrawPicture(dc, selected ? pictures->selected : pictures->normal, text.left, text.top, look.iconSize,
                        look.iconMargins);
        // The offset above moved both edges by 5. In a row starting at 0 with icons 48 wide, the
        // picture stands at 6 and the words begin at 59, ending 5 before the row's right edge.
        RECT caption{text.left + look.iconSize.cx + 5, text.top, text.right - 10, row.bottom};
        ::SetTextColor(dc, look.templateText);
        const std::string name = m_templateList->GetItemText(info.item).GetString();
        ::DrawText(dc, name.c_str(), -1, &caption, DT_WORDBREAK | DT_NOCLIP | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    ::SelectObject(dc, oldFont);
}

// Answers the list's messages, whose record has a different type for each code. 0 is returned for
// a measured row and a handled click, 1 for everything else, including drawing.
LRESULT CVideoTitle::OnTemplateListEvent(WPARAM code, LPARAM record)
{
    switch (static_cast<int>(code)) {
    case TLN_MEASURE_ITEM:
        if (auto* measure = reinterpret_cast<TLCMeasureInfo*>(record); measure && m_templateList) {
            // Uses the same test for a group as the drawing does, so height and look agree.
            measure->height = m_templateList->ItemHasChildren(measure->item) ? m_templateLook.groupHeight
                                                                             : m_templateLook.templateHeight;
            return 0;
        }
        return 1;
    case TLN_DRAW_ITEM:
        if (record)
            DrawTemplateRow(*reinterpret_cast<const TLCDrawInfo*>(record));
        return 1;
    case TLN_LBUTTONUP:
        if (const auto* notify = reinterpret_cast<const TLCNotifyInfo*>(record);
            notify && notify->count > 0 && notify->items)
            OnTemplateClicked(notify->items[0]);
        // Done after the click has been handled, and also for a click on no item, so the list ends
        // up with the keyboard focus either way.
        if (m_templateList)
            m_templateList->SetFocus();
        return 0;
    default: return 1;
    }
}

// A group row opens or closes; a template row goes to ApplyTemplate. Clicks are dropped while
// m_updating is set, which covers filling the list and a template being applied.
void CVideoTitle::OnTemplateClicked(HTLITEM item)
{
    if (m_updating || !m_templateList || !item)
        return;
    if (m_templateList->ItemHasChildren(item)) {
        m_templateList->Expand(item, TLE_TOGGLE);
        return;
    }
    const DWORD_PTR data = m_templateList->GetItemData(item);
    const size_t group = GroupOf(data), entry = TemplateOf(data);
    // The row's numbers are checked against m_templates before use; number 0 belongs to a group
    // row and has no template.
    if (entry == 0 || group >= m_templates.size() || entry > m_templates[group].templates.size())
        return;
    (void)ApplyTemplate(m_templates[group].templates[entry - 1].path);
}

// Puts the template on the current title in a fixed order: length agreed, track chosen, file
// loaded, controls reread, preview played. False means there is no title or the length was not
// agreed to.
bool CVideoTitle::ApplyTemplate(const std::string& path)
{
    PlayListEntry* current = m_prevNext.current;
    // Playback has to be stopped here, as the request to play at the end would otherwise act as a
    // toggle and only stop it.
    StopPreviewPlayback();
    if (!current)
        return false;
    m_updating = true;
    // Sets the caret before the first character with nothing selected.
    const CHARRANGE start{0, 0};
    ::SendMessage(Item(IDC_TTL_TEXT), EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&start));
    if (!CheckTemplateMinLength(path)) {
        // The flag must be cleared on this way out too, or later clicks and previews would be
        // ignored.
        m_updating = false;
        return false;
    }
    // A track layout keeps each kind of title on its own track.
    ProjektInfo* project = m_prevNext.project;
    if (project && IsTrackLayoutType(GetTrackLayoutType())) {
        // The move is relative: a template meant for track 5 and a title on track 3 give 2, and 0
        // leaves the title where it is.
        const int32_t tracks = GetDefaultTrackForFile(project, path.c_str()) - GetTrackIndexOfObject(project, current);
        if (tracks != 0) {
            GetModelServices().SyncLinkedObjects(project, current);
            (void)MoveObject(project, 0, tracks, current, kMoveFlags);
        }
    }
    LoadTitleOrColorEffectFile(current, path.c_str(), true, true, 0);
    // Taken from the object after loading, so the field shows the length the title really has now.
    ShowLength(current->ple_EndZeit - current->ple_StartZeit);
    LoadControlsFromTitle();
    // Cleared before the preview call, which does nothing while the flag is set.
    m_updating = false;
    UpdateFormatControls();
    // Makes RefreshPreview store the text and drop the cached frames, which still show the title
    // before this template.
    m_textChanged = true;
    RefreshPreview(true, true, false);
    return true;
}

// Decides whether the template may go on the title, and adjusts the title's length on the way.
// False stops ApplyTemplate before it moves the title to another track or loads the file.
bool CVideoTitle::CheckTemplateMinLength(const std::string& path)
{
    PlayListEntry* current = m_prevNext.current;
    ProjektInfo* project = m_prevNext.project;
    if (!current || !project)
        return false;
    // -1 stands for a template without a minimum; other values are in seconds, as they are
    // multiplied by the periods per second.
    const int32_t minimum = GetPresetMinLength(path.c_str());
    if (minimum != -1) {
        // A negative value means no length is remembered yet. It is taken once, so that trying
        // several templates in a row compares each with the length before the first, not with one
        // stretched on the way.
        if (m_lengthBeforeTemplates < 0)
            m_lengthBeforeTemplates = TypedLength();
        // Multiplied in 64 bits so that a large minimum cannot overflow. 5 seconds at 48000
        // periods need 240000, so a typed length of 96000 brings up the question.
        const int64_t needed = static_cast<int64_t>(minimum) * project->pi_Periods;
        if (m_lengthBeforeTemplates < needed) {
            // Only the answer 1 goes on; with any other the title keeps its length and the
            // template is not applied.
            if (AskKeyedRequester(StringTableText(kMinLengthQuestion), {kLengthenButton, kIgnoreButton},
                                  MB_ICONEXCLAMATION, kMinLengthKey) != 1)
                return false;
            (void)MoveObjectInTime(project, static_cast<int32_t>(needed) - m_lengthBeforeTemplates, current,
                                   kMoveFlags);
            m_lengthStretched = true;
            return true;
        }
    }
    // Reached when the template has no minimum or the remembered length satisfies it, so an
    // earlier stretch is taken back. A title stretched from 96000 to 240000 is changed by -144000.
    if (m_lengthStretched) {
        GetModelServices().SyncLinkedObjects(project, current);
        (void)MoveObjectInTime(project, m_lengthBeforeTemplates - (current->ple_EndZeit - current->ple_StartZeit),
                               current, kMoveFlags);
        m_lengthStretched = false;
    }
    return true;
}
