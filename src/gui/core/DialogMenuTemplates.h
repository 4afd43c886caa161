// Template records of the skinned dialog ("CZQ_BeautyDialog"), the skinned
// menu ("CZQ_Menu", also embedded in combo-box templates) and the tree-list
// view, whose template is read on demand into a record of the caller's.
#pragma once

#include "gui/core/ControlTemplate.h"

// ---- the skinned dialog -----------------------------------------------------------------
constexpr DWORD ZQBDLG_OPT_MOVEWINDOW = 0x1;
constexpr DWORD ZQBDLG_OPT_PREINITGENERIC = 0x2;
constexpr DWORD ZQBDLG_OPT_INIT = 0x4;
constexpr DWORD ZQBDLG_OPT_BACKGROUNDDIB = 0x8;
constexpr DWORD ZQBDLG_OPT_CAPTIONFONT = 0x10;
constexpr DWORD ZQBDLG_OPT_CAPTIONBARHEIGHT = 0x20;
constexpr DWORD ZQBDLG_OPT_REGIONDIB = 0x40;
constexpr DWORD ZQBDLG_OPT_REGIONCORNERS = 0x80;
constexpr DWORD ZQBDLG_OPT_REGIONPOINTS = 0x100;
constexpr DWORD ZQBDLG_OPT_DARKEN_SURFACE = 0x400;

struct tagsZQBDLGTemplate : tagsZQTemplateRecord {
    DWORD options = 0;
    RECT windowRect{};
    tagsZQGUIGenericOptions backgroundOptions = tagsZQBDLGCaptionFont::DefaultGenericOptions();
    DWORD flags = 0; // ZQBDLG_FLG_*
    COLORREF backgroundColor = 0;
    CZQ_DIB* backgroundDib = nullptr;
    RECT backgroundPlacement{};
    tagsZQBDLGCaptionFont captionFont;
    int32_t captionBarHeight = 0;
    CZQ_DIB* regionDib = nullptr;
    tagsZQGUIGenericOptions regionOptions = tagsZQBDLGCaptionFont::DefaultGenericOptions();
    int32_t regionCornerWidth = 0;
    int32_t regionCornerHeight = 0;
    RegionPointList regionPoints;
    // The darkening of the owner while the dialog runs.
    int32_t blendInDuration = 600;
    int32_t blendInDelay = 0;
    int32_t blendOutDuration = 200;
    int32_t blendOutDelay = 0;
    BYTE targetAlpha = 127;
    COLORREF blendColor = RGB(10, 10, 10);
};
bool ReadDialogTemplate(CZQIniFileReader* reader, const char* section, tagsZQBDLGTemplate* record,
                        CZQControlTemplateCacheEntry* entry);

// ---- the skinned menu -----------------------------------------------------------------------
constexpr DWORD ZQM_FLG_OWNERDRAW = 0x1;
constexpr DWORD ZQM_FLG_CUSTOMBKGND = 0x10;

struct tagsZQMenuTemplate : tagsZQTemplateRecord {
    int32_t itemSpacing = 5; // the menu control's own values
    int32_t itemIndent = 10;
    int32_t textHeight = 11;
    int32_t selTextHeight = 11;
    COLORREF textColor = 0;
    COLORREF selTextColor = 0;
    COLORREF grayColor = RGB(128, 128, 128);
    COLORREF selBkgColor = RGB(0, 48, 0);
    COLORREF bkgColor = RGB(0, 48, 0);
    COLORREF headColor = RGB(0, 48, 0);
    COLORREF headTextColor = 0;
    COLORREF headULColor = 0;
    COLORREF defaultItemColor = 0;
    COLORREF selDefaultItemColor = 0;
    LOGFONT font{};
    LOGFONT fontSelected{};
    LOGFONT fontHeadline{};
    LOGFONT fontDefault{};
    RECT itemMargins{};
    DWORD options = 0; // ZQM_OPT_*
    DWORD flags = ZQM_FLG_OWNERDRAW | ZQM_FLG_CUSTOMBKGND;
};
// Reads every key with the current value as default (keys under "prefix."
// when a prefix is given); always true.
bool ReadMenuTemplate(CZQIniFileReader* reader, const char* section, const char* prefix, tagsZQMenuTemplate* record);

// ---- the tree-list view ------------------------------------------------------------------------
constexpr DWORD ZQTV_ENABLEKEYBOARD = 0x1000;
constexpr DWORD ZQTV_VARIABLEITEMHEIGHT = 0x10000;
constexpr DWORD ZQTV_MULTISELECT_MOUSE = 0x40000;
constexpr DWORD ZQTV_DYNAMIC_WINCONTROLS = 0x100000;
constexpr DWORD ZQTVX_CUSTOM_WINCONTROLS = 0x4;

