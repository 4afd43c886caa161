/*
 * Runs one skinned button: window messages or a manager's mouse events change bits in a single
 * state word, and DrawInto picks the renderer call that fits those bits. Setup applies a
 * description record and marks the control as set up at the end; until then Redraw and DrawInto
 * return without doing anything. Presses, releases and focus changes go to the listeners, and
 * clicks also reach the parent window as WM_COMMAND. Timers drive the auto-repeat, the check for
 * the pointer leaving and the picture animation, which works on the pixels of a state picture and
 * puts them back from a copy when it stops.
 */
#include "gui/controls/UniButton.h"

#include "gui/controls/ColorChooser.h"
#include "gui/core/GuiLibrary.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNAMIC(CZQ_UniButton, CZQ_SimpleControl)

namespace {

// The repeat delay in milliseconds at the start of a press; StartRepeat shortens it with each tick
// and StopRepeat puts it back.
constexpr int kRepeatStart = 160;
constexpr UINT kLeaveInterval = 40;
constexpr UINT kAnimationStepInterval = 25;
constexpr UINT kTimedInterval = 40;

POINT CentreOf(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

} // namespace

// RegisterWindowMessage gives every caller of the same string the same number for the session.
// That number is known only at run time, so WindowProc compares it with an if and cannot use a
// case label. The static asks for it once.
UINT CZQ_UniButton::QueryDropMessage()
{
    static const UINT message = RegisterWindowMessage("MyListBox.QueryDrop");
    return message;
}

UINT CZQ_UniButton::DoDropMessage()
{
    static const UINT message = RegisterWindowMessage("MyListBox.DoDrop");
    return message;
}

// Button and renderer listen to each other: the renderer hears of the button's property changes,
// and the button hears of the renderer's drawing events. The casts pick the listener base that the
// destructor passes again when it detaches.
CZQ_UniButton::CZQ_UniButton() : m_renderer(new CZQ_UniButtonGUIBase)
{
    CZQPropertyChangedListenerAccu::AddListener(static_cast<CZQPropertyChangedListener*>(m_renderer), 0);
    m_renderer->AddListener(static_cast<CZQ_UniButtonGUIBaseListener*>(this), 0);
}

CZQ_UniButton::~CZQ_UniButton()
{
    // Both links are cut before the delete, otherwise the button's listener list would keep a
    // pointer to a deleted renderer.
    CZQPropertyChangedListenerAccu::DetachListener(static_cast<CZQPropertyChangedListener*>(m_renderer));
    m_renderer->DetachListener(static_cast<CZQ_UniButtonGUIBaseListener*>(this));
    delete m_renderer;
    m_renderer = nullptr;
}

// Clearing is applied last, so a bit given in both masks ends up cleared.
void CZQ_UniButton::SetStateBits(unsigned set, unsigned clear) { SetState((GetState() | set) & ~clear); }

// ---- set-up ----

bool CZQ_UniButton::Setup(CWnd* parent, UINT id, const tagsZQBDescription* d)
{
    if (!parent || !d)
        return false;
    // Each option bit says that a group of the record's fields is filled in; groups without their
    // bit are not read. Several steps depend on earlier ones, so their order matters.
    const DWORD o = d->options;
    // The window comes first, since later steps read its enabled state, its text and its client
    // rectangle.
    if (!ApplyWindowSteps(parent, id, o, d->style, d->windowRect, d->styleEx, "Button"))
        return false;
    // Both generic steps run before the first picture is loaded. When both bits are set, the full
    // structure replaces what the offsets changed.
    if (o & ZQB_OPT_PREGENERIC) {
        const RECT& g = d->genericOffset;
        SetGenericOffset(g.left, g.top, g.right, g.bottom, d->genericType);
    }
    if (o & ZQB_OPT_PREGENERICSTRUCT)
        SetGenericOptions(&d->genericDrawing);
    if (o & ZQB_OPT_SETFONT)
        for (unsigned t : {1u, 2u, 4u, 8u})
            SetFont(&d->font, t, false);
    if (o & ZQB_OPT_TEXTOFFSET)
        SetTextOffset(d->textOffset.left, d->textOffset.top, d->textOffset.right, d->textOffset.bottom);
    // Runs before ZQB_OPT_INIT on purpose: SetButtonTextFormat sets m_textFormatSet, and
    // InitTextAndFlags then leaves the format alone instead of deriving one from the flags.
    if (o & ZQB_OPT_TEXTFORMAT)
        SetButtonTextFormat(d->textFormat);
    if (o & ZQB_OPT_MINTEXTEXT)
        SetMinTextExtent(d->minimumTextExtent);
    if (o & ZQB_OPT_MAXTEXTEXT)
        SetMaxTextExtent(d->maximumTextExtent);
    // The second and third pictures are passed as null here because they have option bits of their
    // own below. The last argument is false, so the button is marked as set up only at the end of
    // this method.
    if (o & ZQB_OPT_INIT) {
        InitButton(static_cast<int>(id), d->standardDib, d->pressedDib, d->text, d->flags, nullptr, nullptr,
                   d->disabledDib, d->placement, d->extendedFlags, false);
        SetColor(d->backgroundColor, ZQB_COLOR_BACKGROUND, false);
    }
    if (o & ZQB_OPT_TEXTCOLOR)
        SetAllTextColors(d->textColor, d->pressedColor, d->mouseOverColor, d->hiliteColor, d->disabledColor);
    if (o & ZQB_OPT_MOUSEOVERSTATE)
        SetMouseOverPicture(d->hiliteDib, d->hilitePlacement);
    // Replaces the disabled picture that the init step may have loaded, this time with a placement
    // of its own.
    if (o & ZQB_OPT_SETDISABLED)
        SetStatePicture(ZQB_DIB_DISABLED, d->disabledStateDib, &d->disabledStatePlacement);
    if (o & ZQB_OPT_SECONDDIB)
        SetStatePicture(ZQB_DIB_SECOND, d->secondDib, &d->secondDibPlacement);
    if (o & ZQB_OPT_THIRDDIB)
        SetStatePicture(ZQB_DIB_THIRD, d->thirdDib, &d->thirdDibPlacement);
    if (o & ZQB_OPT_MARKERDIB)
        SetStatePicture(ZQB_DIB_MARKER, d->markerDib, &d->markerPlacement);
    // Comes after the marker picture, because a centred marker takes its size from that picture.
    if (o & ZQB_OPT_SETMARKER) {
        const RECT& m = d->markerRect;
        SetMarker(d->markerColor, m.left, m.top, m.right, m.bottom, d->markerStyle);
    }
    if (o & ZQB_OPT_BORDERSTYLE) {
        const tagsZQBorderParameters& b = d->borderParameters;
        SetBorderStyle(static_cast<int>(b.style), b.rect, static_cast<short>(b.count), static_cast<int>(b.values[0]),
                       static_cast<int>(b.values[1]), static_cast<int>(b.values[2]), b.values[3]);
    }
    // Starts from the current style and overwrites four fields, so the corner sizes and the pen
    // style set by the step above or by default survive.
    if (o & ZQB_OPT_BORDERSTYLESTRUCT) {
        ZQButtonBorderStyle s = m_renderer->GetBorderStyle();
        s.style = d->borderStyle.style;
        s.nBorder = d->borderStyle.borderCount;
        s.borderRect = d->borderStyle.borderRect;
        s.borderColor = d->borderStyle.borderColor;
        SetBorderStyleRecord(&s);
    }
    // These index setters refuse a picture that is not loaded, so they have to follow all the
    // picture steps above.
    if (o & ZQB_OPT_MOUSEOVERDIBS)
        SetHoverPictures(static_cast<short>(d->hoverDibIndex), static_cast<short>(d->hoverCheckedDibIndex));
    if (o & ZQB_OPT_DISABLEDDIBS)
        SetDisabledPictures(static_cast<short>(d->disabledDibIndex), static_cast<short>(d->disabledCheckedDibIndex));
    if (o & ZQB_OPT_ANIMATIONDIBS)
        SetAnimationStates(static_cast<short>(d->animationDibIndex), static_cast<short>(d->animationHighlightDibIndex));
    // Has to follow the init step for two reasons: SetFlags there would overwrite
    // ZQB_ANIMATION_CTRL, and CreateAnimation needs the standard picture to size its buffers.
    if (o & ZQB_OPT_SETANIMATION)
        SetAnimation(d->animationType[0], d->animationType[1], d->animationType[2], d->animationType[3], true);
    if (o & ZQB_OPT_HANDLEKEYS)
        SetHandledKeys(d->handledKeys);
    if (o & ZQB_OPT_SETICONDIB)
        SetIconDib(d->iconDib, &d->iconPlacement, static_cast<unsigned>(d->iconCount), d->iconFlags);
    if (o & ZQB_OPT_SETICONINDEX)
        SetIconFrame(static_cast<unsigned>(d->iconIndex));
    if (o & ZQB_OPT_SETICONOFFSET)
        SetIconPlacement(d->iconOffset);
    if (o & ZQB_OPT_SETICONANIMATION)
        SetIconAnimation(IconAnimation::From(d->iconAnimation));
    // Started last, so that it runs with the icon picture, frame and animation settings applied
    // just above.
    if (o & ZQB_OPT_STARTICONANIMATION)
        StartIconAnimation();
    MarkSetUp();
    return true;
}

// Null pictures are skipped, which leaves an already loaded picture of that type in place. All
// pictures given here share one placement rectangle.
void CZQ_UniButton::InitButton(int id, CZQ_DIB* standard, CZQ_DIB* pressed, const char* caption, unsigned flags,
                               CZQ_DIB* second, CZQ_DIB* third, CZQ_DIB* disabled, const RECT& placement,
                               unsigned extendedFlags, bool markSetUp)
{
    InitTextAndFlags(id, caption, flags, extendedFlags);
    // The standard picture leads the list: with ZQB_BITMAP_SIZE, SetStatePicture resizes the
    // button to it, so the others load into a button of the final size. The flags must be stored
    // before this, as the call above does.
    const std::pair<int, CZQ_DIB*> pictures[] = {{ZQB_DIB_STANDARD, standard},
                                                 {ZQB_DIB_SECOND, second},
                                                 {ZQB_DIB_THIRD, third},
                                                 {ZQB_DIB_PRESSED, pressed},
                                                 {ZQB_DIB_DISABLED, disabled}};
    for (const auto& [type, picture] : pictures)
        if (picture)
            SetStatePicture(type, picture, &placement);
    if (markSetUp)
        MarkSetUp();
}

void CZQ_UniButton::InitTextAndFlags(int id, const char* caption, unsigned flags, unsigned extendedFlags)
{
    m_commandId = m_secondId = id;
    SetNotificationId(static_cast<unsigned>(id));
    if (GetSafeHwnd())
        SetParentWindow(GetParent());
    SetFlags(flags);
    SetExtendedFlags(extendedFlags);
    if (GetSafeHwnd()) {
        // Copies the window's enabled state into the state word, because drawing looks at the
        // state bits and not at the window.
        SetStateBits(IsWindowEnabled() ? ZQB_STATE_ENABLED : 0, IsWindowEnabled() ? 0 : ZQB_STATE_ENABLED);
        if (::GetFocus() == GetSafeHwnd())
            SetStateBits(ZQB_STATE_FOCUS, 0);
    }
    // A caption given here wins over the window's own text. Without a caption and without
    // ZQB_GETTEXT only the caption bit is cleared; the stored text is not touched.
    if (caption && *caption) {
        SetCaption(caption);
    } else if (flags & ZQB_GETTEXT) {
        if (GetSafeHwnd()) {
            CString text = GetTextValue();
            SetCaption(text.Left(255));
        }
    } else {
        SetStateBits(0, ZQB_STATE_CAPTION);
    }
    m_renderer->SetFlags(flags & ZQB_TEXT_PLACEMENT);
    // An explicitly set format is kept. Setting the derived format also raises m_textFormatSet, so
    // a second call does not derive it again.
    if (!m_textFormatSet) {
        unsigned format = m_renderer->GetTextFormat();
        if (flags & (ZQB_MULTIPLE_FONTS | ZQB_MULTILINE)) {
            // ZQB_MULTILINE with ZQB_TEXT_LEFT gives DT_WORDBREAK | DT_LEFT; ZQB_MULTIPLE_FONTS
            // alone gives one centred line with an ellipsis. If both sides are set, right wins.
            format = flags & ZQB_MULTILINE ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
            format |= flags & ZQB_TEXT_RIGHT ? DT_RIGHT : flags & ZQB_TEXT_LEFT ? DT_LEFT : DT_CENTER;
        }
        SetButtonTextFormat(format);
    }
    // Measured only now, since the preferred size depends on the caption and the text format set
    // above.
    if (extendedFlags & ZQB_XFLG_MINEXTENDSIZE)
        FitToContent();
    if ((extendedFlags & ZQB_XFLG_OWNERDRAWSTYLE) && GetSafeHwnd())
        ModifyStyle(0, BS_OWNERDRAW);
    if (extendedFlags & ZQB_XFLG_CLOSEBUTTON)
        RegisterParentAsListener();
    if (GetSafeHwnd()) {
        // Read after the possible resizing, so that the stored rectangle is the final one.
        RECT client;
        GetClientRect(&client);
        StoreClientRect(client);
    }
}

void CZQ_UniButton::MarkSetUp() { CZQ_DrawnControl::MarkSetUp(); }

// ---- operations ----

int CZQ_UniButton::SetSecondId(int id)
{
    int previous = m_secondId;
    m_secondId = id;
    return previous;
}

void CZQ_UniButton::SetCheck(int check, bool redraw)
{
    if (!GetSafeHwnd())
        return;
    // BST_INDETERMINATE (2) counts as checked, because the state has a single bit for the check.
    const int wanted = check == 2 ? 1 : check;
    // An unchanged check ends here, without stopping an animation or redrawing.
    if (wanted == GetCheck())
        return;
    if (AreGuiAnimationsEnabled())
        StopAnimationOnInput();
    SetStateBits(check ? ZQB_STATE_CHECKED : 0, check ? 0 : ZQB_STATE_CHECKED);
    // Called after the bit has changed, since it acts only for a checked radio button; clearing a
    // check leaves the siblings alone.
    UncheckRadioSiblings();
    if (redraw)
        Redraw(true);
}

// Clears the other radio buttons of the group after this one has been checked. It walks the
// sibling windows in their z-order, which is also the tab order of a dialog.
void CZQ_UniButton::UncheckRadioSiblings()
{
    if (!(GetFlags() & ZQB_RADIO) || !GetCheck() || !GetSafeHwnd())
        return;
    HWND self = GetSafeHwnd();
    HWND first = ::GetWindow(self, GW_HWNDFIRST);
    // The group starts at the nearest WS_GROUP window at or before the button.
    HWND start = first;
    // Remembers the last WS_GROUP window up to and including the button. For A(group) B C(group) D
    // self E F(group) the start is C; without any group style it is the first sibling.
    for (HWND w = first; w; w = ::GetWindow(w, GW_HWNDNEXT)) {
        if (::GetWindowLongPtr(w, GWL_STYLE) & WS_GROUP)
            start = w;
        if (w == self)
            break;
    }
    // In the same example C, D and E are asked and the walk ends at F. The start window itself
    // carries WS_GROUP and must not end the loop.
    for (HWND w = start; w; w = ::GetWindow(w, GW_HWNDNEXT)) {
        if (w != start && (::GetWindowLongPtr(w, GWL_STYLE) & WS_GROUP))
            break;
        // Other window classes can answer DLGC_RADIOBUTTON too, so standard radio buttons in the
        // group are cleared as well. The message makes a skinned sibling call SetCheck(0), which
        // finds itself unchecked and does not walk the group again.
        if (w != self && (::SendMessage(w, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON))
            ::SendMessage(w, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

// Runs the full press and release at the centre, so listeners and parent get what a mouse click
// gives them. If the press is refused, the tracking bit stays clear and the release does nothing.
void CZQ_UniButton::Click()
{
    POINT centre = CentreOf(GetClientRectangle());
    HandleLButtonDown(0, centre);
    HandleLButtonUp(0, centre);
}

// Changes only the focus look; the keyboard focus does not move.
void CZQ_UniButton::SetFocusState(bool focused)
{
    SetStateBits(focused ? ZQB_STATE_FOCUS : 0, focused ? 0 : ZQB_STATE_FOCUS);
    Redraw(true);
}

int CZQ_UniButton::SetCaption(const char* text)
{
    if (!text)
        return 0;
    // Captions are bounded like the description record's caption.
    CString caption(text, static_cast<int>(strnlen(text, sizeof(tagsZQBDescription::text) - 1)));
    // The caption bit is not set here: NotifyPropertyChanged sets it when the text property
    // reports its change. An empty string is a valid caption and also returns 1.
    TextValue.Set(caption);
    Redraw(true);
    return 1;
}

namespace {

// The renderer colour of a colour type, -1 for none.
int ColorIndexOf(unsigned type)
{
    switch (type) {
    case ZQB_COLOR_TEXT: return kNormalText;
    case ZQB_COLOR_HILITE: return kHiliteText;
    case ZQB_COLOR_DISABLED: return kDisabledText;
    case ZQB_COLOR_PRESSED: return kPressedText;
    case ZQB_COLOR_MOUSEOVER: return kMouseOverText;
    case ZQB_COLOR_BACKGROUND: return kBackground;
    case ZQB_COLOR_FOCUSFRAME: return kFocusFrame;
    case ZQB_COLOR_MARKER: return kMarker;
    default: return -1;
    }
}

} // namespace

// A type without a renderer colour changes nothing, yet the call still redraws if asked and
// returns true. False means that there is no renderer.
bool CZQ_UniButton::SetColor(COLORREF colour, unsigned type, bool redraw)
{
    if (!m_renderer)
        return false;
    int index = ColorIndexOf(type);
    // The last argument depends on the order of the colour indexes: kBackground and those after it
    // are passed with true, the text colours with false. A new index has to be placed with that in
    // mind.
    if (index >= 0)
        m_renderer->SetColor(index, FromColorRef(colour), index >= kBackground);
    if (redraw)
        Redraw(true);
    return true;
}

COLORREF CZQ_UniButton::GetColor(unsigned type) const
{
    int index = ColorIndexOf(type);
    return m_renderer && index >= 0 ? ToColorRef(m_renderer->GetColor(index)) : static_cast<COLORREF>(-1);
}

// Gives all five text states one colour. The returned value is the previous normal colour; the
// other four old colours are lost.
COLORREF CZQ_UniButton::SetTextColors(COLORREF colour)
{
    if (!m_renderer)
        return static_cast<COLORREF>(-1);
    COLORREF previous = GetColor(ZQB_COLOR_TEXT);
    for (unsigned t : {ZQB_COLOR_TEXT, ZQB_COLOR_HILITE, ZQB_COLOR_DISABLED, ZQB_COLOR_PRESSED, ZQB_COLOR_MOUSEOVER})
        SetColor(colour, t, false);
    if (GetState() & ZQB_STATE_CAPTION)
        Redraw(true);
    return previous;
}

void CZQ_UniButton::SetTextColors(COLORREF normal, COLORREF pressed, COLORREF mouseOver)
{
    SetColor(normal, ZQB_COLOR_TEXT, false);
    SetColor(pressed, ZQB_COLOR_PRESSED, false);
    SetColor(mouseOver, ZQB_COLOR_MOUSEOVER, false);
    if (GetState() & ZQB_STATE_CAPTION)
        Redraw(true);
}

// A value of -1 leaves the highlight or disabled colour as it is. The other three are set as
// given, with no such exception.
void CZQ_UniButton::SetAllTextColors(COLORREF normal, COLORREF pressed, COLORREF mouseOver, COLORREF hilite,
                                     COLORREF disabled)
{
    if (hilite != static_cast<COLORREF>(-1))
        SetColor(hilite, ZQB_COLOR_HILITE, false);
    if (disabled != static_cast<COLORREF>(-1))
        SetColor(disabled, ZQB_COLOR_DISABLED, false);
    SetTextColors(normal, pressed, mouseOver);
}

void CZQ_UniButton::SetTextOffset(int left, int top, int right, int bottom)
{
    RECT margins{left, top, right, bottom};
    // The -1 leaves the text format alone, so m_textFormatSet is not raised by setting margins.
    SetTextOffsetAndFormat(&margins, -1);
}

void CZQ_UniButton::SetTextOffsetAndFormat(const RECT* margins, int format)
{
    if (!m_renderer || !margins)
        return;
    m_renderer->SetTextOffset(OffsetFromMargins(*margins));
    if (format >= 0)
        SetButtonTextFormat(static_cast<unsigned>(format));
    if (GetState() & ZQB_STATE_CAPTION)
        Redraw(true);
}

unsigned CZQ_UniButton::SetButtonTextFormat(unsigned format)
{
    // Marks the format as chosen, which stops InitTextAndFlags from replacing it with one derived
    // from the flags.
    m_textFormatSet = true;
    if (!m_renderer)
        return 0;
    unsigned previous = m_renderer->GetTextFormat();
    m_renderer->SetTextFormat(format);
    return previous;
}

SIZE CZQ_UniButton::SetMinTextExtent(SIZE size)
{
    if (!m_renderer)
        return {};
    CZQSize<int> previous = m_renderer->GetMinimumTextExtend();
    m_renderer->SetMinimumTextExtend({size.cx, size.cy});
    return {previous.cx, previous.cy};
}

SIZE CZQ_UniButton::SetMaxTextExtent(SIZE size)
{
    if (!m_renderer)
        return {};
    CZQSize<int> previous = m_renderer->GetMaximumTextExtend();
    m_renderer->SetMaximumTextExtend({size.cx, size.cy});
    return {previous.cx, previous.cy};
}

// Copies the LOGFONT, so the caller's record need not outlive the call. The low word picks one
// state by the values 1, 2, 4 and 8. Anything else, such as 3 for two states, takes the default
// branch and sets all four fonts, which then share one copy.
bool CZQ_UniButton::SetFont(const LOGFONT* font, unsigned stateType, bool redraw)
{
    if (!font || !m_renderer)
        return false;
    SmartPointer<LOGFONT> shared(new LOGFONT(*font));
    switch (stateType & 0xFFFF) {
    case 1: m_renderer->SetStateFont(kNormalFont, shared); break;
    case 2: m_renderer->SetStateFont(kPressedFont, shared); break;
    case 4: m_renderer->SetStateFont(kDisabledFont, shared); break;
    case 8: m_renderer->SetStateFont(kHighlightedFont, shared); break;
    default:
        for (int f : {kNormalFont, kPressedFont, kDisabledFont, kHighlightedFont})
            m_renderer->SetStateFont(f, shared);
    }
    if (redraw)
        Redraw(true);
    return true;
}

SIZE CZQ_UniButton::GetPreferredSize()
{
    if (!m_renderer)
        return {};
    CZQSize<int> s = m_renderer->GetPreferredSize(this);
    return {s.cx, s.cy};
}

// Takes over both preferred dimensions unless only the width is dynamic; then the height stays. A
// button of 60 × 30 with a preferred size of 90 × 24 becomes 90 × 30 with ZQB_XFLG_DYNAMICHRESIZE
// alone and 90 × 24 otherwise.
void CZQ_UniButton::FitToContent()
{
    SIZE preferred = GetPreferredSize();
    const unsigned x = GetExtendedFlags();
    if ((x & ZQB_XFLG_DYNAMICHRESIZE) && !(x & ZQB_XFLG_DYNAMICVRESIZE))
        preferred.cy = GetSize().cy;
    SetSize({preferred.cx, preferred.cy});
}

bool CZQ_UniButton::SetStatePicture(int index, CZQ_DIB* source, const RECT* placement)
{
    if (!m_renderer || !m_renderer->LoadStateDib(index, source, placement, this))
        return false;
    if (index == ZQB_DIB_STANDARD && (GetFlags() & ZQB_BITMAP_SIZE)) {
        // Sized from the picture the renderer holds after loading, not from the source passed in.
        const CZQ_DIB* standard = m_renderer->GetStateDib(ZQB_DIB_STANDARD);
        SetSize({standard->GetWidth(), standard->GetHeight()});
    }
    return true;
}

CZQ_DIB* CZQ_UniButton::GetStatePicture(int index) const
{
    return m_renderer ? m_renderer->GetStateDib(index) : nullptr;
}

void CZQ_UniButton::SetMouseOverPicture(CZQ_DIB* source, RECT placement)
{
    SetStatePicture(ZQB_DIB_MOUSEOVER, source, &placement);
}

void CZQ_UniButton::SetCurrentPicture(int index)
{
    if (!m_renderer)
        return;
    m_renderer->SetCurrentDibIndex(index);
    Redraw(true);
}

int CZQ_UniButton::GetCurrentPicture() const { return m_renderer ? m_renderer->GetCurrentDibIndex() : 0; }

// Both indexes are checked before either is stored, so a refusal leaves the old pair complete. -1
// is accepted without a picture.
bool CZQ_UniButton::SetHoverPictures(short hover, short hoverChecked)
{
    if (!m_renderer || (hover != -1 && !GetStatePicture(hover)) ||
        (hoverChecked != -1 && !GetStatePicture(hoverChecked)))
        return false;
    m_renderer->SetDibIndex(CZQ_UniButtonGUIBase::kHoverIndex, hover);
    m_renderer->SetDibIndex(CZQ_UniButtonGUIBase::kHoverCheckedIndex, hoverChecked);
    return true;
}

// The same check of both indexes before the first one is stored.
bool CZQ_UniButton::SetDisabledPictures(short disabled, short disabledChecked)
{
    if (!m_renderer || (disabled != -1 && !GetStatePicture(disabled)) ||
        (disabledChecked != -1 && !GetStatePicture(disabledChecked)))
        return false;
    m_renderer->SetDibIndex(CZQ_UniButtonGUIBase::kDisabledIndex, disabled);
    m_renderer->SetDibIndex(CZQ_UniButtonGUIBase::kDisabledCheckedIndex, disabledChecked);
    return true;
}

// Works on a copy of the current options and passes it on as a new object, so holders of the
// shared old one see no change. Does nothing if the renderer has no options yet; a type of 0 keeps
// the present type.
void CZQ_UniButton::SetGenericOffset(int left, int top, int right, int bottom, unsigned type)
{
    if (!m_renderer || !m_renderer->GetGenericOptions())
        return;
    tagsZQGUIGenericOptions copy = *m_renderer->GetGenericOptions();
    copy.borders = {left, top, right, bottom};
    if (type)
        copy.type = static_cast<WORD>(type);
    SetGenericOptions(&copy);
}

void CZQ_UniButton::SetGenericOptions(const tagsZQGUIGenericOptions* options)
{
    if (m_renderer && options)
        m_renderer->SetGenericOptions(SmartPointer<tagsZQGUIGenericOptions>(new tagsZQGUIGenericOptions(*options)));
}

void CZQ_UniButton::SetBorderStyle(int style, RECT border, short count, int cornerX, int cornerY, int penStyle,
                                   COLORREF borderColor)
{
    if (!m_renderer)
        return;
    // Starts from the renderer's current record, so any field not set below keeps its value.
    ZQButtonBorderStyle s = m_renderer->GetBorderStyle();
    s.style = static_cast<unsigned short>(style);
    s.borderRect = border;
    s.nBorder = static_cast<unsigned short>(count);
    s.cornerX = cornerX;
    s.cornerY = cornerY;
    s.penStyle = penStyle;
    s.borderColor = borderColor;
    SetBorderStyleRecord(&s);
}

void CZQ_UniButton::SetBorderStyleRecord(const ZQButtonBorderStyle* record)
{
    if (m_renderer && record)
        m_renderer->SetBorderStyle(*record);
}

void CZQ_UniButton::SetMarker(COLORREF colour, int left, int top, int right, int bottom, unsigned style)
{
    if (!m_renderer)
        return;
    if (style)
        m_renderer->SetMarkerStyle(style);
    // Four zeros mean "no rectangle": the call then changes the colour, and the style if that is
    // not 0, and the marker stays where it is.
    const bool given = left || top || right || bottom;
    if (given) {
        const RECT c = GetClientRectangle();
        const unsigned s = m_renderer->GetMarkerStyle();
        RECT m{left, top, right, bottom};
        // A centred marker uses the picture's size or, without a usable one, the width and height
        // of the rectangle passed. A 20 × 10 picture in a client area of 100 × 40 lands at x 40 to
        // 60 and y 15 to 25.
        if (s & ZQB_MST_CENTERED) {
            const CZQ_DIB* picture = GetStatePicture(ZQB_DIB_MARKER);
            int w = IsUsable(picture) ? picture->GetWidth() : right - left;
            int h = IsUsable(picture) ? picture->GetHeight() : bottom - top;
            int x = c.left + (c.right - c.left - w) / 2, y = c.top + (c.bottom - c.top - h) / 2;
            m = {x, y, x + w, y + h};
        } else if (s & ZQB_MST_MARGINS) {
            // The four values are distances from the client edges here: 5 on each side of a 100 ×
            // 40 area gives x 5 to 95 and y 5 to 35.
            m = {c.left + left, c.top + top, c.right - right, c.bottom - bottom};
        }
        m_renderer->SetMarkerRect(OffsetFromMargins(m));
    }
    m_renderer->SetColor(kMarker, FromColorRef(colour), true);
    RECT none{};
    // Without a new rectangle the empty one adds nothing to the window's update region, but
    // RedrawRect still invalidates the renderer. With one, the null pointer invalidates the whole
    // client area.
    RedrawRect(given ? nullptr : &none, false);
}

COLORREF CZQ_UniButton::PickColor(CWnd* parent)
{
    // The chooser opens on the colour the button shows.
    const COLORREF shown = GetColor(ZQB_COLOR_MARKER);
    // Without a marker colour the chooser opens on black. The mask drops the high byte and leaves
    // the three RGB components.
    COLORREF chosen = shown == static_cast<COLORREF>(-1) ? RGB(0, 0, 0) : shown & 0xFFFFFF;
    if (!ChooseColorDialog(parent ? parent : GetParentWindow(), &chosen, nullptr))
        return static_cast<COLORREF>(-1);
    SetColor(chosen, ZQB_COLOR_MARKER, false);
    if (GetSafeHwnd())
        Redraw(true);
    return chosen;
}

bool CZQ_UniButton::RegisterParentAsListener()
{
    if (!(GetExtendedFlags() & ZQB_XFLG_CLOSEBUTTON) || !GetSafeHwnd())
        return false;
    // A parent that does not implement the listener interface is passed over and the result is
    // still true; false only says that the flag or the window is missing.
    if (auto* listener = dynamic_cast<CZQ_UniButtonListener*>(GetParent()))
        CZQ_UniButtonListenerAccu::AddListener(listener, 0);
    return true;
}

// ---- drawing ----

BOOL CZQ_UniButton::Redraw()
{
    Redraw(true);
    return TRUE;
}

// Does nothing before the button is set up. An inert button's window is not invalidated, but its
// renderer is, so cached output is renewed at the next paint.
void CZQ_UniButton::Redraw(bool erase)
{
    if (!IsSetUp())
        return;
    if (GetSafeHwnd() && !(GetState() & ZQB_STATE_INERT))
        InvalidateRect(nullptr, erase);
    // The renderer goes before the branches below, since UpdateWindow sends WM_PAINT at once and
    // would otherwise paint from outdated content.
    if (m_renderer)
        m_renderer->Invalidate(this);
    if (IsManaged())
        RequestRedraw();
    else if ((GetExtendedFlags() & ZQB_XFLG_UPDATEWINDOW) && GetSafeHwnd())
        UpdateWindow();
}

// Unlike Redraw, this neither waits for the set-up to finish nor leaves out inert buttons.
void CZQ_UniButton::RedrawRect(const RECT* area, bool erase)
{
    if (GetSafeHwnd())
        InvalidateRect(area, erase);
    if (m_renderer)
        m_renderer->Invalidate(this);
    if (IsManaged())
        RequestRedraw();
    else if ((GetExtendedFlags() & ZQB_XFLG_UPDATEWINDOW) && GetSafeHwnd())
        UpdateWindow();
}

void CZQ_UniButton::DrawInto(CDC* dc)
{
    const RECT c = GetClientRectangle();
    // Skipped only if both sides are at most one pixel; a 1 × 20 button is still drawn.
    if ((c.right - c.left <= 1 && c.bottom - c.top <= 1) || !m_renderer || !IsSetUp())
        return;
    IZQMemoryRC* rc = GetMemoryRC();
    rc->BeginPaint(dc);
    const unsigned state = GetState();
    const CZQ_DIB* over = m_renderer->GetStateDib(ZQB_DIB_MOUSEOVER);
    const CZQ_DIB* standard = m_renderer->GetStateDib(ZQB_DIB_STANDARD);
    const auto nonEmpty = [](const CZQ_DIB* d) { return d && d->GetWidth() > 0 && d->GetHeight() > 0; };
    // The order of the tests is the priority: disabled beats pressed or checked, then comes focus
    // with ZQB_XFLG_MOUSEOVERFOCUS, then hover. Hover needs a non-empty mouse-over picture, and it
    // gives way to the normal look if ZQB_XFLG_USESTATEDIBS is set, the current picture index is
    // not 0 and the standard picture is not empty.
    if (!(state & ZQB_STATE_ENABLED))
        m_renderer->DrawDisabled(rc, this);
    else if (state & (ZQB_STATE_PRESSED | ZQB_STATE_CHECKED))
        m_renderer->DrawPressed(rc, this);
    else if ((GetExtendedFlags() & ZQB_XFLG_MOUSEOVERFOCUS) && (state & ZQB_STATE_FOCUS))
        m_renderer->DrawHighlighted(rc, this);
    else if ((state & ZQB_STATE_HOVER) && nonEmpty(over) &&
             !((GetExtendedFlags() & ZQB_XFLG_USESTATEDIBS) && m_renderer->GetCurrentDibIndex() != 0 &&
               nonEmpty(standard)))
        m_renderer->DrawHighlighted(rc, this);
    else
        m_renderer->DrawNormal(rc, this);
    rc->EndPaint();
    // Tells AnimationStep that the last frame has been painted and the next one may be computed.
    if (AreGuiAnimationsEnabled())
        m_painted = true;
}

void CZQ_UniButton::OnRenderSizeChanged()
{
    if (m_renderer)
        m_renderer->Invalidate(this);
}

void CZQ_UniButton::NotifyPropertyChanged(CZQ_Sender* sender, int propertyId)
{
    // The other property listeners, the renderer among them, are told first.
    CZQPropertyChangedListenerAccu::NotifyPropertyChanged(sender, propertyId);
    if (propertyId != ZQPROP_TEXT)
        return;
    SetStateBits(ZQB_STATE_CAPTION, 0);
    if (GetExtendedFlags() & (ZQB_XFLG_DYNAMICHRESIZE | ZQB_XFLG_DYNAMICVRESIZE))
        FitToContent();
    if (m_renderer)
        m_renderer->Invalidate(this);
}

void CZQ_UniButton::SetAlpha(unsigned char alpha)
{
    if (m_renderer)
        m_renderer->SetAlpha(alpha);
    Redraw(true);
}

void CZQ_UniButton::OnBackgroundDrawn(const CZQ_Sender&, CDC* dc)
{
    // A local copy for all listeners of this event: a change one of them makes is seen by those
    // called after it, but not by the button.
    RECT client = GetClientRectangle();
    Raise(kDraw, EListenerRule::None, [&](CZQ_UniButtonListener* l) {
        l->OnDraw(Sender(), dc, &client);
        return false;
    });
}

void CZQ_UniButton::OnDrawIcon(const CZQ_Sender&, IZQMemoryRC* rc, HICON, RECT*) { DrawIcon(rc); }

bool CZQ_UniButton::InvalidateIcon()
{
    CZQAnimatedIconControl::InvalidateIcon();
    Redraw(true);
    return true;
}

// ---- messages to the parent ----

void CZQ_UniButton::Notify(UINT message, WPARAM wParam, LPARAM lParam, bool alwaysPost)
{
    CWnd* parent = GetParentWindow();
    if (!parent || !parent->GetSafeHwnd())
        return;
    // A sent message is handled by the parent before this returns, a posted one later from its
    // queue. ZQB_POSTMESSAGE_CTRL turns the sent ones into posted ones as well.
    if (alwaysPost || (GetFlags() & ZQB_POSTMESSAGE_CTRL))
        parent->PostMessage(message, wParam, lParam);
    else
        parent->SendMessage(message, wParam, lParam);
}

void CZQ_UniButton::NotifyCommand(WORD code, bool alwaysPost)
{
    // The usual WM_COMMAND layout for a control, with the id in the low word, the code in the high
    // word and the window handle in lParam. The cast cuts the id to 16 bits.
    Notify(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(m_commandId), code), reinterpret_cast<LPARAM>(GetSafeHwnd()),
           alwaysPost);
}

// ---- mouse ----

void CZQ_UniButton::HandleLButtonDown(UINT keys, POINT point)
{
    // Listeners can veto a press here, before any state changes. An inert button or a point
    // outside it ends the press just as quietly.
    if (!Raise(kQueryButtonDown, EListenerRule::All,
               [&](CZQ_UniButtonListener* l) { return l->OnQueryButtonDown(Sender(), keys, &point); }))
        return;
    if (!IsInside(point) || (GetState() & ZQB_STATE_INERT))
        return;
    if (GetFlags() & ZQB_NO_LBUTTONDOWN) {
        CWnd* parent = GetParentWindow();
        if (parent && parent->GetSafeHwnd()) {
            // The parent gets the press as its own, with the point mapped to its client area. No
            // capture, state change or notification follows for the button.
            POINT p = point;
            ::MapWindowPoints(GetSafeHwnd(), parent->GetSafeHwnd(), &p, 1);
            parent->SendMessage(WM_LBUTTONDOWN, keys, MAKELPARAM(p.x, p.y));
        }
        return;
    }
    // Capture makes sure that the release arrives even with the pointer outside. The tracking bit
    // is set after it, because this window's WM_CAPTURECHANGED handling clears that bit.
    if (GetSafeHwnd())
        SetCapture();
    SetStateBits(ZQB_STATE_TRACKING, 0);
    if ((GetFlags() & ZQB_FOCUSONLBUTTON) && GetSafeHwnd())
        SetFocus();
    // Clearing the hover bit makes the first move after the release count as entering again, which
    // raises OnMouseEnter and restarts the leave timer.
    SetStateBits(ZQB_STATE_PRESSED, ZQB_STATE_HOVER);
    StopAnimationOnInput();
    RedrawRect(nullptr, true);
    Raise(kButtonDown, EListenerRule::None, [&](CZQ_UniButtonListener* l) {
        l->OnButtonDown(Sender(), keys, &point);
        return false;
    });
    NotifyPressed(m_commandId);
    Notify(ZQB_MSG_PRESSED, 0, 0, false);
    NotifyCommand(ZQB_CMD_DOWN, false);
    // Acts only for buttons with ZQB_PRESS_BUTTON; the first repeat comes 160 ms after the press.
    StartRepeat(kRepeatStart);
}

void CZQ_UniButton::HandleLButtonUp(UINT keys, POINT point)
{
    // A release whose press did not start here, or whose capture was lost in between, is ignored.
    if (!(GetState() & ZQB_STATE_TRACKING))
        return;
    StopRepeat();
    // Released only if this window still holds it, so another window's capture is not taken away.
    if (GetSafeHwnd() && ::GetCapture() == GetSafeHwnd())
        ReleaseCapture();
    SetStateBits(0, ZQB_STATE_PRESSED | ZQB_STATE_TRACKING);
    const bool inside = IsInside(point);
    // A status button toggles on each release inside it, 0 to 1 to 0. With ZQB_RADIO as well, a
    // checked button stays checked, so a click cannot leave the group without a choice.
    if ((GetFlags() & ZQB_STATUS) && inside && !((GetFlags() & ZQB_RADIO) && GetCheck())) {
        SetStateBits(GetCheck() ? 0 : ZQB_STATE_CHECKED, GetCheck() ? ZQB_STATE_CHECKED : 0);
        UncheckRadioSiblings();
    }
    StopAnimationOnInput();
    RedrawRect(nullptr, true);
    if ((GetFlags() & ZQB_COLORBUTTON) && m_colorPicking)
        PickColor(nullptr);
    // Raised for releases outside the button too; OnClicked and the click commands below need the
    // pointer inside and a parent window.
    Raise(kButtonUp, EListenerRule::None, [&](CZQ_UniButtonListener* l) {
        l->OnButtonUp(Sender(), keys, &point);
        return false;
    });
    CWnd* parent = GetParentWindow();
    if (inside && parent && parent->GetSafeHwnd()) {
        Raise(kClicked, EListenerRule::None, [&](CZQ_UniButtonListener* l) {
            l->OnClicked(Sender(), keys, &point);
            return false;
        });
        // Posted, so the parent reacts after this handler has returned.
        NotifyCommand(ZQB_CMD_UP, true);
        NotifyCommand(BN_CLICKED, true);
    }
}

// Stands in for the second press of a double click. It sets the tracking bit, so the release that
// follows completes as a normal click, but it raises no OnButtonDown and starts no repeat.
void CZQ_UniButton::HandleLButtonDblClk(UINT keys, POINT point)
{
    if (!IsInside(point) || (GetFlags() & ZQB_NO_LBUTTONDOWN) || (GetState() & ZQB_STATE_INERT))
        return;
    if (GetSafeHwnd())
        SetCapture();
    SetStateBits(ZQB_STATE_TRACKING | ZQB_STATE_PRESSED, 0);
    RedrawRect(nullptr, true);
    Raise(kDoubleClicked, EListenerRule::None, [&](CZQ_UniButtonListener* l) {
        l->OnDoubleClicked(Sender(), keys, &point);
        return false;
    });
    NotifyCommand(BN_DOUBLECLICKED, false);
}

void CZQ_UniButton::HandleRButtonDown(UINT keys, POINT point)
{
    if (!IsInside(point))
        return;
    if (GetSafeHwnd())
        SetCapture();
    // The right button has its own tracking bit, so a release of one button cannot complete a
    // press of the other. The pressed look is not used for it.
    SetStateBits(ZQB_STATE_RTRACKING, 0);
    Raise(kRightButtonDown, EListenerRule::None, [&](CZQ_UniButtonListener* l) {
        l->OnRightButtonDown(Sender(), keys, &point);
        return false;
    });
}

void CZQ_UniButton::HandleRButtonUp(UINT keys, POINT point)
{
    if (!(GetState() & ZQB_STATE_RTRACKING))
        return;
    if (GetSafeHwnd() && ::GetCapture() == GetSafeHwnd())
        ReleaseCapture();
    SetStateBits(0, ZQB_STATE_RTRACKING);
    // A release outside ends the tracking without telling anyone.
    if (!IsInside(point))
        return;
    Raise(kRightButtonUp, EListenerRule::None, [&](CZQ_UniButtonListener* l) {
        l->OnRightButtonUp(Sender(), keys, &point);
        return false;
    });
    NotifyCommand(ZQB_CMD_RIGHTCLICK, false);
}

void CZQ_UniButton::HandleMouseMove(UINT keys, POINT point)
{
    const unsigned state = GetState();
    if (state & ZQB_STATE_TRACKING) {
        // While the left button is held, the pressed look follows the pointer in and out of the
        // button, and the hover handling below is left out. A checked button keeps its pressed bit
        // when the pointer leaves.
        const bool inside = IsInside(point);
        if (inside && !(state & ZQB_STATE_PRESSED)) {
            SetStateBits(ZQB_STATE_PRESSED, 0);
            Redraw(true);
        } else if (!inside && (state & ZQB_STATE_PRESSED) && !GetCheck()) {
            SetStateBits(0, ZQB_STATE_PRESSED);
            Redraw(true);
        }
    } else {
        if ((GetExtendedFlags() & ZQB_XFLG_MOUSEOVERFOCUS) && GetSafeHwnd()) {
            HWND focus = ::GetFocus();
            char className[16] = {};
            if (focus)
                ::GetClassName(focus, className, sizeof(className));
            // Takes the focus only if the pointer has really moved, since Windows also sends
            // WM_MOUSEMOVE without movement. An edit field keeps the focus, and the button's
            // parent must be the active window. With no focus window the class name is empty and
            // does not block the step.
            if (focus != GetSafeHwnd() && strcasecmp(className, "Edit") != 0 &&
                ::GetParent(GetSafeHwnd()) == ::GetActiveWindow() &&
                (point.x != m_lastMouse.x || point.y != m_lastMouse.y))
                SetFocus();
        }
        if (m_hoverMode)
            UpdateHoverAnimation(true);
        bool entered = false;
        // Entering needs a usable mouse-over picture. A button without one gets no hover bit,
        // raises no OnMouseEnter and starts no leave timer.
        if (m_renderer && IsUsable(m_renderer->GetStateDib(ZQB_DIB_MOUSEOVER)) && !(state & ZQB_STATE_HOVER)) {
            SetStateBits(ZQB_STATE_HOVER, 0);
            entered = true;
            Raise(kMouseEnter, EListenerRule::None, [&](CZQ_UniButtonListener* l) {
                l->OnMouseEnter(Sender(), &point, keys);
                return false;
            });
            // The timer polls the pointer position to find out that it has left; OnTimerTick does
            // the test.
            if (GetSafeHwnd())
                m_leaveTimer = static_cast<UINT>(SetTimer(ZQB_TIMER_LEAVE, kLeaveInterval));
        }
        StartTimedAnimation();
        if (entered)
            Redraw(true);
    }
    // Stored after the focus test above, which compares with the previous position.
    m_lastMouse = point;
    Raise(kMouseMove, EListenerRule::None, [&](CZQ_UniButtonListener* l) {
        l->OnMouseMove(Sender(), &point);
        return false;
    });
    NotifyMouseMove(m_commandId);
}

// Sets the hover look without the enter event or the leave timer, so it stays until it is cleared
// here, by OnMouseLeft or by a press.
void CZQ_UniButton::SetHighlight(bool on)
{
    SetStateBits(on ? ZQB_STATE_HOVER : 0, on ? 0 : ZQB_STATE_HOVER);
    Redraw(true);
}

bool CZQ_UniButton::IsCursorInside()
{
    if (!GetSafeHwnd())
        return false;
    POINT cursor;
    ::GetCursorPos(&cursor);
    POINT client = cursor;
    ScreenToClient(&client);
    if (!IsInside(client))
        return false;
    if (!IsManaged())
        return true;
    // For a managed button the client rectangle is not enough: HitTest must also accept the point,
    // given in the parent's client coordinates.
    POINT inParent = cursor;
    ::ScreenToClient(::GetParent(GetSafeHwnd()), &inParent);
    return HitTest(&inParent);
}

void CZQ_UniButton::OnMouseLeft()
{
    // Killed first, so the poll does not report the same leave again. The id is set to 0 even
    // without a window.
    if (m_leaveTimer && GetSafeHwnd())
        KillTimer(ZQB_TIMER_LEAVE);
    m_leaveTimer = 0;
    SetStateBits(0, ZQB_STATE_HOVER);
    if (m_hoverMode)
        UpdateHoverAnimation(false);
    Redraw(true);
    CZQ_Sender sender(this, static_cast<DWORD>(m_commandId));
    Raise(kMouseLeave, EListenerRule::None, [&](CZQ_UniButtonListener* l) {
        l->OnMouseLeave(sender);
        return false;
    });
}

// The way in for buttons whose mouse input comes from a manager; it ends in the same handlers as
// WindowProc. Button 2 is the right one and any other number counts as the left. Double clicks of
// the right button are dropped.
void CZQ_UniButton::OnDrawerMouseEvent(const MouseEvent& e)
{
    switch (e.kind) {
    case MemoryRCMouseEvent::Move: HandleMouseMove(e.keys, e.point); break;
    case MemoryRCMouseEvent::Leave: OnMouseLeft(); break;
    case MemoryRCMouseEvent::ButtonDown:
        if (e.button == 2)
            HandleRButtonDown(e.keys, e.point);
        else
            HandleLButtonDown(e.keys, e.point);
        break;
    case MemoryRCMouseEvent::ButtonUp:
        if (e.button == 2)
            HandleRButtonUp(e.keys, e.point);
        else
            HandleLButtonUp(e.keys, e.point);
        break;
    case MemoryRCMouseEvent::DoubleClick:
        if (e.button != 2)
            HandleLButtonDblClk(e.keys, e.point);
        break;
    default: break;
    }
}

// ---- keys and auto-repeat ----

void CZQ_UniButton::HandleKey(UINT key)
{
    // Keys outside the four get 0, which matches no bit of m_handledKeys.
    unsigned bit = key == VK_RETURN  ? ZQB_HANDLE_RETURN
                   : key == VK_SPACE ? ZQB_HANDLE_SPACE
                   : key == VK_PRIOR ? ZQB_HANDLE_PRIOR
                   : key == VK_NEXT  ? ZQB_HANDLE_NEXT
                                     : 0;
    if (bit & m_handledKeys)
        Click();
}

// Tells the dialog manager how to treat the button. UncheckRadioSiblings finds group members by
// the radio bit. With ZQB_HANDLE_SHORTCUTS the button reports itself as the default push button
// only while it has the focus. If neither flag is set, it asks for all keys.
LRESULT CZQ_UniButton::DialogCode()
{
    LRESULT code = 0;
    if (GetFlags() & ZQB_RADIO)
        code |= DLGC_RADIOBUTTON;
    if (GetFlags() & ZQB_HANDLE_SHORTCUTS)
        code |= (GetState() & ZQB_STATE_FOCUS) ? DLGC_BUTTON | DLGC_DEFPUSHBUTTON : DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    return code ? code : DLGC_WANTALLKEYS;
}

// Arms the repeat timer. A delay of -1 means "the next, shorter one"; any other value is used as
// it is.
void CZQ_UniButton::StartRepeat(int delay)
{
    if (!(GetFlags() & ZQB_PRESS_BUTTON))
        return;
    if (m_repeatTimer && GetSafeHwnd())
        KillTimer(ZQB_TIMER_REPEAT);
    if (delay == -1) {
        // Each tick takes off 1 ms, with a jump at four marks: from 160 the tenth tick reaches 150
        // and becomes 110, ten more reach 100 and become 70, five more reach 65 and become 45, and
        // twenty more reach 25 and become 20. From there it falls to 0 and stays; Windows raises
        // timer periods below 10 ms to 10.
        int d = m_repeatDelay - 1;
        d = d == 150 ? 110 : d == 100 ? 70 : d == 65 ? 45 : d == 25 ? 20 : d;
        m_repeatDelay = std::max(d, 0);
    } else {
        m_repeatDelay = delay;
    }
    m_repeatTimer = GetSafeHwnd() ? static_cast<UINT>(SetTimer(ZQB_TIMER_REPEAT, static_cast<UINT>(m_repeatDelay))) : 0;
}

void CZQ_UniButton::StopRepeat()
{
    if (!(GetFlags() & ZQB_PRESS_BUTTON))
        return;
    if (m_repeatTimer && GetSafeHwnd())
        KillTimer(ZQB_TIMER_REPEAT);
    m_repeatTimer = 0;
    m_repeatDelay = kRepeatStart;
}

BOOL CZQ_UniButton::PreTranslateMessage(MSG* msg)
{
    // One listener that answers true swallows the key press; it then reaches neither the dialog's
    // key handling nor the button.
    if (msg && (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) &&
        Raise(kPreTranslateKey, EListenerRule::Any,
              [&](CZQ_UniButtonListener* l) { return l->OnPreTranslateKey(Sender(), msg); }))
        return TRUE;
    return CZQ_DrawnControl::PreTranslateMessage(msg);
}

// ---- picture animations ----

CZQ_DIB* CZQ_UniButton::AnimationPicture(short index) const { return index >= 0 ? GetStatePicture(index) : nullptr; }

void CZQ_UniButton::SetAnimation(int kind, int interval, int parameter1, int parameter2, bool hoverMode)
{
    // An interval below 10 is replaced by 500, while 10 itself is accepted.
    m_interval = interval < 10 ? 500 : interval;
    m_kind = kind;
    // The flag is set before CreateAnimation, which refuses to work without it.
    SetFlags(kind ? GetFlags() | ZQB_ANIMATION_CTRL : GetFlags() & ~ZQB_ANIMATION_CTRL);
    m_parameter1 = parameter1;
    m_parameter2 = parameter2;
    // If there was no usable standard picture, m_animationReady stays false and the next call
    // tries again.
    if (!m_animationReady)
        CreateAnimation();
    m_hoverMode = hoverMode;
}

bool CZQ_UniButton::SetAnimationStates(short picture, short highlightPicture)
{
    if ((picture != -1 && !GetStatePicture(picture)) || (highlightPicture != -1 && !GetStatePicture(highlightPicture)))
        return false;
    m_animationPicture = picture;
    m_highlightPicture = highlightPicture;
    return true;
}

bool CZQ_UniButton::StartGuiAnimation(bool loop)
{
    if (!AreGuiAnimationsEnabled() || m_animationRunning)
        return false;
    m_loop = loop;
    m_pausedByHover = false;
    StartAnimation(true, AnimationPicture(m_animationPicture), AnimationPicture(m_highlightPicture));
    return true;
}

bool CZQ_UniButton::StopGuiAnimation()
{
    // Only an animation in hover mode is stopped this way; in the other mode the pointer and user
    // input end it.
    if (!m_hoverMode || !AreGuiAnimationsEnabled())
        return false;
    StartAnimation(false);
    m_loop = false;
    m_pausedByHover = false;
    Redraw(false);
    return true;
}

void CZQ_UniButton::CreateAnimation()
{
    m_animation.reset();
    const CZQ_DIB* standard = GetStatePicture(ZQB_DIB_STANDARD);
    if (!IsUsable(standard) || !(GetFlags() & ZQB_ANIMATION_CTRL))
        return;
    // Both buffers are as big as the standard picture: a stride of 32 and a height of 5 give 160
    // bytes. StartAnimation turns down larger pictures, so this size is a limit for all animated
    // pictures.
    const size_t bytes = static_cast<size_t>(standard->GetStride()) * static_cast<size_t>(standard->GetHeight());
    m_effectBuffer.assign(bytes, 0);
    m_copyBuffer.assign(bytes, 0);
    m_animationRunning = false;
    m_stepTimer = 0;
    m_animation = MakeGuiAnimation(m_kind);
    m_animationReady = true;
}

// With `start` false this stops the run and restores the picture. Otherwise it animates `from`
// towards `to`, where a null argument is filled in from the button's state. It returns quietly if
// a picture is unusable or no animation object exists.
void CZQ_UniButton::StartAnimation(bool start, CZQ_DIB* from, CZQ_DIB* to)
{
    if (!m_renderer || !AreGuiAnimationsEnabled())
        return;
    CZQ_DIB* current = m_renderer->GetCurrentDib().Get();
    if (!current || !start) {
        if (current)
            StopAnimation(false, false);
        return;
    }
    // The default goes from the shown picture to the pressed one. A pressed button runs the other
    // way round. A disabled one starts from its disabled picture or, without a usable one, runs
    // from the pressed to the shown picture.
    CZQ_DIB* defaultFrom = current;
    CZQ_DIB* defaultTo = GetStatePicture(ZQB_DIB_PRESSED);
    const unsigned state = GetState();
    if (!(state & ZQB_STATE_ENABLED)) {
        CZQ_DIB* disabled = GetStatePicture(ZQB_DIB_DISABLED);
        if (IsUsable(disabled)) {
            defaultFrom = disabled;
        } else {
            defaultFrom = GetStatePicture(ZQB_DIB_PRESSED);
            defaultTo = current;
        }
    } else if (state & ZQB_STATE_PRESSED) {
        defaultFrom = GetStatePicture(ZQB_DIB_PRESSED);
        defaultTo = current;
    }
    from = from ? from : defaultFrom;
    to = to ? to : defaultTo;
    if (!IsUsable(from) || !IsUsable(to) || !m_animation)
        return;
    const size_t bytes = static_cast<size_t>(from->GetStride()) * static_cast<size_t>(from->GetHeight());
    // Keeps the copy within the buffers made for the standard picture; only 24-bit pictures are
    // animated.
    if (bytes > m_copyBuffer.size() || from->GetBitCount() != 24)
        return;
    // The running picture must get its pixels back before m_animatedPicture points to another one,
    // since the copy buffer holds just one picture.
    if (m_animationRunning && m_animatedPicture != from)
        StopAnimation(false, true);
    m_animatedPicture = from;
    // Kind 11 gets the target picture's pixels in its effect buffer. The length is the smaller of
    // buffer and picture, so a different size cannot run past either end.
    if (m_kind == 11)
        std::memcpy(m_effectBuffer.data(), to->GetBits(),
                    std::min(m_effectBuffer.size(), static_cast<size_t>(to->GetStride()) * to->GetHeight()));
    // The effect works directly on the bits of the picture the renderer uses, and m_copyBuffer is
    // what StopAnimation later copies back.
    m_animation->Start(from->GetBits(), m_effectBuffer.data(), m_copyBuffer.data(), from->GetWidth(), from->GetHeight(),
                       static_cast<unsigned>(m_interval), m_parameter1, m_parameter2, from->GetBitCount());
    if (GetSafeHwnd())
        m_stepTimer = static_cast<UINT>(SetTimer(AnimationTimerId(), kAnimationStepInterval));
    m_animationRunning = true;
}

void CZQ_UniButton::StopAnimation(bool reset, bool endTimedRun)
{
    if (m_stepTimer && GetSafeHwnd())
        KillTimer(m_stepTimer);
    m_stepTimer = 0;
    if (reset && m_animation)
        m_animation->Reset();
    // Puts the original pixels back into the picture the effect has changed.
    if (m_animatedPicture && !m_copyBuffer.empty() && m_renderer) {
        const size_t bytes = static_cast<size_t>(m_animatedPicture->GetStride()) * m_animatedPicture->GetHeight();
        std::memcpy(m_animatedPicture->GetBits(), m_copyBuffer.data(), std::min(bytes, m_copyBuffer.size()));
    }
    // Cleared so that a second stop does not copy the old pixels over a picture that may have been
    // replaced since.
    m_animatedPicture = nullptr;
    m_animationRunning = false;
    if (endTimedRun && m_runTimer) {
        m_timedRun = false;
        if (GetSafeHwnd())
            KillTimer(ZQB_TIMER_ANIMATION_RUN);
        m_runTimer = 0;
    }
}

void CZQ_UniButton::StopAnimationOnInput()
{
    if (AreGuiAnimationsEnabled() && !m_hoverMode && m_animationRunning)
        StopAnimation(true, true);
}

void CZQ_UniButton::StartTimedAnimation()
{
    // Called on every free mouse move, so a run in progress or a start already waiting must not be
    // restarted. The start is delayed by a timer, and OnTimerTick drops it if the pointer has gone
    // by then.
    if (m_hoverMode || !(GetFlags() & ZQB_ANIMATION_CTRL) || !AreGuiAnimationsEnabled() ||
        (GetState() & ZQB_STATE_INERT) || m_timedRun || m_startTimer || !GetSafeHwnd())
        return;
    m_startTimer = static_cast<UINT>(SetTimer(ZQB_TIMER_ANIMATION_START, kTimedInterval));
}

// In hover mode the pointer pauses a running animation on entering and resumes it on leaving.
// m_pausedByHover makes sure that only a run paused here is resumed, and not one stopped by other
// means.
void CZQ_UniButton::UpdateHoverAnimation(bool entering)
{
    if (entering) {
        if (m_animationRunning && !m_pausedByHover) {
            StartAnimation(false);
            m_pausedByHover = true;
        }
    } else if (m_pausedByHover && !m_animationRunning && m_hoverMode) {
        m_pausedByHover = false;
        StartAnimation(true, AnimationPicture(m_animationPicture), AnimationPicture(m_highlightPicture));
    }
}

void CZQ_UniButton::AnimationStep()
{
    if (!m_animation)
        return;
    if (!m_loop && !m_hoverMode) {
        // Once the pointer has left, the effect is told to end but keeps stepping until OnTimer
        // reports that it is finished. The timer that watches the pointer is no longer needed and
        // goes at once.
        if (!IsCursorInside() && !m_animation->IsFadingOut()) {
            m_animation->Stop();
            if (m_runTimer) {
                m_timedRun = false;
                KillTimer(ZQB_TIMER_ANIMATION_RUN);
                m_runTimer = 0;
            }
        }
        // The next frame waits until the last one has been painted, so slow painting slows the
        // effect down instead of skipping frames. OnTimer returns true when the effect is over,
        // and StartAnimation(false) then restores the picture.
        if (m_painted) {
            if (m_animation->OnTimer())
                StartAnimation(false);
            m_painted = false;
            Redraw(false);
        }
    } else if (!m_animation->OnTimer()) {
        Redraw(false);
        // At full strength the effect is told to end, so that it also comes to a finish without
        // the pointer's help.
        if (m_animation->IsAtFullStrength())
            m_animation->Stop();
    } else if (m_loop) {
        // A looping run is stopped first, so that the new start copies restored pixels and not the
        // last frame.
        StartAnimation(false);
        StartAnimation(true, AnimationPicture(m_animationPicture), AnimationPicture(m_highlightPicture));
    } else {
        StartAnimation(false);
        m_loop = false;
    }
    // The effect has changed pixels inside a picture the renderer already knows, so the renderer
    // has to be told that its output is out of date.
    if (m_renderer)
        m_renderer->Invalidate(this);
}

void CZQ_UniButton::OnTimerTick(UINT id)
{
    if (id == ZQB_TIMER_REPEAT) {
        if (GetParentWindow()) {
            POINT centre = CentreOf(GetClientRectangle());
            // Every repeat raises OnButtonDown again and posts BN_CLICKED, with no OnButtonUp in
            // between. Held for three ticks and released inside, the button posts BN_CLICKED four
            // times.
            Raise(kButtonDown, EListenerRule::None, [&](CZQ_UniButtonListener* l) {
                l->OnButtonDown(Sender(), 0, &centre);
                return false;
            });
            NotifyCommand(BN_CLICKED, true);
            StartRepeat(-1);
        }
    } else if (id == ZQB_TIMER_LEAVE) {
        if (!IsCursorInside())
            OnMouseLeft();
    } else if (AreGuiAnimationsEnabled()) {
        if (id == AnimationTimerId() && m_stepTimer) {
            AnimationStep();
        } else if (id == ZQB_TIMER_ANIMATION_START) {
            // Used as a one-shot timer: it is killed on its first tick, whether or not the pointer
            // is still there.
            KillTimer(ZQB_TIMER_ANIMATION_START);
            m_startTimer = 0;
            if (IsCursorInside()) {
                m_timedRun = true;
                m_runTimer = static_cast<UINT>(SetTimer(ZQB_TIMER_ANIMATION_RUN, kTimedInterval));
                StartAnimation(true);
            }
        } else if (id == ZQB_TIMER_ANIMATION_RUN && !IsCursorInside()) {
            // The run timer only watches the pointer. When it has left, the effect is told to end,
            // and the step timer goes on until the effect has finished.
            m_timedRun = false;
            KillTimer(ZQB_TIMER_ANIMATION_RUN);
            m_runTimer = 0;
            if (m_animationRunning && m_animation)
                m_animation->Stop();
        }
    }
    // The icon animation sees every timer id, including those handled above, and has to pick out
    // its own.
    OnIconTimer(id);
}

// ---- the window ----

LRESULT CZQ_UniButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The casts to short keep the sign: with the mouse captured, a point 5 pixels left of the
    // button arrives as 65531 and must become -5. WM_MOVE below uses the same value.
    const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    const UINT keys = static_cast<UINT>(wParam);
    // A drop query or drop is passed on to the parent with the button's command id. The query
    // returns the parent's answer; the drop returns 1 whatever the parent says.
    if (message == QueryDropMessage() || message == DoDropMessage()) {
        CWnd* parent = GetParentWindow();
        const bool query = message == QueryDropMessage();
        LRESULT answer = parent && parent->GetSafeHwnd()
                             ? parent->SendMessage(query ? ZQB_MSG_QUERYDROP : ZQB_MSG_DODROP,
                                                   static_cast<WPARAM>(m_commandId), lParam)
                             : 0;
        return query ? answer : 1;
    }
    struct MouseRoute {
        UINT message;
        int kind;
        int button;
        void (CZQ_UniButton::*handle)(UINT, POINT);
    };
    static const MouseRoute routes[] = {
        {WM_LBUTTONDOWN, MemoryRCMouseEvent::ButtonDown, 1, &CZQ_UniButton::HandleLButtonDown},
        {WM_LBUTTONUP, MemoryRCMouseEvent::ButtonUp, 1, &CZQ_UniButton::HandleLButtonUp},
        {WM_LBUTTONDBLCLK, MemoryRCMouseEvent::DoubleClick, 1, &CZQ_UniButton::HandleLButtonDblClk},
        {WM_RBUTTONDOWN, MemoryRCMouseEvent::ButtonDown, 2, &CZQ_UniButton::HandleRButtonDown},
        {WM_RBUTTONUP, MemoryRCMouseEvent::ButtonUp, 2, &CZQ_UniButton::HandleRButtonUp},
        {WM_MOUSEMOVE, MemoryRCMouseEvent::Move, 1, &CZQ_UniButton::HandleMouseMove},
    };
    for (const MouseRoute& r : routes)
        if (message == r.message) {
            // A manager gets the first chance; only if it does not take the event does the button
            // handle it itself. In both cases the standard window procedure never sees these
            // messages, so it cannot add a click notification of its own.
            if (!RouteMouseToManager(r.kind, r.button, wParam, lParam))
                (this->*r.handle)(keys, point);
            return 0;
        }
    switch (message) {
    case WM_CAPTURECHANGED:
        // Also arrives when another window takes the capture. Clearing the tracking bits turns the
        // press into a cancelled one: the release that may follow is ignored and no click is
        // reported.
        DefWindowProc(message, wParam, lParam);
        StopRepeat();
        SetStateBits(0, ZQB_STATE_TRACKING | ZQB_STATE_RTRACKING | ZQB_STATE_PRESSED);
        StopAnimationOnInput();
        RedrawRect(nullptr, true);
        return 0;
    case WM_KEYDOWN: {
        // The default handling runs first and its result is returned, whatever the click from
        // HandleKey leads to.
        LRESULT result = CZQ_DrawnControl::WindowProc(message, wParam, lParam);
        HandleKey(static_cast<UINT>(wParam));
        return result;
    }
    case WM_GETDLGCODE: return DialogCode();
    case WM_SETFOCUS:
        DefWindowProc(message, wParam, lParam);
        SetStateBits(ZQB_STATE_FOCUS, 0);
        Redraw(true);
        Raise(kSetFocus, EListenerRule::None, [&](CZQ_UniButtonListener* l) {
            // FromHandle may return a temporary wrapper, so a listener must not keep the pointer
            // after the call. It is null if no window had the focus.
            l->OnSetFocus(Sender(), CWnd::FromHandle(reinterpret_cast<HWND>(wParam)));
            return false;
        });
        return 0;
    case WM_KILLFOCUS:
        DefWindowProc(message, wParam, lParam);
        SetStateBits(0, ZQB_STATE_FOCUS);
        Redraw(true);
        StopRepeat();
        Raise(kKillFocus, EListenerRule::None, [&](CZQ_UniButtonListener* l) {
            l->OnKillFocus(Sender(), CWnd::FromHandle(reinterpret_cast<HWND>(wParam)));
            return false;
        });
        return 0;
    case BM_SETCHECK:
        // Values other than 0 and 1 leave the check as it is. The tab stop is removed in any case,
        // unless ZQB_XFLG_NOTABSTOPREMOVE is set.
        if (wParam == 0 || wParam == 1)
            SetCheck(static_cast<int>(wParam), true);
        if (!(GetExtendedFlags() & ZQB_XFLG_NOTABSTOPREMOVE))
            ModifyStyle(WS_TABSTOP, 0);
        return 1;
    case BM_GETCHECK: return GetCheck();
    // Answered without effect, because the pressed look comes from the state word alone.
    case BM_SETSTATE: return 1;
    case WM_DESTROY:
        // Done while the window still exists, since SetCheck does nothing without one and the
        // repeat timer belongs to the window.
        SetCheck(0, true);
        StopRepeat();
        return CZQ_DrawnControl::WindowProc(message, wParam, lParam);
    case WM_STYLECHANGING:
        // The new style is edited before Windows applies it, so no later style change can give the
        // button a tab stop.
        if (wParam == static_cast<WPARAM>(GWL_STYLE) && (GetExtendedFlags() & ZQB_XFLG_NOTABSTOP))
            reinterpret_cast<STYLESTRUCT*>(lParam)->styleNew &= ~WS_TABSTOP;
        return DefWindowProc(message, wParam, lParam);
    case WM_MOVE:
        // A listener that answers true keeps the move from the default handling. It gets the new
        // position as signed values.
        if (Raise(kQueryMove, EListenerRule::Any,
                  [&](CZQ_UniButtonListener* l) { return l->OnQueryMove(Sender(), point.x, point.y); }))
            return 0;
        return CZQ_DrawnControl::WindowProc(message, wParam, lParam);
    case WM_SIZE: {
        // The base class handles the new size first, so that the redraw works with it.
        LRESULT result = CZQ_DrawnControl::WindowProc(message, wParam, lParam);
        Redraw(true);
        return result;
    }
    case WM_SETTEXT:
    case WM_ENABLE: {
        // Text and enabled state are likewise taken over by the base class before the redraw.
        LRESULT result = CZQ_DrawnControl::WindowProc(message, wParam, lParam);
        Redraw(true);
        return result;
    }
    case WM_GETFONT:
        // Reports the renderer's font, which is the one the text is drawn with; the window's own
        // font is the fallback.
        if (m_renderer && m_renderer->GetFont())
            return reinterpret_cast<LRESULT>(m_renderer->GetFont()->GetSafeHandle());
        return DefWindowProc(message, wParam, lParam);
    case WM_TIMER: OnTimerTick(static_cast<UINT>(wParam)); return 0;
    default: return CZQ_DrawnControl::WindowProc(message, wParam, lParam);
    }
}
