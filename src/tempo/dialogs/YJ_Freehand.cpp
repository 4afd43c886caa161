/*
 * Lets the user draw and edit curves with the mouse and converts them to and from arrays of
 * floats. Each curve is held as one entry per plot pixel column, storing a pixel row rather than a
 * data value, so a change of size or visible range makes the columns stale and they must be loaded
 * again. ExchangeCurveData does both conversions, and Notify reaches it directly when an array is
 * linked, or else tells the parent window or a callback. Layout comes first because it sizes the
 * columns; mouse strokes then write rows into curve 0, and releasing the button reports the
 * finished stroke.
 */
#include "tempo/dialogs/YJ_Freehand.h"

#include "gui/controls/RectSize.h"
#include "tempo/dialogs/FreehandToolChooser.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/DC.h"
#include "platform/user/Input.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Paint.h"
#include "platform/user/Window.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kColumnCategory = 37;
// Largest allowed ratio of absolute range to visible range. Beyond it the zoom factor falls back
// to 1 and the zooming method returns 1 before it notifies anyone.
constexpr float kZoomLimit = 10000.0f;

// Windows picks the number at run time and gives the same one to every caller that registers the
// same string. The text must therefore match the sender's exactly, and the map needs
// ON_REGISTERED_MESSAGE because the number is not a compile-time constant.
const UINT g_rangeChangedMessage = RegisterWindowMessage(
    "RANGE_CHANGED{1F251388-43BA-36b1-D983-628392D5A23F}YJ_Slider");

// Marker entries stand for a locked or missing value, not a level. The test is an exact float
// comparison, so the pending offset and the conversion back from decibels step around them;
// arithmetic on a marker would turn it into an ordinary number.
bool IsMarker(float v) { return v == kFreehandLocked || v == kFreehandNoValue; }

