/*
 * Shows a project's first track as a grid of slides and lets that grid act as one of the program's
 * draw-mode windows. The first class sizes and paints the slides and brings the list's items in
 * step with the track when the control announces a paint. The second adds the COM interfaces, skin
 * loading, scrolling, zoom and play cursor, and after a paint it writes the time range of the
 * visible slides into the track's views. That range and the objects' selection flags are shared
 * with the other modes, so activation has to read the range before overwriting it. Class and
 * dialog template must be registered before a window can be created.
 */
#include "views/windows/MultiLineStoryBoard.h"
#include "views/windows/ObjectInfoTip.h"
#include "views/windows/RectSize.h"
#include "views/windows/ViewContextMenus.h"

#include "audio/Playback.h"
#include "core/ResourceString.h"
#include "gui/composite/TreeListCtrl.h"
#include "gui/core/ControlTemplate.h"
#include "gui/dialogs/MenuToolTip.h"
#include "gui/controls/Fader.h"
#include "listeners/MonitorServices.h"
#include "mainframe/MainScreenNameTable.h"
#include "model/Groups.h"
#include "model/Markers.h"
#include "model/Queries.h"
#include "model/TrackObjects.h"
#include "model/records/ModelRecords.h"
#include "platform/com/ClassRegistry.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/Dialog.h"
#include "platform/profile/Profile.h"
#include "views/Captions.h"
#include "views/RangeCursor.h"
#include "views/TrackOverlaps.h"
#include "views/ViewState.h"
#include "views/ViewWindows.h"
#include "views/windows/MainScreenPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr UINT IDS_EMPTY_PROJECT_HINT = 5697;
// The tip of a slide shows once the pointer rested that long.
constexpr UINT kSlideTipDelayMs = 1000;

SampleInfo* FirstTrackOf(ProjektInfo* project)
{
    return project ? FirstEntry<SampleInfo>(&project->pi_SampleInfoList) : nullptr;
}

// The thumbnail rectangle inside an area, keeping the object's picture
// aspect (4:3 when it has none).
RECT FitToAspect(const RECT& area, const PlayListEntry* object)
{
    double aspect = 4.0 / 3.0;
    if (object && object->ple_PI && object->ple_PI->pi_AspectRatio > 0)
        aspect = object->ple_PI->pi_AspectRatio;
    const int w = Width(area), h = Height(area);
    if (w <= 0 || h <= 0)
        return area;
    // The full width is tried first, and the height decides when the result would be too tall. An
    // area of 160 by 100 at 4:3 asks for 160 by 120, so the picture becomes 133 by 100 and starts
    // 13 pixels from the left edge.
    int fw = w, fh = static_cast<int>(std::lround(w / aspect));
    if (fh > h) {
        fh = h;
        fw = static_cast<int>(std::lround(h * aspect));
    }
    const int x = area.left + (w - fw) / 2, y = area.top + (h - fh) / 2;
    return RECT{x, y, x + fw, y + fh};
}

SlideBorders ReadBorders(const std::string& file, const char* key)
{
    char text[64] = {};
    GetPrivateProfileString("initialization", key, "", text, sizeof(text), file.c_str());
    SlideBorders b;
    // The four numbers count together: a missing key or a text such as "4 4 4" gives the default
    // borders, not a half-filled set.
    if (std::sscanf(text, "%d %d %d %d", &b.left, &b.top, &b.right, &b.bottom) != 4)
        return {};
    return b;
}

// Mode 25 of the marker move: no redraw, no video frame, stopping playback
// when it must.
constexpr uint32_t kEndMarkerMove = MCE_STOP_IF_NEEDED | MCE_NO_REDRAW | MCE_NO_VIDEO_FRAME;

// A project without an end marker is left as it is.
void MoveEndMarker(ProjektInfo* project, int32_t position)
{
    if (MarkerListEntry* end = FindEndMarker(project))
        MoveCursorEntry(project, end, position, 0, kEndMarkerMove, nullptr);
}

HRESULT MakeMultiLineStoryboard(REFIID iid, void** object)
{
    // The reference taken here keeps the object alive during the query. A query that fails adds
    // none, so the release below is then the last one and no separate clean-up path is needed.
    auto* window = new CMultiLineSBDrawModeWindow;
    window->AddRef();
    const HRESULT result = window->QueryInterface(iid, object);
    window->Release(); // the caller's reference stays, or the object goes
    return result;
}

} // namespace

// The two placement keys use the borders format but are read as rectangles inside the skin bitmap.
// A picture placement of "10 20 170 150" therefore gives a slide of 160 by 130. An empty or
// reversed rectangle turns the size into 0 by 0, so a negative size is not passed on to the slide
// calculations.
SlideSkin ReadSlideSkin(const std::string& layoutFile)
{
    SlideSkin skin;
    const SlideBorders placement = ReadBorders(layoutFile, "placementPictureSlide");
    const SlideBorders video = ReadBorders(layoutFile, "placementVideoSlide");
    skin.picturePlacement = RECT{placement.left, placement.top, placement.right, placement.bottom};
    skin.videoPlacement = RECT{video.left, video.top, video.right, video.bottom};
    skin.placementBorders = ReadBorders(layoutFile, "placementBorders");
    skin.pictureSlide = SIZE{placement.right - placement.left, placement.bottom - placement.top};
    if (skin.pictureSlide.cx <= 0 || skin.pictureSlide.cy <= 0)
        skin.pictureSlide = SIZE{0, 0};
    skin.thumb = ReadBorders(layoutFile, "thumbBorders");
    skin.text = ReadBorders(layoutFile, "textBorders");
    return skin;
}

// ---- the slides ----------------------------------------------------------------------------------

CMultiLineStoryBoard::CMultiLineStoryBoard(ProjektInfo* project)
    : CFotoOverViewBase(IDD_MULTILINE_STORYBOARD, nullptr, project)
{
    // The style's defaults for slides.
    m_itemBackgroundColour = RGB(255, 255, 255);
    m_selectedBackgroundColour = RGB(255, 255, 255);
}

