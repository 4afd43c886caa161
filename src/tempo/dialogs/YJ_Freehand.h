// The freehand curve editor: a child window that shows up to five curves
// over a two-dimensional value range and lets the user draw one with the
// mouse. Each curve is held as one value (a pixel row) per column of the
// plot; the editor converts between its owner's float arrays and this form
// whenever the visible range changes or the user has drawn, and tells its
// owner with the private message 0x4FF (or a callback, or straight into a
// linked array).
#pragma once

#include "tempo/AccountedArray.h"

#include "platform/mfc/Wnd.h"

#include <cstdint>
#include <string>

class CDC;

// Notification codes (low word of lParam; the curve in the high word).
constexpr int kFreehandStrokeDone = 1;
constexpr int kFreehandRefresh = 2;
constexpr int kFreehandInactiveClick = 16;
constexpr int kFreehandViewChanged = 0x4000;
constexpr UINT kFreehandNotifyMessage = 0x4FF;
constexpr UINT kFreehandWheelMessage = 0x4E0;
// Notify flags: report to the callback instead of the parent.
constexpr uint32_t kFreehandNotifyByCallback = 0x1;

// Values in caller arrays that mark a locked point and one without value.
constexpr float kFreehandLocked = 1000000.0f;
constexpr float kFreehandNoValue = 1000001.0f;

// Column flags.
constexpr uint8_t kColumnLocked = 0x1;
constexpr uint8_t kColumnErased = 0x2;
constexpr uint8_t kColumnNoValue = 0x4;
constexpr uint8_t kColumnHighlighted = 0x8;
constexpr uint8_t kColumnHidden = kColumnLocked | kColumnErased | kColumnNoValue;

enum FreehandMouseMode : int32_t {
    kModePen = 0,
    kModeMagnet = 1,
    kModeEraser = 2,
    kModeHookBand = 4,
    kModeZoomRect = 5,
    kModePan = 6,
    kModeHookTwoHits = 7,
    kModeHookClick = 8,
    kModeHookBandReport = 10,
};

struct FreehandColumn {
    float value; // a pixel row in client coordinates
    uint8_t flags;
};

struct FreehandCurve {
    AccountedArray<FreehandColumn> columns;
    COLORREF colour = 0x0000FF;
    COLORREF outerColour = 0, highlightColour = 0, outerHighlightColour = 0;
    int32_t style = 0; // 0 line, 1 dots, 2 double line
    int32_t width = 1, outerWidth = 3;
    float offset = 0.0f, pendingOffset = 0.0f, scale = 1.0f;
    std::string name, secondText;
    bool visible = true;
};

struct FreehandBand {
    int32_t size = 0;
    RECT rect{};
    int32_t cursorKind = 0;
};

struct FreehandLabelStyle {
    int32_t verticalAlign = 1, horizontalAlign = 2;
    std::string format = "%2.1f";
    int32_t offset = 0;
};

struct FreehandMarkerLine {
    bool shown = false;
    float position = 0.0f;
    COLORREF colour = 0xFFFFFF;
};

class YJ_Freehand : public CWnd {
public:
    using NotifyCallback = void (*)(YJ_Freehand* editor, LPARAM lParam);
    static constexpr int kCurves = 5;
    enum Band { kLeft = 0, kBottom = 1, kRight = 2, kTop = 3 };

    YJ_Freehand();
    ~YJ_Freehand() override;

    bool Setup(float* link, int linkCount, float xMin, float xMax, float yMin, float yMax, COLORREF background,
               HBITMAP skinPicture = nullptr, int left = 0, int top = 0, int right = 0, int bottom = 0);
    // The background colour; with a skin picture, its rectangle copied into
    // the editor's own background picture, drawn stretched over the window.
    bool SetBackground(COLORREF colour, HBITMAP skinPicture = nullptr, int left = 0, int top = 0, int right = 0,
                       int bottom = 0);
    bool SetRanges(float* link, int linkCount, float xMin, float xMax, float yMin, float yMax);
    void SetAbsoluteRanges(float a, float b, float c, float d);
    void SetViewRanges(float a, float b, float c, float d);
    bool SetCurveStyle(int index, int width, COLORREF colour, float scale, const char* name, const char* secondText);
    int SetAxis(int axis, int minTicks, int maxTicks, COLORREF gridColour, COLORREF originColour, int scaleKind);
    bool Refresh(bool eraseBackground);
    bool RecalcLayout();
    // Gives each curve a cleared column per plot pixel; a plot narrower than
    // one pixel keeps the old columns.
    void AllocPointArrays();
    void FreePointArrays();
    void Notify(int curve, int code, bool send);

    // Visible ranges: 0 done, 1 the zoom limit was hit.
    int SetViewRange(int axis, float min, float max, bool notifyCurves, bool notifyView);
    int ZoomToRect(int left, int top, int right, int bottom);
    void ScrollView(int axis, float fraction);
    void ZoomAround(int axis, float factor, float anchor, bool notifyCurves, bool notifyView);

    virtual void ExchangeCurveData(int index, int code, float* data, int count);
    void SnapToScale(POINT& point) const;
    bool HitToolButton(int x, int y) const;
    // Removes the recorded position line (drawn in XOR) by drawing it once
    // more when draw is set; the line is forgotten either way.
    void EraseCursorLine(bool draw);
    // The tool chooser for the value kind (pen and magnet, and the eraser on
    // note axes), centred at a client point; its choice becomes the mouse mode.
    void ShowToolChooser(POINT client);

