// Template records of buttons, statics, colour frames, edits, combo boxes
// and list boxes, read from control-template files (ControlTemplate.h).
#pragma once

#include "gui/core/CompositeControlTemplates.h"
#include "gui/core/DialogMenuTemplates.h"
#include "gui/core/ZQTextFormat.h"

#include <memory>
#include <string>

// ---- button -------------------------------------------------------------------------------
constexpr DWORD ZQB_OPT_STYLEEX = 0x4;
// Each ZQB_OPT_ constant is a distinct single bit, so several can be combined in one DWORD:
// PREGENERIC with SETFONT gives 0x10 | 0x40 = 0x50. A new option needs a bit that no other
// ZQB_OPT_ constant uses.
constexpr DWORD ZQB_OPT_PREGENERIC = 0x10;
constexpr DWORD ZQB_OPT_PREGENERICSTRUCT = 0x20;
constexpr DWORD ZQB_OPT_SETFONT = 0x40;
constexpr DWORD ZQB_OPT_TEXTOFFSET = 0x80;
constexpr DWORD ZQB_OPT_MINTEXTEXT = 0x100;
constexpr DWORD ZQB_OPT_MAXTEXTEXT = 0x200;
constexpr DWORD ZQB_OPT_TEXTCOLOR = 0x800;
constexpr DWORD ZQB_OPT_SECONDDIB = 0x4000;
constexpr DWORD ZQB_OPT_THIRDDIB = 0x8000;
constexpr DWORD ZQB_OPT_MARKERDIB = 0x10000;
constexpr DWORD ZQB_OPT_BORDERSTYLESTRUCT = 0x40000;
constexpr DWORD ZQB_OPT_SETMARKER = 0x80000;
constexpr DWORD ZQB_OPT_DISABLEDDIBS = 0x100000;
constexpr DWORD ZQB_OPT_ANIMATIONDIBS = 0x200000;
constexpr DWORD ZQB_OPT_HANDLEKEYS = 0x400000;
constexpr DWORD ZQB_OPT_TEXTFORMAT = 0x800000;
constexpr DWORD ZQB_OPT_SETANIMATION = 0x1000000;
constexpr DWORD ZQB_OPT_MARKUPTEXTFORMAT = 0x2000000;
constexpr DWORD ZQB_OPT_SETICONDIB = 0x4000000;
constexpr DWORD ZQB_OPT_SETICONOFFSET = 0x8000000;
constexpr DWORD ZQB_OPT_SETICONINDEX = 0x10000000;
constexpr DWORD ZQB_OPT_SETICONANIMATION = 0x20000000;
// This is the top bit of a DWORD. Test it with & against 0, because the same value in a signed
// 32-bit int is negative and fails a test for greater than 0.
constexpr DWORD ZQB_OPT_MOUSEOVERDIBS = 0x80000000;

// Border parameters a button applies one by one (not read from files).
struct tagsZQBorderParameters {
    DWORD style = 0;
    RECT rect{};
    WORD count = 0;
    DWORD values[4] = {};
};

// The two leading WORDs fill four bytes, so with 32-bit members behind them there is no padding: 4
// + 16 + 8 + 4 + 4 = 36 bytes. Changing a type or the order shifts the fields that follow.
struct tagsZQBBorderStyle {
    WORD style = 0; // ZQB_BST_*
    WORD borderCount = 0;
    RECT borderRect{};
    DWORD reserved[2] = {};
    COLORREF borderColor = 0;
    DWORD reserved2 = 0;
};

// The button's owned multiple text format: a copy of the record clones it.
class OwnedMultipleTextFormat {
public:
    OwnedMultipleTextFormat() = default;
    // The body can use assignment because m_format has already been constructed as null. Declaring
    // the copy operations also suppresses the implicit moves, so moving a record clones the format
    // too.
    OwnedMultipleTextFormat(const OwnedMultipleTextFormat& other) { *this = other; }
    OwnedMultipleTextFormat& operator=(const OwnedMultipleTextFormat& other)
    {
        // Self-assignment would only make a needless clone. Otherwise Clone finishes before reset
        // deletes the old format, and an empty source leaves this object empty.
        if (this != &other)
            m_format.reset(other.m_format ? other.m_format->Clone() : nullptr);
        return *this;
    }
    // Lends the pointer without giving up ownership. It is valid until the next reset, assignment
    // or destruction, and it allows changes to the format even through a const record.
    IZQMultipleTextFormat* get() const { return m_format.get(); }
    // Takes ownership and deletes the format held before. The argument must not be the pointer
    // already held, nor one that something else will delete; null just empties the holder.
    void reset(IZQMultipleTextFormat* format) { m_format.reset(format); }

private:
    std::unique_ptr<IZQMultipleTextFormat> m_format;
};