BOOL CMultiLineStoryBoard::OnInitDialog()
{
    m_zoom = {kStoryboardBaseLevel, kStoryboardHighestLevel, kStoryboardBaseLevel, 90, 180};
    CFotoOverViewBase::OnInitDialog();
    if (CWnd* fader = GetDlgItem(static_cast<int>(IDC_ZOOM_ARRANGEMENT))) {
        // A trackbar clamps a position to the range it has at that moment, so the range is sent
        // before the position.
        fader->SendMessage(TBM_SETRANGE, TRUE, MAKELPARAM(1, kStoryboardHighestLevel));
        fader->SendMessage(TBM_SETPOS, TRUE, kStoryboardBaseLevel);
    }
    return TRUE;
}

void CMultiLineStoryBoard::SetSlideSkin(SIZE pictureSlide, const SlideBorders& thumb, const SlideBorders& text)
{
    m_pictureSlide = pictureSlide;
    m_thumbBorders = thumb;
    m_textBorders = text;
}

void CMultiLineStoryBoard::SetSlideBitmaps(SlideBitmaps bitmaps, const SlideBorders& placementBorders)
{
    m_slides = std::move(bitmaps);
    m_placementBorders = placementBorders;
    // The drawn faces are recognised by bitmap address. A new bitmap may get the address of an old
    // one, and the borders may have changed with it, so the faces are dropped here instead of
    // being compared later.
    for (DrawnSlide& drawn : m_drawnSlides)
        drawn = DrawnSlide{};
}

// A skin may lack some of the four bitmaps. Each gap is filled by the normal picture slide, so a
// selected video without its own bitmap looks like an unselected picture. The result is null when
// that one is missing too.
const CZQ_DIB* CMultiLineStoryBoard::SlideBitmap(bool video, bool selected) const
{
    const CZQ_DIB* bitmap = video ? (selected ? m_slides.videoSelected : m_slides.video).get()
                                  : (selected ? m_slides.pictureSelected : m_slides.picture).get();
    return bitmap ? bitmap : m_slides.picture.get();
}

// Keeps one ready-stretched slide for each kind, so that a grid of equal slides costs one bordered
// stretch and then plain copies. The returned context belongs to the cache and must not be deleted
// by the caller. Null means the slide has to be drawn directly: that is the answer for a bitmap
// with alpha, because a plain copy would not blend it with what lies beneath, and for an empty
// size.
HDC CMultiLineStoryBoard::DrawnSlideFace(int kind, const CZQ_DIB* bitmap, SIZE size, HDC like)
{
    if (!bitmap || bitmap->HasAlpha() || size.cx <= 0 || size.cy <= 0)
        return nullptr;
    DrawnSlide& drawn = m_drawnSlides[kind];
    // The face is reused while bitmap and size both match. A zoom changes the size, so the next
    // slide of this kind is stretched again and replaces the old face.
    if (drawn.layer && drawn.bitmap == bitmap && drawn.size.cx == size.cx && drawn.size.cy == size.cy)
        return drawn.layer->GetDC();
    BITMAPINFO header{};
    header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    header.bmiHeader.biWidth = size.cx;
    header.bmiHeader.biHeight = size.cy;
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biBitCount = 32;
    header.bmiHeader.biCompression = BI_RGB;
    // The new layer stays local until its context exists. If it cannot be made, the cached face
    // remains intact and the caller falls back to direct drawing.
    auto layer = std::make_unique<CZQDCLayer>(like, &header);
    if (!layer->GetDC())
        return nullptr;
    const RECT target{0, 0, size.cx, size.cy};
    const RECT source{0, 0, bitmap->GetWidth(), bitmap->GetHeight()};
    const RECT borders{m_placementBorders.left, m_placementBorders.top, m_placementBorders.right,
                       m_placementBorders.bottom};
    // The borders tell the stretch which edge strips of the bitmap to treat apart from its middle.
    // They are the same ones the direct path in DrawItem uses, so both ways have to be changed
    // together.
    bitmap->DrawBordered(layer->GetDC(), &target, &source, &borders, 1, nullptr, nullptr, 0xFFFFFFFF);
    drawn = DrawnSlide{bitmap, size, std::move(layer)};
    return drawn.layer->GetDC();
}

void CMultiLineStoryBoard::CalcBaseItemSize() { m_baseItemSize = SlideBaseSize(Height(m_itemArea), m_pictureSlide); }

// The proposed width is ignored: a slide's width follows from its height, the skin's picture slide
// and the thumbnail borders.
SIZE CMultiLineStoryBoard::AdjustItemSize(int, int height) { return SlideSize(height, m_pictureSlide, m_thumbBorders); }

// Everything is measured from the cell handed in, so the same arithmetic serves painting and later
// lookups. A null output pointer skips that rectangle. The thumbnail is the one result that
// depends on the object, through its aspect ratio.
bool CMultiLineStoryBoard::GetItemRects(HTLITEM item, const RECT& cell, RECT* frame, RECT* inner, RECT* thumbnail,
                                        RECT* text, RECT* fullThumbnail)
{
    if (!item || !GetControl())
        return false;
    RECT f = cell;
    InflateRect(&f, -1, -1);
    // In a cell from 0,0 to 100,100 the outer frame runs from 1 to 99 and the slide from 2 to 99,
    // which leaves a line at the top and left for the frame.
    const RECT slide{cell.left + 2, cell.top + 2, cell.right - 1, cell.bottom - 1};
    const RECT area{slide.left + m_thumbBorders.left, slide.top + m_thumbBorders.top,
                    slide.right - m_thumbBorders.right, slide.bottom - m_thumbBorders.bottom};
    // The name lies below the picture area, in the strip the bottom thumbnail border reserves.
    // With a slide bottom of 99, a thumbnail border of 20 and text borders of 2 and 3, the area
    // ends at 79 and the name runs from 81 to 96. A bottom border smaller than the text borders
    // leaves the name no height.
    const RECT name{slide.left + m_textBorders.left, area.bottom + m_textBorders.top, slide.right - m_textBorders.right,
                    slide.bottom - m_textBorders.bottom};
    if (frame)
        *frame = f;
    if (inner)
        *inner = slide;
    if (fullThumbnail)
        *fullThumbnail = area;
    if (thumbnail)
        *thumbnail = FitToAspect(area, ObjectOfItem(item));
    if (text)
        *text = name;
    return true;
}