// Orders two corners, so a band dragged up or to the left still has a positive width and height.
RECT Normalised(POINT a, POINT b)
{
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

RECT Union(const RECT& a, const RECT& b)
{
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// Counts all four edges as inside, unlike PtInRect, which leaves out the right and bottom ones.
bool InRect(const RECT& r, POINT p) { return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom; }

// The top bit of the returned short means the key is down, which makes the value negative.
bool ShiftHeld() { return GetAsyncKeyState(VK_SHIFT) < 0; }

// The cursor resource of a cursor kind (4 is the system arrow).
UINT CursorResource(int kind)
{
    switch (kind) {
    case 1: return 1120;
    case 2: return 1119;
    case 3:
    case 7: return 1030;
    case 5: return 4943;
    case 6: return 528;
    case 8: return 5305;
    case 11: return 288;
    case 12: return 287;
    case 15: return 261;
    default: return 285;
    }
}

// Sets the cursor of a kind; a disabled editor shows the arrow. False when
// the program has no such cursor, leaving it to the default handling.
bool SetFreehandCursor(int kind, bool enabled)
{
    // A null instance makes LoadCursor look among the system's own cursors.
    HCURSOR cursor = !enabled || kind == 4 ? LoadCursor(nullptr, IDC_ARROW)
                                           : LoadCursor(nullptr, MAKEINTRESOURCE(CursorResource(kind)));
    if (!cursor)
        return false;
    SetCursor(cursor);
    return true;
}

} // namespace

// The wheel comes in by two routes, the standard message and kFreehandWheelMessage, and both end
// in OnMouseWheel.
BEGIN_MESSAGE_MAP(YJ_Freehand, CWnd)
    ON_WM_PAINT()
    ON_WM_SETCURSOR()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_RBUTTONDOWN()
    ON_WM_RBUTTONUP()
    ON_WM_MOUSEWHEEL()
    ON_MESSAGE(kFreehandWheelMessage, OnWheelMessage)
    ON_REGISTERED_MESSAGE(g_rangeChangedMessage, OnRangeChanged)
END_MESSAGE_MAP()

YJ_Freehand::YJ_Freehand() = default;

// A drag confines the pointer to the plot, so destruction in mid-drag has to lift that confinement
// or the pointer would stay trapped.
YJ_Freehand::~YJ_Freehand()
{
    ::ClipCursor(nullptr);
    // GetCapture returns null when no window has the capture, which would equal the null handle of
    // a window not yet created; hence the second test.
    if (::GetCapture() == m_hWnd && m_hWnd)
        ReleaseCapture();
    FreePointArrays();
    if (backgroundPicture)
        DeleteObject(backgroundPicture);
}

// Stores the background and then the ranges. The link pointer is kept, not copied, so the array
// must outlive the editor or be replaced through SetRanges.
bool YJ_Freehand::Setup(float* link, int linkCount, float xMin, float xMax, float yMin, float yMax, COLORREF background,
                        HBITMAP skinPicture, int left, int top, int right, int bottom)
{
    SetBackground(background, skinPicture, left, top, right, bottom);
    SetRanges(link, linkCount, xMin, xMax, yMin, yMax);
    return true;
}

// Copies the part of the skin bitmap given by the rectangle into a bitmap the editor owns and
// deletes in its destructor; the caller keeps ownership of skinPicture. Without a skin only the
// colour changes.
bool YJ_Freehand::SetBackground(COLORREF colour, HBITMAP skinPicture, int left, int top, int right, int bottom)
{
    backgroundColour = colour;
    if (!skinPicture)
        return true;
    HDC screen = ::GetDC(nullptr);
    if (!backgroundPicture) {
        // An empty or inverted rectangle still gives a bitmap of at least one pixel a side.
        backgroundSize = {std::max(1, right - left), std::max(1, bottom - top)};
        // Made from the screen DC because a new memory DC holds a monochrome bitmap, and one
        // compatible with it would lose its colours.
        backgroundPicture = CreateCompatibleBitmap(screen, backgroundSize.cx, backgroundSize.cy);
    }
    HDC from = CreateCompatibleDC(screen), to = CreateCompatibleDC(screen);
    HGDIOBJ oldFrom = SelectObject(from, skinPicture), oldTo = SelectObject(to, backgroundPicture);
    BitBlt(to, 0, 0, right - left, bottom - top, from, left, top, SRCCOPY);
    // The old objects go back before the DCs are deleted, since a bitmap still selected into a DC
    // cannot be deleted or selected elsewhere.
    SelectObject(from, oldFrom);
    SelectObject(to, oldTo);
    DeleteDC(from);
    DeleteDC(to);
    ::ReleaseDC(nullptr, screen);
    return true;
}

// Returns whether an array is linked. With one, refreshes read it directly; with null, they go to
// the callback or the parent.
bool YJ_Freehand::SetRanges(float* link, int linkCount, float xMin, float xMax, float yMin, float yMax)
{
    dataLink = link;
    dataLinkCount = linkCount;
    zoomFactor[0] = zoomFactor[1] = 1.0f;
    // The absolute range must be set before the visible one, because SetViewRanges triggers a
    // refresh and ExchangeCurveData uses the absolute limits to turn values into array indices.
    SetAbsoluteRanges(xMin, xMax, yMin, yMax);
    SetViewRanges(xMin, xMax, yMin, yMax);
    return link != nullptr;
}

// Sorts each pair, so limits may be passed in either order. The std::clamp calls in the zoom code
// depend on the lower limit not exceeding the upper.
void YJ_Freehand::SetAbsoluteRanges(float a, float b, float c, float d)
{
    absMin[0] = std::min(a, b);
    absMax[0] = std::max(a, b);
    absMin[1] = std::min(c, d);
    absMax[1] = std::max(c, d);
}

// Sets both visible ranges as given, apart from sorting. Unlike SetViewRange it neither limits
// them to the absolute range nor updates zoomFactor.
void YJ_Freehand::SetViewRanges(float a, float b, float c, float d)
{
    viewMin[0] = std::min(a, b);
    viewMax[0] = std::max(a, b);
    viewMin[1] = std::min(c, d);
    viewMax[1] = std::max(c, d);
    for (int i = 0; i < curveCount; ++i)
        Notify(i, kFreehandRefresh, false);
}

// Null texts become empty strings. The scale multiplies the array values when they are loaded into
// columns.
bool YJ_Freehand::SetCurveStyle(int index, int width, COLORREF colour, float scale, const char* name,
                                const char* secondText)
{
    if (index < 0 || index >= kCurves)
        return false;
    FreehandCurve& c = curves[index];
    c.width = width;
    c.colour = colour;
    c.scale = scale;
    c.name = name ? name : "";
    c.secondText = secondText ? secondText : "";
    return true;
}

// Axis 0 is x and 1 is y; another number is returned with nothing changed. A scaleKind of 1 makes
// x logarithmic and y decibels in ExchangeCurveData.
int YJ_Freehand::SetAxis(int axis, int minimumTicks, int maximumTicks, COLORREF grid, COLORREF origin, int scaleKind)
{
    if (axis != 0 && axis != 1)
        return axis;
    gridStep[axis] = 1.0f;
    minTicks[axis] = minimumTicks;
    maxTicks[axis] = maximumTicks;
    automaticStep[axis] = true;
    labelColour[axis] = gridColour[axis] = grid;
    originLabelColour[axis] = originLineColour[axis] = origin;
    (axis == 0 ? xScale : yScale) = scaleKind;
    return axis;
}

bool YJ_Freehand::Refresh(bool eraseBackground)
{
    if (!m_hWnd)
        return false;
    if (eraseBackground)
        FillBackground();
    // The layout replaces the column arrays, so the refreshes must follow it to fill the new ones.
    // They are sent, not posted, so a parent that answers has done so before this returns.
    RecalcLayout();
    for (int i = 0; i < curveCount; ++i)
        Notify(i, kFreehandRefresh, true);
    return true;
}

void YJ_Freehand::FillBackground()
{
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    HDC dc = ::GetDC(m_hWnd);
    HBRUSH brush = CreateSolidBrush(backgroundColour);
    ::FillRect(dc, &client, brush);
    DeleteObject(brush);
    ::ReleaseDC(m_hWnd, dc);
}

// Cuts the bands off the client area in the order left, right, bottom, top; what remains is the
// plot. For a 200 by 100 client with a left band of 30 and a bottom band of 20, the plot runs from
// x 30 to 201 and y 0 to 81, and the bottom band starts at 82. Column arrays are then rebuilt to
// the new width.
bool YJ_Freehand::RecalcLayout()
{
    ::GetClientRect(m_hWnd, &clientRect);
    plotRect = clientRect;
    ++plotRect.right;
    ++plotRect.bottom;
    if (int w = bands[kLeft].size; w > 0) {
        bands[kLeft].rect = plotRect;
        plotRect.left += w;
        bands[kLeft].rect.right = plotRect.left;
    }
    if (int w = bands[kRight].size; w > 0) {
        bands[kRight].rect = plotRect;
        plotRect.right -= w;
        bands[kRight].rect.left = plotRect.right + 1;
    }
    if (int w = bands[kBottom].size; w > 0) {
        bands[kBottom].rect = plotRect;
        plotRect.bottom -= w;
        bands[kBottom].rect.top = plotRect.bottom + 1;
    }
    if (int w = bands[kTop].size; w > 0) {
        bands[kTop].rect = plotRect;
        plotRect.top += w;
        bands[kTop].rect.bottom = plotRect.top;
    }
    // The bottom band was cut after the left one and so began at the plot's left edge; this
    // stretches it under the left band.
    if (bands[kBottom].size > 0 && bands[kLeft].size > 0)
        bands[kBottom].rect.left = bands[kLeft].rect.left;
    if (bands[kTop].size > 0 && bands[kRight].size > 0)
        bands[kTop].rect.left = bands[kLeft].rect.left;
    AllocPointArrays();
    return curves[0].columns.Data() != nullptr;
}

// Gives each curve one column per pixel of plot width. With no width, as in a window squeezed
// shut, the earlier arrays and columnCount stay as they are.
void YJ_Freehand::AllocPointArrays()
{
    const int width = Width(plotRect);
    if (width < 1)
        return;
    FreePointArrays();
    for (FreehandCurve& c : curves)
        c.columns.Alloc(width, kColumnCategory);
    // Stays 0 if the allocation gave nothing, which makes the range checks on columnCount turn
    // away later reads and writes.
    columnCount = curves[0].columns.Data() ? width : 0;
}

void YJ_Freehand::FreePointArrays()
{
    for (FreehandCurve& c : curves)
        c.columns.Free();
    columnCount = 0;
}

// A linked array takes precedence: the exchange runs at once and neither callback nor parent hears
// of it. Otherwise the callback is used if its flag is set, and with the flag set but no callback
// nothing is delivered. The send argument matters only for window messages.
void YJ_Freehand::Notify(int curve, int code, bool send)
{
    if (dataLink && dataLinkCount > 0) {
        ExchangeCurveData(curve, code, dataLink, dataLinkCount);
        return;
    }
    HWND parent = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
    if (!parent)
        return;
    // The code sits in the low word and the curve in the high word, so curve 1 with code 2 gives
    // 0x00010002. The message's WPARAM is this object's address, so the object must still exist
    // when a posted message is handled.
    const LPARAM lParam = MAKELPARAM(code, curve);
    if (notifyFlags & kFreehandNotifyByCallback) {
        if (notifyCallback)
            notifyCallback(this, lParam);
    } else if (send) {
        ::SendMessage(parent, kFreehandNotifyMessage, reinterpret_cast<WPARAM>(this), lParam);
    } else {
        ::PostMessage(parent, kFreehandNotifyMessage, reinterpret_cast<WPARAM>(this), lParam);
    }
}

// ---- visible ranges ----------------------------------------------------------

int YJ_Freehand::SetViewRange(int axis, float min, float max, bool notifyCurves, bool notifyView)
{
    // An empty range would divide by zero below, so it is turned down and the current view stays.
    if (max - min == 0.0f)
        return 0;
    float& lo = viewMin[axis];
    float& hi = viewMax[axis];
    lo = min;
    hi = max;
    // Raises the low end to the absolute minimum and lowers the high end to the absolute maximum.
    // A reversed pair collapses to a single point: 5 and 3 both become 3.
    auto clamp = [&] {
        lo = std::max(lo, absMin[axis]);
        if (hi < lo)
            lo = hi;
        if (lo > hi)
            hi = lo;
        hi = std::min(hi, absMax[axis]);
    };
    clamp();
    // An absolute range of 0 to 100 with 20 to 45 visible gives a factor of 4.
    zoomFactor[axis] = (absMax[axis] - absMin[axis]) / (hi - lo);
    // Written as a negated comparison so that NaN is caught too; a collapsed range gives infinity
    // and exceeds the limit. The return of 1 comes before any notification.
    if (!(zoomFactor[axis] > 0.0f) || zoomFactor[axis] > kZoomLimit) {
        zoomFactor[axis] = 1.0f;
        return 1;
    }
    clamp();
    if (notifyCurves)
        for (int i = 0; i < curveCount; ++i)
            Notify(i, kFreehandRefresh, false);
    if (notifyView)
        Notify(0, kFreehandViewChanged, false);
    return 0;
}

// Zooms to a rectangle in client pixels. Each edge is measured from the plot edge on its own side,
// as a fraction of the plot. With a plot from 0 to 200 and 0 to 10 visible, left 50 and right 150
// give 0.25 and -0.25, so 2.5 to 7.5 becomes visible. The y pair starts with the bottom and is
// negated because rows grow downwards.
int YJ_Freehand::ZoomToRect(int left, int top, int right, int bottom)
{
    const float plotW = static_cast<float>(Width(plotRect)), plotH = static_cast<float>(Height(plotRect));
    const float edges[2][2] = {{(left - plotRect.left) / plotW, (right - plotRect.right) / plotW},
                               {-(bottom - plotRect.bottom) / plotH, -(top - plotRect.top) / plotH}};
    for (int axis = 0; axis < 2; ++axis) {
        // Taken before either limit moves, so both edges are scaled by the old range.
        const float r = std::fabs(viewMax[axis] - viewMin[axis]);
        if (r == 0.0f)
            return 0;
        viewMin[axis] += r * edges[axis][0];
        viewMax[axis] += r * edges[axis][1];
        zoomFactor[axis] = (absMax[axis] - absMin[axis]) / (viewMax[axis] - viewMin[axis]);
        if (!(zoomFactor[axis] > 0.0f) || zoomFactor[axis] > kZoomLimit) {
            zoomFactor[axis] = 1.0f;
            return 1;
        }
        float& lo = viewMin[axis];
        float& hi = viewMax[axis];
        lo = std::max(lo, absMin[axis]);
        if (hi < lo)
            lo = hi;
        if (lo > hi)
            hi = lo;
        hi = std::min(hi, absMax[axis]);
    }
    for (int i = 0; i < curveCount; ++i)
        Notify(i, kFreehandRefresh, false);
    return 0;
}

// Shifts the view by a fraction of its own width and keeps that width at the ends of the absolute
// range. With 10 to 30 visible out of 0 to 100, a fraction of -1 would give -10 to 10, and the
// first test turns that into 0 to 20.
void YJ_Freehand::ScrollView(int axis, float fraction)
{
    const float r = viewMax[axis] - viewMin[axis], s = r * fraction;
    float lo = viewMin[axis] + s, hi = viewMax[axis] + s;
    const float a = absMin[axis], b = absMax[axis];
    if (lo < a) {
        lo = a;
        hi = a + r;
    }
    if (lo > b) {
        lo = b - r;
        hi = b;
    }
    if (hi < a) {
        hi = a + r;
        lo = a;
    }
    if (hi > b) {
        hi = b;
        lo = b - r;
    }
    SetViewRange(axis, lo, hi, true, true);
}

// Moves both limits away from the anchor for a positive factor and towards it for a negative one,
// so the anchor keeps its place on screen. With 0 to 10 visible, anchor 4 and factor -0.5 give 2
// to 7, and 4 still lies 40 percent of the way along.
void YJ_Freehand::ZoomAround(int axis, float factor, float anchor, bool notifyCurves, bool notifyView)
{
    const float lo = std::clamp(viewMin[axis] + (viewMin[axis] - anchor) * factor, absMin[axis], absMax[axis]);
    const float hi = std::clamp(viewMax[axis] + (viewMax[axis] - anchor) * factor, absMin[axis], absMax[axis]);
    SetViewRange(axis, lo, hi, notifyCurves, notifyView);
}

// Turns a client point into a value on one axis. With the plot starting at x 30, 200 wide and
// showing 0 to 10, x 80 gives 2.5. The y fraction is flipped because the top row is the highest
// value. A plot without size gives the low limit instead of dividing by zero.
float YJ_Freehand::PointerValue(int axis, POINT p) const
{
    const float range = viewMax[axis] - viewMin[axis];
    if (axis == 0)
        return Width(plotRect) < 1 ? viewMin[0]
                                   : viewMin[0] + static_cast<float>(p.x - plotRect.left) / Width(plotRect) * range;
    return Height(plotRect) < 1
               ? viewMin[1]
               : viewMin[1] + (1.0f - static_cast<float>(p.y - plotRect.top) / Height(plotRect)) * range;
}

bool YJ_Freehand::HandleWheel(uint32_t keys, short delta, POINT client)
{
    if (!wheelEnabled)
        return true;
    // One wheel notch is 120 units and the constant is -1/120, so a notch forward gives minus
    // wheelSpeed, which ZoomAround takes as zooming in.
    const float amount = static_cast<float>(delta) * wheelSpeed * -0.008333334f;
    // Bit 0x20 stands for Alt here; OnMouseWheel sets it from the keyboard state.
    const bool ctrl = keys & MK_CONTROL, shift = keys & MK_SHIFT, alt = keys & 0x20;
    // Ctrl zooms x and Shift zooms y about the pointer, and holding both zooms both axes.
    // Scrolling happens only with neither held.
    if (ctrl || shift) {
        if (ctrl)
            ZoomAround(0, amount, PointerValue(0, client), true, true);
        if (shift)
            ZoomAround(1, amount, PointerValue(1, client), true, true);
        return true;
    }
    const int axis = alt ? 1 - wheelAxis : wheelAxis;
    // The sign flips for y so that turning the wheel forward moves the view towards higher values.
    ScrollView(axis, axis == 1 ? -amount : amount);
    return true;
}

BOOL YJ_Freehand::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    // The wheel message's own key word is replaced by the keys held now, the
    // point (screen coordinates) by the pointer made client-relative.
    if ((flags & 0xF0000000u) == 0) {
        // The top four bits mark a key word that is already built. A caller that sets them skips
        // this branch, and its point is then used as client coordinates.
        uint32_t keys = 0xF0000000u;
        keys |= GetAsyncKeyState(VK_CONTROL) < 0 ? MK_CONTROL : 0;
        keys |= GetAsyncKeyState(VK_SHIFT) < 0 ? MK_SHIFT : 0;
        keys |= GetAsyncKeyState(VK_MENU) < 0 ? 0x20 : 0;
        POINT p{};
        GetCursorPos(&p);
        ::ScreenToClient(m_hWnd, &p);
        return HandleWheel(keys, delta, p);
    }
    return HandleWheel(flags, delta, point);
}