    // Members the owner may set directly.
    uint32_t scaleMask = 0xFFFFFF;
    int32_t curveCount = 1;
    uint32_t notifyFlags = 0;
    NotifyCallback notifyCallback = nullptr;
    RECT clientRect{}, plotRect{};
    float viewMin[2] = {0.0f, 0.0f}, viewMax[2] = {100.0f, 100.0f};
    float absMin[2] = {0.0f, 0.0f}, absMax[2] = {100.0f, 100.0f};
    float panStartView[4] = {};
    RECT dirtyRect{};
    POINT lastPoint{}, lineAnchor{-1, -1};
    int32_t editedSpan[2] = {-1, -1};
    float zoomFactor[2] = {1.0f, 1.0f};
    float gridStep[2] = {0.0f, 0.0f};
    int32_t minTicks[2] = {0, 0}, maxTicks[2] = {0, 0};
    bool automaticStep[2] = {false, false};
    bool fractionalNoteSteps[2] = {false, false};
    bool gridLines[2] = {true, true};
    COLORREF labelColour[2] = {0x00FF00, 0x00FF00}, originLabelColour[2] = {0x0000FF, 0x0000FF};
    COLORREF gridColour[2] = {0x00FF00, 0x00FF00}, originLineColour[2] = {0x0000FF, 0x0000FF};
    FreehandBand bands[4];
    FreehandLabelStyle labelStyles[2];
    COLORREF backgroundColour = 0x000000;
    bool dragging = false;
    bool enabled = true;
    bool smoothStrokes = true;
    int32_t xScale = 0; // 0 linear, 1 logarithmic, 2 bars and beats
    int32_t yScale = 0; // 0 linear, 1 decibel, -1 no y axis
    FreehandCurve curves[kCurves];
    FreehandMarkerLine markerLines[kCurves];
    COLORREF captionColour = 0xFFFFFF;
    std::string caption;
    int32_t columnCount = 0;
    bool legendStacked = false;
    POINT bandAnchor{-1, -1}, bandCorner{-1, -1};
    RECT previousBandRect{};
    float* dataLink = nullptr;
    int32_t dataLinkCount = 0;
    int32_t dataCount = 0;
    int32_t valueKind = 1; // 0, 2, 4 note axes; 3 numeric grid
    int32_t mouseMode = kModePen;
    RECT toolButtonRect{};
    HBITMAP toolButtonPicture = nullptr;
    bool toolButtonShown = false;
    bool bandCursorActive = false;
    int32_t tempo = 0;
    float timeOffset = 0.0f;
    bool active = true;
    bool wheelEnabled = false;
    int32_t wheelAxis = 0;
    float wheelSpeed = 1.0f;
    int32_t hookResult = 0;
    float referencePitch = 440.0f;
    HBITMAP backgroundPicture = nullptr; // owned
    SIZE backgroundSize{};
    int32_t cursorLineX = -1; // the position line's column, -1 for none

protected:
    virtual void OnDraw(CDC* dc);
    virtual void DrawCurves(CDC* dc);
    virtual void DrawAxes(CDC* dc);
    virtual void DrawMarkerLines(CDC* dc);
    virtual void DrawLegend(CDC* dc);
    virtual bool OnEditMouseDown(POINT point);
    virtual bool OnEditMouseMove(POINT point);
    virtual bool OnEditMouseUp();
    // Hooks of derived editors; the plain editor takes no drag over.
    virtual bool HookHit(POINT) { return false; }
    virtual bool HookHitMode(POINT, int) { return false; }
    virtual bool HookHitSecond(POINT) { return false; }
    virtual bool HookDragFree(POINT) { return false; }
    virtual bool HookDrag(POINT) { return false; }
    virtual bool HookDragSecond(POINT) { return false; }
    virtual bool HookClick(POINT) { return false; }
    virtual bool HookBandStart(POINT) { return false; }
    virtual bool HookBandMove(POINT) { return false; }
    virtual bool HookBandEnd() { return false; }
    virtual bool HookSecondEnd() { return false; }
    virtual void FormatValue(char* out, float value);

    void OnPaint();
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    void OnRButtonUp(UINT flags, CPoint point);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    LRESULT OnWheelMessage(WPARAM delta, LPARAM);
    LRESULT OnRangeChanged(WPARAM, LPARAM) { return 0; }
    DECLARE_MESSAGE_MAP()

private:
    // Fills the client area with the background colour at once.
    void FillBackground();
    void DrawCaption(CDC* dc);
    void DrawToolButton(CDC* dc);
    void DrawXAxis(HDC dc);
    void DrawYAxis(HDC dc);
    int XValueColumn(float v, bool logarithmic) const;
    float PointerValue(int axis, POINT p) const;
    void SetColumn(int column, float y);
    RECT ColumnsRect(int from, int to) const;
    bool HandleWheel(uint32_t keys, short delta, POINT client);
};

// Smooths the span start .. start + length - 1 of the columns with a moving
// mean of up to 2 halfWidth + 1 columns; the end columns stay.
void SmoothCurveSpan(int count, FreehandColumn* columns, int start, int length, int halfWidth);
// The two-character name and octave of the note nearest to a frequency
// (" A3" is the reference pitch itself).
std::string FreehandNoteName(float frequency, float referencePitch);
// A bars-and-beats label of a time in seconds at a tempo, for ticks s apart.
std::string FreehandBarsAndBeats(float seconds, float timeOffset, int tempo, float step);
// The automatic tick step for a range: from the power of ten, doubled or
// halved until between minTicks and maxTicks ticks fit.
float FreehandAutomaticStep(float range, int minTicks, int maxTicks);