void CMultiLineStoryBoard::DrawItem(TLCDrawInfo* info)
{
    // The hint has no object behind it, so it must branch off before the object lookup, which
    // would otherwise end the drawing.
    if (IsHintItem(info->item)) {
        DrawHintItem(info);
        return;
    }
    PlayListEntry* object = ObjectOfItem(info->item);
    CDC* dc = CDC::FromHandle(info->dc);
    RECT frame{}, slide{}, thumb{}, name{}, area{};
    if (!object || !dc || !GetItemRects(info->item, info->rect, &frame, &slide, &thumb, &name, &area))
        return;
    const bool selected = (info->kind & TLDI_SELECTED) != 0;
    // Without slide bitmaps the slide's colour tells its selection, and the
    // object takes it over.
    auto takeOverSelection = [&] {
        if (selected)
            object->ple_Flags |= PLE_SELECTED;
        else
            object->ple_Flags &= ~PLE_SELECTED;
    };
    // A paint of grid pixels beside the slide (a scroll's edge row) draws
    // nothing of it.
    if (!dc->RectVisible(&slide)) {
        // An unskinned slide passes its selection on while being drawn, so the early return has to
        // do that as well, or the object would keep an outdated flag.
        if (!HasSlideBitmaps())
            takeOverSelection();
        return;
    }
    // The picture area is painted black over the slide: the slide is drawn
    // around it only.
    if (HasSlideBitmaps()) {
        const bool video = object->ple_SI && (object->ple_SI->si_MediaFlags & MF_VIDEO);
        const CZQ_DIB* bitmap = SlideBitmap(video, selected);
        // The index runs from 0 to 3: video adds 2 and selection adds 1, so a selected video uses
        // face 3. The cached faces must have room for these four kinds.
        if (HDC face = DrawnSlideFace(int(video) * 2 + int(selected), bitmap, {Width(slide), Height(slide)},
                                      dc->GetSafeHdc())) {
            // The area is painted over below.
            ::BitBlt(dc->GetSafeHdc(), slide.left, slide.top, Width(slide), Height(slide), face, 0, 0, SRCCOPY);
        } else {
            dc->SaveDC();
            // Leaving out the picture area avoids painting it twice, which could flicker. The
            // saved state has to be restored before the area is filled, because the clip would
            // block that too.
            dc->ExcludeClipRect(&area);
            const RECT source{0, 0, bitmap->GetWidth(), bitmap->GetHeight()};
            const RECT borders{m_placementBorders.left, m_placementBorders.top, m_placementBorders.right,
                               m_placementBorders.bottom};
            bitmap->DrawBordered(dc->GetSafeHdc(), &slide, &source, &borders, 1, nullptr, nullptr, 0xFFFFFFFF);
            dc->RestoreDC(-1);
        }
    } else {
        // The bands of the slide around the area, without a clip to set up.
        const COLORREF colour = selected ? m_selectedBackgroundColour : m_itemBackgroundColour;
        RECT inside{};
        if (!IntersectRect(&inside, &slide, &area)) {
            dc->FillSolidRect(&slide, colour);
        } else {
            // The top and bottom bands span the full width, and the side bands fill the height
            // between them, so no pixel is painted twice. For a slide of 100 by 80 with an area
            // from 5,5 to 95,60 they cover rows 0 to 5 and 60 to 80, then columns 0 to 5 and 95 to
            // 100. Borders of zero give empty bands, which are skipped.
            const RECT bands[] = {{slide.left, slide.top, slide.right, inside.top},
                                  {slide.left, inside.bottom, slide.right, slide.bottom},
                                  {slide.left, inside.top, inside.left, inside.bottom},
                                  {inside.right, inside.top, slide.right, inside.bottom}};
            for (const RECT& band : bands)
                if (!IsRectEmpty(&band))
                    dc->FillSolidRect(&band, colour);
        }
        takeOverSelection();
    }
    // The whole area is blackened before the thumbnail, which leaves black bars where the
    // picture's aspect differs from the area's.
    dc->FillSolidRect(&area, RGB(0, 0, 0));
    DrawThumbnail(dc, thumb, area, object);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(selected ? m_selectedTextColour : m_textColour);
    // Vertical centring works for single-line text only, so DT_SINGLELINE has to stay with
    // DT_VCENTER.
    dc->DrawText(object->ple_Name, -1, &name, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    // The slide that holds the play cursor keeps its frame through a repaint.
    ProjektInfo* project = GetProject();
    // During playback the play position counts, otherwise the resting cursor. A position of -1
    // draws no frame.
    const int32_t cursor = IsPlaying(nullptr, 0) ? GetPlayPosition(project) : GetPlayCursorPos(project);
    if (cursor != -1)
        DrawPlayCursorInItem(dc, cursor, GetCursorColor(), info->item, &info->rect);
}

void CMultiLineStoryBoard::DrawBackground(TLCDrawInfo* info)
{
    CDC* dc = CDC::FromHandle(info->dc);
    if (!dc)
        return;
    dc->FillSolidRect(&info->paint, m_backgroundColour);
    // A cell is one pixel larger than its item, and that pixel carries the grid line. In an area
    // 300 high with items of 100, lines fall at 101 and 202. The size test below also keeps the
    // divisions away from zero.
    const SIZE cell{m_itemSize.cx + 1, m_itemSize.cy + 1};
    if ((!m_horizontalLines && !m_verticalLines) || cell.cx <= 1 || cell.cy <= 1)
        return;
    const RECT& area = m_itemArea;
    if (m_horizontalLines)
        for (int i = 1; i <= Height(area) / cell.cy; ++i)
            dc->FillSolidRect(area.left, area.top + i * cell.cy, Width(area), 1, m_gridLineColour);
    if (m_verticalLines)
        for (int i = 1; i <= Width(area) / cell.cx; ++i)
            dc->FillSolidRect(area.left + i * cell.cx, area.top, 1, Height(area), m_gridLineColour);
}

void CMultiLineStoryBoard::DrawHintItem(TLCDrawInfo* info)
{
    CDC* dc = CDC::FromHandle(info->dc);
    if (!dc)
        return;
    RECT frame = info->rect;
    InflateRect(&frame, -1, -1);
    dc->SetTextColor(RGB(0, 0, 0));
    DrawCenteredText(dc, frame, LoadStringChecked(IDS_EMPTY_PROJECT_HINT).c_str(), EmptyProjectHintColour());
}

bool CMultiLineStoryBoard::HasHintItem()
{
    CZQTreeListBaseV1_16* control = GetControl();
    for (HTLITEM item = control ? control->GetChildItem(TLI_ROOT) : nullptr; item;
         item = control->GetNextItem(item, TLGN_NEXT))
        if (IsHintItem(item))
            return true;
    return false;
}

// Brings the list in step with the track, including the hint that stands in for slides in an empty
// project. The hint goes in only while the list holds nothing, so repeated calls do not stack it
// up. As soon as an unhidden object exists, the synchronising walk is told to delete hints, and
// the slides take their place.
void CMultiLineStoryBoard::SyncStoryboard()
{
    CZQTreeListBaseV1_16* control = GetControl();
    if (!control)
        return;
    const bool empty = !HasUnhiddenObjects(GetProject());
    if (empty && control->GetCount() == 0)
        control->InsertItemWithState(kEmptyProjectHint, 0, kOverviewItemState, TLI_ROOT, TLI_FIRST);
    SyncItems(!empty);
}

void CMultiLineStoryBoard::Refresh(int flags)
{
    CFotoOverViewBase::Refresh(flags);
    // The hint is considered after the base class has rebuilt the list, since it depends on the
    // resulting item count.
    if (GetControl() && GetControl()->GetCount() == 0 && !HasUnhiddenObjects(GetProject()))
        GetControl()->InsertItemWithState(kEmptyProjectHint, 0, kOverviewItemState, TLI_ROOT, TLI_FIRST);
}

void CMultiLineStoryBoard::ShowSlideToolTip(POINT screen)
{
    PlayListEntry* object = ObjectFromPoint(screen);
    ProjektInfo* project = GetProject();
    auto* tip = project ? static_cast<IZQMenuToolTip*>(project->pi_ToolTip) : nullptr;
    // A repeated event at the point of the last request ends here. Going on would hide the tip and
    // start its delay again, so a resting pointer might not get to see it.
    if (!object || !tip || (screen.x == m_lastTipPoint.x && screen.y == m_lastTipPoint.y))
        return;
    // A slot of a template whose recording has not arrived yet asks for it.
    const PlaceHolderRecord* slot = object->ple_PlaceHolder;
    const bool awaited = slot && !(slot->ph_Word & PLACE_HOLDER_FILLED);
    // Moving on to a slide that awaits nothing still hides the tip of the previous one, which is
    // why this comes before the test.
    tip->HideAndSuspend();
    if (!awaited)
        return;
    m_lastTipPoint = screen;
    // The rectangle is 100 pixels square and surrounds the pointer: at 200,300 it spans 198 to 298
    // across and 282 to 382 down.
    tip->ShowToolTextAfter(LoadStringChecked(IDS_RECORDING_AWAITED).c_str(),
                           RECT{screen.x - 2, screen.y - 18, screen.x + 98, screen.y + 82}, kSlideTipDelayMs);
}

// Skinned slides do not pass on their selection while being drawn, so this step is what carries a
// change in the list to the objects' flags.
void CMultiLineStoryBoard::SelectCurrent() { ApplySelectionToProject(); }

LRESULT CMultiLineStoryBoard::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A press that reaches this window itself landed beside the list control, and that clears the
    // selection. The message still goes on to the base class.
    if ((message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN) && GetControl())
        ClearSelection();
    return CFotoOverViewBase::WindowProc(message, wParam, lParam);
}

