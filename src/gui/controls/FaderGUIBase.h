// The fader renderer: the fader's skin values and its pixel geometry. It
// keeps where the thumb travels, converts between values and pixels both
// ways, decides on which side of the thumb a click lies, builds the
// pictures it draws (optionally generating a background of any length from
// a small skin) and draws background, position indicator and thumb.
#pragma once

#include "gui/controls/ControlGUIBase.h"
#include "gui/core/DIB.h"

#include <array>

class CZQ_Fader;

// Fader flags (the control base's flags word).
constexpr unsigned ZQF_HORIZONTAL = 0x1;
constexpr unsigned ZQF_BACKBITMAPSIZE = 0x4;
constexpr unsigned ZQF_GADGETFADER = 0x8;
constexpr unsigned ZQF_DISABLE_USERINPUT = 0x10;
constexpr unsigned ZQF_SYNCHRONDRAWING = 0x20;
constexpr unsigned ZQF_WINDOWSBKG = 0x40;
constexpr unsigned ZQF_SMALLCONTROL = 0x80;
constexpr unsigned ZQF_HILITE_ZERO = 0x100;
constexpr unsigned ZQF_ALWAYS_VSCROLL = 0x200;
constexpr unsigned ZQF_SHIFTACCURACY = 0x800;
constexpr unsigned ZQF_SMART_CONTROL = 0x1000;
constexpr unsigned ZQF_INPUT_NOTIFICATION = 0x2000;
constexpr unsigned ZQF_DISABLE_MESSAGES = 0x4000;
constexpr unsigned ZQF_GENERIC_GRAPHICS = 0x8000;
constexpr unsigned ZQF_SEND_MESSAGES = 0x10000;
constexpr unsigned ZQF_TARVEK_FADER = 0x20000;
constexpr unsigned ZQF_ACCEPT_TBMESSAGES = 0x40000;
constexpr unsigned ZQF_TRANSPARENT_THUMB = 0x100000;
constexpr unsigned ZQF_INERT_FADER = 0x200000;
constexpr unsigned ZQF_GENERIC_DRAWING = 0x400000;
constexpr unsigned ZQF_NO_DEFAULT_VALUE_VIA_DBL_CLICK = 0x800000;
constexpr unsigned ZQF_POSITIONINDICATOR = 0x1000000;
constexpr unsigned ZQF_ZOOMFADER = 0x2000000;
// Each option above has a bit of its own, so options can be ORed into one word; 0x2, 0x400 and
// 0x80000 have no name here. The default sets just the ZQF_HORIZONTAL bit.
constexpr unsigned ZQF_DEFAULT_FLAGS = 0x1;

// State bits of a fader besides enabled (0x1).
constexpr unsigned ZQF_STATE_TRACKING = 0x8;
// State bits live in another word than the flags, and the same number means something else there:
// 0x8 is ZQF_GADGETFADER and 0x100 is ZQF_HILITE_ZERO. Test a state constant only against the
// state.
constexpr unsigned ZQF_STATE_CLEARED = 0x100;
constexpr unsigned ZQF_STATE_INERT = 0x400;
constexpr unsigned ZQF_STATE_BLINK = 0x1000;
constexpr unsigned ZQF_STATE_THUMB_SHOWN = 0x2000;

// Generic types of the fader's background options.
constexpr WORD ZQF_GENERIC_NONE = 0;
// The types are consecutive numbers, not bits: 3 is a type of its own and not 1 and 2 combined, so
// compare with == instead of masking.
constexpr WORD ZQF_GENERIC_VERTICAL = 1;
constexpr WORD ZQF_GENERIC_VDEFAULT = 2;
constexpr WORD ZQF_GENERIC_HORIZONTAL = 3;
constexpr WORD ZQF_GENERIC_GENERATE = 4;
constexpr WORD ZQF_GENERIC_GENERATETILED = 5;

// Picture slots.
enum FaderPicture {
    kFaderBackground,
    kFaderBackgroundDefault,
    kFaderThumb,
    kFaderThumbDefault,
    kFaderThumbBlink,
    kFaderThumbDisabled,
    kFaderIndicator,
    kFaderGenerated,
    // Must stay last, because its value is the number of slots before it, here 8.
    kFaderPictureCount
};
// Colours of the small control.
enum FaderColor { kFaderFill, kFaderDefaultFill, kFaderFrame, kFaderZeroFrame, kFaderEmpty };

// Property ids a fader reports.
constexpr int ZQPROP_FADER_POSITION = 18;
constexpr int ZQPROP_FADER_DEFAULT = 19;
constexpr int ZQPROP_FADER_MINIMUM = 20;
constexpr int ZQPROP_FADER_MAXIMUM = 21;

// A default-made record is switched off and describes a black pen one pixel wide; in GDI numbering
// pen style 0 is PS_SOLID.
struct tagsZQFThumbStyle {
    bool enabled = false;
    int penStyle = 0;
    int penWidth = 1;
    COLORREF colour = 0;
};

class CZQ_FaderGUIBaseListener : public virtual CZQ_Listener {};

struct FaderDrawData;

