/*
 * Lets the user choose which segment of an object's source picture fills the frame, and builds
 * camera motions from such segments. Number fields, arrow keys, tracker drags and motion buttons
 * all end in the shared geometry record, and the fields and the tracker are then refilled from it.
 * A segment is stored as a source rectangle or, once key frames exist, as a moving destination of
 * the whole picture. Edit mode hides the object's geometry in the preview and has to be left to
 * show it again. The free functions at the end run the same page without a window.
 */
#include "effectpages/MotionPage.h"

#include "effectpages/ArrowNudges.h"
#include "effectpages/RedrawAtCursor.h"
#include "effectpages/RectMeasures.h"

#include "core/ResourceString.h"
#include "core/StringTable.h"
#include "core/UiSink.h"
#include "effectpages/EffectItems.h"
#include "effectpages/SizePosEditing.h"
#include "gui/core/QuadrangleTracker.h"
#include "model/EffectTable.h"
#include "model/EffectValues.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/TimeFormats.h"
#include "platform/gdi/Rect.h"
#include "platform/user/Window.h"
#include "transport/PreviewStates.h"
#include "transport/TransportCommands.h"
#include "video/DragGeometry.h"
#include "video/ObjectGeometry.h"
#include "video/Quadrangles.h"
#include "video/VideoObjects.h"
#include "video/VideoOutput.h"
#include "views/DrawingDriver.h"
#include "views/RangeCursor.h"
#include "ResourceIds.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

constexpr const char* kMotionLayoutFile = "CEasyFx_MoveSubPage.ini";
constexpr UINT IDS_ASPECT_RESET_HINT = 7287;
constexpr uint32_t PICTURE_CURVES = 0x1;
constexpr uint32_t OBJECT_CHANGED = 0x800;
constexpr int32_t FRAME_CACHE_LEVEL_GEOMETRY = 2;
constexpr int kCopiedCurves[] = {RFX_X_POSITION, RFX_Y_POSITION, RFX_WIDTH, RFX_HEIGHT};
// The order width, height, left, top is shared by the control names, m_edits and the values
// written in RefreshValueEdits, so all of them must change together.
constexpr unsigned kEditIds[4] = {IDC_EASYFXMOVE_EDITW, IDC_EASYFXMOVE_EDITH, IDC_EASYFXMOVE_EDITL,
                                  IDC_EASYFXMOVE_EDITT};
constexpr const char* kEditNames[4] = {"IDC_EASYFXMOVE_EDITW", "IDC_EASYFXMOVE_EDITH", "IDC_EASYFXMOVE_EDITL",
                                       "IDC_EASYFXMOVE_EDITT"};
// A button's index here is itself the time span value: WriteTimeSpan compares m_timeSpan with it
// and OnCommand passes it on.
constexpr unsigned kSpanIds[3] = {IDC_EASYFXMOVE_SPAN_WHOLE, IDC_EASYFXMOVE_SPAN_TWO_SECONDS,
                                  IDC_EASYFXMOVE_SPAN_MIDDLE};
// Texts and ratios share the index of the combo box. A ratio of 0 leaves the shape free, and a
// negative one is worked out from the object in EffectiveAspect.
constexpr UINT kAspectTexts[MOTION_ASPECT_ITEMS] = {7855, 7856, 7858, 7860, 7861, 7862, 7863, 7864, 7865};
// The segment aspect of each item (the first is the arrangement's, read
// when it is chosen).
constexpr double kAspectRatios[MOTION_ASPECT_ITEMS] = {0,         -1.0,      0.0,        1.5,       2.0 / 3.0,
                                                       4.0 / 3.0, 3.0 / 4.0, 16.0 / 9.0, 9.0 / 16.0};

// The buttons of the motions, by kind.
constexpr struct {
    unsigned id;
    int32_t kind;
} kMotionButtons[] = {
    {IDC_EASYFXMOVE_ZOOM_MOVE_LEFT, MOTION_LEFT}, {IDC_EASYFXMOVE_ZOOM_MOVE_RIGHT, MOTION_RIGHT},
    {IDC_EASYFXMOVE_ZOOM_MOVE_UP, MOTION_UP},     {IDC_EASYFXMOVE_ZOOM_MOVE_DOWN, MOTION_DOWN},
    {IDC_EASYFXMOVE_UP_LEFT, MOTION_UP_LEFT},     {IDC_EASYFXMOVE_DOWN_LEFT, MOTION_DOWN_LEFT},
    {IDC_EASYFXMOVE_UP_RIGHT, MOTION_UP_RIGHT},   {IDC_EASYFXMOVE_DOWN_RIGHT, MOTION_DOWN_RIGHT},
    {IDC_EASYFXMOVE_ZOOM_IN, MOTION_ZOOM_IN},     {IDC_EASYFXMOVE_ZOOM_OUT, MOTION_ZOOM_OUT},
};

const std::map<int, UINT> kToolTips = {
    {IDC_EASYFXMOVE_FULL_PICTURE, 7232},   {IDC_EASYFXMOVE_CLIPAR, 7231},
    {IDC_EASYFXMOVE_ZOOM_OUT, 7235},       {IDC_EASYFXMOVE_ZOOM_IN, 7236},
    {IDC_EASYFXMOVE_ZOOM_MOVE_LEFT, 7238}, {IDC_EASYFXMOVE_ZOOM_MOVE_RIGHT, 7237},
    {IDC_EASYFXMOVE_ZOOM_MOVE_UP, 7239},   {IDC_EASYFXMOVE_ZOOM_MOVE_DOWN, 7240},
    {IDC_EASYFXMOVE_SPAN_WHOLE, 7245},     {IDC_EASYFXMOVE_SPAN_TWO_SECONDS, 7245},
    {IDC_EASYFXMOVE_SPAN_MIDDLE, 7245},    {IDC_EASYFXMOVE_ZOOM_RESET, 7233},
    {IDC_EASYFXMOVE_REMOVE_MOTION, 7234},  {IDC_EASYFXMOVE_UP_RIGHT, 7241},
    {IDC_EASYFXMOVE_UP_LEFT, 7242},        {IDC_EASYFXMOVE_DOWN_LEFT, 7243},
    {IDC_EASYFXMOVE_DOWN_RIGHT, 7244},     {7465, 7967},
};

// The controls shown only for a usable object.
constexpr int kUsableControls[] = {
    IDC_EASYFXMOVE_SEGMENT_LABEL,  IDC_EASYFXMOVE_CLIPAR,
    IDC_EASYFXMOVE_PAN_LABEL,      IDC_EASYFXMOVE_ZOOM_LABEL,
    IDC_EASYFXMOVE_ZOOM_MOVE_LEFT, IDC_EASYFXMOVE_ZOOM_MOVE_RIGHT,
    IDC_EASYFXMOVE_ZOOM_MOVE_UP,   IDC_EASYFXMOVE_ZOOM_MOVE_DOWN,
    IDC_EASYFXMOVE_UP_LEFT,        IDC_EASYFXMOVE_UP_RIGHT,
    IDC_EASYFXMOVE_DOWN_LEFT,      IDC_EASYFXMOVE_DOWN_RIGHT,
    IDC_EASYFXMOVE_ZOOM_OUT,       IDC_EASYFXMOVE_ZOOM_IN,
    IDC_EASYFXMOVE_SPAN_WHOLE,     IDC_EASYFXMOVE_SPAN_TWO_SECONDS,
    IDC_EASYFXMOVE_SPAN_MIDDLE,    IDC_EASYFXMOVE_REMOVE_MOTION,
    IDC_EASYFXMOVE_FULL_PICTURE,   IDC_EASYFXMOVE_EDITW,
    IDC_EASYFXMOVE_EDITH,          IDC_EASYFXMOVE_EDITL,
    IDC_EASYFXMOVE_EDITT,          IDC_EASYFXMOVE_PIXELS,
    IDC_EASYFXMOVE_PERCENT,        IDC_EASYFXMOVE_SPAN_LABEL,
    IDC_EASYFXMOVE_MOTION_LABEL,   IDC_EASYFXMOVE_WIDTH_LABEL,
    IDC_EASYFXMOVE_HEIGHT_LABEL,   IDC_EASYFXMOVE_LEFT_LABEL,
    IDC_EASYFXMOVE_TOP_LABEL,      IDC_EASYFXMOVE_UNITS_LABEL,
    IDC_EASYFXMOVE_SIZE_LABEL,     IDC_EASYFXMOVE_POSITION_LABEL,
    IDC_EASYFXMOVE_ASPECT_LABEL,   IDC_EASYFXMOVE_FRAME,
    IDC_EASYFXMOVE_PREVIEW,        IDC_EASYFXMOVE_EDIT,
    IDC_EASYFXSP_EMPTY1,           IDC_EASYFXSP_EMPTY2,
    IDC_EASYFXMOVE_SHRINK,         IDC_EASYFXMOVE_ENLARGE,
};
// Enabled only while editing a usable object whose segment fills the frame.
constexpr int kMotionControls[] = {
    IDC_EASYFXMOVE_ZOOM_MOVE_LEFT, IDC_EASYFXMOVE_ZOOM_MOVE_RIGHT, IDC_EASYFXMOVE_ZOOM_MOVE_UP,
    IDC_EASYFXMOVE_ZOOM_MOVE_DOWN, IDC_EASYFXMOVE_UP_LEFT,         IDC_EASYFXMOVE_UP_RIGHT,
    IDC_EASYFXMOVE_DOWN_LEFT,      IDC_EASYFXMOVE_DOWN_RIGHT,      IDC_EASYFXMOVE_ZOOM_OUT,
    IDC_EASYFXMOVE_ZOOM_IN,        IDC_EASYFXMOVE_SPAN_WHOLE,      IDC_EASYFXMOVE_SPAN_TWO_SECONDS,
    IDC_EASYFXMOVE_SPAN_MIDDLE,    IDC_EASYFXMOVE_REMOVE_MOTION,
};

