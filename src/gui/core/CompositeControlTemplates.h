// Template records of faders, peak meters, knobs, colour wheels, spin
// buttons, scroll bars, rich edits, date-time controls and the colour
// table, read from control-template files (ControlTemplate.h). Every record
// here is copied whole when a template inherits.
#pragma once

#include "gui/core/ControlTemplate.h"

struct tagsZQScrollBarPart : tagsZQSubControl {
    RECT windowRect{};
    RECT offset{};
};

// ---- fader ---------------------------------------------------------------------------------
constexpr DWORD ZQF_OPT_PREGENERIC = 0x10;
constexpr DWORD ZQF_OPT_PREGENERICSTRUCT = 0x20;
constexpr DWORD ZQF_OPT_BKGDIB = 0x100;
constexpr DWORD ZQF_OPT_BKGDEF = 0x200;
constexpr DWORD ZQF_OPT_THUMBDIB = 0x400;
constexpr DWORD ZQF_OPT_THUMBDEF = 0x800;
constexpr DWORD ZQF_OPT_THUMBDIS = 0x1000;
constexpr DWORD ZQF_OPT_THUMBMARGINS = 0x2000;
constexpr DWORD ZQF_OPT_PREGENERICSTRUCT_THUMB = 0x4000;
constexpr DWORD ZQF_OPT_POSITIONINDICATORDIB = 0x8000;
constexpr DWORD ZQF_OPT_PREGENERICSTRUCT_INDICATOR = 0x10000;
constexpr DWORD ZQF_OPT_THUMBAREAS = 0x20000;
constexpr DWORD ZQF_OPT_MINTHUMBSIZE = 0x40000;

struct tagsZQFaderTemplate : tagsZQTemplateRecord {
    DWORD options = 0;
    DWORD style = 0;
    RECT windowRect{};
    DWORD styleEx = 0;
    DWORD flags = 0; // ZQF_*
    int32_t initValues[4] = {};
    RECT genericOffset{};
    DWORD genericType = 0;
    tagsZQGUIGenericOptions genericBackground = tagsZQBDLGCaptionFont::DefaultGenericOptions();
    int32_t rangeMinimum = 0;
    int32_t rangeMaximum = 0;
    CZQ_DIB* backgroundDib = nullptr;
    RECT backgroundPlacement{};
    CZQ_DIB* backgroundDefaultDib = nullptr;
    RECT backgroundDefaultPlacement{};
    CZQ_DIB* thumbDib = nullptr;
    RECT thumbPlacement{};
    CZQ_DIB* thumbDefaultDib = nullptr;
    RECT thumbDefaultPlacement{};
    CZQ_DIB* thumbDisabledDib = nullptr;
    RECT thumbDisabledPlacement{};
    RECT thumbMargins{};
    RECT thumbAreas{};
    int32_t minThumbSize = 0;
    tagsZQGUIGenericOptions genericThumb = tagsZQBDLGCaptionFont::DefaultGenericOptions();
    CZQ_DIB* positionIndicatorDib = nullptr;
    RECT positionIndicatorPlacement{};
    tagsZQGUIGenericOptions genericIndicator = tagsZQBDLGCaptionFont::DefaultGenericOptions();
};
bool ReadFaderTemplate(CZQIniFileReader* reader, const char* section, tagsZQFaderTemplate* record,
                       CZQControlTemplateCacheEntry* entry);

// ---- peak meter ----------------------------------------------------------------------------
constexpr DWORD ZQPM_OPT_PREGENERIC = 0x8;
constexpr DWORD ZQPM_OPT_PREGENERICSTRUCT = 0x10;
constexpr DWORD ZQPM_OPT_MAXCOLOR = 0x40;
constexpr DWORD ZQPM_OPT_MAXGAPS = 0x100;
constexpr DWORD ZQPM_OPT_SETBARS = 0x200;
constexpr DWORD ZQPM_OPT_HIGHLOWPOS = 0x400;
constexpr DWORD ZQPM_OPT_RECOILPARAMETERS = 0x800;