// Copying this record copies the CZQ_DIB pointers as they are, so both records refer to the same
// DIBs, while multiFormat gets its own clone. The struct has no code that frees the DIBs; they
// must outlive each record that uses them.
struct tagsZQUniButtonTemplate : tagsZQTemplateRecord {
    // Holds ZQB_OPT_* bits. The ZQB_* values in flags are a separate set, so the two fields must
    // not be mixed.
    DWORD options = 0;
    DWORD style = 0;
    RECT windowRect{};
    DWORD styleEx = 0;
    DWORD flags = 0;         // ZQB_*
    DWORD extendedFlags = 0; // ZQB_XFLG_*
    // Room for 511 characters and the terminator. The zero fill makes an unset text an empty
    // string.
    char text[512] = {};
    COLORREF backgroundColor = 0;
    CZQ_DIB* standardDib = nullptr;
    CZQ_DIB* pressedDib = nullptr;
    CZQ_DIB* disabledDib = nullptr;
    RECT placement{};
    RECT genericOffset{};
    DWORD genericType = 0;
    // Starts from the common defaults instead of zeros, so a record whose generic options are
    // never set still carries the values that DefaultGenericOptions returns.
    tagsZQGUIGenericOptions genericDrawing = tagsZQBDLGCaptionFont::DefaultGenericOptions();
    LOGFONT font{};
    // A zero COLORREF is black, a valid colour, so the value alone cannot tell an unset colour
    // from a chosen black. The byte order is 0x00BBGGRR: pure red is 0x000000FF.
    COLORREF textColor = 0, pressedColor = 0, mouseOverColor = 0, hiliteColor = 0, disabledColor = 0;
    RECT textOffset{};
    DWORD textFormat = 0;
    // The minimum and the maximum have separate option bits, 0x100 and 0x200, so one can be given
    // without the other.
    SIZE minimumTextExtent{};
    SIZE maximumTextExtent{};
    CZQ_DIB* hiliteDib = nullptr;
    RECT hilitePlacement{};
    CZQ_DIB* disabledStateDib = nullptr;
    RECT disabledStatePlacement{};
    CZQ_DIB* secondDib = nullptr;
    RECT secondDibPlacement{};
    CZQ_DIB* thirdDib = nullptr;
    RECT thirdDibPlacement{};
    CZQ_DIB* markerDib = nullptr;
    RECT markerPlacement{};
    COLORREF markerColor = 0;
    RECT markerRect{};
    DWORD markerStyle = 0; // ZQB_MST_*
    tagsZQBorderParameters borderParameters;
    tagsZQBBorderStyle borderStyle;
    // These are indices, not pointers, so they hold no DIB and keep their meaning when the record
    // is copied.
    WORD hoverDibIndex = 0, hoverCheckedDibIndex = 0; // ZQB_DIB_*
    WORD disabledDibIndex = 0, disabledCheckedDibIndex = 0;
    WORD animationDibIndex = 0, animationHighlightDibIndex = 0;
    int32_t animationType[4] = {};
    DWORD handledKeys = 0; // ZQB_HANDLE_*
    // Null until a format is put in, and freed with the record. Because of this member the record
    // must be copied by its copy operations and never with memcpy or memset.
    OwnedMultipleTextFormat multiFormat;
    CZQ_DIB* iconDib = nullptr;
    RECT iconPlacement{};
    int32_t iconCount = 0;
    int32_t iconIndex = 0;
    // Starts at 1 while the neighbouring numbers start at 0, so a zero-filled record would not
    // equal a freshly constructed one.
    DWORD iconFlags = 1; // ZQICON_FLG_*
    RECT iconOffset{};
    tagsZQIconAnimation iconAnimation;
};
// The caller supplies the record, so its member initialisers have already set the defaults when
// reading begins.
bool ReadUniButtonTemplate(CZQIniFileReader* reader, const char* section, tagsZQUniButtonTemplate* record,
                           CZQControlTemplateCacheEntry* entry);