// An inverted rectangle counts as empty too, so callers need no separate test for crossed edges.
bool IsEmptyRect(const RECT& r) { return RectWidth(r) <= 0 || RectHeight(r) <= 0; }

// Corners run clockwise from the top left; IsAxisRect compares neighbours in this order.
TrackerQuad QuadOf(const RECT& r)
{
    return TrackerQuad{{{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}}};
}
bool IsAxisRect(const TrackerQuad& q)
{
    return q.p[0].y == q.p[1].y && q.p[1].x == q.p[2].x && q.p[2].y == q.p[3].y && q.p[3].x == q.p[0].x;
}

// The rectangle a drag step means: a dragged corner takes its two edges
// along, so the corner opposite stays where it was.
RECT RectOfDrag(const TrackerQuad& q, uint32_t handleCode)
{
    Quad exact{};
    for (int i = 0; i < 4; ++i)
        exact.p[i] = DPoint{double(q.p[i].x), double(q.p[i].y)};
    return GetQuadBoundsInt(ConstrainDraggedQuad(exact, handleCode));
}

// Whole per cent absorb pixel rounding: 1600 by 900 and an exact 16:9 both give 178.
int AspectPercent(double aspect) { return static_cast<int>(std::lround(aspect * 100)); }

// Whether the object is still one of the arrangement's, found by its
// address alone: after an undo step it may be gone.
bool HoldsObject(ProjektInfo* arrangement, const PlayListEntry* object)
{
    if (!arrangement || !object)
        return false;
    for (SampleInfo* track : TracksOf(arrangement))
        for (PlayListEntry* o : ObjectsOf(track))
            if (o == object)
                return true;
    return false;
}

} // namespace

CEasyFx_MoveSubPage::CEasyFx_MoveSubPage() : CEasyFx_Base_SizePos(IDD_EASYFX_MOVE)
{
    // Set in the constructor rather than in OnInitDialog, because ApplyMotionToObject uses a page
    // whose dialog is never created.
    m_geometry.Flags |= SIZEPOS_DISPLAY_SIZE | SIZEPOS_SOURCE_VIEW;
    SetFrameCacheLevel(FRAME_CACHE_LEVEL_GEOMETRY);
}

void CEasyFx_MoveSubPage::OnPageInitialised() { m_effectIds = {RFX_X_POSITION, RFX_Y_POSITION, RFX_WIDTH, RFX_HEIGHT}; }

BOOL CEasyFx_MoveSubPage::OnInitDialog()
{
    CEasyFx_Base_SizePos::OnInitDialog();
    m_timeSpan = MOTION_SPAN_WHOLE;
    m_fullPicture = true;
    m_segmentAspect = -1.0;
    if (CWnd* box = GetDlgItem(IDC_EASYFXMOVE_CLIPAR)) {
        // Emptied first, so that entries already in the box do not shift the new ones. The box
        // must keep the order of insertion, as its index is used directly for kAspectRatios.
        box->SendMessage(CB_RESETCONTENT, 0, 0);
        for (UINT id : kAspectTexts)
            box->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadStringChecked(id).c_str()));
    }
    SelectAspectItem(MOTION_ASPECT_PICTURE);
    CheckDlgButton(IDC_EASYFXMOVE_FULL_PICTURE, BST_CHECKED);
    WriteTimeSpan();
    return TRUE;
}

bool CEasyFx_MoveSubPage::CreatePageControls()
{
    for (int i = 0; i < 4; ++i)
        RegisterControlName(kEditNames[i], kEditIds[i], &m_edits[i], nullptr);
    return LoadDialogLayout(kMotionLayoutFile, false, EASYFX_LAYOUT_FOLDER);
}

void CEasyFx_MoveSubPage::GetToolTipText(CString& text, int controlId)
{
    // A control missing from the map uses its own id as the string number.
    const auto tip = kToolTips.find(controlId);
    // A tip the table lacks stays empty.
    text = StringTableText(tip == kToolTips.end() ? static_cast<UINT>(controlId) : tip->second).c_str();
}

int CEasyFx_MoveSubPage::QueryLayout(int a, int b, int c)
{
    // Layout 2 needs all three conditions: 449, 349 and 3 give 2, while 450, 349 and 3 go to the
    // base class.
    return c > 2 && a < 450 && b < 350 ? 2 : CEasyFx_Base_SizePos::QueryLayout(a, b, c);
}

// Titles have no source picture to take a segment of.
bool CEasyFx_MoveSubPage::IsUsable() const
{
    const uint32_t media = m_object ? ObjectMediaFlags(m_object) : 0;
    return m_project && m_object && (media & (MF_VIDEO | MF_PICTURE)) && !(media & MF_TITLE);
}

bool CEasyFx_MoveSubPage::HasKeyFrames() const
{
    // Both 0 and -1 mean that there are no key frames. This answer decides throughout the page
    // whether a segment is stored as a source rectangle or as a destination key.
    const int32_t count = m_geometry.GetKeyframeCount();
    return count != 0 && count != -1;
}

double CEasyFx_MoveSubPage::EffectiveAspect() const
{
    // A chosen ratio is returned as it is, including 0 for a free shape. The negative marker is
    // replaced by the ratio of the object's ple_PI, adjusted for the picture's rotation; without
    // an object it stays -1.
    if (m_segmentAspect >= 0)
        return m_segmentAspect;
    if (!m_object)
        return -1.0;
    return AspectForRotation(GetProjektAspectRatio(m_object->ple_PI), m_object->ple_PictureFlags);
}

int32_t CEasyFx_MoveSubPage::SegmentPosition()
{
    int32_t position = 0;
    // A selected key frame wins over the play position, so edits change that key even when the
    // cursor stands elsewhere.
    return m_geometry.GetFirstSelectedKeyframe(&position) ? position : GetPositionInObject();
}

void CEasyFx_MoveSubPage::Reread()
{
    if (!m_geometry.Object)
        return;
    // Refreshes both rectangles from the object. Callers that need the state at another time set
    // m_geometry.Position beforehand.
    m_geometry.SrcRect = GetObjectDestRect(m_geometry.Object, 0, GetSourceVideoSize(m_geometry.Object), 0);
    m_geometry.DstRect = m_geometry.GetDstRect();
}