struct tagsZQPeakMeterTemplate : tagsZQTemplateRecord {
    DWORD options = 0;
    DWORD style = 0;
    RECT windowRect{};
    DWORD flags = 0; // ZQP_*
    float range = 0.0f;
    CZQ_DIB* backgroundDib = nullptr;
    CZQ_DIB* ledDib = nullptr;
    RECT placement{};
    RECT genericOffset{};
    DWORD genericType = 0;
    tagsZQGUIGenericOptions genericStruct = tagsZQBDLGCaptionFont::DefaultGenericOptions();
    COLORREF maxColor = 0;
    int16_t maxThickness = 0;
    int16_t maxGap = 0;
    int32_t reserved[2] = {};
    RECT maxDeflate{};
    int32_t barCount = 0, barThickness = 0, barDistance = 0, barOffset = 0;
    COLORREF barSeparationColor = 0;
    int32_t headBuffer = 0, highPos = 0, lowPos = 0, highLevel = 0, lowLevel = 0;
    int32_t recoilDelayLevel = 0, recoilAccelerationLevel = 0, recoilDelayPeak = 0, recoilAccelerationPeak = 0;
};
bool ReadPeakMeterTemplate(CZQIniFileReader* reader, const char* section, tagsZQPeakMeterTemplate* record,
                           CZQControlTemplateCacheEntry* entry);

// ---- knob ------------------------------------------------------------------------------------
constexpr DWORD ZQK_OPT_INIT = 0x8;
constexpr DWORD ZQK_OPT_KNOBCOLOR = 0x10;
constexpr DWORD ZQK_OPT_NEEDLEREDUCTION = 0x20;
constexpr DWORD ZQK_OPT_POSITIONINDICATORDIB = 0x40;
constexpr DWORD ZQK_OPT_KNOBDIB = 0x80;
constexpr DWORD ZQK_OPT_PIVOTPOINT = 0x100;

struct tagsZQKnobTemplate : tagsZQTemplateRecord {
    DWORD options = 0;
    DWORD style = 0;
    RECT windowRect{};
    DWORD flags = 0; // ZQK_*
    int32_t reserved = 0;
    POINT pivotPoint{};
    int32_t initValues[3] = {100, 0, 50};
    CZQ_DIB* backgroundDib = nullptr;
    CZQ_DIB* positionIndicatorDib = nullptr;
    int32_t reserved2 = 0;
    RECT placement{};
    RECT positionIndicatorPlacement{};
    RECT knobPlacement{};
    COLORREF colorPen = 0;
    COLORREF colorDefault = 0;
    int32_t needleReduction = 0;
};
bool ReadKnobTemplate(CZQIniFileReader* reader, const char* section, tagsZQKnobTemplate* record,
                      CZQControlTemplateCacheEntry* entry);

// ---- colour wheel ---------------------------------------------------------------------------
constexpr DWORD ZQCW_OPT_INIT = 0x4;
constexpr DWORD ZQCW_OPT_RETICLE_GRAPHICS = 0x10;
constexpr DWORD ZQCW_OPT_BACKGROUND_COLOR = 0x20;
constexpr DWORD ZQCW_OPT_LINE_COLOR = 0x40;
constexpr DWORD ZQCW_OPT_RETICLE_OFFSET = 0x80;
constexpr DWORD ZQCW_OPT_SET_L_VALUE = 0x100;

struct tagsZQColorWheelTemplate : tagsZQTemplateRecord {
    CZQ_DIB* backgroundDib = nullptr;
    COLORREF backgroundColor = 0;
    DWORD options = 0;
    DWORD flags = 0; // ZQCW_FLG_*
    int32_t reserved[4] = {};
    RECT reticlePlacement{};
    int32_t reserved2 = 0;
    COLORREF lineColor = 0;
    int32_t reticleOffset = 0;
    float lValue = 1.0f;
};
bool ReadColorWheelTemplate(CZQIniFileReader* reader, const char* section, tagsZQColorWheelTemplate* record,
                            CZQControlTemplateCacheEntry* entry);

// ---- spin button: up-default, down-default, up-pressed, down-pressed,
// up-highlighted, down-highlighted ---------------------------------------------------------------
constexpr DWORD ZQSP_OPT_SETDIBS = 0x20;

struct tagsZQSpinButtonTemplate : tagsZQTemplateRecord {
    DWORD options = 0;
    DWORD style = 0;
    RECT windowRect{};
    DWORD flags = 0; // ZQSP_FLAG_*
    RECT correction{};
    CZQ_DIB* dibs[6] = {};
    RECT placements[6] = {};
    RECT borders[6] = {};
};
bool ReadSpinButtonTemplate(CZQIniFileReader* reader, const char* section, tagsZQSpinButtonTemplate* record,
                            CZQControlTemplateCacheEntry* entry);