LRESULT CMultiLineStoryBoard::OnTreeListEvent(int code, LPARAM record)
{
    switch (code) {
    // Synchronising at this point means that edits to the track show up with the next paint,
    // without a separate notification for each edit.
    case TLN_PAINT_BEGIN: SyncStoryboard(); return 1;
    case TLN_SELECTION_CHANGED: SelectCurrent(); return 1;
    case TLN_RBUTTONUP: {
        // On no item the selection goes; else the slide under the pointer,
        // or the first selected one, gets the video object menu.
        const auto* info = reinterpret_cast<const TLCNotifyInfo*>(record);
        if (!info || info->count == 0)
            return CFotoOverViewBase::OnTreeListEvent(code, record);
        // The entry for the item can be null although the record has a count. The first selected
        // slide then stands in for it, and if there is none no menu opens.
        HTLITEM item = info->items ? info->items[0] : nullptr;
        if (!item && GetControl())
            item = GetControl()->GetNextItem(nullptr, TLGN_FIRSTSELECTED);
        if (item && ObjectOfItem(item))
            ShowObjectMenuAt(IDR_POPUPMENU_AVI_DISC, info->point);
        return 1;
    }
    // Slides show no hover frame: the pointer is the tool tip's.
    case TLN_QUERY_CURSOR:
        if (record)
            ShowSlideToolTip(*reinterpret_cast<const POINT*>(record));
        return 0;
    default: return CFotoOverViewBase::OnTreeListEvent(code, record);
    }
}

// ---- the draw-mode window ------------------------------------------------------------------------

HRESULT CMultiLineSBDrawModeWindow::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // IUnknown is answered with the same base pointer as IDrawModeWindow, because COM compares
    // IUnknown pointers to tell whether two interfaces belong to one object. The casts matter:
    // each interface is a different base with its own address.
    if (IsEqualIID(iid, IID_IDrawModeWindow) || IsEqualIID(iid, IID_IUnknown))
        *object = static_cast<IDrawModeWindow*>(this);
    else if (IsEqualIID(iid, IID_IDrawModeWindowHandler))
        *object = static_cast<IDrawModeWindowHandler*>(this);
    else if (IsEqualIID(iid, IID_IDrawModeWindowNotification))
        *object = static_cast<IDrawModeWindowNotification*>(this);
    else if (IsEqualIID(iid, IID_IDrawModeWindowMouseHandler))
        *object = static_cast<IDrawModeWindowMouseHandler*>(this);
    else if (IsEqualIID(iid, IID_IDrawModeWindowStatic))
        *object = static_cast<IDrawModeWindowStatic*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

