// The skinned level meter: up to fourteen bars (channels), each with a
// level and a held peak. Dialogs feed it levels; its renderer turns them
// into bar lengths and draws them from two skin pictures, and a timer lets
// bars and peaks fall back smoothly ("recoil"). The progress bar is a meter
// of one channel (ProgressCtrl.h).
#pragma once

#include "gui/controls/DrawnControl.h"
#include "gui/controls/PeakMeterCtrlGUIBase.h"
#include "gui/core/CompositeControlTemplates.h"

// Style flags (the control base's flags word).
constexpr unsigned ZQP_FLG_NONE = 0x0;
constexpr unsigned ZQP_HORIZONTAL = 0x1;
constexpr unsigned ZQP_TIMED_RECOIL = 0x2;
constexpr unsigned ZQP_LOGARITHMIC = 0x4;
constexpr unsigned ZQP_REVERSE = 0x8;
constexpr unsigned ZQP_VOLTMETER = 0x10;
constexpr unsigned ZQP_TEVPEAK = 0x20;
constexpr unsigned ZQP_NEGATIVE = 0x40;
constexpr unsigned ZQP_DRAWPEAKMAX = 0x80;
constexpr unsigned ZQP_BITMAP_SIZE = 0x100;
constexpr unsigned ZQP_DRAWSEPARATION = 0x200;
constexpr unsigned ZQP_REDUCTION = 0x400;
constexpr unsigned ZQP_ANALOGFADING = 0x800;
constexpr unsigned ZQP_USE_ALPHABLENDING = 0x1000;
constexpr unsigned ZQP_GENERIC_GRAPHICS = 0x2000;
constexpr unsigned ZQP_NO_PROGRESS_FRAME = 0x4000;
constexpr unsigned ZQP_DRAWPEAKMAXDIB = 0x8000;
// The only generic type the renderer draws.
constexpr int ZQP_GENERIC_DEFAULT = 0x1;

constexpr DWORD ZQPM_OPT_SUBCLASS = 0x1;
constexpr DWORD ZQPM_OPT_CREATE = 0x2;
constexpr DWORD ZQPM_OPT_MOVEWINDOW = 0x4;
constexpr DWORD ZQPM_OPT_INIT = 0x20;
constexpr DWORD ZQPM_OPT_MAXCOLORS = 0x80;

constexpr UINT ZQP_TIMER_RECOIL = 71478;
constexpr UINT ZQP_RECOIL_PERIOD_MS = 80;

// The record Setup applies: the template's record, plus the threshold
// colours of the peak mark, which only code sets.
struct tagsZQPMDescription : tagsZQPeakMeterTemplate {
    const tagsZQPMMaxColor* maxColors = nullptr;
    int maxColorCount = 0;
};

// Level and peak of one channel, as stored (after the reduction and
// negative shifts, so from 0 to the range).
struct tagsZQPMBAR {
    float level = 0.0f;
    float peak = 0.0f;
};

class CZQ_PeakMeterCtrl : public CZQ_DrawnControl {
    DECLARE_DYNAMIC(CZQ_PeakMeterCtrl)
public:
    CZQ_PeakMeterCtrl();
    ~CZQ_PeakMeterCtrl() override;

    conceptual::Property<CZQ_PeakMeterCtrl, float, 3> DecibelFloor;
    conceptual::Property<CZQ_PeakMeterCtrl, float, 3> DecibelCeiling;
    conceptual::Property<CZQ_PeakMeterCtrl, int, 1> LowLevel;
    conceptual::Property<CZQ_PeakMeterCtrl, int, 1> HighLevel;
    conceptual::Property<CZQ_PeakMeterCtrl, float, 3> Range;
    conceptual::Property<CZQ_PeakMeterCtrl, const tagsZQPMBAR*, 3> BarValues;
    conceptual::Property<CZQ_PeakMeterCtrl, int, 3> ChannelCount;

    void CreateRenderer();
    void DestroyRenderer();
    CZQ_PeakMeterCtrlGUIBase* GetRenderer() const { return m_renderer; }

    // ---- set-up ----
    BOOL Setup(CWnd* parent, UINT id, const tagsZQPMDescription* description);
    void Init(float range, CZQ_DIB* unlitPicture, CZQ_DIB* litPicture, UINT flags, RECT placement, BOOL markSetUp);
    BOOL SetBitmap(int index, CZQ_DIB* picture, const RECT* placement);
    void SetGenericType(int type, const RECT* inner);
    void SetGenericOptions(const tagsZQGUIGenericOptions* options);
    void SetMaxColor(COLORREF colour, short thickness, short inset);
    void SetMaxColors(const tagsZQPMMaxColor* colours, int count);
    RECT SetMaxGaps(int left, int top, int right, int bottom);
    void SetBars(int count, int thickness, int gap, int offset, COLORREF separation);
    COLORREF SetSeparationColor(COLORREF colour);
    void SetHighLowPos(int headBuffer, int highPos, int lowPos, int highLevel, int lowLevel);
    void SetRecoilParameters(UINT levelDelay, UINT levelAcceleration, UINT peakDelay, UINT peakAcceleration);

    // ---- values ----
    void SetRangeSpan(float range);
    void SetDecibelRange(float floor, float ceiling);
    float SetLevel(float value, BOOL resetPeak, int channel, BOOL invalidate);
    float GetLevel(short channel) const;
    float GetPeak(short channel) const;
    int LevelToPixel(float level);
    void GetBarChangeRect(int channel, int newPos, int oldPos, RECT* rect);
    UINT GetTimerId() const { return m_timerId; }

    virtual float GetDecibelFloor() const { return m_floor; }
    virtual void SetDecibelFloor(float value) { m_floor = value; }
    virtual float GetDecibelCeiling() const { return m_ceiling; }
    virtual void SetDecibelCeiling(float value) { m_ceiling = value; }
    virtual int GetLowLevel() const { return m_lowLevel; }
    virtual int GetHighLevel() const { return m_highLevel; }
    virtual float GetRangeSpan() const { return m_range; }
    virtual void StoreRangeSpan(float value) { m_range = value; }
    virtual const tagsZQPMBAR* GetBarValues() const { return m_bars; }
    virtual void SetBarValues(const tagsZQPMBAR*) {}
    virtual int GetChannelCount() const { return m_channels; }
    virtual void SetChannelCount(int count) { m_channels = static_cast<short>(count); }

    void MarkSetUp() override;
    void DrawInto(CDC* dc) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnDrawerMouseEvent(const MouseEvent&) override {}
    void OnRenderSizeChanged() override;
    void OnTimer(UINT id);

private:
    bool IsChannel(int channel) const { return channel >= 0 && channel < m_channels; }
    void SetPeak(int channel, float peak);
    void InvalidateAll();
    void InvalidateBar(const RECT& rect);

    CZQ_PeakMeterCtrl* m_owner = nullptr;
    float m_range = 1.0f;
    int m_highLevel = -10;
    int m_lowLevel = -70;
    float m_floor = -50.0f;
    float m_ceiling = 0.0f;
    short m_channels = 1;
    UINT m_timerId = ~0u;
    unsigned m_levelFallStart = 0;
    unsigned m_levelDelay = 80;
    unsigned m_levelAcceleration = 1000;
    unsigned m_peakFallStart = 0;
    unsigned m_peakDelay = 0;
    unsigned m_peakAcceleration = 0;
    tagsZQPMBAR m_bars[ZQP_MAX_BARS] = {};
    CZQ_PeakMeterCtrlGUIBase* m_renderer = nullptr;
};
