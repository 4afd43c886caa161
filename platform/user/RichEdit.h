// A small rich edit ("RichEdit20A"): the edit control with character
// formats (face, size, bold, italic, underline, strike-out, colour, back
// colour) kept in runs over the text and an alignment per paragraph, streamed
// in and out as plain text or as the program's own rich text form (SF_RTF
// here):
//   "TEVRICH 1\n", then lines "F <n> <bold> <italic> <underline> <strike>
//   <twips> <colour or -1> <face>" for each format, each followed by
//   "B <n> <back colour>" when the format has a back colour of its own,
//   "P <alignment>" for each paragraph, and "R <format> <bytes>" each
//   followed by that many bytes of text and a newline.
// Change notifications come only as the event mask asks (ENM_CHANGE).
#pragma once

#include "platform/user/CommonControls.h"

constexpr UINT EM_EXGETSEL = WM_USER + 52;
constexpr UINT EM_AUTOURLDETECT = WM_USER + 91; // taken; links are not marked here
constexpr UINT EM_EXSETSEL = WM_USER + 55;
constexpr UINT EM_GETCHARFORMAT = WM_USER + 58;
constexpr UINT EM_GETEVENTMASK = WM_USER + 59;
constexpr UINT EM_GETPARAFORMAT = WM_USER + 61;
constexpr UINT EM_SETBKGNDCOLOR = WM_USER + 67; // wParam TRUE: the system colour, else lParam
constexpr UINT EM_SETCHARFORMAT = WM_USER + 68;
constexpr UINT EM_SETEVENTMASK = WM_USER + 69;
constexpr UINT EM_SETPARAFORMAT = WM_USER + 71;
// wParam: the target DC (unused: the screen's 96 dpi), lParam: the line width
// in twips; 0 wraps at the formatting rectangle, 1 does not wrap.
constexpr UINT EM_SETTARGETDEVICE = WM_USER + 72;
constexpr UINT EM_STREAMIN = WM_USER + 73;
constexpr UINT EM_STREAMOUT = WM_USER + 74;
constexpr UINT EM_GETTEXTRANGE = WM_USER + 75;

struct CHARRANGE {
    LONG cpMin;
    LONG cpMax; // -1: the end
};
struct TEXTRANGE {
    CHARRANGE chrg;
    LPSTR lpstrText;
};

constexpr WPARAM SCF_DEFAULT = 0x0000;
constexpr WPARAM SCF_SELECTION = 0x0001;
constexpr WPARAM SCF_ALL = 0x0004;
constexpr DWORD CFM_BOLD = 0x00000001;
constexpr DWORD CFM_ITALIC = 0x00000002;
constexpr DWORD CFM_UNDERLINE = 0x00000004;
constexpr DWORD CFM_STRIKEOUT = 0x00000008;
constexpr DWORD CFM_SIZE = 0x80000000;
constexpr DWORD CFM_COLOR = 0x40000000;
constexpr DWORD CFM_FACE = 0x20000000;
constexpr DWORD CFM_BACKCOLOR = 0x04000000; // only with a CHARFORMAT2 (cbSize)
constexpr DWORD CFM_ALL = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_SIZE | CFM_COLOR | CFM_FACE;
constexpr DWORD CFE_BOLD = 0x00000001;
constexpr DWORD CFE_ITALIC = 0x00000002;
constexpr DWORD CFE_UNDERLINE = 0x00000004;
constexpr DWORD CFE_STRIKEOUT = 0x00000008;
constexpr DWORD CFE_AUTOCOLOR = 0x40000000;     // the window text colour
constexpr DWORD CFE_AUTOBACKCOLOR = 0x04000000; // no back colour: the control's background shows
struct CHARFORMAT {
    UINT cbSize;
    DWORD dwMask; // on reading a selection: the properties that are the same all over it
    DWORD dwEffects;
    LONG yHeight; // twips
    LONG yOffset;
    COLORREF crTextColor;
    BYTE bCharSet;
    BYTE bPitchAndFamily;
    char szFaceName[32];
};

// The larger form: the fields above, then these, of which this edit applies
// and fills in only the back colour (CFM_BACKCOLOR).
struct CHARFORMAT2 : CHARFORMAT {
    WORD wWeight;
    SHORT sSpacing;
    COLORREF crBackColor;
    DWORD lcid;
    DWORD dwReserved;
    SHORT sStyle;
    WORD wKerning;
    BYTE bUnderlineType;
    BYTE bAnimation;
    BYTE bRevAuthor;
    BYTE bReserved1;
};
static_assert(sizeof(CHARFORMAT2) == 84);

constexpr DWORD PFM_ALIGNMENT = 0x00000008;
constexpr WORD PFA_LEFT = 1;
constexpr WORD PFA_RIGHT = 2;
constexpr WORD PFA_CENTER = 3;
struct PARAFORMAT {
    UINT cbSize;
    DWORD dwMask;
    WORD wNumbering;
    WORD wReserved;
    LONG dxStartIndent;
    LONG dxRightIndent;
    LONG dxOffset;
    WORD wAlignment;
    SHORT cTabCount;
    LONG rgxTabs[32];
};

struct PARAFORMAT2 : PARAFORMAT {
    LONG dySpaceBefore;
    LONG dySpaceAfter;
    LONG dyLineSpacing;
    SHORT sStyle;
    BYTE bLineSpacingRule;
    BYTE bOutlineLevel;
    WORD wShadingWeight;
    WORD wShadingStyle;
    WORD wNumberingStart;
    WORD wNumberingStyle;
    WORD wNumberingTab;
    WORD wBorderSpace;
    WORD wBorderWidth;
    WORD wBorders;
};
static_assert(sizeof(PARAFORMAT2) == 188);

constexpr WPARAM SF_TEXT = 0x0001;
constexpr WPARAM SF_RTF = 0x0002;
constexpr WPARAM SFF_SELECTION = 0x8000;
// Stream in: fill `buffer` with up to `size` bytes and set `*done` (0: the
// end). Stream out: take `size` bytes and set `*done` to how many were
// taken. A non-zero answer stops the stream (kept in dwError).
using EDITSTREAMCALLBACK = DWORD (*)(DWORD_PTR cookie, BYTE* buffer, LONG size, LONG* done);
struct EDITSTREAM {
    DWORD_PTR dwCookie;
    DWORD dwError;
    EDITSTREAMCALLBACK pfnCallback;
};

constexpr DWORD ENM_CHANGE = 0x00000001;
constexpr DWORD ENM_UPDATE = 0x00000002;
constexpr DWORD ENM_REQUESTRESIZE = 0x00040000; // taken, never sent here
constexpr DWORD ENM_SELCHANGE = 0x00080000;
constexpr UINT EN_SELCHANGE = 0x0702;
struct SELCHANGE {
    NMHDR nmhdr;
    CHARRANGE chrg;
    WORD seltyp;
};