LRESULT YJ_Freehand::OnWheelMessage(WPARAM delta, LPARAM)
{
    // Flags of 0 select the branch that reads keys and pointer afresh, so the point passed here
    // has no effect.
    OnMouseWheel(0, static_cast<short>(delta), CPoint(0, 0));
    return 0;
}

// ---- data exchange --------------------------------------------------------------

void SmoothCurveSpan(int count, FreehandColumn* columns, int start, int length, int halfWidth)
{
    // The span must lie wholly inside the array; otherwise nothing is smoothed.
    if (count <= 0 || !columns || length <= 0 || start + length > count || start < 0)
        return;
    // Averages read this copy, so a column already smoothed does not feed into its neighbours.
    std::vector<float> copy(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        copy[static_cast<size_t>(i)] = columns[i].value;
    // Shrinks the window until it fits the span. A half width of 3 on a span of 4 becomes 3 / 2 -
    // 1 = 0, which averages each column with itself, so short strokes stay as drawn.
    while (2 * halfWidth > length)
        halfWidth = halfWidth / 2 - 1;
    const int last = start + length - 1;
    // The first and last columns are left alone so the stroke still meets the curve on both sides.
    // Near them the window is cut off and the sum divided by the number of columns really read.
    for (int i = start + 1; i <= last - 1; ++i) {
        const int from = std::max(i - halfWidth, start), to = std::min(i + halfWidth, last);
        float sum = 0.0f;
        for (int k = from; k <= to; ++k)
            sum += copy[static_cast<size_t>(k)];
        columns[i].value = sum / static_cast<float>(to - from + 1);
    }
}

// Codes 2 and 34 load the array into the columns, code 1 writes the columns back to the array, and
// code 4 fills the array with the curve's offset. The last two then load again, so the display
// shows what was stored.
void YJ_Freehand::ExchangeCurveData(int index, int code, float* data, int count)
{
    if (index < 0 || index >= kCurves)
        return;
    FreehandCurve& curve = curves[index];
    // A curve used before any layout has no columns yet, so they are created on demand.
    if (!curve.columns.Data())
        RecalcLayout();
    // Counted even if the checks below stop the exchange, so that later refreshes include this
    // curve.
    curveCount = std::max(curveCount, index + 1);
    FreehandColumn* cols = curve.columns.Data();
    // The two range tests protect the divisions by the absolute x range and the visible y range.
    if (!data || count <= 0 || !cols || columnCount <= 0 || !(absMin[0] < absMax[0]) || !(viewMin[1] < viewMax[1]))
        return;
    const bool scaled = std::fabs(curve.scale - 1.0f) > 1e-6f;
    const bool decibel = yScale == 1;
    const float xRange = absMax[0] - absMin[0];
    // A visible range beyond the absolute one reads no entry outside the array.
    auto indexOf = [&](float v) {
        return std::clamp(static_cast<int>((v - absMin[0]) * static_cast<float>(count - 1) / xRange), 0, count - 1);
    };
    const int first = indexOf(viewMin[0]), last = indexOf(viewMax[0]);
    // Columns per array entry: 201 columns showing entries 0 to 100 give 2. With a single visible
    // entry there is no spacing to work out, and 1 stands in.
    const float perIndex = last > first ? static_cast<float>(columnCount - 1) / static_cast<float>(last - first) : 1.0f;
    const float rowsPerUnit = static_cast<float>(Height(plotRect)) / (viewMax[1] - viewMin[1]);
    dataCount = count;
    auto columnOf = [&](int i) {
        if (xScale == 1) {
            // The logarithmic x axis spreads eight octaves over the width: an entry 1/256 of the
            // way through the array lands at column 0, one at 1/16 halfway along. Entry 0 has no
            // logarithm and is put at the left edge.
            const float t = static_cast<float>(i) / static_cast<float>(count);
            const float d = t > 0.0f ? std::log2(t) / 8.0f : -1.0f;
            return std::clamp(static_cast<int>(std::floor((d + 1.0f) * static_cast<float>(plotRect.right))), 0,
                              columnCount - 1);
        }
        return static_cast<int>(static_cast<float>(i - first) * perIndex + 0.5f);
    };
    // Calls this method again with code 2, whose branch does not reload, so the recursion ends
    // after one level.
    auto reload = [&] { ExchangeCurveData(index, 2, data, count); };

    if (code == 2 || code == 34) {
        // The pending offset is added to the caller's array itself, over its full length and not
        // just the visible part. Zeroing it afterwards keeps the next load from adding it twice.
        if (curve.pendingOffset != 0.0f) {
            for (int i = 0; i < count; ++i)
                if (!IsMarker(data[i]))
                    data[i] += curve.pendingOffset;
            curve.offset += curve.pendingOffset;
            curve.pendingOffset = 0.0f;
        }
        int previous = -1;
        for (int i = first; i <= last; ++i) {
            const int c = columnOf(i);
            // When several entries fall on one column, the first one sets it and the rest are
            // passed over.
            if (c < 0 || c >= columnCount || c <= previous)
                continue;
            float v = scaled ? data[i] * curve.scale : data[i];
            // Zero and negative levels have no logarithm and are shown at -100 dB; 0.1 becomes
            // -20.
            if (decibel)
                v = v <= 0.0f ? -100.0f : 20.0f * std::log10(v);
            const bool marker = IsMarker(v);
            // With the plot bottom at 200, 100 rows per unit and a visible minimum of -1, the
            // value 0.5 lands on row 50. Markers are stored unchanged.
            cols[c].value = marker ? v : static_cast<float>(plotRect.bottom) - (v - viewMin[1]) * rowsPerUnit;
            // Fills the columns skipped between two entries with a straight line: from row 100 in
            // column 4 to row 60 in column 8, column 5 gets 90. A marker is repeated across the
            // gap before it.
            if (previous >= 0)
                for (int k = previous + 1; k < c; ++k)
                    cols[k].value = marker ? v
                                           : cols[previous].value + (cols[c].value - cols[previous].value) *
                                                                        static_cast<float>(k - previous) /
                                                                        static_cast<float>(c - previous);
            previous = c;
        }
        if (m_hWnd) {
            RECT r = plotRect;
            // InvalidateRect leaves out the right and bottom edges, so one more pixel brings them
            // into the repaint.
            ++r.right;
            ++r.bottom;
            ::InvalidateRect(m_hWnd, &r, FALSE);
        }
    } else if (code == 1) {
        int run = 0, previous = -1;
        for (int i = first; i <= last; ++i) {
            const int c = columnOf(i);
            if (c < 0 || c >= columnCount)
                continue;
            // Entries that share a column with the one before form a run,
            // filled with a ramp once the next column comes.
            const bool sameColumn = i > first && c == previous;
            if (sameColumn)
                ++run;
            // A hidden column writes a marker in place of a level: kFreehandLocked if its locked
            // bit is set, otherwise kFreehandNoValue.
            const uint8_t flags = cols[c].flags & kColumnHidden;
            data[i] = flags ? ((flags & kColumnLocked) ? kFreehandLocked : kFreehandNoValue)
                            : (static_cast<float>(plotRect.bottom) - cols[c].value) / rowsPerUnit + viewMin[1];
            if (!sameColumn && run > 0) {
                // Entries 10 to 12 share a column at 4 and entry 13 reads 8: run is 2, step is
                // 4/3, and entries 11 and 12 become about 5.33 and 6.67. This avoids steps in the
                // array where the screen is coarser than the data. If either end is a marker, the
                // run takes the new entry's value.
                const float before = data[i - run - 1];
                const bool plain = !flags && !IsMarker(before);
                const float step = plain ? (data[i] - before) / static_cast<float>(run + 1) : 0.0f;
                for (int k = 1; k <= run; ++k)
                    data[i - run - 1 + k] = plain ? before + step * static_cast<float>(k) : data[i];
                run = 0;
            }
            previous = c;
        }
        // Converted only after the ramps are filled, so those are straight lines in decibels; -20
        // becomes 0.1.
        if (decibel)
            for (int i = first; i <= last; ++i)
                if (!IsMarker(data[i]))
                    data[i] = std::pow(10.0f, data[i] * 0.05f);
        reload();
    } else if (code == 4) {
        // Takes any pending offset into the base level first, then makes the array flat at that
        // level.
        curve.offset += curve.pendingOffset;
        curve.pendingOffset = 0.0f;
        std::fill(data, data + count, curve.offset);
        if (decibel)
            for (int i = first; i <= last; ++i)
                data[i] = std::pow(10.0f, data[i] * 0.05f);
        reload();
    }
}

// ---- mouse editing --------------------------------------------------------------

bool YJ_Freehand::HitToolButton(int x, int y) const { return InRect(toolButtonRect, POINT{x, y}); }

// Moves a point to the row of the nearest allowed semitone. The level 3.4 with only 2 and 5
// allowed nearby compares distances 1.4 and 1.6 and picks 2; a tie goes up.
void YJ_Freehand::SnapToScale(POINT& point) const
{
    const float range = viewMax[1] - viewMin[1];
    if (Height(plotRect) <= 0 || range == 0.0f)
        return;
    const float v = viewMin[1] + range * static_cast<float>(plotRect.bottom - point.y) / Height(plotRect);
    const int n = static_cast<int>(std::floor(v + 0.5f));
    // Each of the twelve low bits of scaleMask allows one semitone of the octave. The second
    // modulo keeps the bit number positive for negative semitones: -100 gives -7, then 5.
    auto allowed = [&](int semitone) { return (scaleMask >> (((semitone + 81) % 12 + 12) % 12)) & 1u; };
    // With no semitone allowed, the searches below would not end.
    if ((scaleMask & 0xFFF) == 0)
        return;
    int up = n, down = n;
    while (!allowed(up))
        ++up;
    while (!allowed(down))
        --down;
    const float target = (static_cast<float>(up) - v) <= (v - static_cast<float>(down)) ? up : down;
    const int row = static_cast<int>(
        (target - viewMax[1]) * static_cast<float>(plotRect.top - plotRect.bottom) / range + plotRect.top + 0.5f);
    // An allowed semitone outside the visible range puts the point on the nearest plot edge.
    point.y = std::clamp<LONG>(row, plotRect.top, plotRect.bottom);
}

// Writes one column of curve 0, skipping locked ones. The eraser only sets a flag and keeps the
// stored row; drawing over the column later clears it.
void YJ_Freehand::SetColumn(int column, float y)
{
    if (column < 0 || column >= columnCount)
        return;
    FreehandColumn& c = curves[0].columns.Data()[column];
    if (c.flags & kColumnLocked)
        return;
    if (mouseMode == kModeEraser) {
        c.flags |= kColumnErased;
    } else {
        c.value = y;
        c.flags &= static_cast<uint8_t>(~kColumnErased);
    }
}

// Covers the full plot height between two client x positions, not column numbers, cut to the plot.
RECT YJ_Freehand::ColumnsRect(int from, int to) const
{
    RECT r = plotRect;
    r.left = std::max<LONG>(plotRect.left, from);
    r.right = std::min<LONG>(plotRect.right, to);
    return r;
}

// Starts the action of the current mouse mode and returns whether a drag is under way. The caller
// then repaints dirtyRect and takes the capture.
bool YJ_Freehand::OnEditMouseDown(POINT p)
{
    if (dragging || !enabled || !InRect(plotRect, p))
        return dragging;
    // The pointer stays over the plot until the button is released.
    RECT confinement = plotRect;
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&confinement), 2);
    ::ClipCursor(&confinement);
    switch (mouseMode) {
    case kModeHookBand:
    case kModeHookBandReport:
        // hookResult records who owns the drag, and the move and release code branch on it: 1 for
        // HookHitMode, 0 for HookHit, 3 for a selection band when neither accepted the point.
        if (HookHitMode(p, mouseMode)) {
            hookResult = 1;
        } else if (HookHit(p)) {
            hookResult = 0;
        } else {
            if (mouseMode == kModeHookBandReport)
                HookBandStart(p);
            bandAnchor = bandCorner = p;
            hookResult = 3;
        }
        dragging = true;
        dirtyRect = previousBandRect = plotRect;
        break;
    case kModeZoomRect:
        bandAnchor = bandCorner = p;
        dirtyRect = previousBandRect = RECT{p.x, p.y, p.x, p.y};
        dragging = true;
        break;
    case kModePan:
        bandAnchor = p;
        // Moves are worked out from this starting view, not from the previous move, so rounding
        // does not build up over a long drag.
        panStartView[0] = viewMin[0];
        panStartView[1] = viewMin[1];
        panStartView[2] = viewMax[0];
        panStartView[3] = viewMax[1];
        dragging = true;
        dirtyRect = plotRect;
        break;
    case kModeHookTwoHits:
        // If neither hook accepts the point, dragging stays false and later moves are ignored.
        if (HookHitMode(p, kModeHookTwoHits)) {
            hookResult = 1;
            dragging = true;
        } else if (HookHitSecond(p)) {
            hookResult = 2;
            dragging = true;
        }
        break;
    case kModeHookClick:
        if (HookClick(p))
            dirtyRect = plotRect;
        break;
    default: {
        if (!curves[0].columns.Data())
            break;
        ::SetCapture(m_hWnd);
        dragging = true;
        if (mouseMode == kModeMagnet) {
            if (valueKind == 0 || valueKind == 2 || valueKind == 4) {
                SnapToScale(p);
            } else if (valueKind == 3) {
                const float s = gridStep[1] / zoomFactor[1];
                p.y = static_cast<LONG>(std::floor(static_cast<float>(p.y) / s + 0.5f) * s);
            }
        }
        // The pressed column is written at once, so a click without movement also leaves a mark.
        SetColumn(p.x - plotRect.left, static_cast<float>(p.y));
        lastPoint = p;
        // An x of -1 means that no straight line has been started.
        lineAnchor = {-1, -1};
        dirtyRect = ColumnsRect(p.x - 1, p.x + 2);
        break;
    }
    }
    // Client x range touched by the stroke; moves widen it, and the release smooths just that
    // part.
    editedSpan[0] = editedSpan[1] = p.x;
    return dragging;
}

