// The vocabulary of window layouts: window ids, layout numbers, options,
// window and rule flags, and the plain records a layout keeps per window.
// Every name table here is also the settings files' vocabulary, in the
// order in which flag words are written.
#pragma once

#include "platform/win32/Geometry.h"
#include "platform/win32/Types.h"

#include <cstdint>
#include <span>

using _tLayoutWndID = uint32_t;
using _tLayoutNumber = int32_t;

// Window ids: each window of the main screen is one bit; 0 is no window, or
// the screen as the reference of a rule.
constexpr _tLayoutWndID LAYOUT_WINDOW_VISIBLE_MAINFRAME = 0x1;
constexpr _tLayoutWndID LAYOUT_WINDOW_VISIBLE_VIDEO = 0x2;
constexpr _tLayoutWndID LAYOUT_WINDOW_VISIBLE_EXPLORER = 0x4;
constexpr _tLayoutWndID LAYOUT_WINDOW_VISIBLE_PROJECT = 0x8;
constexpr _tLayoutWndID LAYOUT_WINDOW_VISIBLE_BURN = 0x10;
constexpr _tLayoutWndID LAYOUT_WINDOW_VISIBLE_CLIPHOLDER = 0x20;
constexpr _tLayoutWndID LAYOUT_WINDOW_VISIBLE_BURN_DVDAUDIO = 0x40;
constexpr _tLayoutWndID LAYOUT_WINDOW_VISIBLE_IMPORT = 0x80;
constexpr _tLayoutWndID LAYOUT_WINDOW_VISIBLE_VIP_SELECT = 0x100;
constexpr _tLayoutWndID LAYOUT_WINDOW_VISIBLE_TARNISK = 0x200;
constexpr _tLayoutWndID LAYOUT_WINDOW_VISIBLE_FTP_EXPLORER = 0x400;
constexpr _tLayoutWndID LAYOUT_WINDOW_VISIBLE_EFFECT_EXPLORER = 0x800;
constexpr _tLayoutWndID LAYOUT_WINDOW_VISIBLE_MDICLIENT = 0x1000;
constexpr _tLayoutWndID LAYOUT_WINDOW_VISIBLE_PROJECT_FREE = 0x2000;
constexpr _tLayoutWndID LAYOUT_WINDOW_VISIBLE_VIDEO2 = 0x4000;
constexpr _tLayoutWndID LAYOUT_WINDOW_VISIBLE_BIN = 0x8000;

constexpr _tLayoutNumber LAYOUT_NUM_IMPORT = 0;
constexpr _tLayoutNumber LAYOUT_NUM_EDIT = 1;
constexpr _tLayoutNumber LAYOUT_NUM_BURN = 2;
constexpr _tLayoutNumber LAYOUT_NUM_BURN_DVDAUDIO = -1; // also the "not loaded" number of a new layout
constexpr _tLayoutNumber LAYOUT_NUM_MAX_ARRANGER = 257;
constexpr _tLayoutNumber LAYOUT_NUM_DEFAULT = -16; // no layout meant
constexpr _tLayoutNumber LAYOUT_NUM_VCR = 258;
constexpr _tLayoutNumber LAYOUT_NUM_SHOW_ARRANGER = 259;
constexpr _tLayoutNumber LAYOUT_NUM_EDIT_ALTERNATIVE = 260;

// Layout options; the first two together are the layout's mode.
constexpr DWORD LAYOUT_OPT_EMBEDDED = 0x1;
constexpr DWORD LAYOUT_OPT_FREE = 0x2;
constexpr DWORD LAYOUT_OPT_MODE = LAYOUT_OPT_EMBEDDED | LAYOUT_OPT_FREE;
constexpr DWORD LAYOUT_OPT_VIDEOSCREEN_FULLSCREEN = 0x8;
constexpr DWORD LAYOUT_OPT_CHECK_WINDOW_SIZES = 0x20;
constexpr DWORD LAYOUT_OPT_READ_ONLY = 0x40;
constexpr DWORD LAYOUT_OPT_ACTUAL_SET = 0x80;
constexpr DWORD LAYOUT_OPT_FORCE_FREE = 0x200;
constexpr DWORD LAYOUT_OPT_DONT_START_ON_PRIMARY_MONITOR = 0x400;
constexpr DWORD LAYOUT_OPT_DOCKING = 0x800;
constexpr DWORD LAYOUT_OPT_INVISBLE = 0x2000;