void CEasyFx_MoveSubPage::RereadFully()
{
    Reread();
    if (!m_geometry.Object)
        return;
    m_geometry.Aspect = GetScaledObjectAspect(m_geometry.Object);
    m_geometry.AspectDirty = false;
    // The key frame list is rebuilt only here, so this version is the one to call when keys were
    // edited outside the geometry record.
    m_geometry.RebuildKeyframes();
}

RECT CEasyFx_MoveSubPage::WholePicture() const
{
    // The rectangle starts at 0, so its right and bottom are also the picture's size, which
    // NudgeSegment uses as its limit. It is in unrotated source pixels.
    const SIZE s = m_object ? GetSourceVideoSize(m_object) : SIZE{0, 0};
    return RECT{0, 0, s.cx, s.cy};
}

// The destinations written next place the whole picture: they take its
// aspect, not the one a segment of another shape left in the record.
void CEasyFx_MoveSubPage::MakeWholePictureSegment()
{
    m_geometry.SetSrcRectInUnits(WholePicture(), 0, 0, 0, 0);
    if (m_geometry.Object) {
        m_geometry.Aspect = GetScaledObjectAspect(m_geometry.Object);
        m_geometry.AspectDirty = false;
    }
}

// Key frames are written over the whole picture at its base placement.
void CEasyFx_MoveSubPage::UnplaceWholePicture()
{
    // The placement effects are reset first, so that the destination read next is the base
    // placement and not the one a key frame or effect had moved.
    ResetObjectSizePosEffects(m_object);
    m_geometry.DstRect = m_geometry.GetDstRect();
    MakeWholePictureSegment();
}

int32_t CEasyFx_MoveSubPage::BeginKeySegment()
{
    // The position is fixed once and returned, so that the key is written at the time for which
    // the geometry was prepared.
    const int32_t position = SegmentPosition();
    m_geometry.Position = position;
    Reread();
    UnplaceWholePicture();
    return position;
}

RECT CEasyFx_MoveSubPage::ToShown(const RECT& source) const
{
    return m_object ? RotateRect90(source, GetSourceVideoSize(m_object), m_object->ple_PictureFlags) : source;
}

RECT CEasyFx_MoveSubPage::FromShown(const RECT& shown) const
{
    if (!m_object)
        return shown;
    const uint32_t turns = m_object->ple_PictureFlags;
    // Turning back starts from the rotated picture, so its swapped size has to be passed, not the
    // source size.
    const SIZE turned = SwapSizeForRotation(GetSourceVideoSize(m_object), turns);
    // A rotation code of 1 is undone by 3 further quarter turns and 2 by 2; the % 4 keeps 0 at 0
    // instead of 4.
    return RotateRect90(shown, turned, (4 - RotationCode(turns)) % 4);
}

RECT CEasyFx_MoveSubPage::GetSegment(int units)
{
    if (!m_geometry.Object)
        return RECT{0, 0, 0, 0};
    const int32_t position = SegmentPosition();
    // With key frames the stored source is the whole picture, so the segment is worked back from
    // the destination at this position. That moves m_geometry.Position and rereads both rectangles
    // as a side effect. Only per cent is converted here; other units receive source pixels.
    if (HasKeyFrames() && m_editing) {
        m_geometry.Position = position;
        Reread();
        const RECT segment = m_geometry.GetSrcRectForFullFrame(m_geometry.GetDstRectInUnits(0, 0));
        return units == SIZEPOS_PERCENT ? CSizePos::OutputToPercent(segment, GetSourceVideoSize(m_object)) : segment;
    }
    return m_geometry.GetSrcRectInUnits(units);
}

void CEasyFx_MoveSubPage::SetSegment(const RECT& rect, uint32_t anchorFlags, int units)
{
    if (!m_geometry.Object)
        return;
    if (!HasKeyFrames()) {
        // Without key frames the segment is the source rectangle itself, and the geometry record
        // applies the aspect.
        m_geometry.SetSrcRectInUnits(rect, EffectiveAspect(), units, StoreFlags(), anchorFlags);
        return;
    }
    // BeginKeySegment runs as an argument, so the picture is back at its base placement before the
    // key is calculated.
    SetKeySegment(BeginKeySegment(), rect, units, anchorFlags);
}

// The key frame is the destination of the whole picture at which the
// segment fills the frame.
void CEasyFx_MoveSubPage::SetKeySegment(int32_t position, const RECT& rect, int units, uint32_t anchorFlags)
{
    if (!m_object || !m_geometry.Object)
        return;
    const SIZE source = GetSourceVideoSize(m_object);
    RECT r = units == SIZEPOS_PERCENT ? CSizePos::PercentToOutput(rect, source, RECT{0, 0, 0, 0}) : rect;
    const double aspect = EffectiveAspect();
    if (aspect > 0) {
        // The wanted ratio belongs to the picture as shown. It is first turned back for a rotated
        // source and then divided by the correction factor: 1.7778 with a factor of 1.0667 asks
        // for about 1.6667 in source pixels. A factor that is not positive is left out.
        const double unturned = AspectForRotation(aspect, m_object->ple_PictureFlags);
        const double k = GetAspectCorrectionFactor(source, GetObjectAspectRatio(m_object));
        r = FitRectToAspect(r, k > 0 ? unturned / k : unturned, anchorFlags);
    }
    // Expects the picture at its base placement already. BeginKeySegment or UnplaceWholePicture
    // must have run before, as this method does not do it.
    m_geometry.SetDstRectKeyframeAt(m_geometry.GetFullSourceDstRect(r), position, 0, 0, 0, 0);
}

RECT CEasyFx_MoveSubPage::SetKeySegmentFromMonitor(const RECT& rect)
{
    if (!m_project || !IsUsable() || !m_geometry.Object)
        return RECT{0, 0, 0, 0};
    const int32_t position = BeginKeySegment();
    SetKeySegment(position, m_geometry.PreviewToSrcRect(rect), 0, 0);
    m_geometry.Position = position;
    Reread();
    // Reads the segment back from the key just written, so the caller gets what was stored after
    // aspect fitting and rounding, in preview coordinates.
    return m_geometry.SrcRectToPreview(m_geometry.GetSrcRectForFullFrame(m_geometry.GetDstRectInUnits(0, 0)));
}

RECT CEasyFx_MoveSubPage::ApplyTrackerSegment(const RECT& rect, int handle, int mode)
{
    if (IsEmptyRect(rect) || !m_geometry.Object)
        return RECT{0, 0, 0, 0};
    // Only mode 0, an ordinary drag, passes the present segment along as bounds.
    // ApplySegmentAspect uses mode 1 and passes none.
    const RECT bounds = mode == 0 ? GetSegment(SIZEPOS_PIXELS) : RECT{0, 0, 0, 0};
    m_geometry.SetSrcRectFromPreview(rect, EffectiveAspect(), handle, bounds, StoreFlags());
    // Read before any key is written, because writing one widens the stored source back to the
    // whole picture.
    const RECT result = m_geometry.GetSrcRectInUnits(SIZEPOS_MONITOR);
    // A generated motion is rebuilt as a whole so that its two keys keep fitting together. If that
    // is refused, the segment becomes a single key at the current position.
    if (HasKeyFrames() && !RederiveMotion(result))
        SetKeySegmentFromMonitor(result);
    return result;
}

void CEasyFx_MoveSubPage::ApplySegmentAspect(const RECT& rect)
{
    if (!m_trackerOwner || !m_geometry.Object)
        return;
    const double aspect = EffectiveAspect();
    // A free shape, or a rectangle that already has the ratio, is left alone.
    if (aspect <= 0 || IsAspectOfSize(RectWidth(rect), RectHeight(rect), aspect))
        return;
    // Stores the rectangle without an aspect first, only to obtain it in monitor coordinates. The
    // tracker path then does the fitting, with -1 for no dragged handle.
    m_geometry.SetSrcRectInUnits(rect, 0, 0, 1, 0);
    ApplyTrackerSegment(m_geometry.GetSrcRectInUnits(SIZEPOS_MONITOR), -1, 1);
    ShowSegmentInTracker();
}