// Continues the drag and returns whether the caller should repaint dirtyRect.
bool YJ_Freehand::OnEditMouseMove(POINT p)
{
    if (!dragging || p.x > plotRect.right || p.y > plotRect.bottom)
        return false;
    switch (mouseMode) {
    case kModeHookBand:
    case kModeHookBandReport: {
        if (hookResult == 0 || hookResult == 1) {
            hookResult == 0 ? HookDragFree(p) : HookDrag(p);
            dirtyRect = plotRect;
            return true;
        }
        if (mouseMode == kModeHookBandReport)
            HookBandMove(p);
        bandCorner = p;
        const RECT band = Normalised(bandAnchor, bandCorner);
        if (dirtyRect.left == 0 && dirtyRect.top == 0 && dirtyRect.right == 0 && dirtyRect.bottom == 0) {
            RECT wide = Union(band, previousBandRect);
            InflateRect(&wide, 2, 2);
            dirtyRect = wide;
        }
        previousBandRect = band;
        return true;
    }
    case kModeZoomRect: {
        bandCorner = p;
        const RECT band = Normalised(bandAnchor, bandCorner);
        // Joins the old and new band so that the previous outline is painted over as well.
        dirtyRect = Union(band, previousBandRect);
        previousBandRect = band;
        return true;
    }
    case kModePan: {
        const float sx = panStartView[2] - panStartView[0];
        // Dragging right shows lower values: with 20 to 30 visible over 200 pixels, a move of 20
        // gives 19 to 29. The two limits stop the view at the ends of the absolute range, and lo +
        // sx keeps its width.
        float hi = std::min(panStartView[2] + sx * static_cast<float>(bandAnchor.x - p.x) / Width(plotRect), absMax[0]);
        float lo = std::max(hi - sx, absMin[0]);
        SetViewRange(0, lo, lo + sx, false, false);
        const float sy = panStartView[3] - panStartView[1];
        hi = std::min(panStartView[3] + sy * static_cast<float>(p.y - bandAnchor.y) / Height(plotRect), absMax[1]);
        lo = std::max(hi - sy, absMin[1]);
        // Only this second call refreshes the curves, so they are loaded once for both axes.
        SetViewRange(1, lo, lo + sy, true, false);
        dirtyRect = plotRect;
        return false;
    }
    case kModeHookTwoHits:
        if (hookResult == 2)
            HookDragSecond(p);
        else if (hookResult == 1)
            HookDrag(p);
        else
            return false;
        dirtyRect = plotRect;
        return true;
    default: break;
    }
    if (!curves[0].columns.Data())
        return false;
    if (mouseMode == kModeMagnet) {
        if (valueKind == 0 || valueKind == 2 || valueKind == 4) {
            SnapToScale(p);
        } else if (valueKind == 3) {
            const float s = gridStep[1] / zoomFactor[1] - 0.8f;
            p.y = static_cast<LONG>(std::floor(static_cast<float>(p.y) / s + 0.5f) * s);
        }
    }
    // Mouse messages can skip pixels, so the columns between the last point and this one are
    // filled with a straight line. From (10, 100) to (14, 80), x 12 gets row 90. An unchanged x is
    // handled apart because the slope would divide by zero.
    const int lx = lastPoint.x, ly = lastPoint.y;
    if (p.x == lx) {
        SetColumn(p.x - plotRect.left, static_cast<float>(p.y));
    } else {
        for (int x = std::min<int>(lx, p.x); x <= std::max<int>(lx, p.x); ++x)
            SetColumn(x - plotRect.left, static_cast<float>(ly) +
                                             static_cast<float>((x - lx) * (p.y - ly)) / static_cast<float>(p.x - lx));
    }
    dirtyRect = ColumnsRect(std::min<int>(lx - 1, p.x - 1), std::max<int>(lx + 2, p.x + 2));
    if (mouseMode != kModeEraser) {
        if (ShiftHeld()) {
            // The first move with Shift held only sets the anchor; further moves draw the line
            // from there to the pointer.
            if (lineAnchor.x < 0) {
                lineAnchor = p;
            } else {
                // The straight line from the anchor overrides locks and erasures.
                FreehandColumn* cols = curves[0].columns.Data();
                const int ax = lineAnchor.x, ay = lineAnchor.y;
                for (int x = std::min<int>(ax, p.x); x <= std::max<int>(ax, p.x); ++x) {
                    const int c = x - plotRect.left;
                    if (c >= 0 && c < columnCount)
                        cols[c].value = p.x == ax ? static_cast<float>(p.y)
                                                  : static_cast<float>(ay) + static_cast<float>((x - ax) * (p.y - ay)) /
                                                                                 static_cast<float>(p.x - ax);
                }
                dirtyRect = Union(dirtyRect, ColumnsRect(ax - 1, ax + 2));
            }
        } else {
            // Letting go of Shift forgets the anchor, so the next press starts a new line.
            lineAnchor = {-1, -1};
        }
    }
    lastPoint = p;
    editedSpan[0] = std::min<int>(editedSpan[0], p.x);
    editedSpan[1] = std::max<int>(editedSpan[1], p.x);
    return true;
}