HRESULT CMultiLineSBDrawModeWindow::Create(ProjektInfo* project, HWND parent, int32_t key)
{
    if (!project || !parent)
        return E_FAIL;
    m_shownProject = project;
    const DialogTemplate* t = FindDialogTemplate(IDD_MULTILINE_STORYBOARD);
    if (!t)
        return E_FAIL;
    // The registered template describes a popup. A copy is turned into a child, so the registered
    // one stays unchanged for the next window.
    DialogTemplate child = *t;
    child.style = (child.style & ~(WS_POPUP | WS_CAPTION)) | WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    if (!CreateIndirect(child, CWnd::FromHandle(parent)))
        return E_FAIL;
    SetDrawModeKey(key);
    return S_OK;
}

BOOL CMultiLineSBDrawModeWindow::OnInitDialog()
{
    CMultiLineStoryBoard::OnInitDialog();
    BindDrawModeWindow(this);
    return TRUE;
}

void CMultiLineSBDrawModeWindow::LoadSkin()
{
    char name[260] = {};
    if (!GetSkinIniPath(name, static_cast<int>(sizeof(name)), kMultiLineStoryboardLayout) ||
        !LoadMainScreenPanelLayout(*this, name))
        return; // unskinned: filled slides with 4:3 thumbnails
    // The slide measures come from the layout just loaded, and the template file below is found
    // through the dialog's description. Both therefore have to follow the successful load.
    const SlideSkin skin = ReadSlideSkin(MainScreenLayoutPath(name));
    SetSlideSkin(skin.pictureSlide, skin.thumb, skin.text);
    // Normal slides from the layout's first general bitmap, selected ones from its second.
    SlideBitmaps slides;
    if (CZQControlTemplateCacheEntry* file = GetDialogTemplateFile(*this)) {
        // The named bitmaps stay with the template file, and the slides are cut out as copies
        // owned by this window. A missing bitmap gives null pieces, which SlideBitmap later
        // replaces with the normal picture slide where that exists.
        CZQ_DIB* normal = file->GetNamedDib("dib1");
        CZQ_DIB* selected = file->GetNamedDib("dib2");
        slides.picture = CutBitmap(normal, skin.picturePlacement);
        slides.pictureSelected = CutBitmap(selected, skin.picturePlacement);
        slides.video = CutBitmap(normal, skin.videoPlacement);
        slides.videoSelected = CutBitmap(selected, skin.videoPlacement);
    }
    SetSlideBitmaps(std::move(slides), skin.placementBorders);
    // The layout's skinned buttons follow the program's command states.
    EnterMainScreenButtons(*this);
}

void CMultiLineSBDrawModeWindow::SetupZoomFader(CWnd* fader)
{
    if (!fader)
        return;
    fader->SendMessage(TBM_SETRANGE, TRUE, MAKELPARAM(1, m_zoom.highest));
    fader->SendMessage(TBM_SETPOS, TRUE, m_zoom.base);
}

HRESULT CMultiLineSBDrawModeWindow::CalcViewLayout(const RECT*, RECT* out, int count)
{
    ProjektInfo* project = GetProject();
    if (!out || !project)
        return E_FAIL;
    // The rectangles are emptied before the later checks, so a caller that ignores a failure finds
    // empty areas instead of old values.
    for (int i = 0; i < count; ++i)
        SetRectEmpty(&out[i]);
    if (project->pi_ViewCount != 1 && project->pi_ViewCount != 2)
        return E_FAIL;
    // The second rectangle belongs to the video monitor and is filled when there are two views and
    // the caller has room for it.
    if (project->pi_ViewCount == 2 && count > 1)
        if (HWND monitor = GetMonitorServices().GetVideoMonitorWindow(project)) {
            ::GetWindowRect(monitor, &out[1]);
            ScreenToClient(&out[1]);
        }
    if (count < 1)
        return E_FAIL;
    RunScrollTracking();
    if (CWnd* place = GetDlgItem(static_cast<int>(IDC_FOV_CONTENT))) {
        place->GetWindowRect(&out[0]);
        ScreenToClient(&out[0]);
    }
    const RECT content = out[0];
    // Every shown track lies on the slides' area; only the first track has slides.
    const int32_t views = project->pi_ViewCount;
    int32_t first = project->pi_FirstVisibleTrack[0], end = project->pi_EndVisibleTrack[0];
    // The track ranges of all views are merged. With visible tracks 0 to 3 in one view and 2 to 5
    // in the other, the loop below covers the indices 0 to 4, as the end is exclusive.
    for (int32_t v = 1; v < views; ++v) {
        first = std::min(first, project->pi_FirstVisibleTrack[v]);
        end = std::max(end, project->pi_EndVisibleTrack[v]);
    }
    for (int32_t index = std::max(first, 0); index < end; ++index) {
        SampleInfo* track = GetProjektTrackAt(project, index);
        if (!track)
            break;
        // Tracks after the first keep position and width but get height 0, so code that reads the
        // strips finds no area for them.
        const bool shown = index == 0;
        for (int32_t v = 0; v < views; ++v) {
            TrackViewRect& strip = track->si_Views[v];
            strip.tv_X = content.left;
            strip.tv_Top = content.top;
            strip.tv_Width = content.right - content.left;
            strip.tv_Height = shown ? content.bottom - content.top : 0;
            strip.tv_HeaderWidth = 0;
            strip.tv_Level = TV_LEVEL_STRIP;
            strip.tv_Origin = TV_ORIGIN_VIEW;
            strip.tv_ViewIndex = v;
        }
    }
    return S_OK;
}

// The end of an object is exclusive. With one object from 0 to 1000 and the next from 1000 to
// 2000, position 1000 belongs to the second. The result is null in a gap or after the last slide,
// and hint items are skipped because they have no object.
HTLITEM CMultiLineSBDrawModeWindow::ItemHolding(int32_t position)
{
    CZQTreeListBaseV1_16* control = GetControl();
    for (HTLITEM item = control ? control->GetChildItem(TLI_ROOT) : nullptr; item;
         item = control->GetNextItem(item, TLGN_NEXT))
        if (PlayListEntry* object = ObjectOfItem(item);
            object && object->ple_StartZeit <= position && position < object->ple_EndZeit)
            return item;
    return nullptr;
}

