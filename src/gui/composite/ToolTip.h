// The GUI library's rich tooltip: a top-most pop-up whose tip text carries a
// small markup for head, body and footer rows, text and picture links and
// style sections of a description ini. A click on a link posts a message
// to the owner with the link's action flag and an id under which the
// tooltip keeps a copy of the link's action text (GetClickedAction).
#pragma once

#include "gui/dialogs/MenuToolTip.h"
#include "platform/mfc/String.h"
#include "platform/mfc/Wnd.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CDC;
class CFont;
class CZQ_DIB;

// Show flags (also the state flags).
constexpr DWORD TTF_CREATED = 0x1;
constexpr DWORD TTF_VISIBLE = 0x2;
constexpr DWORD TTF_DELAY = 0x4;
constexpr DWORD TTF_GROW_ONLY = 0x8;
constexpr DWORD TTF_ABOVE = 0x10;
constexpr DWORD TTF_SINGLE_LINE = 0x20;
constexpr DWORD TTF_MULTI_LINE = 0x40;
constexpr DWORD TTF_FADE = 0x80;

// The message a link click posts (before MapNotifyMessage).
constexpr UINT kToolTipLinkMessage = 0x9025;
// Placeholder characters of links in a converted tool text.
constexpr char kPictureLinkMark = '\x01';
constexpr char kTextLinkMark = '\x02';

struct tagsZQTTRowStyle {
    COLORREF background = RGB(255, 255, 225);
    COLORREF text = 0;
    int height = 0;
    int lines = 0;
    int alignment = 6; // 0 left, 2 right, 6 centre
    COLORREF frame = 0;
    int frameWidth = 0;
    RECT spacing{3, 3, 3, 3};
};

struct tagsZQTTLink {
    RECT rect{};
    bool picture = false;
    std::string caption;
    COLORREF plain = RGB(40, 40, 200);
    COLORREF mouseOver = RGB(100, 100, 100);
    COLORREF pressed = RGB(50, 50, 50);
    int actionFlag = 0;
    std::string action;
    int fontIndex = 0; // into the font cache; 0 the shared font
    int state = 1;     // 1 plain, 2 mouse over, 3 pressed
    // Picture links: a picture per state (plain, mouse over, pressed) and
    // the cap widths of a button stretched around the caption (-1: none).
    std::shared_ptr<const CZQ_DIB> pictures[3];
    int capLeft = -1;
    int capRight = -1;
};

// A picture painted behind a row's text (or the whole window's).
struct tagsZQTTStaticPicture {
    std::shared_ptr<const CZQ_DIB> picture;
    int row = 8; // 1 head, 2 body, 4 footer, other: the whole window
    POINT start{-1, -1};
    int alignment = 4;          // 0..8: columns left, centre, right; rows top, middle, bottom
    int hStretch[2] = {-1, -1}; // left and right insets of a horizontally stretched picture
    int vStretch[2] = {-1, -1}; // kept only
};

struct tagsZQTTTool {
    RECT rect{};
    int id = 0;
    std::string text;
    std::vector<SIZE> lines;
    std::vector<tagsZQTTLink> links;
    std::vector<tagsZQTTStaticPicture> statics;
    DWORD style = 0; // 1 rounded outline, 2 speech balloon
    COLORREF border = 0;
    int borderSize = 2;
    RECT spacing{3, 3, 3, 3};
    SIZE rounded{11, 11};
    tagsZQTTRowStyle head, body, footer;
    int forcedWidth = -1;

    tagsZQTTTool()
    {
        head.background = footer.background = RGB(240, 240, 255);
        body.background = RGB(255, 255, 225);
    }
};

// What the markup converter asks of its tooltip: apply a style section,
// add a static picture, add a link (answering whether it was added).
struct ToolTipMarkupSink {
    std::function<void(const std::string& section)> applyStyle;
    std::function<void(const std::string& section)> addStatic;
    std::function<bool(bool picture, const std::string& section, const std::string& inner)> addLink;
};