constexpr DWORD LAYOUT_WND_FLAG_INVISIBLE_FORCE_FREE_LAYOUT = 0x1;
constexpr DWORD LAYOUT_WND_FLAG_LINK_SIZE_SAME_NUMBER = 0x2;
constexpr DWORD LAYOUT_WND_FLAG_LINK_POS_SAME_NUMBER = 0x80;
constexpr DWORD LAYOUT_WND_FLAG_LINK_SIZE_SAME_TYPE = 0x20;
constexpr DWORD LAYOUT_WND_FLAG_LINK_POS_SAME_TYPE = 0x40;
constexpr DWORD LAYOUT_WND_FLAG_IGNORE_SAVED_SIZE = 0x100;
constexpr DWORD LAYOUT_WND_FLAG_RULES_ONLY_FOR_DEFAULT = 0x400;
constexpr DWORD LAYOUT_WND_FLAG_DESTROY_INVISIBLE = 0x800;
constexpr DWORD LAYOUT_WND_FLAG_LINK_MAX_SAME_TYPE = 0x1000;
constexpr DWORD LAYOUT_WND_FLAG_LINK_MONITOR_SAME_TYPE = 0x2000;
constexpr DWORD LAYOUT_WND_FLAG_ALWAYS_MAXIMIZED = 0x4000;
constexpr DWORD LAYOUT_WND_FLAG_TRY_MAX_SIZE = 0x8000;
constexpr DWORD LAYOUT_WND_FLAG_DONT_SAVE_POS = 0x10000;
constexpr DWORD LAYOUT_WND_FLAG_CHANGE_DEFAULT_FOCUS = 0x20000;
constexpr DWORD LAYOUT_WND_FLAG_DEFAULT_ON_SECONDARY_MONITOR = 0x40000;
// In memory only: the calculator placed the window in this calculation.
constexpr DWORD LAYOUT_WND_FLAG_PLACED = 0x1000000;

// Rule flags beside the anchor manager's ZQGUI_* (gui/core/WindowPlacement.h).
constexpr DWORD LAYOUT_CENTERX = 0x200;
constexpr DWORD LAYOUT_CENTERY = 0x400;
constexpr DWORD LAYOUT_CENTER_SCREEN = 0x10000000;
constexpr DWORD LAYOUT_OBSERVE_WORKAREA = 0x20000000;
constexpr DWORD LAYOUT_MAX_SCREEN = 0x40000000;

constexpr DWORD POS_VALUE_ALIGNMENT_PERCENT = 0x1;
constexpr DWORD POS_VALUE_MAX_SIZE_PERCENT = 0x2;
constexpr DWORD POS_VALUE_MIN_SIZE_PERCENT = 0x4;
constexpr DWORD POS_VALUE_MAX_SIZE_IS_WINDOW = 0x8;
constexpr DWORD POS_VALUE_MIN_SIZE_IS_WINDOW = 0x10;

// One entry of a name table.
struct LayoutName {
    const char* name;
    int64_t value;
};
std::span<const LayoutName> LayoutWindowNames(); // the sixteen window ids, in id order
std::span<const LayoutName> LayoutNumberNames();
std::span<const LayoutName> LayoutOptionNames();
std::span<const LayoutName> LayoutWindowFlagNames();
std::span<const LayoutName> LayoutAnchorNames();
std::span<const LayoutName> LayoutPositionFlagNames();
// The window's name in settings, or null for an id outside the table.
const char* LayoutWindowName(_tLayoutWndID id);

constexpr int kLayoutMaxRules = 4;

struct _tLayoutAlign {
    int32_t refWindow = 0;
    int32_t leftAnchor = 0, topAnchor = 0, rightAnchor = 0, bottomAnchor = 0;
    int32_t alignFlags = 0;
    int32_t offsets[4] = {};
    int32_t index = 0;
    int32_t screenWidth = 0, screenHeight = 0;
};

struct _tLayoutResRect {
    int32_t screenWidth = 0, screenHeight = 0;
    RECT rect{};
};

struct _tLayoutResSize {
    int32_t cx = 0, cy = 0;
    int32_t screenWidth = 0, screenHeight = 0;
};

struct _tLayoutWindowInfo {
    _tLayoutWndID wndID = 0;
    int32_t alignCount = 0;
    _tLayoutAlign align[kLayoutMaxRules];
    int32_t alignAlternateCount = 0;
    _tLayoutAlign alignAlternate[kLayoutMaxRules];
    int32_t alignScreenResCount = 0;
    _tLayoutAlign alignScreenRes[kLayoutMaxRules];
    DWORD flags = 0;
    SIZE minSize{};
    SIZE maxSize{};
    RECT defaultPosition{};
    DWORD positionFlags = 0;
    RECT position{};
    double aspectRatio = 0; // width / height; 0 none
    int32_t defaultPosForResCount = 0;
    _tLayoutResRect defaultPosForRes[kLayoutMaxRules];
    int32_t minSizeForResCount = 0;
    _tLayoutResSize minSizeForRes[kLayoutMaxRules];
    int32_t maxSizeForResCount = 0;
    _tLayoutResSize maxSizeForRes[kLayoutMaxRules];
    BYTE isMaximized = 0;
    BYTE isFirstCalculated = 0;
    DWORD userFlags = 0;
    _tLayoutWndID insertAfter = 0;
    RECT previousPosition{};
};

// The header values from which a layout is created, updated and saved.
struct _tLayoutPresetData {
    _tLayoutWndID visibleWindows = 0;
    DWORD options = 0;
    _tLayoutNumber number = LAYOUT_NUM_IMPORT;
    char name[260] = {};
    char displayName[260] = {};
    char originalPreset[260] = {};
    int32_t windowInfoCount = 0;
    _tLayoutWindowInfo windowInfos[32];
    BYTE wasCalculated = 0;
    char fallbackCalculator[256] = {};
    _tLayoutWndID allowedWindows = 0;
    _tLayoutWndID defaultFocus = 0;
    FILETIME timeStamp{};
    uint16_t version = 1;
};

inline bool IsRectEmptyValue(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
inline bool IsRectZero(const RECT& r) { return !r.left && !r.top && !r.right && !r.bottom; }