// ---- static ---------------------------------------------------------------------------------
constexpr DWORD ZQS_OPT_PREGENERIC = 0x10;
// PREGENERIC and this bit have the same values, 0x10 and 0x20, for buttons, statics and colour
// frames. That does not extend to edits, combo boxes and list boxes, where these values mean other
// things or are not defined.
constexpr DWORD ZQS_OPT_PREGENERICSTRUCT = 0x20;
// From here the bits differ from the button's: 0x80 is the background colour here but the text
// offset there, and 0x100 is the font here but the minimum text extent there. Test an options
// field only with the constants of its own control.
constexpr DWORD ZQS_OPT_BKGCOLOR = 0x80;
constexpr DWORD ZQS_OPT_SETFONT = 0x100;
constexpr DWORD ZQS_OPT_SETTEXTOFFSET = 0x200;
constexpr DWORD ZQS_OPT_DISABLEDCOLOR = 0x400;
constexpr DWORD ZQS_OPT_ACTIVECOLOR = 0x800;
constexpr DWORD ZQS_OPT_MINTEXTEXT = 0x2000;
constexpr DWORD ZQS_OPT_MAXTEXTEXT = 0x4000;
constexpr DWORD ZQS_OPT_SETICONDIB = 0x10000;
constexpr DWORD ZQS_OPT_SETICONOFFSET = 0x20000;
constexpr DWORD ZQS_OPT_SETDRAWTEXTFLAGS = 0x40000;
constexpr DWORD ZQS_OPT_SETICONINDEX = 0x80000;
constexpr DWORD ZQS_OPT_SETICONANIMATION = 0x100000;

// Like the button record, a copy shares the DIBs of the source and frees none of them. The text
// buffer lies inside the struct, so each record takes more than 2 KB.
struct tagsZQStaticTemplate : tagsZQTemplateRecord {
    DWORD options = 0;
    DWORD style = 0;
    RECT windowRect{};
    DWORD styleEx = 0;
    DWORD flags = 0; // ZQS_*
    char text[2048] = {};
    int32_t textHeight = 0;
    COLORREF textColor = 0;
    CZQ_DIB* backgroundDib = nullptr;
    RECT placement{};
    RECT genericOffset{};
    DWORD genericType = 0; // ZQS_GENERIC_*
    tagsZQGUIGenericOptions genericStruct = tagsZQBDLGCaptionFont::DefaultGenericOptions();
    COLORREF backgroundColor = 0;
    LOGFONT font{};
    RECT textOffset{};
    SIZE minimumTextExtent{};
    SIZE maximumTextExtent{};
    // The disabled and active colours have their own option bits, 0x400 and 0x800, and each can be
    // given alone.
    COLORREF disabledColor = 0;
    COLORREF activeColor = 0;
    CZQ_DIB* iconDib = nullptr;
    RECT iconPlacement{};
    int32_t iconCount = 0;
    int32_t iconIndex = 0;
    DWORD iconFlags = 1;
    RECT iconOffset{};
    tagsZQIconAnimation iconAnimation;
    DWORD textFormat = 0;
};
bool ReadStaticTemplate(CZQIniFileReader* reader, const char* section, tagsZQStaticTemplate* record,
                        CZQControlTemplateCacheEntry* entry);

// ---- colour frame -----------------------------------------------------------------------------
constexpr DWORD ZQCOLF_OPT_INIT = 0x8; // also ZQCOLF_OPT_SETFLAGS and ZQCOLF_OPT_GRAPHIC
constexpr DWORD ZQCOLF_OPT_PREGENERIC = 0x10;
constexpr DWORD ZQCOLF_OPT_GENERICOPTIONS = 0x20; // also ZQCOLF_OPT_PREGENERICSTRUCT
constexpr DWORD ZQCOLF_OPT_FRAMECOLOR = 0x40;
constexpr DWORD ZQCOLF_OPT_BKGCOLOR = 0x80;
constexpr DWORD ZQCOLF_OPT_TEXTOFFSET = 0x100;
constexpr DWORD ZQCOLF_OPT_SETFONT = 0x200;
constexpr DWORD ZQCOLF_OPT_CAPTIONHEIGHT = 0x400; // also ZQCOLF_OPT_CAPTIONWIDTH
constexpr DWORD ZQCOLF_OPT_DRAWTEXTFORMAT = 0x800;
constexpr DWORD ZQCOLF_OPT_FRAMEMARGINS = 0x1000;
constexpr DWORD ZQCOLF_OPT_TRANSPARENCY = 0x4000;
// The ZQCOLF_FLG_ values belong in flags, not in options. The numbers overlap: 0x40 and 0x80 in
// options mean the frame colour and the background colour.
constexpr DWORD ZQCOLF_FLG_GRAPHIC = 0x40;
constexpr DWORD ZQCOLF_FLG_GENERICDRAWING = 0x80;