// Mask bits: which groups the template set.
constexpr DWORD ZQTLC_MASK_FLAGS = 0x1;
constexpr DWORD ZQTLC_MASK_COLORS = 0x2;
constexpr DWORD ZQTLC_MASK_FONT = 0x4;
constexpr DWORD ZQTLC_MASK_PLACEMENT = 0x8;
constexpr DWORD ZQTLC_MASK_PARENTBUTTONS = 0x10;
constexpr DWORD ZQTLC_MASK_AREAS = 0x20;
constexpr DWORD ZQTLC_MASK_MINIMUMSIZE = 0x40;
constexpr DWORD ZQTLC_MASK_HEADER = 0x80;
constexpr DWORD ZQTLC_MASK_HEADERCOLORS = 0x100;
constexpr DWORD ZQTLC_MASK_HEADERFONT = 0x200;
constexpr DWORD ZQTLC_MASK_EXTENDEDFLAGS = 0x400;
constexpr DWORD ZQTLC_MASK_DYNAMICSCROLL = 0x800;
constexpr DWORD ZQTLC_MASK_FADERFLAGS = 0x1000;
constexpr DWORD ZQTLC_MASK_FOREGROUNDCORNERS = 0x2000;
constexpr DWORD ZQTLC_MASK_BIGICONSIZE = 0x4000;
constexpr DWORD ZQTLC_MASK_ITEMHEIGHT = 0x8000;
constexpr DWORD ZQTLC_MASK_CHILDINDENT = 0x10000;

struct tagsZQTLCViewTemplate : tagsZQTemplateRecord {
    DWORD mask = 0;
    DWORD treeFlagsToAdd = 0;
    DWORD treeFlagsToRemove = 0;
    // Colours are -1 until the template gives them: the view keeps its own.
    static constexpr COLORREF kNotGiven = 0xFFFFFFFF;
    COLORREF textColor = kNotGiven, backgroundColor = kNotGiven, cmtColor = kNotGiven;
    COLORREF selectedBkgColor = kNotGiven, selectedTextColor = kNotGiven, selectedPassiveColor = kNotGiven;
    COLORREF alternativeTextColor = kNotGiven, alternativeBkgColor = kNotGiven;
    COLORREF lineColor = kNotGiven, frameColor = kNotGiven, frameShadowColor = kNotGiven;
    COLORREF selectedTextBkgColor = kNotGiven, dotFrameColor = kNotGiven, inactiveTextColor = kNotGiven;
    LOGFONT font{};
    CZQ_DIB* standardDib = nullptr;
    CZQ_DIB* pressedDib = nullptr;
    CZQ_DIB* hiliteDib = nullptr;
    RECT placement{};
    tagsZQGUIGenericOptions* background = nullptr; // the caller's
    CZQ_DIB* parentButtonsDib = nullptr;
    RECT placementParentClosed{};
    RECT placementParentOpened{};
    RECT client{};
    RECT treeList{};
    RECT headerArea{};
    RECT vScroll{}, fadeUp{}, fadeDown{}, hScroll{}, fadeLeft{}, fadeRight{}, foregroundClip{};
    SIZE minimumMainSize{};
    CZQ_DIB* headerDib = nullptr;
    RECT headerPlacement{};
    RECT headerBorders{};
    DWORD headerTextFlags = 0;
    int32_t headerStates = 0, headerMouseOverState = -1, headerPressedState = -1; // -1: none
    COLORREF headerTextColor = kNotGiven, headerDividerColor = kNotGiven;
    LOGFONT headerFont{};
    DWORD extendedFlagsToAdd = 0;
    DWORD extendedFlagsToRemove = 0;
    tagsZQTemplateRecord* dynamicHScroll = nullptr;
    tagsZQTemplateRecord* dynamicVScroll = nullptr;
    DWORD hFaderExFlagsToAdd = 0, hFaderExFlagsToRemove = 0, hFaderFlagsToAdd = 0, hFaderFlagsToRemove = 0;
    DWORD vFaderExFlagsToAdd = 0, vFaderExFlagsToRemove = 0, vFaderFlagsToAdd = 0, vFaderFlagsToRemove = 0;
    SIZE foregroundCorners{};
    SIZE bigIconSize{};
    int32_t itemHeight = 0;
    int32_t childIndent = 0;
};
// The view's section of a template file, into the caller's record. False
// when the file, the name or the record is missing.
bool LoadTreeListViewTemplate(CZQControlTemplateCacheEntry* file, const char* section, tagsZQTLCViewTemplate* record);
// The tree-list part of the view template.
bool ReadTreeListTemplate(CZQIniFileReader* reader, const char* section, tagsZQTLCViewTemplate* record);