// Scrolls the list to the time range that the track's view holds, once for each request. Requests
// come from a change of size and from leaving the mode, and they are served on activation or at
// the next layout calculation.
void CMultiLineSBDrawModeWindow::RunScrollTracking()
{
    if (!m_scrollTrackingPending)
        return;
    // The request is used up even when the view or the control turns out to be missing.
    m_scrollTrackingPending = false;
    ProjektInfo* project = GetProject();
    CZQTreeListBaseV1_16* control = GetControl();
    const TrackViewRect* view = FirstTrackView(project, CurrentViewIndex(project));
    if (!view || !control)
        return;
    const int32_t start = view->tv_FirstPos, end = view->tv_LastPos;
    const auto firstVisible = [&](int32_t position) {
        if (HTLITEM item = ItemHolding(position))
            control->ScrollToItem(item);
    };
    // r: the object at the window's start; s: the first selected one from
    // r on that starts inside the window.
    PlayListEntry* r = nullptr;
    // With a window from 5000 to 9000 and objects from 4000 to 6000, 6000 to 8000 and 9000
    // onwards, r is the first one. If the second is selected it becomes s, while a selected third
    // would not count because it starts at the window's end.
    for (PlayListEntry* object : ObjectsOf(FirstTrackOf(project)))
        if (object->ple_StartZeit <= start && start < object->ple_EndZeit) {
            r = object;
            break;
        }
    PlayListEntry* s = nullptr;
    for (PlayListEntry* object = r; object && object->ple_StartZeit < end; object = NextEntry(object))
        if (object->ple_Flags & PLE_SELECTED) {
            s = object;
            break;
        }
    // Without a stored view state the selection has no say, and the slide at the start of the
    // window is scrolled to.
    if (!RestoreViewState(project, VIEW_STATE_MULTILINE)) {
        firstVisible(start);
        return;
    }
    if (!s && (!r || (r->ple_EndZeit > start && r->ple_StartZeit < end))) {
        firstVisible(start);
        return;
    }
    PlayListEntry* kept = s ? s : r;
    if (start >= kept->ple_EndZeit)
        firstVisible(kept->ple_StartZeit);
    else if (kept->ple_StartZeit < end)
        return; // already in the window
    else if (HTLITEM item = ItemHolding(kept->ple_EndZeit))
        control->EnsureVisible(item);
}

HRESULT CMultiLineSBDrawModeWindow::ScrollToPosition(ProjektInfo* project, int64_t position, int flag)
{
    if (!project)
        return E_POINTER;
    // An object added since the last paint has no item yet, so the list is brought up to date
    // before the search.
    SyncStoryboard();
    CZQTreeListBaseV1_16* control = GetControl();
    if (!control)
        return E_FAIL;
    // While the movie plays the play cursor keeps its slide in sight.
    if (IsPlaying(nullptr, 0))
        return S_OK;
    for (HTLITEM item = control->GetChildItem(TLI_ROOT); item; item = control->GetNextItem(item, TLGN_NEXT)) {
        PlayListEntry* object = ObjectOfItem(item);
        if (object && object->ple_StartZeit <= position && position < object->ple_EndZeit) {
            // A nonzero flag asks for the slide to be made visible, while zero scrolls to it. A
            // position without a slide scrolls nothing and still reports success.
            if (flag)
                control->EnsureVisible(item);
            else
                control->ScrollToItem(item);
            break;
        }
    }
    return S_OK;
}

HRESULT CMultiLineSBDrawModeWindow::DrawTrackView(SampleInfo* track, void* viewData, int)
{
    if (!track || !viewData)
        return E_POINTER;
    if (!GetProject())
        return E_FAIL;
    if (track == FirstTrackOf(GetProject()) && GetControl()) {
        // Invalidating alone would leave the paint for later. UpdateWindow makes it happen now,
        // and with it the synchronising and the write-back of the visible range that hang on the
        // paint events. Other tracks report success without drawing.
        GetControl()->Invalidate(TRUE);
        GetControl()->UpdateWindow();
    }
    return S_OK;
}

HRESULT CMultiLineSBDrawModeWindow::DrawTrackViewQuick(SampleInfo*, void*, int) { return 0; }

HRESULT CMultiLineSBDrawModeWindow::OnRangeEdited(int64_t, int64_t, int64_t, int, int64_t)
{
    if (!GetProject() || !FirstTrackOf(GetProject()))
        return E_FAIL;
    // Time moved under the slides: where each object really ends follows.
    UpdateTrackOverlaps(GetProject(), FirstTrackOf(GetProject()));
    SyncStoryboard();
    // Without objects the write-back would fall back to the range from 0 to the project's size, so
    // the views of an emptied track keep what they have.
    if (FirstEntry<PlayListEntry>(&FirstTrackOf(GetProject())->si_PlayListEntryList))
        WriteBackVisibleRange();
    return S_OK;
}

// Any point inside the content area, edges included, belongs to track 0, because the slides show
// just the first track. The index is set to -1 before the checks, so it holds a defined value on
// failure too.
HRESULT CMultiLineSBDrawModeWindow::TrackFromPoint(int x, int y, HWND window, DWORD flags, int32_t* index)
{
    if (index)
        *index = -1;
    if (!GetProject() || !window || !ContainsWindow(window))
        return E_FAIL;
    POINT point{x, y};
    // Bit 0 of the flags says that the point is in screen coordinates. Otherwise it is relative to
    // the given window and is mapped when that is not this one.
    if (flags & 1)
        ScreenToClient(&point);
    else if (window != m_hWnd)
        ::MapWindowPoints(window, m_hWnd, &point, 1);
    RECT content{};
    if (CWnd* place = GetDlgItem(static_cast<int>(IDC_FOV_CONTENT))) {
        place->GetWindowRect(&content);
        ScreenToClient(&content);
    } else {
        GetClientRect(&content);
    }
    if (point.x < content.left || point.x > content.right || point.y < content.top || point.y > content.bottom)
        return E_FAIL;
    if (index)
        *index = 0;
    return S_OK;
}