void CEasyFx_MoveSubPage::SelectAspectItem(int index)
{
    m_aspectIndex = index;
    // CB_SETCURSEL sends no CBN_SELCHANGE, so this does not come back through OnAspectSelected.
    if (CWnd* box = m_hWnd ? GetDlgItem(IDC_EASYFXMOVE_CLIPAR) : nullptr)
        box->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

bool CEasyFx_MoveSubPage::ResetAspectToArrangement(bool force, bool quiet)
{
    const double arrangement = GetProjektAspectRatio(m_project);
    // Without a window the ratio is simply set, and the result is false as no visible choice was
    // changed.
    if (!m_hWnd) {
        m_segmentAspect = arrangement;
        m_aspectIndex = MOTION_ASPECT_ARRANGEMENT;
        return false;
    }
    // Unless forced, the user's ratio is kept while there are no key frames.
    if (!HasKeyFrames() && !force)
        return false;
    const bool other = m_aspectIndex != MOTION_ASPECT_ARRANGEMENT;
    SelectAspectItem(MOTION_ASPECT_ARRANGEMENT);
    m_segmentAspect = arrangement;
    if (other && !quiet) {
        const std::string hint = LoadStringChecked(IDS_ASPECT_RESET_HINT);
        if (!hint.empty())
            ShowMessageText(hint.c_str(), MB_OK);
    }
    // True tells the caller that another ratio was selected until now, so a segment of that shape
    // may need fitting again.
    return other;
}

void CEasyFx_MoveSubPage::OnAspectSelected(int index)
{
    // Also turns away CB_ERR, the -1 the box returns when nothing is selected.
    if (index < 0 || index >= MOTION_ASPECT_ITEMS)
        return;
    m_aspectIndex = index;
    m_segmentAspect = index == MOTION_ASPECT_ARRANGEMENT ? GetProjektAspectRatio(m_project) : kAspectRatios[index];
    // A fixed ratio is fitted into the whole picture, so trying several in turn does not shrink
    // the segment step by step. The free choice keeps the present segment.
    if (m_segmentAspect != 0.0)
        MakeWholePictureSegment();
    ApplySegmentAspect(m_geometry.GetSrcRectInUnits(SIZEPOS_PIXELS));
    UpdateTracker();
}

void CEasyFx_MoveSubPage::RefreshValueEdits()
{
    // While a drag step or a motion is being written the geometry is between two states, and the
    // fields are left as they are.
    if (m_busy)
        return;
    RECT s{0, 0, 0, 0};
    if (m_object && m_project && m_geometry.Object) {
        m_geometry.Position = GetPositionInObject();
        Reread();
        s = GetSegment(m_units);
    }
    // A segment from 100, 50 to 500, 350 is shown as 400, 300, 100, 50.
    const int values[4] = {RectWidth(s), RectHeight(s), s.left, s.top};
    for (int i = 0; i < 4; ++i)
        m_edits[i].SetValue(values[i], false);
    ShowSegmentInTracker();
}

void CEasyFx_MoveSubPage::UpdateTracker()
{
    if (!m_hWnd || !m_trackerOwner || !m_geometry.Object || !m_editing)
        return;
    const RECT picture = WholePicture();
    m_trackerOwner->SetTrackerMode(GetSegment(SIZEPOS_PIXELS) == picture ? TRACKER_MODE_MOTION_WHOLE
                                                                         : TRACKER_MODE_MOTION_SEGMENT);
    ShowSegmentInTracker();
}

RECT CEasyFx_MoveSubPage::ShowSegmentInTracker()
{
    if (!m_object || !m_project || !m_hWnd || !m_trackerOwner || !m_geometry.Object)
        return RECT{0, 0, 0, 0};
    const RECT shown = m_geometry.SrcRectToPreview(GetSegment(SIZEPOS_PIXELS));
    if (m_editing) {
        // Remembered for TrackerBounds, which falls back on it when the monitor supplies no
        // quadrangle.
        m_shownQuad = QuadOf(shown);
        m_trackerOwner->SetTrackerQuad(m_shownQuad, true);
    }
    // The rectangle is returned outside edit mode too; only the drawing on the monitor depends on
    // editing.
    return shown;
}

void CEasyFx_MoveSubPage::ShowEditButtons(bool editing)
{
    if (!m_hWnd)
        return;
    if (CWnd* preview = GetDlgItem(IDC_EASYFXMOVE_PREVIEW))
        preview->ShowWindow(editing ? SW_SHOW : SW_HIDE);
    if (CWnd* edit = GetDlgItem(IDC_EASYFXMOVE_EDIT))
        edit->ShowWindow(editing ? SW_HIDE : SW_SHOW);
}

void CEasyFx_MoveSubPage::WriteTimeSpan()
{
    if (!m_hWnd)
        return;
    for (int i = 0; i < 3; ++i)
        CheckDlgButton(kSpanIds[i], m_timeSpan == i ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_EASYFXMOVE_SPAN_USER, m_timeSpan == MOTION_SPAN_USER ? BST_CHECKED : BST_UNCHECKED);
}

void CEasyFx_MoveSubPage::UpdateControls()
{
    if (m_hWnd) {
        const bool usable = IsUsable();
        const bool editing = usable && m_editing;
        const bool full = m_fullPicture;
        const bool keys = HasKeyFrames();
        for (int id : kUsableControls)
            if (CWnd* control = GetDlgItem(id))
                control->ShowWindow(usable ? SW_SHOW : SW_HIDE);
        // The button for the user's own span stays hidden for every object, although WriteTimeSpan
        // keeps its check mark up to date.
        if (CWnd* user = GetDlgItem(IDC_EASYFXMOVE_SPAN_USER))
            user->ShowWindow(SW_HIDE);
        for (int id : {IDC_EASYFXMOVE_ZOOM_RESET, IDC_EASYFXMOVE_SEGMENT_LABEL, IDC_EASYFXMOVE_PAN_LABEL,
                       IDC_EASYFXMOVE_ZOOM_LABEL})
            if (CWnd* control = GetDlgItem(id))
                control->EnableWindow(editing);
        for (int id : kMotionControls)
            if (CWnd* control = GetDlgItem(id))
                control->EnableWindow(editing && full);
        // Key frames place the whole picture, so the full-picture option is forced on, and it is
        // locked together with the aspect box until the keys are gone.
        if (keys) {
            m_fullPicture = true;
            CheckDlgButton(IDC_EASYFXMOVE_FULL_PICTURE, BST_CHECKED);
        }
        for (int id : {IDC_EASYFXMOVE_FULL_PICTURE, IDC_EASYFXMOVE_CLIPAR})
            if (CWnd* control = GetDlgItem(id))
                control->EnableWindow(editing && !keys);
        for (unsigned id : kEditIds)
            if (CWnd* control = GetDlgItem(id))
                control->EnableWindow(editing);
        for (int id : {IDC_EASYFXMOVE_PIXELS, IDC_EASYFXMOVE_PERCENT})
            if (CWnd* control = GetDlgItem(id))
                control->EnableWindow(usable);
        CheckDlgButton(IDC_EASYFXMOVE_PIXELS, m_units == SIZEPOS_PIXELS ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(IDC_EASYFXMOVE_PERCENT, m_units == SIZEPOS_PERCENT ? BST_CHECKED : BST_UNCHECKED);
    }
    RefreshValueEdits();
    CEasyFx_Base_SizePos::UpdateControls();
}

void CEasyFx_MoveSubPage::BindObject(ProjektInfo* project, PlayListEntry* object)
{
    m_project = project;
    m_object = object;
}

// The monitor shows the whole source picture while the segment is edited:
// the object's geometry is hidden from the preview, not from an export.
void CEasyFx_MoveSubPage::EditWithoutMonitor()
{
    // Must come first: AttachGeometry returns at once when the page is not editing.
    m_editing = true;
    AttachGeometry();
    ResetAspectToArrangement(true, true);
}

void CEasyFx_MoveSubPage::AttachGeometry()
{
    if (!m_editing || !m_object || !m_project)
        return;
    m_geometry.SetObject(m_object, FindVIPOfObject(m_object), FindTrackOfObjectInProjekt(nullptr, m_object),
                         m_object->ple_StartZeit);
    // The geometry has to be read from the object before the segment can be compared with the
    // whole picture below.
    RereadFully();
    RECT monitor{};
    if (m_trackerOwner && m_trackerOwner->GetTrackerMonitorRect(&monitor))
        m_geometry.SetPreviewRect(monitor);
    // A segment already cut in the object counts as the user's choice, so a motion started later
    // begins from it rather than from the full picture.
    if (!(m_geometry.GetSrcRectInUnits(SIZEPOS_PIXELS) == WholePicture()))
        m_userSegment = true;
    SetGeometrySuppressedInPreview(m_object, true);
    // Kept apart from m_object, so that CommitAndRedraw shows the geometry of the object that was
    // really hidden.
    m_hiddenGeometry = m_object;
    ShowSegmentInTracker();
    ShowEditButtons(true);
    RedrawVideoAtCursor(m_project);
}

bool CEasyFx_MoveSubPage::EnterEditMode()
{
    if (m_editing)
        return false;
    if (!m_trackerOwner)
        AttachToMonitor();
    if (IsUsable() && m_trackerOwner) {
        // SetTrackerMode returns the previous mode, which LeaveEditMode puts back.
        m_savedTrackerMode = m_trackerOwner->SetTrackerMode(TRACKER_MODE_MOTION_WHOLE);
        // Set before the two calls below, as both AttachGeometry and UpdateTracker do nothing
        // outside edit mode.
        m_editing = true;
        AttachGeometry();
        ResetAspectToArrangement(false, true);
        UpdateTracker();
    }
    UpdateControls();
    // True means only that the page was not editing before. With an unusable object or no monitor
    // it is still true, though m_editing stays false.
    return true;
}

bool CEasyFx_MoveSubPage::LeaveEditMode(bool quiet, bool redrawMonitor, bool updateControls)
{
    if (!m_editing)
        return false;
    if (!m_trackerOwner)
        AttachToMonitor();
    if (m_trackerOwner)
        m_trackerOwner->SetTrackerMode(m_savedTrackerMode);
    // A quiet exit skips CommitAndRedraw and so does not touch the hidden object.
    if (!quiet)
        CommitAndRedraw(redrawMonitor);
    m_editing = false;
    if (m_project)
        RedrawDirtyTracks(m_project);
    // Runs after m_editing is cleared, since UpdateControls disables the editing controls from
    // that flag.
    if (updateControls)
        UpdateControls();
    return true;
}

void CEasyFx_MoveSubPage::CommitAndRedraw(bool redrawMonitor)
{
    // The pointer may be stale after an undo step, so its address is looked up in the arrangement
    // before the object is used.
    if (HoldsObject(m_project, m_hiddenGeometry))
        SetGeometrySuppressedInPreview(m_hiddenGeometry, false);
    m_hiddenGeometry = nullptr;
    ShowEditButtons(false);
    if (redrawMonitor && m_project)
        RedrawVideoAtCursor(m_project);
}

void CEasyFx_MoveSubPage::SetEditMode(bool on)
{
    if (on)
        EnterEditMode();
    else
        LeaveEditMode(false, true, true);
}

void CEasyFx_MoveSubPage::OnEditToggle()
{
    if (m_editing) {
        LeaveEditMode(false, true, true);
        return;
    }
    EnterEditMode();
    // Playback started from the preview would otherwise go on while the monitor is showing the
    // segment for editing.
    if (GetPreviewState() == PREVIEW_STATE_ARRANGER_PLAYBACK)
        TransportStop(m_project);
}

void CEasyFx_MoveSubPage::SetActive(bool active)
{
    if (active) {
        CEasyFx_Base_SizePos::SetActive(true);
        EnterEditMode();
    } else {
        // The reverse of the order above: edit mode is left while the base page is still active.
        LeaveEditMode(false, true, true);
        CEasyFx_Base_SizePos::SetActive(false);
    }
}

void CEasyFx_MoveSubPage::OnObjectChanged(ProjektInfo* project, PlayListEntry* object)
{
    CEasyFx_Base_SizePos::OnObjectChanged(project, object);
    if (m_hWnd && IsPageVisible())
        EnterEditMode();
    // With key frames the arrangement's ratio applies. It is selected directly here, so no hint
    // appears merely because another object was chosen.
    if (HasKeyFrames()) {
        m_segmentAspect = GetProjektAspectRatio(m_project);
        SelectAspectItem(MOTION_ASPECT_ARRANGEMENT);
    }
}

// An object an undo step replaced is not touched again, nor kept in the
// geometry until the next object is attached.
void CEasyFx_MoveSubPage::OnBeforeObjectChange(int flag)
{
    CEasyFx_Base_SizePos::OnBeforeObjectChange(flag);
    // An object no longer in the arrangement is left quietly, without a redraw or a control
    // update, as those would read through the old pointer.
    if (flag == 0 && m_object && !HoldsObject(m_project, m_object))
        LeaveEditMode(true, false, false);
    else
        LeaveEditMode(flag != 0, flag != 0, true);
    // Done in both cases, after edit mode has been left. Methods that test m_geometry.Object then
    // return early until the next object is attached.
    m_geometry.SetObject(nullptr, nullptr, nullptr, -1);
    m_userSegment = false;
}

void CEasyFx_MoveSubPage::PlaybackStarted(ProjektInfo* project)
{
    CEasyFx_Base_SizePos::PlaybackStarted(project);
    // Playback is to show the object with its geometry, so edit mode is left here and entered
    // again in PlaybackStopped.
    if (m_hWnd && IsPageVisible())
        LeaveEditMode(false, true, true);
}

void CEasyFx_MoveSubPage::PlaybackStopped(ProjektInfo* project)
{
    CEasyFx_Base_SizePos::PlaybackStopped(project);
    if (m_hWnd && IsPageVisible())
        EnterEditMode();
}

void CEasyFx_MoveSubPage::MarkerChanged(ProjektInfo* project, MarkerListEntry* marker)
{
    CEasyFx_Base_SizePos::MarkerChanged(project, marker);
    RefreshValueEdits();
    ShowSegmentInTracker();
}

// Every geometry curve refreshes the page, not only the four it copies.
void CEasyFx_MoveSubPage::ObjectEffectValueSet(ProjektInfo*, PlayListEntry* object, int32_t id)
{
    const int32_t* ids = GetSizePosKeyframeEffectIds();
    // An id of -1 stands for every effect and refreshes the page as well.
    if (object == m_object &&
        (id == -1 || std::find(ids, ids + SIZEPOS_KEYFRAME_CURVES, id) != ids + SIZEPOS_KEYFRAME_CURVES))
        UpdateControls();
}

void CEasyFx_MoveSubPage::ObjectCurveChanged(ProjektInfo* project, PlayListEntry* object, int32_t id)
{
    const int32_t* ids = GetSizePosKeyframeEffectIds();
    // Here -1 is ignored, unlike in ObjectEffectValueSet; only a named geometry curve is passed
    // on.
    if (id != -1 && std::find(ids, ids + SIZEPOS_KEYFRAME_CURVES, id) != ids + SIZEPOS_KEYFRAME_CURVES)
        ObjectEffectValueSet(project, object, id);
}

void CEasyFx_MoveSubPage::OnValueEdit(int controlId, int value)
{
    if (!m_object || !m_project || !m_geometry.Object)
        return;
    RECT s = GetSegment(m_units);
    uint32_t anchor = 0;
    switch (controlId) {
    case IDC_EASYFXMOVE_EDITW:
        // A new width moves the right edge and a new height the bottom one. The anchor flag tells
        // the aspect fitting which of the two was typed.
        s.right = s.left + value;
        anchor = ANCHOR_WIDTH_EDITED;
        break;
    case IDC_EASYFXMOVE_EDITH:
        s.bottom = s.top + value;
        anchor = ANCHOR_HEIGHT_EDITED;
        break;
    case IDC_EASYFXMOVE_EDITL:
        // Left and top shift the segment without resizing it. The right edge goes first, because
        // the shift needs the old left: from 100..500, a value of 150 gives 150..550, still 400
        // wide.
        s.right += value - s.left;
        s.left = value;
        break;
    case IDC_EASYFXMOVE_EDITT:
        s.bottom += value - s.top;
        s.top = value;
        break;
    default: return;
    }
    m_userSegment = true;
    SetSegment(s, anchor, m_units);
    // Writes back what was stored, which may differ from the typed number once the aspect has been
    // applied.
    RefreshValueEdits();
    UpdateTracker();
    CommitChange(true);
}

void CEasyFx_MoveSubPage::SetFullPicture(bool on)
{
    m_fullPicture = on;
    if (!m_object || !m_project || !m_geometry.Object)
        return;
    if (on) {
        // Switched on, the object returns to its base placement. Switched off, the area the
        // tracker covers becomes the destination.
        ResetObjectSizePosEffects(m_object);
        m_geometry.DstRect = m_geometry.GetDstRect();
    } else {
        // The tracker gives client coordinates; the geometry takes them
        // from the corner of the monitor's picture.
        RECT shown = TrackerBounds();
        OffsetRect(&shown, -m_geometry.PreviewRect.left, -m_geometry.PreviewRect.top);
        m_geometry.SetDstRect(m_geometry.PreviewToOutput(shown), 0, 0, 0);
    }
    UpdateControls();
}

void CEasyFx_MoveSubPage::OnReset()
{
    if (!m_object || !m_project || !m_geometry.Object)
        return;
    // The keys must go first: MakeWholePictureSegment sets only the source, and remaining keys
    // would go on moving the destination.
    if (HasKeyFrames()) {
        ResetObjectGeometry(m_object);
        m_geometry.DstRect = m_geometry.GetDstRect();
        m_geometry.DeleteAllKeyframes();
    }
    MakeWholePictureSegment();
    if (!m_fullPicture) {
        ResetObjectSizePosEffects(m_object);
        m_geometry.DstRect = m_geometry.GetDstRect();
    }
    ShowSegmentInTracker();
    UpdateTracker();
    // The next motion then starts from the full picture again instead of from a segment that no
    // longer exists.
    m_userSegment = false;
    CommitChange(true);
}

void CEasyFx_MoveSubPage::OnRemoveMotion()
{
    if (!HasKeyFrames())
        return;
    // Read before the keys are deleted, as it is derived from them. Stored afterwards as a plain
    // source rectangle, it keeps the segment seen at this position as a still one.
    const RECT segment = GetSegment(SIZEPOS_PIXELS);
    m_geometry.DeleteAllKeyframes();
    m_geometry.SetSrcRectInUnits(segment, 0, 0, 1, 0);
    CommitChange(true);
    UpdateTracker();
}

void CEasyFx_MoveSubPage::SetUnits(int units)
{
    // Anything other than per cent is taken as pixels. UpdateControls then refills the number
    // fields in the new unit.
    m_units = units == SIZEPOS_PERCENT ? SIZEPOS_PERCENT : SIZEPOS_PIXELS;
    UpdateControls();
}

// Three per cent on every side, never past the picture's edges.
void CEasyFx_MoveSubPage::ResizeSegment(int direction)
{
    if (!m_geometry.Object)
        return;
    RECT s = GetSegment(SIZEPOS_PERCENT);
    // lround takes halves away from zero, so 2.5 becomes 3. Shrinking the whole picture gives
    // 3..97 on both axes, and enlarging that once returns to 0..100.
    const LONG step = static_cast<LONG>(std::lround(2.5));
    if (direction < 0) {
        s = RECT{s.left + step, s.top + step, s.right - step, s.bottom - step};
    } else {
        s = RECT{std::max<LONG>(s.left - step, 0), std::max<LONG>(s.top - step, 0), std::min<LONG>(s.right + step, 100),
                 std::min<LONG>(s.bottom + step, 100)};
    }
    m_userSegment = true;
    SetSegment(s, 0, SIZEPOS_PERCENT);
    CommitChange(true);
    UpdateTracker();
}

// The segment keeps its size and stops at the picture's edges: the limit
// is the picture's own size, as the segment is a part of it.
void CEasyFx_MoveSubPage::NudgeSegment(int direction, double step, int units)
{
    if (!m_geometry.Object)
        return;
    RECT s = GetSegment(units);
    const RECT picture = WholePicture();
    const SIZE limit = units == SIZEPOS_PERCENT ? SIZE{100, 100} : SIZE{picture.right, picture.bottom};
    if (direction < NUDGE_LEFT || direction > NUDGE_DOWN)
        return;
    const bool horizontal = direction == NUDGE_LEFT || direction == NUDGE_RIGHT;
    // References to the two edges on the moving axis, so one calculation serves all four
    // directions and writes straight into s.
    LONG& low = horizontal ? s.left : s.top;
    LONG& high = horizontal ? s.right : s.bottom;
    const LONG size = high - low, bound = horizontal ? limit.cx : limit.cy;
    // The leading edge is limited first and the other one set from the size. In a picture 1920
    // wide, moving 1500..1900 right by 50 gives 1520..1920, not 1550..1950.
    if (direction == NUDGE_LEFT || direction == NUDGE_UP) {
        low = std::max<LONG>(static_cast<LONG>(low - step), 0);
        high = low + size;
    } else {
        high = std::min<LONG>(static_cast<LONG>(high + step), bound);
        low = high - size;
    }
    m_userSegment = true;
    SetSegment(s, 0, units);
    CommitChange(true);
    UpdateTracker();
}

bool CEasyFx_MoveSubPage::NudgeForKey(UINT key)
{
    ArrowNudge nudge;
    if (!GetArrowNudge(key, &nudge))
        return false;
    NudgeSegment(nudge.direction, nudge.step, nudge.units);
    return true;
}

void CEasyFx_MoveSubPage::KeyPressed(CTrackerOwnerListenerAccu*, UINT key, bool* handled)
{
    // The flag is only ever set, not cleared, so a key another listener has handled stays handled.
    if (NudgeForKey(key) && handled)
        *handled = true;
}

BOOL CEasyFx_MoveSubPage::PreTranslateMessage(MSG* msg)
{
    // The same nudges work when the page has the focus, but only for keys IsPageNudgeKey lets
    // through; others keep their normal use in the dialog.
    if (msg->message == WM_KEYDOWN && IsPageNudgeKey(static_cast<UINT>(msg->wParam)) &&
        NudgeForKey(static_cast<UINT>(msg->wParam)))
        return TRUE;
    return CEasyFx_Base_SizePos::PreTranslateMessage(msg);
}

// The monitor may not tell its quadrangle; the page's last one stands in.
RECT CEasyFx_MoveSubPage::TrackerBounds() const
{
    TrackerQuad quad = m_shownQuad;
    if (m_trackerOwner)
        m_trackerOwner->GetTrackerQuad(&quad);
    return QuadrangleBounds(quad);
}

bool CEasyFx_MoveSubPage::TrackerHasArrangementAspect() const
{
    if (!m_trackerOwner || !m_project)
        return false;
    const RECT r = TrackerBounds();
    // The height test also prevents a division by zero for an empty tracker. Callers use the
    // answer to suppress the hint when the shape already fits.
    return RectHeight(r) > 0 && AspectPercent(static_cast<double>(RectWidth(r)) / RectHeight(r)) ==
                                    AspectPercent(GetProjektAspectRatio(m_project));
}

bool CEasyFx_MoveSubPage::OnQuadrangleTracking(uint8_t handle, const TrackerQuad& old, TrackerQuad* now)
{
    if (!IsActive() || !now)
        return false;
    // The tracker's quadrangle lies one pixel inside the segment. It is widened here for the
    // calculation and narrowed again before it is handed back.
    const TrackerQuad before = InflateQuadrangle(old, 1, 1);
    TrackerQuad after = InflateQuadrangle(*now, 1, 1);
    // A move keeps the segment's size exactly, however the tracker rounds.
    if (handle == HANDLE_MOVE && IsAxisRect(before) && IsAxisRect(after)) {
        const RECT a = QuadrangleBounds(before), b = QuadrangleBounds(after);
        // The old shape is moved by the shift of its top left corner. If 10..110 arrives as
        // 25..126, the shift of 15 gives 25..125 and the width stays 100.
        after = before;
        for (POINT& p : after.p)
            p = POINT{p.x + b.left - a.left, p.y + b.top - a.top};
    }
    const RECT rect = RectOfDrag(after, m_geometry.GetTrackerHandleCode(handle, false));
    m_userSegment = true;
    RECT result{};
    {
        // While this is set RefreshValueEdits returns at once, so notifications caused by the
        // writes do not refill the number fields in the middle of a drag step.
        FlagScope busy(m_busy);
        result = ApplyTrackerSegment(rect, handle == TRACKER_NO_HANDLE ? HANDLE_NONE : handle, 0);
    }
    // An empty result refuses the step and leaves the tracker's proposed quadrangle unchanged.
    if (IsEmptyRect(result))
        return false;
    // The tracker's own quadrangle lies a pixel inside the segment.
    m_shownQuad = QuadOf(result);
    *now = DeflateQuadrangle(m_shownQuad, 1, 1);
    return true;
}

// The key-frame row shows the key frames the drag wrote.
void CEasyFx_MoveSubPage::OnQuadrangleChanged()
{
    if (!IsActive())
        return;
    m_keyframeRow.Refresh();
    CommitChange(true);
    UpdateTracker();
}

void CEasyFx_MoveSubPage::OnMonitorResized(int cx, int cy)
{
    if (!m_trackerOwner)
        AttachToMonitor();
    if (!m_object || !m_project || !IsActive() || !m_geometry.Object)
        return;
    // Must precede the redraw below, which converts the segment to preview coordinates with this
    // rectangle.
    m_geometry.SetPreviewRect(RECT{0, 0, cx, cy});
    if (m_editing && m_trackerOwner)
        ShowSegmentInTracker();
}

void CEasyFx_MoveSubPage::CopyToObject(PlayListEntry* target)
{
    if (!target || !m_object)
        return;
    if (!HasKeyFrames()) {
        CSizePos other;
        other.SetObject(target, FindVIPOfObject(target), FindTrackOfObjectInProjekt(nullptr, target),
                        target->ple_StartZeit);
        // Per cent carries over between sources of different sizes: 25 to 75 per cent is 480..1440
        // in a picture 1920 wide and 160..480 in one of 640.
        other.SetSrcRectInUnits(m_geometry.GetSrcRectInUnits(SIZEPOS_PERCENT), 0, SIZEPOS_PERCENT, 1, 0);
        return;
    }
    // A segment with key frames lives in the position and size curves, so copying these four takes
    // the whole motion along.
    for (int id : kCopiedCurves)
        SimpleFxItem(target, id).CopyFromObject(m_object);
}

bool CEasyFx_MoveSubPage::InsertKeysAtPosition(int32_t)
{
    if (!m_trackerOwner)
        AttachToMonitor();
    if (!m_trackerOwner || !IsUsable() || !m_geometry.Object)
        return false;
    // The second argument suppresses the hint if the tracker already has the arrangement's shape,
    // since nothing visible changes then.
    ResetAspectToArrangement(true, TrackerHasArrangementAspect());
    // The position passed in is not used: the key goes to the selected key frame or, without one,
    // to the play position.
    SetKeySegmentFromMonitor(TrackerBounds());
    m_timeSpan = MOTION_SPAN_USER;
    WriteTimeSpan();
    ShowSegmentInTracker();
    // The keys are now set by hand. Without clearing the mark, RederiveMotion would take them for
    // a generated motion and replace them at the next drag.
    m_geometry.ClearKeyframeCurveFlags(MOTION_GENERATED_CURVES);
    CommitChange(true);
    return true;
}

bool CEasyFx_MoveSubPage::ApplyKeyEdit(int)
{
    m_timeSpan = MOTION_SPAN_USER;
    WriteTimeSpan();
    // A full reread, because an edit in the key frame row can change the list of keys and not only
    // their values.
    RereadFully();
    m_geometry.ClearKeyframeCurveFlags(MOTION_GENERATED_CURVES);
    ShowSegmentInTracker();
    UpdateControls();
    return true;
}

void CEasyFx_MoveSubPage::ReloadValues()
{
    m_timeSpan = MOTION_SPAN_USER;
    Reread();
    m_geometry.ClearKeyframeCurveFlags(MOTION_GENERATED_CURVES);
    WriteTimeSpan();
    Reread();
}

bool CEasyFx_MoveSubPage::ReloadAndUpdate()
{
    Reread();
    m_geometry.ClearKeyframeCurveFlags(MOTION_GENERATED_CURVES);
    ShowSegmentInTracker();
    UpdateControls();
    // Reloaded values are not a segment the user has chosen here, so the next motion starts from
    // the full picture.
    m_userSegment = false;
    return true;
}

// ---- camera motions ---------------------------------------------------------------------------

int32_t CEasyFx_MoveSubPage::GetKeyPosition(bool isStart) const
{
    if (!m_object || !m_project)
        return 0;
    // The two positions depend on the object's length, the arrangement's timing and m_timeSpan, so
    // a changed span takes effect only when a motion is run again.
    const MotionKeyPositions keys = GetMotionKeyPositions(m_object->ple_StartZeit, m_object->ple_EndZeit,
                                                          m_project->pi_Periods, FramesToSamples(m_project, 1.0),
                                                          m_timeSpan);
    return isStart ? keys.start : keys.end;
}

RECT CEasyFx_MoveSubPage::GetFullPictureRect() const
{
    if (!m_object)
        return RECT{0, 0, 0, 0};
    // The picture as shown, unlike WholePicture: a source of 1920 by 1080 turned by a quarter is
    // 1080 by 1920 here.
    const SIZE s = SwapSizeForRotation(GetSourceVideoSize(m_object), m_object->ple_PictureFlags);
    return RECT{0, 0, s.cx, s.cy};
}

// The start segment as the picture is shown.
RECT CEasyFx_MoveSubPage::GetStartSegment(int32_t kind)
{
    if (!m_object || !m_project)
        return RECT{0, 0, 0, 0};
    const RECT picture = GetFullPictureRect();
    RECT c = m_userSegment ? ToShown(GetSegment(SIZEPOS_PIXELS)) : picture;
    // Compared before the aspect fitting, which can change the rectangle even when the user has
    // chosen no segment.
    const bool whole = c == picture;
    if (ResetAspectToArrangement(true, TrackerHasArrangementAspect()))
        ApplySegmentAspect(FromShown(c));
    if (m_segmentAspect > 0) {
        const SIZE source = GetSourceVideoSize(m_object);
        const double k = GetAspectCorrectionFactor(source, GetObjectAspectRatio(m_object));
        const double unturned = AspectForRotation(m_segmentAspect, m_object->ple_PictureFlags);
        // The fitting works in unrotated source pixels, so the segment is turned back for it and
        // then turned again for PlaceStartSegment.
        c = ToShown(FitSegmentToAspect(FromShown(c), RECT{0, 0, source.cx, source.cy}, unturned, k > 0 ? k : 1.0));
    }
    return PlaceStartSegment(kind, c, picture, !whole);
}

void CEasyFx_MoveSubPage::SetMotionKeys(const RECT& startSegment, int32_t startPosition, const RECT& endSegment,
                                        int32_t endPosition)
{
    if (!m_object || !m_project || !m_geometry.Object || IsEmptyRect(startSegment) || IsEmptyRect(endSegment))
        return;
    {
        // The old value is restored rather than false, as this also runs inside a drag step that
        // has already set the flag.
        const bool wasBusy = m_busy;
        m_busy = true;
        m_geometry.DeleteAllKeyframes();
        // SetKeySegment does not reset the placement itself, so this has to happen once before the
        // two keys are written.
        UnplaceWholePicture();
        SetKeySegment(startPosition, FromShown(startSegment), 0, 0);
        SetKeySegment(endPosition, FromShown(endSegment), 0, 0);
        // Marks the pair as generated, which is what later lets RederiveMotion rebuild it after a
        // drag.
        m_geometry.SetKeyframeCurveFlags(MOTION_GENERATED_CURVES);
        m_busy = wasBusy;
    }
    if (ObjectMediaFlags(m_object) & MF_PICTURE)
        m_geometry.SetKeyframeCurveFlags(PICTURE_CURVES);
    CommitChange(true);
}

void CEasyFx_MoveSubPage::RunMotion(int32_t kind)
{
    if (kind < MOTION_LEFT || kind > MOTION_ZOOM_OUT)
        return;
    const int32_t start = GetKeyPosition(true), end = GetKeyPosition(false);
    // Zooming out goes from the segment to the full picture and zooming in the other way round.
    // The remaining kinds move a segment across the picture.
    if (kind == MOTION_ZOOM_OUT) {
        SetMotionKeys(GetStartSegment(MOTION_ZOOM_OUT), start, GetFullPictureRect(), end);
    } else if (kind == MOTION_ZOOM_IN) {
        const RECT zoom = GetStartSegment(MOTION_ZOOM_IN);
        SetMotionKeys(GetFullPictureRect(), start, zoom, end);
    } else {
        const RECT s = GetStartSegment(kind);
        SetMotionKeys(s, start, GetPanEndSegment(kind, s, GetFullPictureRect()), end);
    }
    if (m_timeSpan == MOTION_SPAN_USER) {
        m_timeSpan = MOTION_SPAN_WHOLE;
        WriteTimeSpan();
    }
    // Kept so that OnTimeSpanChanged can run the same motion again over another span.
    m_lastMotion = kind;
    // Selects the key that holds the segment: the last one when zooming in, otherwise the first.
    // SegmentPosition then reads that key, so the tracker shows the segment and the next edit
    // changes it.
    m_geometry.SelectKeyframe(kind == MOTION_ZOOM_IN ? m_geometry.GetLastKeyframe() : m_geometry.GetFirstKeyframe());
    if (kind != MOTION_ZOOM_OUT)
        UpdateTracker();
}

void CEasyFx_MoveSubPage::OnTimeSpanChanged(int32_t timeSpan)
{
    m_timeSpan = timeSpan;
    // Without key frames the new span is only remembered for the next motion.
    if (HasKeyFrames())
        RunMotion(m_lastMotion);
}

bool CEasyFx_MoveSubPage::RederiveMotion(const RECT& segment)
{
    // Keys set by hand are not rebuilt; the caller then writes a single key instead.
    if (!m_object || !(m_geometry.GetKeyframeCurveFlags() & MOTION_GENERATED_CURVES))
        return false;
    UnplaceWholePicture();
    const int32_t first = m_geometry.GetFirstKeyframe(), last = m_geometry.GetLastKeyframe();
    if (first == -1 || last == -1)
        return false;
    RECT d[2];
    // The destinations at the first and last key are read before the new segment is written, since
    // that write may change one of them.
    const int32_t keys[2] = {first, last};
    for (int i = 0; i < 2; ++i) {
        m_geometry.Position = keys[i];
        Reread();
        d[i] = m_geometry.GetDstRectInUnits(0, 0);
    }
    SetKeySegmentFromMonitor(segment);
    // Different sizes mean a zoom, which has no pan direction to recover.
    if (RectWidth(d[0]) != RectWidth(d[1]) || RectHeight(d[0]) != RectHeight(d[1]))
        return false;
    // The destination moves against the segment.
    const LONG dx = d[1].left - d[0].left, dy = d[1].top - d[0].top;
    // No movement between the two keys: the segment just written is enough, and no motion is
    // generated.
    if (dx == 0 && dy == 0)
        return true;
    int32_t kind = MOTION_RIGHT;
    // For example, a destination going from left 0 to -200 with the same top slides the picture
    // left, so the view pans right. With dx above 0 and dy below 0 the view goes down and left.
    if (dy == 0)
        kind = dx < 0 ? MOTION_RIGHT : MOTION_LEFT;
    else if (dx == 0)
        kind = dy < 0 ? MOTION_DOWN : MOTION_UP;
    else if (dx < 0)
        kind = dy < 0 ? MOTION_DOWN_RIGHT : MOTION_UP_RIGHT;
    else
        kind = dy < 0 ? MOTION_DOWN_LEFT : MOTION_UP_LEFT;
    // Makes GetStartSegment begin from the dragged segment instead of the full picture.
    m_userSegment = true;
    RunMotion(kind);
    return true;
}

BOOL CEasyFx_MoveSubPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const unsigned id = LOWORD(wParam);
    // The motion and span buttons are found through their tables, so a new one needs a table entry
    // and no case below.
    for (const auto& button : kMotionButtons)
        if (button.id == id) {
            RunMotion(button.kind);
            return TRUE;
        }
    for (int i = 0; i < 3; ++i)
        if (kSpanIds[i] == id) {
            OnTimeSpanChanged(i);
            return TRUE;
        }
    switch (id) {
    case IDC_EASYFXMOVE_ZOOM_RESET: OnReset(); return TRUE;
    case IDC_EASYFXMOVE_REMOVE_MOTION: OnRemoveMotion(); return TRUE;
    case IDC_EASYFXMOVE_FULL_PICTURE:
        SetFullPicture(IsDlgButtonChecked(IDC_EASYFXMOVE_FULL_PICTURE) == BST_CHECKED);
        return TRUE;
    case IDC_EASYFXMOVE_PREVIEW:
    case IDC_EASYFXMOVE_EDIT: OnEditToggle(); return TRUE;
    case IDC_EASYFXMOVE_PIXELS:
    case IDC_EASYFXMOVE_PERCENT: SetUnits(id == IDC_EASYFXMOVE_PERCENT ? SIZEPOS_PERCENT : SIZEPOS_PIXELS); return TRUE;
    case IDC_EASYFXMOVE_SHRINK: OnShrink(); return TRUE;
    case IDC_EASYFXMOVE_ENLARGE: OnEnlarge(); return TRUE;
    case IDC_EASYFXMOVE_CLIPAR:
        // Other notifications of the box are left to the base class.
        if (HIWORD(wParam) == CBN_SELCHANGE) {
            if (CWnd* box = GetDlgItem(IDC_EASYFXMOVE_CLIPAR))
                OnAspectSelected(static_cast<int>(box->SendMessage(CB_GETCURSEL, 0, 0)));
            return TRUE;
        }
        break;
    default: break;
    }
    return CEasyFx_Base_SizePos::OnCommand(wParam, lParam);
}

LRESULT CEasyFx_MoveSubPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_EASYFX_EDIT_VALUE) {
        // The second test keeps a null wParam from matching a field whose window does not exist.
        for (int i = 0; i < 4; ++i)
            if (reinterpret_cast<HWND>(wParam) == m_edits[i].m_hWnd && m_edits[i].m_hWnd)
                OnValueEdit(static_cast<int>(kEditIds[i]), static_cast<int>(lParam));
        return 0;
    }
    return CEasyFx_Base_SizePos::WindowProc(message, wParam, lParam);
}

