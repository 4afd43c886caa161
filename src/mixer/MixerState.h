// The state the whole mixer console shares: the shown project and window,
// the draw scale while a window paints, the auto-repeat and double-click
// bookkeeping, the pens, colours and font slots the painters use.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/user/UserTypes.h"

#include <cstdint>

struct NSMBitmap;
struct NSMControl;
struct ProjektInfo;

constexpr int kMixerPenCount = 17;
constexpr int kMixerFontSlots = 15;
// The knob strips of the skin, by their tag 1 to 6 (slot 0 stays empty).
constexpr int kKnobBitmapSlots = 7;
// The painters' pens by index (2, 4 and 6 stay empty).
constexpr int kPenBlack = 0;
constexpr int kPenDarkEdge = 1;
constexpr int kPenLightEdge = 3;
constexpr int kPenRed = 5; // focus and highlight
constexpr int kPenSelected = 7;
constexpr int kPenSelectedInverted = 8;
constexpr int kPenCurrentInverted = 9; // also the hatched marks
constexpr int kPenCurrent = 10;
// The two pens of the knob marks, which the skin's colours re-make.
constexpr int kKnobMarkPen = 11;
constexpr int kKnobMarkDefaultPen = 12;
constexpr int kPenSecondPointer = 13;
constexpr int kPenGreen = 16;

// The skin colours of the [dialog] section of mixer.ini.
struct MixerColours {
    COLORREF auxBackground1, delayBackground1, eqBackground1, panBackground1, volumeBackground1, rightBackground1;
    COLORREF auxBackground2, delayBackground2, eqBackground2, panBackground2, volumeBackground2, rightBackground2;
    COLORREF value;
    COLORREF grayedPeak;
    COLORREF activeSnapshotText;
    COLORREF knobMark;
    COLORREF knobMarkDefault;
    int32_t zoomedFaderScale;
    int32_t knobMarkPenWidth;
};

// A held control that repeats: the window's auto-repeat timing.
struct MixerRepeatState {
    UINT_PTR timer;
    UINT_PTR pendingRequest; // a repeat timer id the control library asked for
    int32_t count;
    NSMControl* control;
    POINT pointer;
};

struct MixerState {
    ProjektInfo* shownProject;
    HWND window; // the open mixer window, null while closed
    NSMControl* activeRoot;
    double drawScaleX, drawScaleY; // 1.0 outside painting
    int32_t nestingDepth;
    MixerRepeatState repeat;
    uint32_t lastLeftClick, lastRightClick; // ms
    int32_t rememberedStripCount;
    HPEN pens[kMixerPenCount];
    MixerColours colours;
    int32_t fontHeights[kMixerFontSlots];
    HFONT fonts[kMixerFontSlots];
    double fontScale; // the scale the fonts were made for; -1: none
    NSMBitmap* knobBitmaps[kKnobBitmapSlots];
    int32_t scratchWidth, scratchHeight; // the memory bitmap each paint makes
    int32_t offsetX, offsetY;            // added to every box of the skin file
    bool sizeMoveInProgress;             // the user drags the window's frame or caption
};

MixerState& GetMixerState();

// The state as the console starts: cleared, with the default colours,
// font heights and scratch size, and the pens made.
void InitMixerState();
// Deletes the pens and the font objects.
void FreeMixerState();

// The mixer's warning box: the text formatted into at most 128
// characters, without owner and caption. Answers 0.
int MixerMessageBox(const char* format, ...);