// The graphic is a plain pointer that this struct does not free, so a copied record refers to the
// same DIB.
struct tagsZQColorFrameTemplate : tagsZQTemplateRecord {
    DWORD options = 0;
    DWORD style = 0;
    RECT windowRect{};
    DWORD flags = 0; // ZQCOLF_FLG_*
    CZQ_DIB* graphicDib = nullptr;
    RECT placement{};
    tagsZQGUIGenericOptions generic = tagsZQBDLGCaptionFont::DefaultGenericOptions();
    RECT genericOffset{};
    COLORREF frameColor = 0;
    COLORREF backgroundColor = 0;
    // Zero is black here too, so only the option bit 0x4000 can tell whether a transparency colour
    // was given.
    COLORREF transparencyColor = 0;
    int32_t captionHeight = 0;
    LOGFONT font{};
    COLORREF captionColor = 0;
    char text[256] = {};
    RECT frameMargins{};
    RECT textOffset{};
    DWORD textFormat = 0;
};
bool ReadColorFrameTemplate(CZQIniFileReader* reader, const char* section, tagsZQColorFrameTemplate* record,
                            CZQControlTemplateCacheEntry* entry);

// ---- edit --------------------------------------------------------------------------------------
constexpr DWORD ZQE_OPT_CUSTOMCOLORS = 0x20;
constexpr DWORD ZQE_OPT_BORDERINDENT = 0x80;
constexpr DWORD ZQE_OPT_LEVELDISPLAY = 0x200;
constexpr DWORD ZQE_OPT_FONTINDIRECT = 0x800;
constexpr DWORD ZQE_OPT_SCROLLBARSIZE = 0x10000;
// The horizontal and the vertical scroll bar have separate bits, so an edit can have either one,
// both (0xC0000) or none.
constexpr DWORD ZQE_OPT_ZQSCROLLBARH = 0x40000;
constexpr DWORD ZQE_OPT_ZQSCROLLBARV = 0x80000;
constexpr DWORD ZQE_OPT_NONCLIENTEDGE = 0x100000;
constexpr DWORD ZQE_OPT_BACKGROUND = 0x200000; // also the ZQE_OPT_COLORFRAME names

struct tagsZQEditTemplate : tagsZQTemplateRecord {
    DWORD options = 0;
    DWORD style = 0;
    RECT windowRect{};
    DWORD flags = 0;         // ZQE_*
    DWORD extendedFlags = 0; // ZQE_XFLG_*
    int32_t initValues[4] = {};
    COLORREF backgroundColor = 0;
    COLORREF textColor = 0;
    COLORREF dialogColor = 0;
    RECT border{};
    int32_t activeBorderValues[2] = {};
    WORD activeBorderCount = 0;
    int32_t activeBorderColor = 0;
    COLORREF levelDisplayColor = 0;
    COLORREF levelBkgndColor = 0;
    // This and the bar height are signed 16-bit values, from -32768 to 32767. A wider number
    // stored here loses its upper bits.
    int16_t levelOffset = 0;
    int16_t levelBarHeight = 0;
    char formatString[512] = {};
    LOGFONT font{};
    SIZE scrollBarSize{};
    RECT scrollBarHOffset{};
    RECT scrollBarVOffset{};
    // Both scroll bars are held by value, so they exist in each edit record even when unused. The
    // list box record holds pointers instead, which can be null.
    tagsZQSubControl scrollBarH;
    tagsZQSubControl scrollBarV;
    RECT nonClientEdge{};
    CZQ_DIB* backgroundDib = nullptr;
    tagsZQGUIGenericOptions background = tagsZQBDLGCaptionFont::DefaultGenericOptions();
};
bool ReadEditTemplate(CZQIniFileReader* reader, const char* section, tagsZQEditTemplate* record,
                      CZQControlTemplateCacheEntry* entry);

// ---- combo box ---------------------------------------------------------------------------------
constexpr DWORD ZQCB_OPT_MENUCOLOR = 0x20;
constexpr DWORD ZQCB_OPT_DISTEXTCOLOR = 0x80;
constexpr DWORD ZQCB_OPT_CHANGEFONT = 0x100;
constexpr DWORD ZQCB_OPT_SETDISABLED = 0x200;
constexpr DWORD ZQCB_OPT_MOUSEOVERSTATE = 0x400;
constexpr DWORD ZQCB_OPT_CUSTOMCOMBO = 0x2000;
constexpr DWORD ZQCB_OPT_BUTTONTEXTCOLOR = 0x4000;
constexpr DWORD ZQCB_OPT_LEFTPIXELS = 0x8000;
constexpr DWORD ZQCB_OPT_BUTTONTEXTOFFSET = 0x10000;
constexpr DWORD ZQCB_OPT_MENUBREAK = 0x20000;
constexpr DWORD ZQCB_OPT_MENUPROPS = 0x40000;
// A value for menuAlign, not an option bit, though it stands behind the ZQCB_OPT_ constants.
constexpr DWORD ZQCB_MENUALIGN_BUTTONBOTTOMRIGHT = 1;