HRESULT CMultiLineSBDrawModeWindow::InsertIndexFromPoint(SampleInfo*, int x, int y, HWND window, int, int64_t* index)
{
    // The window is just checked for belonging here; the coordinates go to the lookup unconverted.
    // A failure leaves the index untouched.
    if (!index)
        return E_POINTER;
    if (!GetProject() || !window || !ContainsWindow(window))
        return E_FAIL;
    *index = IndexFromPoint(x, y);
    return S_OK;
}

HRESULT CMultiLineSBDrawModeWindow::ZoomIn()
{
    // The fader did not cause this change, so it is told to follow.
    SetZoomLevel(m_zoom.level + 1, true);
    return S_OK;
}

HRESULT CMultiLineSBDrawModeWindow::ZoomOut()
{
    SetZoomLevel(m_zoom.level - 1, true);
    return S_OK;
}

HRESULT CMultiLineSBDrawModeWindow::OnDrawModeWindowChanged(IDrawModeWindow* activated, IDrawModeWindow* deactivated)
{
    IDrawModeWindow* own = this;
    ProjektInfo* project = GetProject();
    if (activated == own) {
        // The order matters: scroll tracking reads the time range that the views still hold from
        // before, and the write-back then replaces it with what the slides show. Swapping the two
        // would lose the old place in the movie.
        SyncStoryboard();
        RunScrollTracking();
        WriteBackVisibleRange();
        if (project) {
            // The storyboard shows the whole movie: the end marker goes to its
            // end and comes back when another mode takes over.
            const int32_t end = GetProjektEnd(project, false);
            // The marker's place has to be read before it is moved, and whether it stood at the
            // end is remembered separately. A marker that was at the end then follows a movie that
            // grew from 10000 to 12000, while one at 6000 goes back to 6000.
            m_savedEndMarker = GetEndMarkerPosition(project);
            MoveEndMarker(project, end);
            m_endMarkerWasAtEnd = m_savedEndMarker == end;
        }
    } else if (deactivated == own) {
        if (project) {
            if (m_endMarkerWasAtEnd)
                MoveEndMarker(project, GetProjektEnd(project, false));
            else if (m_savedEndMarker != -1)
                MoveEndMarker(project, m_savedEndMarker);
            // A slide of a group stands for the whole group in the other modes.
            if (SampleInfo* track = FirstTrackOf(project))
                for (PlayListEntry* object : ObjectsOf(track))
                    if ((object->ple_Flags & PLE_SELECTED) && object->ple_Group != 0)
                        SelectObjectsOfGroup(project, object->ple_Group);
        }
        // The next activation will then look for the time range that the other mode leaves behind.
        m_scrollTrackingPending = true;
    }
    return S_OK;
}

// Publishes the time span of the visible slides to the first track's views. It runs from the start
// of the first visible object to the end of the last, so a slide that is partly in sight counts in
// full. If no slide shows, the range goes from 0 to the project's size.
void CMultiLineSBDrawModeWindow::WriteBackVisibleRange()
{
    ProjektInfo* project = GetProject();
    SampleInfo* track = FirstTrackOf(project);
    CZQTreeListBaseV1_16* control = GetControl();
    if (!track || !control)
        return;
    RECT client{};
    control->GetClientRect(&client);
    PlayListEntry* first = nullptr;
    PlayListEntry* last = nullptr;
    // The cells follow each other down the rows (across the columns in a
    // column flow): past the window's bottom (right) edge none shows.
    const bool columns = control->GetViewMode() == TLVM_ICONS && control->GetFlow() == TLFLOW_COLUMNS;
    for (HTLITEM item = control->GetChildItem(TLI_ROOT); item; item = control->GetNextItem(item, TLGN_NEXT)) {
        RECT cell{}, inside{};
        PlayListEntry* object = ObjectOfItem(item);
        if (!object || !control->GetItemRect(item, &cell, 0))
            continue;
        // Leaving the loop here saves asking for every cell of a long movie. It relies on the
        // items being in display order, and on testing the edge that matches the flow: right for
        // columns, bottom for rows.
        if (columns ? cell.left >= client.right : cell.top >= client.bottom)
            break;
        if (!IntersectRect(&inside, &cell, &client))
            continue;
        first = first ? first : object;
        last = object;
    }
    int32_t start = first ? first->ple_StartZeit : 0;
    int32_t end = last ? last->ple_EndZeit : project->pi_Size;
    if (start < 0)
        start = 0x7FFFFFFE;
    if (end < 0)
        end = 0x7FFFFFFE;
    // The count is held between 1 and the length of the array, so a count of 0 still updates the
    // first view and a large one does not write past the end.
    const int32_t views = std::clamp(project->pi_ViewCount, 1, static_cast<int32_t>(std::size(track->si_Views)));
    for (int32_t v = 0; v < views; ++v) {
        track->si_Views[v].tv_FirstPos = start;
        track->si_Views[v].tv_LastPos = end;
    }
}

LRESULT CMultiLineSBDrawModeWindow::OnTreeListEvent(int code, LPARAM record)
{
    // Scrolling and zooming end in a paint, so the range is taken when the visible slides are
    // settled.
    if (code == TLN_PAINT_END)
        WriteBackVisibleRange();
    return CMultiLineStoryBoard::OnTreeListEvent(code, record);
}

