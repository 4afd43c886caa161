// The level meter of the owner-drawn set: a bar cut from a lit skin picture
// over a dark one (vertical or horizontal, from either end or the centre,
// linear or in decibels, with an optional hold that falls back), or an
// analog meter whose needle is a line over the background with a peak hold
// that falls back at a fixed rate.
#pragma once

#include "pictures/DIB.h"
#include "platform/mfc/StandardControls.h"

#include <cstdint>

// Flags of ZJ_PeakMeterCtrl::SetBitmaps.
constexpr DWORD ZJPM_HORIZONTAL = 0x1;
constexpr DWORD ZJPM_HOLD = 0x2; // levels only raise the bar; a timer lowers it
constexpr DWORD ZJPM_DECIBEL = 0x4;
constexpr DWORD ZJPM_REVERSED = 0x8; // from the top, or from the right
constexpr DWORD ZJPM_NEEDLE = 0x10;  // analog meter: the other bits but 0x20 and 0x40 do nothing
constexpr DWORD ZJPM_HIGH_QUALITY = 0x20;
constexpr DWORD ZJPM_STEPS_AT_LEAST_ZERO = 0x40;
constexpr DWORD ZJPM_CENTRED = 0x100;

constexpr UINT ZJPM_TIMER = 1;
constexpr UINT ZJPM_HOLD_INTERVAL = 80;
constexpr UINT ZJPM_NEEDLE_INTERVAL = 50;
constexpr int ZJPM_NEEDLE_POSITIONS = 256;
constexpr float ZJPM_DECIBEL_FLOOR = -50.0f;

class ZJ_PeakMeterCtrl : public CStatic {
public:
    ZJ_PeakMeterCtrl();
    ~ZJ_PeakMeterCtrl() override;

    void SetBitmaps(float maximum, const CDIB* backgroundPicture, const CDIB* meterPicture, DWORD flags, int left,
                    int top, int right, int bottom, int spare, int outerEndY, int innerEndX, int innerTopY);
    void SetLevel(float level);
    int LevelToPixels(float level) const;
    RECT GetChangedRect(int old) const;
    // The needle position a level shows, 0 (-90 dB) .. 256 (0 dB).
    int NeedleIndex(float value) const;

    int GetBar() const { return m_bar; }
    int GetLength() const { return m_length; }
    int GetHeldPosition() const { return m_heldPosition; }
    POINT GetOuterPoint(int index) const { return {m_outerX[index], m_outerY[index]}; }
    POINT GetInnerPoint(int index) const { return {m_innerX[index], m_innerY[index]}; }

    // Quantisation of the level; -1 or 0: none.
    float m_steps = -1.0f;

protected:
    void OnPaint();
    void OnTimer(UINT_PTR id);
    void OnDestroy();
    void OnSize(UINT type, int cx, int cy);

    DECLARE_MESSAGE_MAP()

private:
    void SetupNeedle(int l, int t, int r, int b, int outerEndY, int innerEndX, int innerTopY);
    void DrawNeedle(CDC& dc);
    void DrawBars(CDC& dc, const RECT& invalid);
    void DrawPart(CDC& dc, const CDIB& picture, const RECT& part);
    float Quantised(float value) const;

    bool m_needle = false;
    bool m_reversed = false;
    bool m_decibel = false;
    bool m_horizontal = false;
    bool m_hold = false;
    bool m_highQuality = false;
    bool m_centred = false;
    float m_maximum = 1.0f;
    int m_length = 1;
    int m_bar = 0;
    float m_decibelFloor = ZJPM_DECIBEL_FLOOR;
    float m_decibelTop = 0.0f;
    RECT m_meterRect{0, 0, 0, 0};
    float m_reference = 0.0f;
    int16_t m_innerX[ZJPM_NEEDLE_POSITIONS] = {};
    int16_t m_innerY[ZJPM_NEEDLE_POSITIONS] = {};
    int16_t m_outerX[ZJPM_NEEDLE_POSITIONS] = {};
    int16_t m_outerY[ZJPM_NEEDLE_POSITIONS] = {};
    int m_heldPosition = 0;
    float m_needleValue = 0.0f;
    UINT_PTR m_timer = static_cast<UINT_PTR>(-1);
    CDIB m_background, m_meter;
};