// Finishes the drag for the current mode. Drawing modes smooth first and notify afterwards, so the
// receiver gets the smoothed columns.
bool YJ_Freehand::OnEditMouseUp()
{
    if (::GetCapture() == m_hWnd)
        ReleaseCapture();
    dragging = false;
    switch (mouseMode) {
    case kModeHookBand:
    case kModeHookTwoHits:
    case kModeHookBandReport:
        bandAnchor = bandCorner = {-1, -1};
        if (mouseMode == kModeHookBandReport && hookResult != 0 && hookResult != 1)
            HookBandEnd();
        if (mouseMode == kModeHookTwoHits)
            HookSecondEnd();
        for (int i = 0; i < curveCount; ++i)
            Notify(i, kFreehandRefresh, false);
        break;
    case kModeZoomRect:
        if (bandAnchor.x >= 0 && bandCorner.x >= 0) {
            const RECT band = Normalised(bandAnchor, bandCorner);
            // A band under 2 pixels in either direction counts as a click.
            if (Width(band) < 2 || Height(band) < 2) {
                // A click zooms in by 2 about the corner.
                const float px = static_cast<float>(band.left), py = static_cast<float>(band.top);
                const float w = static_cast<float>(Width(plotRect)), h = static_cast<float>(Height(plotRect));
                const float rx = viewMax[0] - viewMin[0], ry = viewMax[1] - viewMin[1];
                // With 0 to 10 visible, a click a quarter of the way across gives 1.25 to 6.25:
                // half the range, with the clicked value 2.5 still a quarter along.
                const float x0 = std::clamp(viewMin[0] + rx * (px - plotRect.left) / w / 2, absMin[0], absMax[0]);
                const float x1 = std::clamp(viewMax[0] + rx * (px - plotRect.right) / w / 2, absMin[0], absMax[0]);
                const float y0 = std::clamp(viewMin[1] + ry * (plotRect.bottom - py) / h / 2, absMin[1], absMax[1]);
                const float y1 = std::clamp(viewMax[1] + ry * (plotRect.top - py) / h / 2, absMin[1], absMax[1]);
                SetViewRange(0, x0, x1, true, true);
                SetViewRange(1, y0, y1, true, true);
            } else {
                ZoomToRect(band.left, band.top, band.right, band.bottom);
            }
            bandAnchor = bandCorner = {-1, -1};
            for (int i = 0; i < curveCount; ++i)
                Notify(i, kFreehandRefresh, false);
        }
        Notify(0, kFreehandViewChanged, false);
        break;
    case kModePan: Notify(0, kFreehandViewChanged, false); break;
    default:
        // Value kind 2 is left unsmoothed. Subtracting the plot's left edge turns the client
        // positions into column numbers.
        if (valueKind != 2 && editedSpan[1] >= 0 && editedSpan[1] >= editedSpan[0] && smoothStrokes)
            SmoothCurveSpan(columnCount, curves[0].columns.Data(), editedSpan[0] - plotRect.left,
                            editedSpan[1] - editedSpan[0] + 1, 3);
        Notify(0, kFreehandStrokeDone, false);
        break;
    }
    return true;
}