// Holds no CZQ_Fader of its own: the conversions, hit tests and drawing calls get the control as a
// parameter, so a caller must pass the one whose values and state are meant.
class CZQ_FaderGUIBase : public CZQ_ControlGUIBase, public CZQ_ListenerAccu, public CZQPropertyChangedListener {
public:
    using DibPtr = SmartPointer<CZQ_DIB>;
    using OptionsPtr = SmartPointer<tagsZQGUIGenericOptions>;

    CZQ_FaderGUIBase();
    ~CZQ_FaderGUIBase() override;

    void Invalidate(CZQ_ControlBase*) override;
    bool IsUpToDate() const override;
    // The four state entry points end in the same Draw, so a change there shows in each state.
    // Draw isn't told which of them was called and has only the control to tell the states apart.
    void DrawNormal(IZQMemoryRC* rc, CZQ_ControlBase* control) override { Draw(rc, control); }
    void DrawDisabled(IZQMemoryRC* rc, CZQ_ControlBase* control) override { Draw(rc, control); }
    void DrawHighlighted(IZQMemoryRC* rc, CZQ_ControlBase* control) override { Draw(rc, control); }
    void DrawPressed(IZQMemoryRC* rc, CZQ_ControlBase* control) override { Draw(rc, control); }
    unsigned char GetAlpha() const override;
    void SetAlpha(unsigned char value) override;
    // The text colour asked for by the base is answered with the fill colour, so changing
    // kFaderFill also changes what this reports.
    Color GetTextColor() const override { return GetColor(kFaderFill); }
    void SetTextColor(Color value) override;
    CZQIntRect GetTextOffset() const override;
    void SetTextOffset(CZQIntRect value) override;
    unsigned int GetTextFormat() const override;
    void SetTextFormat(unsigned int value) override;
    void OnPropertyChanged(CZQ_Sender* sender, int propertyId) override;

    // ---- values ----
    long GetThumbPixel() const;
    void SetThumbPixel(long pixel);
    long GetTrackStart() const;
    long GetTrackEnd() const;
    long GetDefaultPixel() const;
    CZQSize<int> GetThumbSize() const;
    void SetThumbSize(CZQSize<int> size);
    // In client coordinates of the fader: the jog mode tests mouse points against it directly and
    // has to convert it before placing a window on the screen.
    RECT GetThumbRect() const;
    RECT GetThumbMargins() const;
    void SetThumbMargins(RECT margins);
    float GetThumbPercent() const;
    SmartPointer<tagsZQFThumbStyle> GetThumbStyleRecord() const;
    Color GetColor(int index) const;
    void SetColor(int index, Color colour);
    // Check the result for null and for an empty picture before use, as the jog mode does with
    // kFaderThumb.
    DibPtr GetPicture(int slot) const;
    void SetPicture(int slot, DibPtr picture);
    // 0 background, 1 thumb, 2 indicator.
    OptionsPtr GetOptions(int which) const;
    // These numbers are not FaderPicture slots: 1 is the thumb here, while slot 1 is
    // kFaderBackgroundDefault.
    void SetOptions(int which, OptionsPtr options);

    // ---- geometry ----
    BOOL SetSkinPicture(int slot, CZQ_DIB* source, const RECT* placement, CZQ_ControlBase* control);
    void UpdateTrack(CZQ_ControlBase* control);
    // Values and pixels are both whole numbers, so a round trip can lose detail: with 1000 values
    // on 100 pixels, about ten values share a pixel and PixelToValue can return only one of them.
    long ValueToPixel(long value, CZQ_Fader* fader);
    long PixelToValue(const POINT* point, CZQ_Fader* fader);
    void UpdateThumbRect(const RECT* client, CZQ_ControlBase* control);
    BOOL HitThumb(const POINT* point, CZQ_Fader* fader) const;
    bool GetStepDirection(const POINT* point, long* step, CZQ_Fader* fader) const;
    void SetThumbMarginsFor(const RECT* margins, CZQ_Fader* fader);
    void SetThumbPercentFor(float percent, CZQ_Fader* fader);

    void Draw(IZQMemoryRC* rc, CZQ_ControlBase* control);

private:
    bool Generate(int slot, CZQ_DIB* target, const CZQ_DIB* source, const RECT& placement, CZQ_Fader* fader);
    void DrawBackground(IZQMemoryRC* rc, CZQ_Fader* fader, const RECT& client);
    void DrawIndicator(IZQMemoryRC* rc, CZQ_Fader* fader, const RECT& client);
    void DrawThumb(IZQMemoryRC* rc, CZQ_Fader* fader, const RECT& client);
    void Stale();

    // Points to a renderer of this same class, not to a CZQ_Fader.
    CZQ_FaderGUIBase* m_faderOwner = nullptr;
    SmartPointer<FaderDrawData> m_data;

public:
    // Declared after m_data, so these members are constructed once m_data exists and destroyed
    // before it.
    conceptual::Property<CZQ_FaderGUIBase, long, 3> ThumbPixel;
    conceptual::Property<CZQ_FaderGUIBase, CZQSize<int>, 3> ThumbSize;
    conceptual::Property<CZQ_FaderGUIBase, RECT, 3> ThumbMargins;
};