// ---- scroll bar ------------------------------------------------------------------------------
constexpr DWORD ZQSB_OPT_INIT = 0x8;
constexpr DWORD ZQSB_OPT_BUTTONLESS = 0x20;
constexpr DWORD ZQSB_OPT_BUTTONMORE = 0x40;
constexpr DWORD ZQSB_OPT_FADERSCROLL = 0x80;
constexpr DWORD ZQSB_OPT_STATICLESS = 0x100;
constexpr DWORD ZQSB_OPT_STATICMORE = 0x100; // the same bit as ZQSB_OPT_STATICLESS
constexpr DWORD ZQSB_FLAG_HORIZONTAL = 0x8;
constexpr DWORD ZQSB_FLAG_VERTICAL = 0x10;

struct tagsZQScrollBarTemplate : tagsZQTemplateRecord {
    DWORD options = 0;
    DWORD style = 0;
    RECT windowRect{};
    DWORD flags = 0; // ZQSB_FLAG_*
    tagsZQScrollBarPart buttonLess;
    tagsZQScrollBarPart buttonMore;
    tagsZQScrollBarPart faderScroll;
    tagsZQScrollBarPart staticLess;
    tagsZQScrollBarPart staticMore;
};
bool ReadScrollBarTemplate(CZQIniFileReader* reader, const char* section, tagsZQScrollBarTemplate* record,
                           CZQControlTemplateCacheEntry* entry);

// ---- rich edit -----------------------------------------------------------------------------------
constexpr DWORD ZQRE_OPT_INIT = 0x8;
constexpr DWORD ZQRE_OPT_ZQSCROLLBARH = 0x20;
constexpr DWORD ZQRE_OPT_ZQSCROLLBARV = 0x40;
constexpr DWORD ZQRE_OPT_BACKGROUNDCOLOR = 0x80;

struct tagsZQRichEditTemplate : tagsZQTemplateRecord {
    DWORD options = 0;
    DWORD style = 0;
    RECT windowRect{};
    DWORD flags = 0; // ZQRE_FLAG_*
    COLORREF colorBackground = 0;
    SIZE scrollBarSize{};
    tagsZQSubControl scrollBarH;
    tagsZQSubControl scrollBarV;
};
bool ReadRichEditTemplate(CZQIniFileReader* reader, const char* section, tagsZQRichEditTemplate* record,
                          CZQControlTemplateCacheEntry* entry);

// ---- date-time control ---------------------------------------------------------------------------
constexpr DWORD ZQDTC_OPTION_INIT = 0x8;
constexpr DWORD ZQDTC_OPTION_SETFONT = 0x10;
constexpr DWORD ZQDTC_OPTION_BACKGROUND = 0x20;
constexpr DWORD ZQDTC_OPTION_NONCLIENTEDGE = 0x40;

struct tagsZQDateTimeTemplate : tagsZQTemplateRecord {
    DWORD options = 0;
    RECT windowRect{0, 0, 10, 10};
    void* parentWindow = nullptr; // set by the code that creates the control
    int32_t controlId = 101;
    int32_t reserved[2] = {};
    DWORD flags = 0; // ZQDTC_FLAG_*
    tagsZQTemplateRecord* dropDownTemplate = nullptr;
    tagsZQTemplateRecord* spinTemplate = nullptr;
    LOGFONT font{};
    CZQ_DIB* backgroundDib = nullptr;
    tagsZQGUIGenericOptions background = tagsZQBDLGCaptionFont::DefaultGenericOptions();
    RECT nonClientEdge{};
};
bool ReadDateTimeTemplate(CZQIniFileReader* reader, const char* section, tagsZQDateTimeTemplate* record,
                          CZQControlTemplateCacheEntry* entry);

// ---- colour table ------------------------------------------------------------------------------
constexpr DWORD ZQFTC_OPTION_INIT = 0x8;

struct tagsZQFarbTafelTemplate : tagsZQTemplateRecord {
    DWORD options = 0;
    RECT windowRect{0, 0, 10, 10};
    void* parentWindow = nullptr;
    int32_t controlId = 101;
    int32_t reserved[2] = {};
    CZQ_DIB* backgroundDib = nullptr;
    RECT placement{};
    DWORD flags = 0; // ZQFTC_FLAG_*
};
// Always true: a missing base leaves the template with its own values.
bool ReadFarbTafelTemplate(CZQIniFileReader* reader, const char* section, tagsZQFarbTafelTemplate* record,
                           CZQControlTemplateCacheEntry* entry);