// An inactive editor only reports the click. The tool button area takes clicks even while the
// button is not shown, so no stroke can start there.
void YJ_Freehand::OnLButtonDown(UINT, CPoint point)
{
    if (!active) {
        Notify(0, kFreehandInactiveClick, false);
        return;
    }
    if (HitToolButton(point.x, point.y)) {
        if (toolButtonShown)
            ShowToolChooser(point);
        return;
    }
    if (!dragging && OnEditMouseDown(point)) {
        ::InvalidateRect(m_hWnd, &dirtyRect, TRUE);
        ::SetCapture(m_hWnd);
    }
}

void YJ_Freehand::OnMouseMove(UINT, CPoint point)
{
    if (!dragging && HitToolButton(point.x, point.y))
        SetFreehandCursor(3, enabled);
    // Worked out afresh on each move; OnSetCursor reads it so as not to replace a band's cursor
    // with that of the mouse mode.
    bandCursorActive = false;
    for (int b : {kLeft, kRight, kBottom, kTop})
        if (bands[b].size > 0 && InRect(bands[b].rect, point)) {
            SetFreehandCursor(bands[b].cursorKind, enabled);
            bandCursorActive = true;
            break;
        }
    if (OnEditMouseMove(point))
        ::InvalidateRect(m_hWnd, &dirtyRect, TRUE);
}

