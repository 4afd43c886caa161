// The chroma key page: how an object is mixed over the tracks below it
// (one of nine mix modes), the two thresholds of the keying modes, the
// object's video level, and the colour range of the "Colore" mode, taken
// from a rectangle drawn on the preview.
#pragma once

#include "effectpages/MonitorTools.h"
#include "effectpages/VideoFxBase.h"
#include "gui/controls/Fader.h"
#include "effectpages/VideoFramePtr.h"
#include "pictures/VideoFrame.h"

#include <memory>

// The colour range of the pixels inside a rectangle of a frame (top-down
// coordinates), 5 pixels in from each edge. `range` holds red, green and
// blue minimum and maximum; with `reset` it starts empty, otherwise the
// pixels widen it.
void ScanColourRange(IZQVideoFrame* frame, RECT rect, bool reset, int32_t range[6]);

class CEasyFxChromakeyPage : public CEasyFx_Base_VideoFx, public CTrackerOwnerListener {
public:
    CEasyFxChromakeyPage();
    ~CEasyFxChromakeyPage() override;

    // While shown, the page listens to the rectangles drawn on the video monitor.
    void SetActive(bool active) override;
    void QuadrangleChanged(CTrackerOwnerListenerAccu*, const TrackerQuad&, const TrackerQuad& now, int) override
    {
        OnKeyRectangle(QuadrangleBounds(now));
    }
    bool QuadrangleTracking(CTrackerOwnerListenerAccu*, int, const TrackerQuad&, TrackerQuad*) override { return true; }
    void TrackerOwnerGone() override { m_monitor.Forget(); }

    bool CreatePageControls() override;
    void GetToolTipText(CString& text, int controlId) override;
    void CreateSliderRows() override;
    void UpdateControls() override;
    void OnCopiedToObject(PlayListEntry* target) override;
    BOOL PreTranslateMessage(MSG* msg) override;

    // The index in the mode table of the object's mode, 0 when none is set.
    int GetModeIndex() const;
    void OnMixModeClicked();
    void OnPickKeyColour();
    void OnReset();
    // A rectangle drawn on the preview monitor (client coordinates; right
    // -1 for none): in the "Colore" mode the pixels inside it become the
    // key range. It ends the rectangle mode and commits.
    void OnKeyRectangle(RECT bounds);
    // The rectangle-drawing mode of the preview monitor.
    bool IsPickingKeyColour() const { return m_picking; }

    // The arrangement frame at the play cursor in the project's output format.
    virtual VideoFramePtr GetPreviewFrame(IZQVideoAllocator* allocator);

    CZQ_Fader& GetSlider(int which) { return which == 1 ? m_slider1 : m_slider2; }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void UpdateSliderValues();
    void UpdateSliderLabels();
    void OnSliderMoved();
    // The colour-range hint; true when answered with OK.
    bool AskColourRangeHint();
    void RedrawFrame();
    // The rectangle-drawing mode, here and on the monitor.
    void SetPicking(bool on);

    CZQ_Fader m_slider1;
    CZQ_Fader m_slider2;
    bool m_picking = false;
    CVideoMonitorTools m_monitor; // while shown
};
