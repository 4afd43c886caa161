// The point field: points in a two-dimensional value space mapped onto a
// pixel rectangle. The user grabs the point nearest to the mouse (or the
// joystick) and drags it; a double click puts it back to its defaults. It
// reports to a callback object, to listeners and with window messages, and
// paints in stages on a kept off-screen surface, optionally through one
// layer per stage laid over each other with an opacity each.
#pragma once

#include "gui/controls/SimpleControl.h"
#include "gui/core/DCLayer.h"
#include "platform/user/Joystick.h"

#include <array>
#include <memory>
#include <vector>

// These bits are combined with OR into the one mask kept in m_flags. SetFieldFlags replaces that
// mask as a whole, so adding the joystick bit to a field that has the double-click bit means
// passing GetFieldFlags() | 0x400, here 0x40 | 0x400 = 0x440.
constexpr unsigned ZQPF_POINT_DRAWNUMBER = 0x1;
constexpr unsigned ZQPF_INFO_NOINFO = 0x2;
constexpr unsigned ZQPF_INFO_LINES1 = 0x4;
constexpr unsigned ZQPF_INFO_LINES2 = 0x8;
constexpr unsigned ZQPF_INFO_LINES3 = 0x10;
constexpr unsigned ZQPF_ENABLE_RIGHTCLICK = 0x20;
constexpr unsigned ZQPF_ENABLE_LEFTDBCLICK = 0x40;
constexpr unsigned ZQPF_ENABLE_LOCK_MOVE_X = 0x80;
constexpr unsigned ZQPF_ENABLE_LOCK_MOVE_Y = 0x100;
constexpr unsigned ZQPF_NO_BACKGROUND = 0x200;
constexpr unsigned ZQPF_ENABLE_JOYSTICK = 0x400;
// Messages() tests this bit and answers false while it is set.
constexpr unsigned ZQPF_DISABLE_MESSAGES = 0x800;
constexpr unsigned ZQPF_USE_MULTI_LAYER_MODEL = 0x1000;

// Point flags.
constexpr int ZQPF_PT_NOHIT = 0x2;
// A new point carries this bit alone; one that is to have the joystick bit as well needs 0x4 | 0x8
// = 0xC.
constexpr int ZQPF_PT_MOUSE = 0x4;
constexpr int ZQPF_PT_JOYSTICK = 0x8;

// To the top-level window: wParam the index word, lParam 0.
constexpr UINT ZQPF_MSG_POINT = 0x476;
// To the notify window after a right click: wParam (y << 16) | x, lParam the index.
constexpr UINT ZQPF_MSG_RIGHTCLICK = 0x5400;
// Timer ids belong to the window, so a derived class that starts its own timer with id 666 on this
// control would replace this one.
constexpr UINT ZQPF_TIMER_JOYSTICK = 666;

struct tagsZQPFPoint {
    double x = 0, y = 0;
    double defaultX = 0, defaultY = 0;
    int picture = 1; // 1-based
    int hidden = 0;
    int wheelTotal = 0;
    // The five text buffers hold 63 characters and the terminator; a longer string must be cut
    // before it is written here.
    char title[64] = {};
    char line2Label[64] = {};
    char line3Label[64] = {};
    char line2Text[64] = {};
    char line3Text[64] = {};
    int pressed = 0;
    int flags = ZQPF_PT_MOUSE;
    unsigned hitWeight = 1;
    float orderKey = 0;
    int userValue = 0;
};

struct ZQPFValue {
    double x = 0, y = 0;
};

// The virtual base lets one object listen to several kinds of control and still hold a single
// CZQ_Listener, provided the other listener types derive virtually too. The default bodies do
// nothing, and the two events that return a bool answer true, so a listener overrides just what it
// needs.
class CZQ_PointFieldListener : public virtual CZQ_Listener {
public:
    virtual void OnPointFieldButtonDown(CZQ_Sender*, UINT, int, int, int) {}
    virtual void OnPointFieldRightButtonDown(CZQ_Sender*, UINT, int, int, int) {}
    virtual void OnPointFieldButtonUp(CZQ_Sender*, UINT, int, int) {}
    virtual void OnPointFieldPosition(CZQ_Sender*, int, int, int) {}
    virtual void OnPointFieldDrawPoint(CZQ_Sender*, int, POINT, CDC*) {}
    virtual void OnPointFieldDrawAfterPoints(CZQ_Sender*, CDC*) {}
    virtual void OnPointFieldDrawBackground(CZQ_Sender*, CDC*) {}
    virtual bool OnPointFieldCanMove(CZQ_Sender*, int, const double*) { return true; }
    virtual bool OnPointFieldPointMoved(CZQ_Sender*, int) { return true; }
    virtual void OnPointFieldDrawMiddle(CZQ_Sender*, CDC*) {}
};