// Lifts the pointer confinement before anything else, whether or not a drag was running.
void YJ_Freehand::OnLButtonUp(UINT, CPoint)
{
    ::ClipCursor(nullptr);
    if (::GetCapture() == m_hWnd)
        ReleaseCapture();
    if (dragging && OnEditMouseUp())
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

// Offers the drawing tools and applies the choice. The button index is also the mouseMode value,
// so the order of kTools must match the mode numbers.
void YJ_Freehand::ShowToolChooser(POINT client)
{
    struct Tool {
        const char *normal, *pressed;
    };
    static const Tool kTools[3] = {{"bitmaps\\MDBtnPen_u.bmp", "bitmaps\\MDBtnPen_d.bmp"},
                                   {"bitmaps\\MDBtnPenMagnet_u.bmp", "bitmaps\\MDBtnPenMagnet_d.bmp"},
                                   {"bitmaps\\MDBtnEraser_u.bmp", "bitmaps\\MDBtnEraser_d.bmp"}};
    // Value kind 3 gets no eraser, kinds 0 and 2 get all three tools, and for other kinds nothing
    // opens.
    const int count = valueKind == 3 ? 2 : (valueKind == 0 || valueKind == 2) ? 3 : 0;
    if (count == 0)
        return;
    FreehandToolOptions options;
    options.background = 0x404430;
    options.buttonSize = 30;
    options.spacing = 4;
    options.margin = 2;
    POINT screen = client;
    ::ClientToScreen(m_hWnd, &screen);
    options.x = screen.x;
    options.y = screen.y;
    options.buttonCount = count;
    for (int i = 0; i < count; ++i) {
        options.groups[i] = 1;
        options.checked[i] = mouseMode == i;
        options.normalPictures[i] = kTools[i].normal;
        options.pressedPictures[i] = kTools[i].pressed;
    }
    CYJ_Freehand_MouseModeDialog::RegisterTemplate();
    CYJ_Freehand_MouseModeDialog chooser(nullptr, &options);
    // The choice comes back through options.checked. If no button is checked, the mode stays as it
    // was.
    for (int i = 0; i < count; ++i)
        if (options.checked[i]) {
            mouseMode = i;
            break;
        }
}

void YJ_Freehand::OnRButtonDown(UINT, CPoint point)
{
    if (toolButtonShown)
        ShowToolChooser(point);
}

// In zoom mode a right click zooms out, the counterpart of the left click.
void YJ_Freehand::OnRButtonUp(UINT, CPoint point)
{
    if (mouseMode != kModeZoomRect || !InRect(plotRect, point))
        return;
    const float w = static_cast<float>(Width(plotRect)), h = static_cast<float>(Height(plotRect));
    if (w <= 0 || h <= 0)
        return;
    // The range triples about the pointer.
    const float fractions[2][2] = {{(point.x - plotRect.left) / w, (point.x - plotRect.right) / w},
                                   {(plotRect.bottom - point.y) / h, (plotRect.top - point.y) / h}};
    for (int axis = 0; axis < 2; ++axis) {
        const float r = viewMax[axis] - viewMin[axis];
        if (r <= 0.0f)
            continue;
        // With 40 to 50 visible and the pointer a quarter along, the new range is 35 to 65, and
        // 42.5 stays under the pointer. Clamping at the absolute limits can make the result
        // narrower.
        const float lo = std::clamp(viewMin[axis] - fractions[axis][0] * 2 * r, absMin[axis], absMax[axis]);
        const float hi = std::clamp(viewMax[axis] - fractions[axis][1] * 2 * r, absMin[axis], absMax[axis]);
        SetViewRange(axis, lo, hi, true, true);
    }
}

BOOL YJ_Freehand::OnSetCursor(CWnd*, UINT, UINT)
{
    if (bandCursorActive)
        return TRUE;
    if (SetFreehandCursor(valueKind == 3 ? 0 : mouseMode, enabled))
        return TRUE;
    // Reached when no cursor could be loaded, so the default handling picks one.
    return static_cast<BOOL>(Default());
}

// The buffer must hold at least 32 characters; longer text is cut off but still terminated.
void YJ_Freehand::FormatValue(char* out, float value) { std::snprintf(out, 32, "%.2f", static_cast<double>(value)); }