// Converts a tool text: entities folded, single tags applied, paired link
// tags replaced by a placeholder per link added, other tags reduced to
// their inner text.
std::string ConvertToolTipMarkup(const char* text, const ToolTipMarkupSink& sink);
// Cuts a line measured `measured` wide into lines at blanks once the
// widths of its characters reach `available` (a word wider than that stays
// whole); a line that fits stays as it is.
std::string WrapToolTipLine(const std::string& line, const std::vector<int>& widths, int measured, int available);

class CZQ_ToolTip : public CWnd, public IZQMenuToolTip {
public:
    CZQ_ToolTip();
    ~CZQ_ToolTip() override;

    virtual BOOL Create(CWnd* parent, UINT classStyle, const char* defaultSection);
    virtual bool ShowTip(int id, const POINT* point, DWORD flags);
    virtual bool ShowText(const char* text, const POINT* point, DWORD flags);
    virtual bool ReadColor(const char* file, const char* section, const char* key, COLORREF* colour);
    // A rectangle of the description ini; a missing key gives (0, 0, 1, 1)
    // and false. With applyOffset the section's "SectionOffset" (dx, dy)
    // moves a rectangle whose bottom is above 0.
    virtual bool ReadRect(const char* section, const char* key, RECT* out, bool applyOffset);
    virtual bool CanShow(bool /*checkOwner*/) { return true; }
    // Where a link picture of the program folder is read from.
    virtual std::string AdjustBitmapPath(const std::string& path) { return path; }
    // The background drawn while no tool is current (only the first is
    // used); -1 leaves the library's light yellow.
    virtual void GetFallbackColors(COLORREF* first, COLORREF* second) { *first = *second = static_cast<COLORREF>(-1); }
    virtual UINT MapNotifyMessage(UINT message) { return message; }

    int SetToolText(const char* text, int id, const RECT* rect);
    void Hide();
    void HideAndDismiss();
    void SetDelayTime(UINT ms) { m_delay = ms; }
    UINT GetDelayTime() const { return m_delay; }
    int ApplyStyleSection(const char* section, int id, const char* file);
    bool IsCursorOnLink();

    // Tips shown from now on fade in (about 1.6 s) when alpha blending is available.
    bool m_fadeEnabled = false;
    bool IsFading() const { return m_fading; }

    // ---- hot tracking: the tool under a resting cursor shows itself ----
    void Activate() override { m_tracking = true; }
    bool Deactivate() override;
    void DeactivateForRect(const RECT& rect);
    // Called on each mouse move or cursor update of the owner.
    void TrackMouse() override;
    void HideAndSuspend() override { HideAndDismiss(); }
    // The text as the tip of a rectangle (screen coordinates), shown below it.
    void ShowToolText(const char* text, DWORD flags, const RECT& screen) override;
    // A pending show below the rectangle: the delay time becomes delayMs,
    // and a hide before it passed cancels the show.
    void ShowToolTextAfter(const char* text, const RECT& screen, UINT delayMs) override;
    bool IsTracking() const { return m_tracking; }
    // ---- relay mode: the owner hands its mouse moves over (owner client
    // coordinates; context 0 asks for the tools, others for hot spots) ----
    void RelayEvent(int x, int y, LPARAM context);
    bool IsDismissed() const { return m_dismissed; }
    // The hot-spot context of a window under the cursor; false when none is
    // known (the library knows none).
    virtual bool GetHotSpotContext(LPARAM* context, HWND window)
    {
        (void)context, (void)window;
        return false;
    }
    // Whether a shown tip may stay for the context under the cursor.
    bool UpdateHotSpotContext();
    // Whether the owner has a hot spot at the point; a yes must also set the
    // tooltip's window text (the library's own answer is no).
    virtual bool QueryHotSpot(bool* textAvailable, int x, int y, LPARAM context)
    {
        (void)textAvailable, (void)x, (void)y, (void)context;
        return false;
    }
    // The action text of a clicked link, by the id its notification carried
    // (the last 32 clicks are kept); empty for an unknown id.
    std::string GetClickedAction(LPARAM id) const;
    const tagsZQTTTool* CurrentTool() const;
    DWORD GetState() const { return m_state; }