HRESULT CMultiLineSBDrawModeWindow::OnPlayPosition(DWORD positionLow, DWORD positionHigh)
{
    CZQTreeListBaseV1_16* control = GetControl();
    if (!control)
        return S_OK;
    // The halves are joined as unsigned values, so the low one is not sign-extended into the high
    // one. The result is then narrowed to the 32 bits in which objects keep their times.
    const auto position = static_cast<int32_t>(
        static_cast<int64_t>((static_cast<uint64_t>(positionHigh) << 32) | positionLow));
    CClientDC dc(control);
    RECT area = m_itemArea;
    // This draws outside a paint, directly on the control, so the clip has to keep frames out of
    // the surroundings of the item area.
    dc.IntersectClipRect(&area);
    const COLORREF colour = GetCursorColor();
    HTLITEM first = nullptr;
    bool repaint = false;
    for (HTLITEM item = control->GetChildItem(TLI_ROOT); item; item = control->GetNextItem(item, TLGN_NEXT)) {
        if (!DrawPlayCursorInItem(&dc, position, colour, item))
            continue;
        first = first ? first : item;
        const int64_t id = ObjectOfItem(item)->ple_ID;
        // The 64-bit object id is kept as two halves: 0x0000000500000007 becomes 7 and 5. A low
        // half of -1 stands for no object yet.
        const int32_t pair[2] = {static_cast<int32_t>(id & 0xFFFFFFFF), static_cast<int32_t>(id >> 32)};
        // A new object under the cursor after a first one: the old frame goes.
        if (m_lastCursorObject[0] != -1 && (pair[0] != m_lastCursorObject[0] || pair[1] != m_lastCursorObject[1]))
            repaint = true;
        m_lastCursorObject[0] = pair[0];
        m_lastCursorObject[1] = pair[1];
    }
    // Scrolling moves slides away from under the frame just drawn, and a change of object leaves
    // the old frame behind. A full repaint clears both, and DrawItem puts the current frame back.
    if ((first && control->EnsureVisible(first)) || repaint)
        control->Invalidate(TRUE);
    return S_OK;
}

HRESULT CMultiLineSBDrawModeWindow::OnPlayStateEvent(int event)
{
    // Otherwise the first slide of this run would be compared with the last one of the run before.
    if (event == DMW_PLAY_START)
        m_lastCursorObject[0] = m_lastCursorObject[1] = -1;
    return S_OK;
}

HRESULT CMultiLineSBDrawModeWindow::ScrollByPoint(int x, int y, int flag)
{
    CZQTreeListBaseV1_16* control = GetControl();
    if (flag || !control)
        return E_FAIL;
    POINT point{x, y};
    // The offset from the control's corner is added to the scroll position, so the content at the
    // point moves towards the top left corner. With a scroll position of 0,200 and a point at
    // 30,50 inside the control, the new position is 30,250.
    control->ScreenToClient(&point);
    POINT at = control->GetScrollPosition();
    at.x += point.x;
    at.y += point.y;
    control->SetScrollPosition(at, TRUE);
    return S_OK;
}

HRESULT CMultiLineSBDrawModeWindow::OnParentChanged(HWND oldView, HWND newView)
{
    if (oldView == newView)
        return S_OK;
    // Zoom and end marker memory are kept for each parent view. The values in use are stored under
    // the old view first, since the lookup below overwrites them. A view seen for the first time
    // starts with the values of the one before.
    m_settings[oldView] = {m_zoom.level, m_savedEndMarker, m_endMarkerWasAtEnd};
    const auto found = m_settings.find(newView);
    if (found != m_settings.end()) {
        m_savedEndMarker = found->second.endMarker;
        m_endMarkerWasAtEnd = found->second.endMarkerWasAtEnd;
        SetZoomLevel(found->second.zoomLevel, true);
    }
    return S_OK;
}

HRESULT CMultiLineSBDrawModeWindow::OnViewDestroyed(HWND view)
{
    m_settings.erase(view);
    // Erasing the last entry leaves the map's bucket array allocated. The swap with an empty map
    // releases it.
    if (m_settings.empty())
        std::unordered_map<HWND, _tDrawModeWndSettings>().swap(m_settings);
    return S_OK;
}

LRESULT CMultiLineSBDrawModeWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETCURSOR: ::SetCursor(::LoadCursor(nullptr, IDC_ARROW)); return TRUE;
    case WM_HSCROLL:
        if (reinterpret_cast<HWND>(lParam) == ::GetDlgItem(m_hWnd, static_cast<int>(IDC_ZOOM_ARRANGEMENT))) {
            // The fader already stands at the new level, so it is not told to move again.
            SetZoomLevel(static_cast<int>(::SendMessage(reinterpret_cast<HWND>(lParam), TBM_GETPOS, 0, 0)), false);
            return 0;
        }
        break;
    case WM_SIZE: {
        const LRESULT result = CDrawModeWndDropDownContainerTmpl::WindowProc(message, wParam, lParam);
        // The request is made after the base class has handled the new size, and the next layout
        // calculation serves it.
        m_scrollTrackingPending = true;
        return result;
    }
    case WM_STYLECHANGED: {
        const LRESULT result = CDrawModeWndDropDownContainerTmpl::WindowProc(message, wParam, lParam);
        // ModifyStyle sends this message again. By then the bit is gone, so the nested call does
        // not change the style a second time.
        if ((GetDialogFlags() & ZQBDLG_FLG_USE_CONTROL_BLITTING) && (GetStyle() & WS_CLIPCHILDREN))
            ModifyStyle(WS_CLIPCHILDREN, 0);
        return result;
    }
    default: break;
    }
    return CDrawModeWndDropDownContainerTmpl::WindowProc(message, wParam, lParam);
}

// ---- registration --------------------------------------------------------------------------------

void RegisterMultiLineStoryboard()
{
    // The template has just the frame control that marks the content area; CalcViewLayout and
    // TrackFromPoint measure that control. Without this registration Create finds no template and
    // fails.
    DialogTemplate t;
    t.style = WS_POPUP;
    t.cx = 469;
    t.cy = 222;
    t.items.push_back({"STATIC", "", WS_CHILD | SS_BLACKFRAME, 0, 7, 24, 458, 191, static_cast<WORD>(IDC_FOV_CONTENT)});
    RegisterDialogTemplate(IDD_MULTILINE_STORYBOARD, t);
    CoRegisterInProcessClass(CLSID_CMultiLineSBDrawModeWindow, MakeMultiLineStoryboard);
}

void UnregisterMultiLineStoryboard()
{
    // The class entry is cleared before the template goes, so that no window is requested in
    // between that would lack its template.
    CoRegisterInProcessClass(CLSID_CMultiLineSBDrawModeWindow, nullptr);
    UnregisterDialogTemplate(IDD_MULTILINE_STORYBOARD);
}
