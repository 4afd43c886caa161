// The timeline control: a small skinned child dialog an effect page places
// inside itself to edit the time-dependent settings of its object. It holds
// the marker strip, the key-frame buttons (set, delete, previous, next),
// the reset button and a zoom fader under the strip, and tells its
// listeners what the user does.
#pragma once

#include "effectpages/TimeLineMarkerCtrl.h"
#include "gui/controls/Fader.h"
#include "shell/PakoToolTip.h"
#include "gui/dialogs/BeautyDialogDesigner.h"
#include "gui/dialogs/PakoBeautyDialog.h"

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

// The dialog and its controls.
constexpr UINT IDD_TIMELINE_CTRL = 6871;
constexpr UINT IDC_TL_SET_KEYFRAME = 6888;
constexpr UINT IDC_TL_DELETE_KEYFRAME = 6889;
constexpr UINT IDC_TL_PREV_KEYFRAME = 6890;
constexpr UINT IDC_TL_NEXT_KEYFRAME = 6891;
constexpr UINT IDC_TL_DELETE_ALL = 402;
constexpr UINT IDC_TL_ZOOM_FULL = 405;
constexpr UINT IDC_TL_ZOOM_IN = 406;
constexpr UINT IDC_TL_ZOOM_OUT = 407;
constexpr UINT IDC_TL_EDIT_MODE = 7031;
constexpr UINT IDC_TL_PREVIEW_MODE = 8064;
constexpr UINT IDC_TL_FADER = 8688;

// Timeline style bits.
constexpr uint32_t TLC_STRIP_A = 0x01;
constexpr uint32_t TLC_STRIP_B = 0x02;
constexpr uint32_t TLC_KEYFRAME_BUTTONS = 0x04;
constexpr uint32_t TLC_RANGE_BACKGROUND = 0x08;
constexpr uint32_t TLC_MARKER_CLICK_KEEPS_CURSOR = 0x20;
constexpr uint32_t TLC_ZOOM_CONTROLS = 0x40;
constexpr uint32_t TLC_TIME_GRID = 0x80;
constexpr uint32_t TLC_CURSOR_LINE = 0x100;
constexpr uint32_t TLC_DEFAULT_STYLE = 0x07;

// The strip's style for a timeline style.
uint32_t MarkerStripStyle(uint32_t timelineStyle);
// The layout's child-window variant at a width: 0 and 1 (narrower than 450
// pixels) with the key-frame buttons, 3 with the zoom controls alone, else 2.
int TimeLineLayoutVariant(uint32_t timelineStyle, int width);
// A tooltip text with a line break for the first blank after every 40
// characters of a line, cut to 255 characters.
std::string WrapToolTipText(const char* text);

// Slot six of the original interface is never sent and left out.
class CTimeLineCtrlListener {
public:
    virtual ~CTimeLineCtrlListener() = default;
    virtual bool OnKeyframeSet(int32_t time) = 0;
    virtual bool OnKeyframesDeleted(int32_t time) = 0;
    virtual bool OnCursorMoving(int32_t time) = 0;
    virtual bool OnCursorSet(int32_t time) = 0;
    virtual void OnDeleteAll() = 0;
    virtual void OnMarkerDragEnd() = 0;
    virtual void OnMarkersMoving(int32_t a, int32_t b) = 0;
    virtual void OnZoomChanged(double visibleFraction, double scrollPosition) = 0;
};

class CTimeLineCtrl : public CZQPako_BeautyDialog,
                      public CZQ_BeautyDialogDesignerListener,
                      public CTimeLineMarkerCtrlOwner {
public:
    CTimeLineCtrl();
    ~CTimeLineCtrl() override;

    // Before the window is created, so that the strip gets its style.
    void SetStyle(uint32_t style);
    uint32_t GetStyle() const { return m_style; }
    // Takes the range object over; the one held so far is deleted.
    void SetRangeObject(std::unique_ptr<IRangeObject> range);
    IRangeObject* GetRangeObject() const { return m_range.get(); }
    bool AddRow(const CTimeLineMarkerCtrl::Row& row, int32_t height);
    // Listeners are not owned and must outlive the control.
    void AddListener(CTimeLineCtrlListener* listener) { m_listeners.insert(listener); }
    void SetControlsHidden(bool hidden);
    // Lays the strip out again when the object's range changed.
    void UpdateFromObject();
    void Refresh();
    void RedrawCursor() { m_strip.RedrawCursor(); }
    CTimeLineMarkerCtrl& GetStrip() { return m_strip; }
    // The window the buttons' tips show in; null before the dialog exists.
    CZQ_ToolTip* GetToolTip() const { return m_toolTip.get(); }
    // The keys Home, End, Left and Right move the play cursor.
    bool HandleKey(UINT virtualKey);
    // The fader's thumb width and position changed.
    void OnZoomFader(double visibleFraction, double scrollPosition);

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // ---- the strip's notifications ----
    void OnStripMarkerClicked(int32_t time) override;
    void OnStripCursorMoving(int32_t time) override;
    void OnStripCursorSet(int32_t time) override;
    void OnStripMarkersMoving(int32_t a, int32_t b) override;
    void OnStripMarkerDragEnd() override;

    // ---- the designer ----
    void OnDialogSectionRead(CZQ_Sender*, tagsZQBDDDialogDesc* desc, CZQIniFileReader*) override;
    void OnCreateUnknownControl(CZQ_Sender*, const std::string& name, const RECT&, bool, CWnd** object) override;
    void OnSetupUnknownControl(CZQ_Sender*, const std::string& name, const std::string& templateName, const RECT& rect,
                               bool, HWND* window, int* id, CZQControlTemplateCacheEntry* file) override;
    bool OnToolTipNeedText(CZQ_Sender*, UINT controlId, void* notification, LRESULT*) override;

private:
    template <class Call>
    void Tell(Call&& call)
    {
        for (CTimeLineCtrlListener* l : m_listeners)
            call(*l);
    }
    void EnableRangeControls();
    void ShowItem(UINT id, int show);
    void ApplyStripBackground();
    void SizeFaderThumb();

    std::unique_ptr<IRangeObject> m_range;
    std::array<int32_t, 4> m_lastRange{};
    bool m_hidden = true;
    uint32_t m_style = TLC_DEFAULT_STYLE;
    std::string m_templateName;
    int m_faderMaximum = 100;
    CTimeLineMarkerCtrl m_strip;
    CZQ_Fader m_fader;
    std::set<CTimeLineCtrlListener*> m_listeners;
    std::unique_ptr<CZQPako_ToolTip> m_toolTip;
    char m_toolText[256] = {};
};