    // The font every tooltip draws with; a new one replaces it for the
    // tooltips made before too.
    static void SetSharedFont(const LOGFONT& font);
    static CFont* SharedFont();

    // The description ini (tests point it elsewhere).
    static void SetDescriptionFile(const char* path);
    static std::string DescriptionFile();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // A new tool of the smallest free id, from the template, with its text
    // (markup converted) and rectangle; answers id + 1. Create adds the first.
    int AddTool(const char* text, const RECT* rect);
    tagsZQTTTool* FindTool(int id);
    void ResetTool(tagsZQTTTool& tool);
    void SetText(tagsZQTTTool& tool, const char* text);
    bool AddLink(tagsZQTTTool& tool, bool picture, const std::string& section, const std::string& inner);
    // ---- picture links and static pictures (ToolTipPictures.cpp) ----
    bool AddPictureLink(tagsZQTTLink& link, const std::string& section);
    void AddStaticPicture(tagsZQTTTool& tool, const std::string& section);
    // The three shared link pictures (plain, mouse over, pressed), loaded
    // once while any tooltip lives; null where one does not load.
    const std::shared_ptr<const CZQ_DIB>* SharedLinkPictures();
    int DrawPictureLink(CDC* dc, const tagsZQTTLink& link, int x, int y);
    void PaintStaticPictures(CDC* dc, const tagsZQTTTool& tool);
    static void CountInstance(int delta);
    void Layout();
    void Measure(tagsZQTTTool& tool, CDC* dc, SIZE* size);
    std::string Wrap(const tagsZQTTTool& tool, CDC* dc) const;
    void FrameRegion(CDC* dc, COLORREF colour, int width);
    RECT ContentRect() const;
    void PaintOutlined(CDC* dc, bool withText);
    void PaintBackground(CDC* dc);
    COLORREF FallbackBackground();
    void PaintBands(CDC* dc, const tagsZQTTTool& tool, const RECT& inner);
    void PaintText(CDC* dc);
    int LinkWidth(CDC* dc, const tagsZQTTLink& link) const;
    // The cache index of a LNK_FONT section's font, made on first use.
    int LinkFontIndex(const std::string& section, const char* file);
    CFont* LinkFont(const tagsZQTTLink& link) const;
    void OnMouseMove(POINT point, bool buttonDown);
    void OnLButtonDown(POINT point);
    void OnLButtonUp(POINT point);
    void OnTimer(UINT_PTR id);
    void OnTrackingTimer();
    void StartFade();
    void OnFadeTick();
    DWORD FadeFlag() const { return m_fadeEnabled ? TTF_FADE : 0; }
    int ToolAt(POINT client) const;
    bool OwnerHotSpotAt(POINT client);
    void StartDelay();
    int ReadNumbers(const char* section, const char* key, int* out, const char* file);

    CWnd* m_owner = nullptr;
    DWORD m_state = 0;
    std::vector<tagsZQTTTool> m_tools;
    tagsZQTTTool m_template;
    int m_current = 0;
    POINT m_showPoint{};
    HWND m_showWindow = nullptr;
    int m_ticks = 0;
    bool m_dismissed = false;
    UINT m_delay = 600;
    bool m_buttonDown = false;
    // The font cache after entry 0 (the shared font): one font per section name.
    std::vector<std::pair<std::string, std::unique_ptr<CFont>>> m_linkFonts;
    int m_lineHeight = 0;
    std::deque<std::pair<LPARAM, std::string>> m_clicked;
    LPARAM m_nextClickId = 1;
    SIZE m_contentSize{};    // the laid-out content, before an outline grows the window
    POINT m_contentOffset{}; // where the content starts in the window
    bool m_fading = false;
    float m_fadeAlpha = 0;
    bool m_tracking = false;
    POINT m_restPoint{-1, -1};
    POINT m_relayPoint{-1, -1};
    LPARAM m_relayContext = 0;
    bool m_ownerText = false; // the pending show takes the text an owner hot spot set
    // Where a pending show goes; none: at the cursor.
    std::optional<POINT> m_pendingPoint;
    bool m_rewrapped = false; // measuring a wrapped text: picture captions count without the picture
};
