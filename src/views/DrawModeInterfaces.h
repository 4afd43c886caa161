// The interfaces through which a project view shows its arrangement in a
// draw-mode window (the arranger, the storyboard or the multi-line
// storyboard), and the class identifiers under which the view's factory
// makes those windows. Every result is HRESULT-style: S_OK, E_FAIL,
// E_POINTER, E_NOINTERFACE or E_NOTIMPL.
#pragma once

#include "platform/com/Com.h"
#include "platform/user/UserTypes.h"

#include <cstdint>

struct ProjektInfo;
struct SampleInfo;

// The classes the view creates (CoCreateInstance with IID_IDrawModeWindow).
inline constexpr CLSID CLSID_CArrangerDrawModeWindow = {
    0xFA919EB7, 0x985A, 0x41AB, {0xB8, 0xFE, 0xCF, 0xA2, 0xA5, 0x37, 0x9E, 0x4F}};
inline constexpr CLSID CLSID_CStoryBoardDrawModeWindow = {
    0xF9C089B4, 0x5648, 0x49A7, {0xBD, 0x0E, 0x92, 0xF3, 0xCE, 0xE4, 0x45, 0x4C}};
inline constexpr CLSID CLSID_CMultiLineSBDrawModeWindow = {
    0xA22B7CA0, 0x2675, 0x432A, {0x86, 0x82, 0x1A, 0x4D, 0x01, 0x11, 0xCA, 0xF1}};

inline constexpr IID IID_IDrawModeWindow = {
    0x9B22EC9C, 0x85B2, 0x410C, {0xAC, 0x90, 0x0D, 0x3F, 0x7E, 0x85, 0x22, 0x75}};
inline constexpr IID IID_IDrawModeWindowHandler = {
    0x4CC15950, 0x5367, 0x49AC, {0xB4, 0xEB, 0xDD, 0x24, 0xBF, 0x2D, 0xFE, 0x23}};
inline constexpr IID IID_IDrawModeWindowNotification = {
    0x135475F2, 0x4D31, 0x47EE, {0x9F, 0x3B, 0xE1, 0x02, 0x8E, 0xF5, 0xEF, 0xBF}};
inline constexpr IID IID_IDrawModeWindowMouseHandler = {
    0x785AEA92, 0x9A24, 0x470D, {0x94, 0xD0, 0x21, 0xBE, 0x2F, 0x40, 0x19, 0x57}};
inline constexpr IID IID_IDrawModeWindowStatic = {
    0x0A9C6D0F, 0x7EE1, 0x42AE, {0x84, 0x49, 0x01, 0x9A, 0x1B, 0x45, 0x05, 0x94}};

// The part of a draw-mode window that the view holds.
class IDrawModeWindow : public IUnknown {
public:
    // Makes the window a child of parent and keeps the key of the view's map.
    virtual HRESULT Create(ProjektInfo* project, HWND parent, int32_t key) = 0;
    // S_OK when the window was destroyed.
    virtual HRESULT Destroy() = 0;
    // S_OK when the window was visible before the call, E_FAIL when hidden.
    virtual HRESULT Show(int command) = 0;
    virtual HRESULT Move(const RECT* rect) = 0;
    virtual BOOL IsVisible() = 0;
    // 1 when window or one of its ancestors is this window.
    virtual BOOL ContainsWindow(HWND window) = 0;
    virtual HWND GetHwnd() = 0;
    virtual HRESULT EnableToolTips(BOOL on) = 0;
    virtual int32_t GetDrawModeKey() = 0;
    // A different view repaints the whole window.
    virtual HRESULT SetOwnerView(HWND view) = 0;
    virtual HWND GetOwnerView() = 0;
    virtual HRESULT Reserved14() = 0;
    virtual HRESULT Reserved15() = 0;

protected:
    ~IDrawModeWindow() = default;
};

// The view's drawing and hit-testing for its current draw mode; where an
// operation fails or the interface is missing the view does it itself.
class IDrawModeWindowHandler : public IUnknown {
public:
    // Without a rectangle: fills the view's areas and its tracks' rectangles.
    virtual HRESULT CalcViewLayout(const RECT* rect, RECT* out, int count) = 0;
    virtual HRESULT ScrollToPosition(ProjektInfo* project, int64_t position, int flag) = 0;
    virtual HRESULT DrawTrackView(SampleInfo* track, void* viewData, int level) = 0;
    virtual HRESULT DrawTrackViewQuick(SampleInfo* track, void* viewData, int level) = 0;
    // kind 1 inserted, 2 deleted, 3 moved.
    virtual HRESULT OnRangeEdited(int64_t position, int64_t start, int64_t end, int kind, int64_t value) = 0;
    virtual HRESULT TrackFromPoint(int x, int y, HWND window, DWORD flags, int32_t* index) = 0;
    virtual HRESULT InsertIndexFromPoint(SampleInfo* firstTrack, int x, int y, HWND window, int reserved,
                                         int64_t* index) = 0;
    virtual HRESULT Reserved10(int, int, int) = 0;
    virtual HRESULT ZoomIn() = 0;
    virtual HRESULT ZoomOut() = 0;
    virtual HRESULT SelectAll() = 0;

protected:
    ~IDrawModeWindowHandler() = default;
};

// Play-state events of OnPlayStateEvent.
constexpr int DMW_PLAY_START = 5;

class IDrawModeWindowNotification : public IUnknown {
public:
    // Sent to every window; each compares both with its own IDrawModeWindow.
    virtual HRESULT OnDrawModeWindowChanged(IDrawModeWindow* activated, IDrawModeWindow* deactivated) = 0;
    virtual HRESULT OnPlayPosition(DWORD positionLow, DWORD positionHigh) = 0;
    virtual HRESULT OnPlayStateEvent(int event) = 0;

protected:
    ~IDrawModeWindowNotification() = default;
};

// The mouse hooks of a draw-mode window: a drag over it hands the moves on.
class IDrawModeWindowMouseHandler : public IUnknown {
public:
    // The window takes a dragged move at the point (non-negative when it did).
    virtual HRESULT ScrollByPoint(int x, int y, int flag) = 0;
    virtual HRESULT Reserved4() = 0;
    virtual HRESULT Reserved5() = 0;
    // A value for the moves that follow (the key flags of a drag).
    virtual HRESULT SetMouseHandler(uintptr_t value) = 0;

protected:
    ~IDrawModeWindowMouseHandler() = default;
};

// Settings a window keeps per owner view.
class IDrawModeWindowStatic : public IUnknown {
public:
    virtual HRESULT OnParentChanged(HWND oldView, HWND newView) = 0;
    virtual HRESULT OnViewDestroyed(HWND view) = 0;

protected:
    ~IDrawModeWindowStatic() = default;
};