// One dispatch flag for all events of the control.
class CZQ_PointFieldListenerAccu : public CZQ_ListenerAccu {
public:
    // Each event has a bit of its own, so a single DWORD can mark several at once: kButtonDown
    // with kDrawPoint is 0x11. A new event needs the next free bit, 0x400.
    enum Event : DWORD {
        kButtonDown = 0x1,
        kRightButtonDown = 0x2,
        kButtonUp = 0x4,
        kPosition = 0x8,
        kDrawPoint = 0x10,
        kDrawAfterPoints = 0x20,
        kDrawMiddle = 0x40,
        kDrawBackground = 0x80,
        kCanMove = 0x100,
        kPointMoved = 0x200
    };
    // Hands the functor to Dispatch with the listener type and the busy mask of this list filled
    // in. The functor goes on as an lvalue, not forwarded, so it must be callable that way and
    // stays with the caller.
    template <class Call>
    bool Raise(Event event, EListenerRule rule, Call&& call)
    {
        return Dispatch<CZQ_PointFieldListener>(m_busy, ~0u, event, rule, call);
    }
    // Answers for the events of this list together, not for one of them: a single set bit in
    // m_busy is enough.
    bool IsDispatching() const { return m_busy != 0; }

private:
    DWORD m_busy = 0;
};

// The single callback object beside the listener list. All handlers have default bodies, and
// CanMovePoint answers true, so an implementer that does not override it vetoes no move.
class CZQ_PointFieldCallback {
public:
    virtual ~CZQ_PointFieldCallback() = default;
    virtual void DrawAfterPoints(CDC*) {}
    virtual void DrawBeforePoints2(CWnd*, CDC*) {}
    virtual void DrawBeforePoints1(CWnd*, CDC*) {}
    virtual void DrawPoint(int, POINT, CDC*) {}
    virtual bool CanMovePoint(int, const double*) { return true; }
    virtual void PointMoved(int) {}
    virtual void ButtonDown(UINT, int, int, int) {}
    virtual void RightButtonDown(UINT, int, int, int) {}
    virtual void ButtonUp(UINT, int, int) {}
    // Takes a virtual slot between ButtonUp and PositionChanged. Removing it or reordering the
    // handlers shifts the slots after it, which breaks an implementer that is not rebuilt together
    // with this header.
    virtual void Reserved() {}
    virtual void PositionChanged(int, int, int) {}
};

using ZQPFDrawFunction = void (*)(CWnd* notifyWindow, CDC* dc);

class CZQ_PointField : public CZQ_SimpleControl, public CZQ_PointFieldListenerAccu {
    DECLARE_DYNAMIC(CZQ_PointField)
public:
    struct Axis {
        double minimum = 0.0, maximum = 100.0;
        int mode = 1;
        bool on = false;
    };

    // The class keeps the window, the function and the callback object as plain pointers, so it
    // does nothing to prolong their lives.
    CZQ_PointField(CWnd* notifyWindow, ZQPFDrawFunction drawFunction, CZQ_PointFieldCallback* callback);
    ~CZQ_PointField() override;

    // ---- configuration ----
    void SetAxes(Axis horizontal, Axis vertical);
    void SetPoints(std::vector<tagsZQPFPoint> points);
    int AddPoint(const tagsZQPFPoint& point);
    tagsZQPFPoint* PointAt(int index);
    // Returns the separate counter, not m_points.size(). The counter starts at -1, so test for a
    // positive value before using it as a size.
    int GetPointCount() const { return m_pointCount; }
    // Takes the picture; the hot spot is the picture's pixel placed on a point.
    void AddPicture(std::unique_ptr<CZQ_DIB> picture, POINT hotSpot);
    void SetBackgroundPicture(const CZQ_DIB& picture);
    void SetClipRegion(HRGN region);
    void SetAreas(RECT valueArea, RECT dragArea, RECT surface, RECT composition);
    void SetFieldFlags(unsigned flags) { m_flags = flags; }
    unsigned GetFieldFlags() const { return m_flags; }
    void SetColors(COLORREF background, COLORREF infoBox, COLORREF infoText);
    void SetPointOpacity(int opacity) { m_opacity = opacity; }
    void SetStageOpacity(int stage, BYTE opacity);
    void ShowInfoBox(bool show) { m_infoBox = show; }
    // Independent of ZQPF_ENABLE_RIGHTCLICK: this sets m_rightClick and leaves the flag mask
    // alone, and SetFieldFlags does the reverse.
    void EnableRightClick(bool enable) { m_rightClick = enable; }
    void SetReverseOrder(bool reverse) { m_reverse = reverse; }
    void SetHitRadius(int radius) { m_hitRadius = radius; }
    void SetOldWindowsDrawing(bool on) { m_oldWindows = on; }
    // Follows a polled device on timer 666 every `intervalMs`; the control
    // does not own the device.
    void AttachJoystick(IZQJoystickDevice* device, UINT intervalMs);
    void SetJoystickCaps(const JOYCAPS& caps) { m_joyCaps = caps; }
    void ReleaseJoystick();
    int GetGrabbedIndex() const { return m_grabbed; }