// ---- quick motions --------------------------------------------------------------------------

int ApplyMotionToObject(PlayListEntry* object, int32_t kind)
{
    ProjektInfo* arrangement = object ? FindVIPOfObject(object) : nullptr;
    if (!arrangement)
        return 0;
    // A page without a window: steps that need the dialog or the monitor return early, while the
    // geometry is written as usual.
    CEasyFx_MoveSubPage page;
    page.BindObject(arrangement, object);
    page.EditWithoutMonitor();
    page.RunMotion(kind);
    // Needed because EditWithoutMonitor has hidden the object's geometry in the preview, and
    // nothing else here shows it again.
    page.CommitAndRedraw(true);
    object->ple_Flags |= OBJECT_CHANGED;
    RedrawDirtyTracks(arrangement);
    return 1;
}

void ResetObjectMotion(PlayListEntry* object)
{
    ProjektInfo* arrangement = object ? FindVIPOfObject(object) : nullptr;
    if (!arrangement)
        return;
    CSizePos geometry;
    geometry.SetObject(object, arrangement, FindTrackOfObjectInProjekt(arrangement, object), object->ple_StartZeit);
    // Removes the keys only; a source segment is not reset by this function itself.
    geometry.DeleteAllKeyframes();
    RedrawVideoAtCursor(arrangement);
    object->ple_Flags |= OBJECT_CHANGED;
    RedrawDirtyTracks(arrangement);
}

void ApplyQuickMotion(PlayListEntry* object, int32_t command)
{
    // A null object needs no test here, as both functions below check for it.
    const int32_t kind = QuickMotionKind(command);
    if (kind == MOTION_RESET)
        ResetObjectMotion(object);
    else
        ApplyMotionToObject(object, kind);
}
