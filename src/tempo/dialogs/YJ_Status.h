// A static control that shows a status text with a progress bar over it.
// The bar is drawn in NOT-XOR mode so the text under it stays readable, and
// a growing position draws only the new columns.
#pragma once

#include "platform/mfc/StandardControls.h"

#include <cstdint>

class CFont;

// Flags bit: draw only the added part of the bar when the position grows.
constexpr uint32_t kStatusIncremental = 0x1;

class YJ_Status : public CStatic {
public:
    YJ_Status();

    bool SetRange(int a, int b);
    // A negative mark means none.
    bool SetPos(int position, int mark = -1);
    bool SetText(const char* text);
    bool SetFont(CFont* font);
    void Reset();

    int rangeMin = 0;
    int rangeMax = 100;
    int position = 0;
    int mark = -1;
    int previousPosition = 0;
    int lastDrawnColumn = kNothingDrawn;
    COLORREF textColour = 0xFF0000;
    COLORREF barColour = 0xFF0000;
    COLORREF backgroundColour = 0xE0E0E0;
    CFont* font = nullptr;
    uint32_t flags = kStatusIncremental;

    static constexpr int kNothingDrawn = INT32_MIN;

protected:
    BOOL OnEraseBkgnd(CDC* dc);
    void OnPaint();

private:
    int Clamped(int v) const;
    int Column(int v, const RECT& client) const;
    void DrawText(CDC& dc, const RECT& client);
    void DrawBar(CDC& dc, const RECT& client, bool full);

    DECLARE_MESSAGE_MAP()
};