    // ---- values ----
    POINT ValueToPixel(const double* value) const;
    ZQPFValue PixelToValue(POINT pixel) const;
    int HitTest(POINT* position);
    void SetPoint(int index, const double* value);
    ZQPFValue GetPoint(int index);
    bool QueryMove(int index, const double* value);

    // ---- drawing stages of derived classes ----
    virtual bool DrawAfterPoints(CDC*) { return false; }
    // The drawing hooks answer false by default, while CanMovePoint and OnPointSelected answer
    // true; an override has to choose its result deliberately, since the two groups differ.
    virtual bool DrawBeforePoints1(CDC*) { return false; }
    virtual bool DrawBeforePoints2(CDC*) { return false; }
    virtual bool CanMovePoint(int, const double*) { return true; }
    virtual bool OnPointSelected(int) { return true; }
    virtual bool DrawInfoBox(CDC* dc);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // GetDlgCtrlID needs a window, so before creation and after destruction the sender carries id
    // 0 together with the object pointer.
    CZQ_Sender Sender() { return CZQ_Sender(this, GetSafeHwnd() ? static_cast<DWORD>(GetDlgCtrlID()) : 0); }
    bool Messages() const { return !(m_flags & ZQPF_DISABLE_MESSAGES); }
    void PostPointMessage(int index, bool send);
    void ReportPosition(int x, int y, int index);
    void ClearPressed();
    void ApplyLocks(ZQPFValue& v, int index) const;
    bool MovePoint(int index, ZQPFValue v, int requiredFlag);
    void ButtonDown(UINT keys, POINT at);
    void ButtonUp(UINT keys, POINT at);
    void DragTo(POINT at);
    void JoystickButton(bool down, int x, int y);
    void JoystickMessage(UINT message, WPARAM buttons, LPARAM readings);
    void PollJoystick();

    void Paint();
    void MakeSurface(CDC* reference);
    void ClearToKey();
    void TakeStage(int stage);
    void DrawPoints(CDC* dc);
    void ComposeLayers(CDC* target);
    void DrawJoystickCross(CDC* dc);

    CWnd* m_notify;
    ZQPFDrawFunction m_drawFunction;
    CZQ_PointFieldCallback* m_callback;
    unsigned m_flags = 0;
    bool m_infoBox = false;
    bool m_rightClick = false;
    COLORREF m_infoColour = 0xFFFFFF;
    COLORREF m_infoTextColour = 0xFFFFFF;
    int m_opacity = -1;
    Axis m_x, m_y;
    int m_hitRadius = 100;
    // Adding a point can reallocate the vector, after which pointers and references to its
    // elements are invalid; hold an index across such a call instead.
    std::vector<tagsZQPFPoint> m_points;
    int m_pointCount = -1;
    // Starts at -1, which is no valid index, so code that reads GetGrabbedIndex must test for it
    // before it looks up a point.
    int m_grabbed = -1;
    // Owns the pictures. AddPicture receives a picture and its hot spot together, so this vector
    // and m_hotSpots must keep the same length and order. The points count pictures from 1, so
    // picture 1 goes with index 0.
    std::vector<std::unique_ptr<CZQ_DIB>> m_pictures;
    std::vector<POINT> m_hotSpots;
    CZQ_DIB m_background;
    HRGN m_clip = nullptr;
    // Zeroed, and therefore empty rectangles, until areas are set.
    RECT m_valueArea{}, m_dragArea{}, m_surfaceRect{}, m_composition{};
    COLORREF m_backgroundColour = 0;
    bool m_reverse = false;
    bool m_oldWindows;

    // The off-screen surface and the stage layers.
    struct Surface {
        // Raw GDI handles without a destructor: copying the struct copies the handles, not the
        // objects, and whoever clears a handle must first release what it names. A bitmap, font,
        // brush or pen has to be selected out of the device context before it is deleted.
        HDC dc = nullptr;
        HBITMAP bitmap = nullptr;
        HFONT font = nullptr;
        HBRUSH brush = nullptr;
        HPEN pen = nullptr;
    } m_surface;
    bool m_surfaceMade = false;
    std::array<CZQDCLayer, 5> m_stages;
    std::array<CZQDCLayer, 5> m_extras;
    // 255 is fully opaque. This array, the two layer arrays and the order array have five entries
    // each, so adding a stage means changing the four together.
    std::array<BYTE, 5> m_stageOpacity{255, 255, 255, 255, 255};
    // The entries are bit values, not indexes: entry i starts as 1 << i, so the fourth stage is 8
    // and the five together make 31.
    std::array<int, 5> m_stageOrder{1, 2, 4, 8, 16};
    int m_extraMask = 0;

    IZQJoystickDevice* m_joystick = nullptr;
    JOYCAPS m_joyCaps;
    float m_joyX = 0, m_joyY = 0;
    float m_joyPrevX = 0, m_joyPrevY = 0;
    int m_joyPrevButton = 0;
    bool m_joystickActive = false;
    bool m_cursorFollowOff = false;
};