struct tagsZQComboBoxTemplate : tagsZQTemplateRecord {
    DWORD options = 0;
    DWORD style = 0;
    RECT windowRect{};
    DWORD flags = 0; // ZQCB_*
    CZQ_DIB* standardDib = nullptr;
    CZQ_DIB* pressedDib = nullptr;
    RECT comboPlacement{};
    RECT buttonPlacement{};
    int32_t initValue = 0;
    DWORD buttonFlags = 0;
    DWORD buttonXFlags = 0;
    int32_t leftPixels = 0;
    COLORREF backgroundColor = 0, backgroundSelectedColor = 0;
    COLORREF textColor = 0, selectedTextColor = 0, disabledTextColor = 0;
    COLORREF buttonTextColor = 0, buttonPressedColor = 0, buttonMouseOverColor = 0, buttonHighlightColor = 0,
             buttonDisabledColor = 0, buttonBackgroundColor = 0;
    LOGFONT font{};
    CZQ_DIB* disabledDib = nullptr;
    RECT disabledPlacement{};
    CZQ_DIB* hiliteDib = nullptr;
    RECT mouseOverPlacement{};
    tagsZQBorderParameters buttonBorderParameters;
    DWORD menuAlign = 0; // ZQCB_MENUALIGN_*
    DWORD menuPopupFlagsToAdd = 0;
    DWORD menuPopupFlagsToRemove = 0;
    CZQ_DIB* customBackgroundDib = nullptr;
    tagsZQGUIGenericOptions customBackground = tagsZQBDLGCaptionFont::DefaultGenericOptions();
    // Both pointers have the base record type, so the concrete template type must be known before
    // a cast to a derived record. Null means that none was set, and this struct deletes neither.
    tagsZQTemplateRecord* customTemplate = nullptr;
    tagsZQTemplateRecord* customEdit = nullptr;
    RECT buttonTextOffset{};
    DWORD buttonTextFormat = 0;
    // A std::string sets no limit of its own, unlike the char arrays of the other records, so code
    // that fills it has to keep to the stated length.
    std::string menuBreakString; // at most 511 characters
    int32_t reserved[2] = {};
    // The menu template is part of the record itself, so it lives and is copied with the combo box
    // record.
    tagsZQMenuTemplate menu;
};
bool ReadComboBoxTemplate(CZQIniFileReader* reader, const char* section, tagsZQComboBoxTemplate* record,
                          CZQControlTemplateCacheEntry* entry);

// ---- list box ----------------------------------------------------------------------------------
constexpr DWORD ZQL_OPT_SETCOLOR = 0x10;
constexpr DWORD ZQL_OPT_SETFONT = 0x20;
constexpr DWORD ZQL_OPT_ZQSCROLLBARS = 0x40;
constexpr DWORD ZQL_OPT_SETITEMHEIGHT = 0x100;
// The two flags can be combined to 0x3 for both scroll bars, whereas the single option bit 0x40
// covers the pair.
constexpr DWORD ZQL_FLG_ZQ_VSCROLLBAR = 0x1;
constexpr DWORD ZQL_FLG_ZQ_HSCROLLBAR = 0x2;

struct tagsZQListBoxTemplate : tagsZQTemplateRecord {
    DWORD options = 0;
    DWORD style = 0;
    RECT windowRect{};
    DWORD flags = 0; // ZQL_FLG_*
    COLORREF backgroundColor = 0;
    COLORREF backgroundSelectedColor = 0;
    COLORREF textColor = 0;
    COLORREF selectedTextColor = 0;
    LOGFONT font{};
    int32_t itemHeight = 0;
    // Either pointer can be null on its own, so check each before use. The struct does not delete
    // them, and a copy refers to the same scroll bar templates.
    tagsZQScrollBarTemplate* verticalScrollBar = nullptr;
    tagsZQScrollBarTemplate* horizontalScrollBar = nullptr;
};
bool ReadListBoxTemplate(CZQIniFileReader* reader, const char* section, tagsZQListBoxTemplate* record,
                         CZQControlTemplateCacheEntry* entry);
