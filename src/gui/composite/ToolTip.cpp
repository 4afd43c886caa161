#include "gui/composite/ToolTip.h"
#include "gui/controls/RectSize.h"

#include "core/File.h"
#include "core/ProgramVersion.h"
#include "gui/core/DCLayer.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/GdiObject.h"
#include "platform/profile/Profile.h"
#include "platform/user/Compositor.h"
#include "platform/user/Input.h"
#include "platform/user/MessageQueue.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

namespace {

constexpr UINT_PTR kTimerDelay = 739314;
constexpr UINT_PTR kTimerTracking = 739315;
constexpr UINT kTrackingRestMs = 500;
constexpr UINT_PTR kTimerFade = 739316;
constexpr UINT kFadeTickMs = 40;
constexpr float kFadeStep = 6.375f; // 40 steps to 255
// TT_DWSTYLE bits and the height of a balloon's pointer.
constexpr DWORD kOutlineRounded = 0x1;
constexpr DWORD kOutlineBalloon = 0x2;
constexpr int kBalloonPointer = 14;

// Tool rectangles include their right and bottom edges.
bool Contains(const RECT& r, POINT p) { return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom; }
constexpr size_t kKeptClicks = 32;
constexpr int kMaxIniText = 1024;
constexpr int kAutoHidePolls = 6;

std::string& DescriptionPath()
{
    static std::string path = [] {
        const std::filesystem::path program(GetProgramFilePath());
        return FindPathIgnoringCase(program.parent_path().string(), "Bitmaps/Default/surface.ini");
    }();
    return path;
}

// The row a line of a tool's n lines belongs to: the head the first lines,
// the footer the last (its settings rule a line both count), the body the rest.
const tagsZQTTRowStyle& RowOfLine(const tagsZQTTTool& tool, int line, int n)
{
    if (tool.footer.lines > 0 && line >= n - tool.footer.lines)
        return tool.footer;
    return line < tool.head.lines ? tool.head : tool.body;
}

std::unique_ptr<CFont>& SharedFontSlot()
{
    static std::unique_ptr<CFont> font;
    return font;
}

} // namespace

void CZQ_ToolTip::SetSharedFont(const LOGFONT& font)
{
    auto made = std::make_unique<CFont>();
    if (made->CreateFontIndirect(&font))
        SharedFontSlot() = std::move(made);
}

CFont* CZQ_ToolTip::SharedFont()
{
    std::unique_ptr<CFont>& font = SharedFontSlot();
    if (!font) {
        // 11 points at the screen's resolution, a little smaller.
        HDC screen = ::GetDC(nullptr);
        const int pixels = (11 * ::GetDeviceCaps(screen, LOGPIXELSY) + 36) / 72;
        ::ReleaseDC(nullptr, screen);
        font = std::make_unique<CFont>();
        font->CreateFont(4 - pixels, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 18, DEFAULT_QUALITY, 32, "");
    }
    return font.get();
}

void CZQ_ToolTip::SetDescriptionFile(const char* path) { DescriptionPath() = path ? path : ""; }
std::string CZQ_ToolTip::DescriptionFile() { return DescriptionPath(); }

CZQ_ToolTip::CZQ_ToolTip() { CountInstance(1); }

CZQ_ToolTip::~CZQ_ToolTip()
{
    CountInstance(-1);
    if (GetSafeHwnd()) {
        KillTimer(kTimerDelay);
        KillTimer(kTimerTracking);
        KillTimer(kTimerFade);
        DestroyWindow();
    }
}

BOOL CZQ_ToolTip::Create(CWnd* parent, UINT classStyle, const char* defaultSection)
{
    m_owner = parent;
    m_tools.clear();
    AddTool("", nullptr);
    if (defaultSection) {
        ApplyStyleSection(defaultSection, 0, nullptr);
        m_template = m_tools[0];
    }
    static const char* const cls = CWnd::AfxRegisterWndClass(classStyle, nullptr,
                                                             ::CreateSolidBrush(RGB(255, 255, 225)));
    const BOOL made = CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, cls, "", WS_POPUP, 0, 0, 0, 0,
                               parent ? parent->GetSafeHwnd() : nullptr, nullptr);
    if (made)
        m_state |= TTF_CREATED;
    return made;
}

// ---- description sections ----------------------------------------------------------------------

int CZQ_ToolTip::ReadNumbers(const char* section, const char* key, int* out, const char* file)
{
    char text[128] = {};
    const char* missing = "\x01";
    GetPrivateProfileString(section, key, missing, text, sizeof(text), file ? file : DescriptionFile().c_str());
    if (text[0] == '\x01')
        return -1;
    int count = 0;
    for (char* cursor = text; count < 4 && cursor && *cursor; ++count) {
        out[count] = std::atoi(cursor);
        cursor = std::strchr(cursor, ',');
        if (cursor)
            ++cursor;
    }
    for (int i = count; i < 4; ++i)
        out[i] = 0;
    return count;
}

bool CZQ_ToolTip::ReadRect(const char* section, const char* key, RECT* out, bool applyOffset)
{
    int v[4];
    const bool found = ReadNumbers(section, key, v, nullptr) >= 0;
    RECT r = found ? RECT{v[0], v[1], v[2], v[3]} : RECT{0, 0, 1, 1};
    int offset[4];
    if (found && applyOffset && r.bottom > 0 && ReadNumbers(section, "SectionOffset", offset, nullptr) >= 0)
        OffsetRect(&r, offset[0], offset[1]);
    if (out)
        *out = r;
    return found;
}

bool CZQ_ToolTip::ReadColor(const char* file, const char* section, const char* key, COLORREF* colour)
{
    int v[4] = {};
    const int count = ReadNumbers(section, key, v, file);
    if (count < 0)
        return false;
    if (count == 3 && v[0] >= 0 && v[0] <= 255 && v[1] >= 0 && v[1] <= 255 && v[2] >= 0 && v[2] <= 255)
        *colour = RGB(v[0], v[1], v[2]);
    return true;
}

int CZQ_ToolTip::ApplyStyleSection(const char* section, int id, const char* file)
{
    tagsZQTTTool* tool = id < 0 ? FindTool(m_current) : FindTool(id);
    if (!tool || !section)
        return 0;
    int v[4] = {};
    ReadColor(file, section, "TT_BORDERCOLOR", &tool->border);
    if (ReadNumbers(section, "TT_BORDERSIZE", v, file) >= 0)
        tool->borderSize = v[0];
    if (ReadNumbers(section, "TT_DWSTYLE", v, file) >= 0)
        tool->style = static_cast<DWORD>(v[0]);
    if (ReadNumbers(section, "TT_SPACING", v, file) >= 0)
        tool->spacing = RECT{v[0], v[1], v[2], v[3]};
    if (ReadNumbers(section, "TT_FORCEDWIDTH", v, file) >= 0)
        tool->forcedWidth = v[0];
    if (ReadNumbers(section, "TT_ROUNDED", v, file) >= 0)
        tool->rounded = SIZE{v[0], v[1]};
    const std::pair<const char*, tagsZQTTRowStyle*> rows[] = {
        {"HR", &tool->head}, {"BR", &tool->body}, {"FR", &tool->footer}};
    for (const auto& entry : rows) {
        const char* name = entry.first;
        tagsZQTTRowStyle* row = entry.second;
        char key[40];
        auto k = [&](const char* what) {
            std::snprintf(key, sizeof(key), "TT_%s_%s", name, what);
            return key;
        };
        ReadColor(file, section, k("BGCOLOR"), &row->background);
        ReadColor(file, section, k("FGCOLOR"), &row->text);
        ReadColor(file, section, k("BORDERCOLOR"), &row->frame);
        if (ReadNumbers(section, k("ALIGNMENT"), v, file) >= 0)
            row->alignment = v[0];
        if (ReadNumbers(section, k("BORDERSIZE"), v, file) >= 0)
            row->frameWidth = v[0];
        if (ReadNumbers(section, k("NUMOFLINES"), v, file) >= 0)
            row->lines = v[0];
        if (ReadNumbers(section, k("SPACING"), v, file) >= 0)
            row->spacing = RECT{v[0], v[1], v[2], v[3]};
    }
    return 1;
}

// A link needs LNK_ACTIONFLAG (and LNK_ACTION when the flag is set); a
// picture link also its pictures (ToolTipPictures.cpp).
bool CZQ_ToolTip::AddLink(tagsZQTTTool& tool, bool picture, const std::string& section, const std::string& inner)
{
    const std::string description = DescriptionFile();
    const char* file = description.c_str();
    int v[4] = {};
    if (ReadNumbers(section.c_str(), "LNK_ACTIONFLAG", v, nullptr) < 0)
        return false;
    tagsZQTTLink link;
    link.actionFlag = v[0];
    if (link.actionFlag != 0) {
        char action[kMaxIniText] = {};
        GetPrivateProfileString(section.c_str(), "LNK_ACTION", "\x01", action, sizeof(action), file);
        if (action[0] == '\x01')
            return false;
        link.action = action;
    }
    if (picture && !AddPictureLink(link, section))
        return false;
    // Read for every link; they colour text links only.
    ReadColor(nullptr, section.c_str(), "LNK_PLAIN", &link.plain);
    ReadColor(nullptr, section.c_str(), "LNK_MOVER", &link.mouseOver);
    ReadColor(nullptr, section.c_str(), "LNK_PRESS", &link.pressed);
    char caption[kMaxIniText] = {};
    GetPrivateProfileString(section.c_str(), "LNK_TEXT", "\x01", caption, sizeof(caption), file);
    link.caption = caption[0] == '\x01' ? inner : caption;
    char font[kMaxIniText] = {};
    GetPrivateProfileString(section.c_str(), "LNK_FONT", "", font, sizeof(font), file);
    link.fontIndex = LinkFontIndex(font, file);
    tool.links.push_back(link);
    return true;
}

int CZQ_ToolTip::LinkFontIndex(const std::string& section, const char* file)
{
    if (section.empty())
        return 0;
    for (size_t i = 0; i < m_linkFonts.size(); ++i)
        if (m_linkFonts[i].first == section)
            return static_cast<int>(i) + 1;
    LOGFONT lf{};
    SharedFont()->GetLogFont(&lf);
    char face[32] = {};
    GetPrivateProfileString(section.c_str(), "FACENAME", "\x01", face, sizeof(face), file);
    if (face[0] != '\x01')
        std::snprintf(lf.lfFaceName, sizeof(lf.lfFaceName), "%s", face);
    const struct {
        const char* key;
        LONG* value;
    } numbers[] = {{"ESCAPEMENT", &lf.lfEscapement},
                   {"ORIENTATION", &lf.lfOrientation},
                   {"HEIGHT", &lf.lfHeight},
                   {"WIDTH", &lf.lfWidth},
                   {"WEIGHT", &lf.lfWeight}};
    int v[4] = {};
    for (const auto& n : numbers)
        if (ReadNumbers(section.c_str(), n.key, v, file) >= 1)
            *n.value = v[0];
    const struct {
        const char* key;
        BYTE* value;
    } flags[] = {{"ITALIC", &lf.lfItalic}, {"STRIKEOUT", &lf.lfStrikeOut}, {"UNDERLINE", &lf.lfUnderline}};
    for (const auto& f : flags)
        if (ReadNumbers(section.c_str(), f.key, v, file) >= 1)
            *f.value = static_cast<BYTE>(v[0] & 0xFF);
    auto created = std::make_unique<CFont>();
    if (!created->CreateFontIndirect(&lf))
        return 0;
    m_linkFonts.emplace_back(section, std::move(created));
    return static_cast<int>(m_linkFonts.size());
}

CFont* CZQ_ToolTip::LinkFont(const tagsZQTTLink& link) const
{
    if (link.fontIndex > 0 && static_cast<size_t>(link.fontIndex) <= m_linkFonts.size())
        return m_linkFonts[static_cast<size_t>(link.fontIndex) - 1].second.get();
    return SharedFont();
}

// ---- tools -------------------------------------------------------------------------------------

tagsZQTTTool* CZQ_ToolTip::FindTool(int id)
{
    for (auto& tool : m_tools)
        if (tool.id == id)
            return &tool;
    return nullptr;
}

const tagsZQTTTool* CZQ_ToolTip::CurrentTool() const
{
    for (const auto& tool : m_tools)
        if (tool.id == m_current)
            return &tool;
    return nullptr;
}

void CZQ_ToolTip::ResetTool(tagsZQTTTool& tool)
{
    const int id = tool.id;
    const RECT rect = tool.rect;
    tool = m_template;
    tool.id = id;
    tool.rect = rect;
}

void CZQ_ToolTip::SetText(tagsZQTTTool& tool, const char* text)
{
    ToolTipMarkupSink sink;
    sink.applyStyle = [this, &tool](const std::string& section) {
        ApplyStyleSection(section.c_str(), tool.id, nullptr);
    };
    sink.addLink = [this, &tool](bool picture, const std::string& section, const std::string& inner) {
        return AddLink(tool, picture, section, inner);
    };
    sink.addStatic = [this, &tool](const std::string& section) { AddStaticPicture(tool, section); };
    tool.text = ConvertToolTipMarkup(text, sink);
}

int CZQ_ToolTip::AddTool(const char* text, const RECT* rect)
{
    int id = 0;
    while (FindTool(id))
        ++id;
    tagsZQTTTool& tool = m_tools.emplace_back(m_template);
    tool.id = id;
    SetText(tool, text ? text : "");
    if (rect)
        tool.rect = *rect;
    return id + 1;
}

int CZQ_ToolTip::SetToolText(const char* text, int id, const RECT* rect)
{
    if (m_tracking)
        return 1; // the tracked tools stay as they were set
    if (!m_tools.empty())
        m_tools[0].id = 0;
    tagsZQTTTool* tool = FindTool(id);
    if (!tool)
        return 0;
    m_current = id;
    ResetTool(*tool);
    SetText(*tool, text);
    if (rect)
        tool->rect = *rect;
    return 1;
}

std::string CZQ_ToolTip::GetClickedAction(LPARAM id) const
{
    for (const auto& [key, action] : m_clicked)
        if (key == id)
            return action;
    return {};
}

// ---- showing -----------------------------------------------------------------------------------

bool CZQ_ToolTip::ShowTip(int id, const POINT* point, DWORD flags)
{
    tagsZQTTTool* tool = FindTool(id);
    if (!tool || !GetSafeHwnd() || !CanShow(true))
        return false;
    m_current = id;
    m_state = flags | TTF_CREATED;
    KillTimer(kTimerDelay);
    if (flags & TTF_DELAY)
        SetTimer(kTimerDelay, m_delay, nullptr);
    POINT p{};
    if (point)
        p = *point;
    else
        ::GetCursorPos(&p);
    m_showPoint = p;
    m_showWindow = ::WindowFromPoint(p);
    m_ticks = 0;
    for (auto& link : tool->links)
        link.state = 1;
    Layout();
    RECT window{};
    GetWindowRect(&window);
    const int w = Width(window), h = window.bottom - window.top;
    RECT bounds{};
    ::GetWindowRect(::GetDesktopWindow(), &bounds);
    int x = p.x + 2, y = (flags & TTF_ABOVE) ? p.y - h - 5 : p.y + 18;
    m_contentSize = SIZE{w, h};
    m_contentOffset = POINT{0, 0};
    int width = w, height = h;
    HRGN region = nullptr;
    const SIZE ellipse = tool->rounded;
    if (tool->style & kOutlineBalloon) {
        // A speech balloon: a pointer triangle towards the show point above
        // or below the body.
        height = h + kBalloonPointer;
        const bool pointerOnTop = y + height < bounds.bottom;
        POINT triangle[3];
        if (pointerOnTop) {
            m_contentOffset.y = kBalloonPointer;
            triangle[0] = POINT{0, 0};
        } else {
            triangle[0] = POINT{0, height};
            y -= h + 32;
        }
        triangle[1] = POINT{std::min(w / 4, height / 2), height / 2};
        triangle[2] = POINT{std::min(height, w / 2), height / 2};
        if (x + w > bounds.right) {
            if (x + w / 2 > bounds.right)
                for (POINT* corner : {&triangle[1], &triangle[2]})
                    corner->x = -corner->x;
            for (POINT& point : triangle)
                point.x += x + w - bounds.right;
        }
        RECT body{0, m_contentOffset.y, w, pointerOnTop ? height : height - kBalloonPointer};
        if (tool->style & kOutlineRounded) {
            m_contentOffset.x += ellipse.cx / 2;
            m_contentOffset.y += ellipse.cy / 2;
            width += ellipse.cx;
            height += ellipse.cy;
            body.right += ellipse.cx;
            body.bottom += ellipse.cy;
            region = ::CreateRoundRectRgn(body.left, body.top, body.right + 1, body.bottom + 1, ellipse.cx, ellipse.cy);
        } else {
            region = ::CreateRectRgn(body.left, body.top, body.right, body.bottom);
        }
        HRGN pointer = ::CreatePolygonRgn(triangle, 3, WINDING);
        ::CombineRgn(region, region, pointer, RGN_OR);
        ::DeleteObject(pointer);
    } else if (tool->style & kOutlineRounded) {
        m_contentOffset = POINT{ellipse.cx / 2, ellipse.cy / 2};
        width += ellipse.cx;
        height += ellipse.cy;
        region = ::CreateRoundRectRgn(0, 0, width + 1, height + 1, ellipse.cx, ellipse.cy);
    } else {
        region = ::CreateRectRgn(0, 0, width, height);
    }
    if (x + width > bounds.right)
        x = 2 * p.x - width - x;
    if (y + height > bounds.bottom)
        y = 2 * p.y - height - y;
    SetWindowRgn(region, FALSE);
    SetWindowPos(nullptr, x, y, width, height, SWP_NOACTIVATE | SWP_NOZORDER);
    if ((flags & TTF_FADE) && GetAlphaBlendProc())
        StartFade();
    ShowWindow(SW_SHOWNOACTIVATE);
    m_state |= TTF_VISIBLE;
    Invalidate(TRUE);
    return true;
}

bool CZQ_ToolTip::ShowText(const char* text, const POINT* point, DWORD flags)
{
    SetToolText(text, 0, nullptr);
    const bool shown = ShowTip(0, point, flags | FadeFlag());
    KillTimer(kTimerDelay);
    return shown;
}

void CZQ_ToolTip::ShowToolText(const char* text, DWORD flags, const RECT& screen)
{
    const POINT below{screen.left, screen.bottom};
    ShowText(text, &below, flags);
}

void CZQ_ToolTip::ShowToolTextAfter(const char* text, const RECT& screen, UINT delayMs)
{
    Hide();
    SetToolText(text, 0, nullptr);
    m_current = 0;
    m_delay = delayMs;
    m_pendingPoint = POINT{screen.left, screen.bottom};
    StartDelay();
}

void CZQ_ToolTip::Hide()
{
    if (GetSafeHwnd()) {
        if (m_state & TTF_VISIBLE)
            ShowWindow(SW_HIDE);
        KillTimer(kTimerDelay);
        if (m_fading) {
            m_fading = false;
            OnFadeTick(); // ends the fade at once
        }
    }
    m_state &= ~(TTF_VISIBLE | TTF_DELAY);
    m_pendingPoint.reset();
    m_showPoint = POINT{};
    m_showWindow = nullptr;
    m_ticks = 0;
}

void CZQ_ToolTip::HideAndDismiss()
{
    Hide();
    m_dismissed = true;
}

bool CZQ_ToolTip::IsCursorOnLink()
{
    const tagsZQTTTool* tool = CurrentTool();
    if (!tool || !GetSafeHwnd())
        return false;
    POINT p{};
    ::GetCursorPos(&p);
    ScreenToClient(&p);
    p.x -= m_contentOffset.x;
    p.y -= m_contentOffset.y;
    for (const auto& link : tool->links)
        if (p.x >= link.rect.left && p.x <= link.rect.right && p.y >= link.rect.top && p.y <= link.rect.bottom)
            return true;
    return false;
}

// ---- layout and painting -----------------------------------------------------------------------

// A text link is as wide as its caption; a picture link as its picture,
// or as the caption between the caps of a stretched button, or the wider
// of picture and caption (a wrapped text counts the caption and caps only).
int CZQ_ToolTip::LinkWidth(CDC* dc, const tagsZQTTLink& link) const
{
    CFont* previous = dc->SelectObject(LinkFont(link));
    const int caption = dc->GetTextExtent(link.caption.c_str(), static_cast<int>(link.caption.size())).cx;
    dc->SelectObject(previous);
    if (!link.picture)
        return caption;
    const int picture = link.pictures[0] ? link.pictures[0]->GetWidth() : 0;
    if (link.caption.empty())
        return picture;
    if (m_rewrapped)
        return caption + std::max(0, link.capLeft) + std::max(0, link.capRight);
    if (link.capLeft >= 0 && link.capRight >= 0)
        return caption + link.capLeft + link.capRight;
    return std::max(picture, caption);
}

// Measures the tool's lines (links count with their captions) and gives
// the window size; rows: head the first n lines, footer the last n.
void CZQ_ToolTip::Measure(tagsZQTTTool& tool, CDC* dc, SIZE* size)
{
    const std::string& text = tool.text;
    m_lineHeight = dc->GetTextExtent("Ag", 2).cy;
    tool.lines.assign(1, SIZE{0, m_lineHeight});
    if (!(m_state & TTF_SINGLE_LINE))
        tool.lines.assign(static_cast<size_t>(1 + std::count(text.begin(), text.end(), '\n')), SIZE{0, m_lineHeight});
    size_t line = 0, link = 0;
    std::string run;
    auto addRun = [&] {
        tool.lines[line].cx += dc->GetTextExtent(run.c_str(), static_cast<int>(run.size())).cx;
        run.clear();
    };
    for (char c : text) {
        if ((c == kPictureLinkMark || c == kTextLinkMark) && link < tool.links.size()) {
            const int runWidth = dc->GetTextExtent(run.c_str(), static_cast<int>(run.size())).cx;
            addRun();
            tagsZQTTLink& l = tool.links[link++];
            const int width = LinkWidth(dc, l);
            // Provisional until painted: from the width of the run before it.
            l.rect.left = runWidth;
            l.rect.right = runWidth + width;
            tool.lines[line].cx += width;
            if (l.picture && l.pictures[0])
                tool.lines[line].cy = std::max<LONG>(tool.lines[line].cy, l.pictures[0]->GetHeight());
        } else if (c == '\n' && line + 1 < tool.lines.size()) {
            addRun();
            ++line;
        } else {
            run += c;
        }
    }
    addRun();
    const int n = static_cast<int>(tool.lines.size());
    auto extra = [](const tagsZQTTRowStyle& r) { return r.spacing.top + r.spacing.bottom + 2 * r.frameWidth; };
    int height = tool.spacing.top + tool.spacing.bottom + 2 * tool.borderSize;
    int width = tool.spacing.left + tool.spacing.right + 2 * tool.borderSize;
    for (int i = 0; i < n; ++i) {
        height += tool.lines[static_cast<size_t>(i)].cy;
        const auto& row = RowOfLine(tool, i, n);
        width = std::max<int>(width, tool.spacing.left + tool.spacing.right + 2 * tool.borderSize + row.spacing.left +
                                         row.spacing.right + 2 * row.frameWidth +
                                         tool.lines[static_cast<size_t>(i)].cx);
    }
    height += (tool.head.lines > 0 ? extra(tool.head) : 0) + (tool.footer.lines > 0 ? extra(tool.footer) : 0) +
              extra(tool.body);
    *size = SIZE{width, height};
    if (n >= 2)
        m_state |= TTF_MULTI_LINE;
    else
        m_state &= ~TTF_MULTI_LINE;
}

// Each line of the measured text wrapped at the forced width less the
// frames and spacings of its row; links count with their widths.
std::string CZQ_ToolTip::Wrap(const tagsZQTTTool& tool, CDC* dc) const
{
    const int n = static_cast<int>(tool.lines.size());
    std::string wrapped;
    size_t link = 0;
    int index = 0;
    for (size_t start = 0;; ++index) {
        const size_t end = tool.text.find('\n', start);
        const std::string line = tool.text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::vector<int> widths;
        for (char c : line) {
            const bool placeholder = (c == kPictureLinkMark || c == kTextLinkMark) && link < tool.links.size();
            widths.push_back(placeholder ? LinkWidth(dc, tool.links[link++]) : dc->GetTextExtent(&c, 1).cx);
        }
        const int measured = tool.lines[static_cast<size_t>(std::min(index, n - 1))].cx;
        const auto& row = RowOfLine(tool, index, n);
        const int available = tool.forcedWidth - 2 * (row.frameWidth + tool.borderSize) - row.spacing.left -
                              row.spacing.right;
        wrapped += WrapToolTipLine(line, widths, measured, available);
        if (end == std::string::npos)
            return wrapped;
        wrapped += '\n';
        start = end + 1;
    }
}

void CZQ_ToolTip::Layout()
{
    tagsZQTTTool* tool = FindTool(m_current);
    if (!tool || !GetSafeHwnd())
        return;
    CClientDC dc(this);
    CFont* old = dc.SelectObject(SharedFont());
    SIZE size{};
    Measure(*tool, &dc, &size);
    if (tool->forcedWidth >= 0 && tool->forcedWidth < size.cx) {
        tool->text = Wrap(*tool, &dc);
        m_rewrapped = true;
        Measure(*tool, &dc, &size);
        m_rewrapped = false;
    }
    dc.SelectObject(old);
    RECT window{};
    GetWindowRect(&window);
    if (m_state & TTF_GROW_ONLY) {
        m_state &= ~TTF_GROW_ONLY;
        size.cx = std::max<LONG>(size.cx, Width(window));
        size.cy = std::max<LONG>(size.cy, window.bottom - window.top);
    }
    if (size.cx != Width(window) || size.cy != window.bottom - window.top)
        SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

RECT CZQ_ToolTip::ContentRect() const
{
    RECT client{};
    GetClientRect(&client);
    if (m_contentSize.cx > 0 && m_contentSize.cy > 0)
        client = RECT{0, 0, m_contentSize.cx, m_contentSize.cy};
    return client;
}

// The window around the content (a balloon's pointer, a rounded margin)
// takes the body's colour; the content is painted at its offset.
void CZQ_ToolTip::PaintOutlined(CDC* dc, bool withText)
{
    if (m_contentOffset.x || m_contentOffset.y) {
        RECT client{};
        GetClientRect(&client);
        const tagsZQTTTool* tool = CurrentTool();
        dc->FillSolidRect(&client, tool ? tool->body.background : FallbackBackground());
    }
    const CPoint previous = dc->SetViewportOrg(m_contentOffset);
    PaintBackground(dc);
    if (withText)
        PaintText(dc);
    dc->SetViewportOrg(previous);
}

COLORREF CZQ_ToolTip::FallbackBackground()
{
    COLORREF first = static_cast<COLORREF>(-1), second = static_cast<COLORREF>(-1);
    GetFallbackColors(&first, &second);
    return first == static_cast<COLORREF>(-1) ? RGB(255, 255, 225) : first;
}

// A multi-line tip: border, body and the row bands; a one-line tip: the
// body's colour alone. Either is then framed along the window's region.
void CZQ_ToolTip::PaintBackground(CDC* dc)
{
    RECT client = ContentRect();
    const tagsZQTTTool* tool = CurrentTool();
    if (!tool) {
        dc->FillSolidRect(&client, FallbackBackground());
    } else if (m_state & TTF_MULTI_LINE) {
        dc->FillSolidRect(&client, tool->border);
        RECT inner = client;
        InflateRect(&inner, -tool->borderSize, -tool->borderSize);
        dc->FillSolidRect(&inner, tool->body.background);
        PaintBands(dc, *tool, inner);
    } else {
        dc->FillSolidRect(&client, tool->body.background);
    }
    FrameRegion(dc, tool ? tool->border : RGB(0, 0, 0), tool ? tool->borderSize : 1);
    if (tool)
        PaintStaticPictures(dc, *tool);
}

void CZQ_ToolTip::FrameRegion(CDC* dc, COLORREF colour, int width)
{
    HRGN region = ::CreateRectRgn(0, 0, 0, 0);
    if (width > 0 && GetWindowRgn(region) != ERROR) {
        // The region is the window's; painting runs at the content offset.
        ::OffsetRgn(region, -m_contentOffset.x, -m_contentOffset.y);
        HBRUSH brush = ::CreateSolidBrush(colour);
        ::FrameRgn(dc->GetSafeHdc(), region, brush, width, width);
        ::DeleteObject(brush);
    }
    ::DeleteObject(region);
}

// The head, body and footer bands of a multi-line tip, each framed.
void CZQ_ToolTip::PaintBands(CDC* dc, const tagsZQTTTool& t, const RECT& inner)
{
    const tagsZQTTTool* tool = &t;
    RECT content{inner.left + tool->spacing.left, inner.top + tool->spacing.top, inner.right - tool->spacing.right,
                 inner.bottom - tool->spacing.bottom};
    const int n = static_cast<int>(tool->lines.size());
    auto linesHeight = [&](int from, int count) {
        int h = 0;
        for (int i = from; i < from + count && i < n; ++i)
            h += tool->lines[static_cast<size_t>(i)].cy;
        return h;
    };
    auto band = [&](const tagsZQTTRowStyle& row, int top, int lines, int from) {
        const int h = row.spacing.top + row.spacing.bottom + 2 * row.frameWidth + linesHeight(from, lines);
        RECT r{content.left, top, content.right, top + h};
        dc->FillSolidRect(&r, row.frame);
        InflateRect(&r, -row.frameWidth, -row.frameWidth);
        dc->FillSolidRect(&r, row.background);
        return top + h;
    };
    int y = content.top;
    if (tool->head.lines > 0)
        y = band(tool->head, y, tool->head.lines, 0);
    const int bodyLines = std::max(0, n - tool->head.lines - tool->footer.lines);
    y = band(tool->body, y, bodyLines, tool->head.lines);
    if (tool->footer.lines > 0)
        band(tool->footer, y, tool->footer.lines, n - tool->footer.lines);
}

void CZQ_ToolTip::PaintText(CDC* dc)
{
    tagsZQTTTool* tool = FindTool(m_current);
    if (!tool)
        return;
    RECT client = ContentRect();
    CFont* old = dc->SelectObject(SharedFont());
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(tool->body.text);
    const int n = static_cast<int>(tool->lines.size());
    auto lineX = [&](int i) {
        const auto& row = RowOfLine(*tool, i, n);
        const int w = tool->lines[static_cast<size_t>(i)].cx;
        const int b = tool->borderSize;
        switch (row.alignment) {
        case 0: return static_cast<int>(tool->spacing.left + row.spacing.left + row.frameWidth + b);
        case 2:
            return static_cast<int>(client.right - row.spacing.right - row.frameWidth - tool->spacing.right - w - b);
        default:
            return static_cast<int>(tool->spacing.left +
                                    (client.right - 2 * (row.frameWidth + b) - row.spacing.right - tool->spacing.right -
                                     w - tool->spacing.left - row.spacing.left) /
                                        2 +
                                    row.spacing.left + row.frameWidth + b);
        }
    };
    const tagsZQTTRowStyle& first = tool->head.lines > 0 ? tool->head : tool->body;
    int y = first.spacing.top + first.frameWidth + tool->spacing.top + tool->borderSize;
    int line = 0;
    int x = lineX(0);
    size_t link = 0;
    std::string run;
    auto flush = [&] {
        const int offset = (tool->lines[static_cast<size_t>(line)].cy - m_lineHeight) / 2;
        dc->TextOut(x, y + offset, run.c_str(), static_cast<int>(run.size()));
        x += dc->GetTextExtent(run.c_str(), static_cast<int>(run.size())).cx;
        run.clear();
    };
    for (char c : tool->text) {
        if ((c == kPictureLinkMark || c == kTextLinkMark) && link < tool->links.size()) {
            flush();
            tagsZQTTLink& l = tool->links[link++];
            const int offset = (tool->lines[static_cast<size_t>(line)].cy - m_lineHeight) / 2;
            CFont* shared = dc->SelectObject(LinkFont(l));
            int w = 0;
            if (l.picture) {
                w = DrawPictureLink(dc, l, x, y);
            } else {
                const COLORREF previous = dc->SetTextColor(l.state == 3   ? l.pressed
                                                           : l.state == 2 ? l.mouseOver
                                                                          : l.plain);
                dc->TextOut(x, y + offset, l.caption.c_str(), static_cast<int>(l.caption.size()));
                dc->SetTextColor(previous);
                w = dc->GetTextExtent(l.caption.c_str(), static_cast<int>(l.caption.size())).cx;
            }
            dc->SelectObject(shared);
            l.rect = RECT{x, y + offset, x + w, y + offset + m_lineHeight};
            x += w;
        } else if (c == '\n' && line + 1 < n) {
            flush();
            y += tool->lines[static_cast<size_t>(line)].cy;
            ++line;
            if (line == tool->head.lines && tool->head.lines > 0)
                y += tool->body.spacing.top + tool->body.frameWidth + tool->head.spacing.bottom +
                     tool->head.frameWidth + 1;
            if (tool->footer.lines > 0 && line == n - tool->footer.lines)
                y += tool->footer.spacing.top + tool->footer.frameWidth + tool->body.spacing.bottom +
                     tool->body.frameWidth + 1;
            x = lineX(line);
        } else {
            run += c;
        }
    }
    flush();
    dc->SelectObject(old);
}

// ---- mouse and timers --------------------------------------------------------------------------

void CZQ_ToolTip::OnMouseMove(POINT point, bool buttonDown)
{
    tagsZQTTTool* tool = FindTool(m_current);
    if (!tool || tool->links.empty()) {
        HideAndDismiss();
        return;
    }
    KillTimer(kTimerDelay);
    bool changed = false;
    for (auto& link : tool->links) {
        if (!link.actionFlag)
            continue;
        const bool inside = PtInRect(&link.rect, point) != FALSE;
        const int state = !inside ? 1 : buttonDown ? 3 : 2;
        changed = changed || state != link.state;
        link.state = state;
    }
    if (changed) {
        Invalidate(TRUE);
        UpdateWindow();
    }
    SetTimer(kTimerDelay, m_delay, nullptr);
}

void CZQ_ToolTip::OnLButtonDown(POINT point)
{
    m_buttonDown = true;
    KillTimer(kTimerDelay);
    tagsZQTTTool* tool = FindTool(m_current);
    bool hit = false;
    if (tool)
        for (auto& link : tool->links)
            if (link.actionFlag && PtInRect(&link.rect, point)) {
                hit = true;
                link.state = 3;
            }
    if (hit)
        Invalidate(FALSE);
    else
        HideAndDismiss();
}

// A click posts the action flag and, for flags below 4, the id of a copy
// of the action text that this tooltip keeps (never the address of the
// tool's own text, which the next text change frees); for 4 and above the
// action text read as a number.
void CZQ_ToolTip::OnLButtonUp(POINT point)
{
    m_buttonDown = false;
    tagsZQTTTool* tool = FindTool(m_current);
    if (tool && m_owner && m_owner->GetSafeHwnd()) {
        for (const auto& link : tool->links) {
            if (point.x < link.rect.left || point.x > link.rect.right || point.y < link.rect.top ||
                point.y > link.rect.bottom)
                continue;
            LPARAM value = 0;
            if (link.actionFlag < 4) {
                value = m_nextClickId++;
                m_clicked.emplace_back(value, link.action);
                if (m_clicked.size() > kKeptClicks)
                    m_clicked.pop_front();
            } else {
                value = std::atol(link.action.c_str());
            }
            ::PostMessage(m_owner->GetSafeHwnd(), MapNotifyMessage(kToolTipLinkMessage),
                          static_cast<WPARAM>(link.actionFlag), value);
        }
    }
    OnMouseMove(point, false);
}

// ---- hot tracking and relay ----

bool CZQ_ToolTip::Deactivate()
{
    const bool was = m_tracking;
    m_tracking = false;
    if (GetSafeHwnd())
        KillTimer(kTimerTracking);
    m_restPoint = POINT{-1, -1};
    return was;
}

void CZQ_ToolTip::DeactivateForRect(const RECT& rect)
{
    for (const tagsZQTTTool& tool : m_tools)
        if (EqualRect(&tool.rect, &rect)) {
            Deactivate();
            return;
        }
}

void CZQ_ToolTip::TrackMouse()
{
    if (!m_tracking || !GetSafeHwnd())
        return;
    POINT cursor{};
    ::GetCursorPos(&cursor);
    if (m_restPoint.x == -1 && m_restPoint.y == -1) {
        m_restPoint = cursor;
        SetTimer(kTimerTracking, kTrackingRestMs, nullptr);
    } else if (cursor.x != m_restPoint.x || cursor.y != m_restPoint.y) {
        m_restPoint = POINT{-1, -1}; // the next call arms the timer again
    }
}

int CZQ_ToolTip::ToolAt(POINT client) const
{
    for (const tagsZQTTTool& tool : m_tools)
        if (!IsRectEmpty(&tool.rect) && Contains(tool.rect, client))
            return tool.id;
    return -1;
}

void CZQ_ToolTip::OnTrackingTimer()
{
    KillTimer(kTimerTracking);
    if (m_fading)
        return;
    POINT cursor{};
    ::GetCursorPos(&cursor);
    if (m_owner)
        m_owner->ScreenToClient(&cursor);
    const int id = ToolAt(cursor);
    if (id < 0)
        return;
    if (m_state & TTF_VISIBLE)
        Hide();
    ShowTip(id, nullptr, TTF_DELAY | FadeFlag());
}

bool CZQ_ToolTip::OwnerHotSpotAt(POINT client)
{
    bool textAvailable = false;
    return m_relayContext && QueryHotSpot(&textAvailable, client.x, client.y, m_relayContext);
}

bool CZQ_ToolTip::UpdateHotSpotContext()
{
    POINT cursor{};
    ::GetCursorPos(&cursor);
    LPARAM context = 0;
    if (!GetHotSpotContext(&context, ::WindowFromPoint(cursor)) || !m_relayContext)
        return true;
    if (!context)
        return false;
    m_relayContext = context;
    return true;
}

void CZQ_ToolTip::StartDelay()
{
    m_state |= TTF_DELAY;
    if (GetSafeHwnd())
        SetTimer(kTimerDelay, m_delay, nullptr);
}

void CZQ_ToolTip::RelayEvent(int x, int y, LPARAM context)
{
    if (!CanShow(false))
        return;
    const bool moved = x != m_relayPoint.x || y != m_relayPoint.y;
    if (moved && (m_state & TTF_DELAY) && !(m_state & TTF_VISIBLE)) {
        m_state &= ~TTF_DELAY; // the pointer did not rest: no show
        if (GetSafeHwnd())
            KillTimer(kTimerDelay);
    }
    if (moved && ((m_state & TTF_VISIBLE) || m_dismissed)) {
        POINT cursor{};
        ::GetCursorPos(&cursor);
        if (m_owner)
            m_owner->ScreenToClient(&cursor);
        const tagsZQTTTool* tool = CurrentTool();
        if ((tool && !IsRectEmpty(&tool->rect) && !Contains(tool->rect, cursor)) ||
            (m_current == -1 && !OwnerHotSpotAt(cursor))) {
            Hide();
            m_dismissed = false;
        }
    }
    m_relayContext = context;
    // A dismissed tip stays away until the pointer leaves its tool.
    if (!(m_state & TTF_DELAY) && !m_dismissed) {
        const POINT at{x, y};
        const int id = context == 0 ? ToolAt(at) : -1;
        if (id >= 0) {
            m_current = id;
            StartDelay();
        } else if (OwnerHotSpotAt(at)) {
            m_current = -1;
            m_ownerText = true;
            StartDelay();
        }
    }
    m_relayPoint = POINT{x, y};
}

// The tip fades in as a layered window whose constant alpha grows each tick.
void CZQ_ToolTip::StartFade()
{
    ModifyStyleEx(0, WS_EX_LAYERED);
    m_fadeAlpha = 0;
    m_fading = true;
    ::SetLayeredWindowAttributes(m_hWnd, 0, 0, LWA_ALPHA);
    SetTimer(kTimerFade, kFadeTickMs, nullptr);
}

void CZQ_ToolTip::OnFadeTick()
{
    m_fadeAlpha += kFadeStep;
    if (m_fadeAlpha < 255 && m_fading) {
        ::SetLayeredWindowAttributes(m_hWnd, 0, static_cast<BYTE>(m_fadeAlpha), LWA_ALPHA);
        return;
    }
    KillTimer(kTimerFade);
    m_fading = false;
    m_fadeAlpha = 0;
    ::SetLayeredWindowAttributes(m_hWnd, 0, 255, LWA_ALPHA);
    ModifyStyleEx(WS_EX_LAYERED, 0);
    Invalidate(TRUE);
}

void CZQ_ToolTip::OnTimer(UINT_PTR id)
{
    if (id == kTimerFade) {
        OnFadeTick();
        return;
    }
    if (id == kTimerTracking) {
        OnTrackingTimer();
        return;
    }
    if (id != kTimerDelay)
        return;
    if (m_state & TTF_VISIBLE) {
        POINT cursor{};
        ::GetCursorPos(&cursor);
        POINT client = cursor;
        if (m_owner)
            m_owner->ScreenToClient(&client);
        const tagsZQTTTool* tool = CurrentTool();
        const bool inTool = tool && (IsRectEmpty(&tool->rect) || PtInRect(&tool->rect, client));
        const bool sameWindow = ::WindowFromPoint(m_showPoint) == m_showWindow;
        const bool hotSpot = (m_ownerText || UpdateHotSpotContext()) &&
                             (!m_owner || m_current != -1 || OwnerHotSpotAt(client));
        if (inTool && hotSpot && sameWindow && m_ticks <= kAutoHidePolls) {
            ++m_ticks;
            return;
        }
        RECT window{};
        GetWindowRect(&window);
        auto near = [&](LONG x, LONG y) { return std::abs(cursor.x - x) <= 20 && std::abs(cursor.y - y) <= 20; };
        const bool close = near(window.left, window.top) || near(window.right, window.top) ||
                           near(window.left, window.bottom) || near(window.right, window.bottom);
        if (!sameWindow || !close) {
            Hide();
            m_dismissed = false;
        }
        return;
    }
    if (m_state & TTF_DELAY) {
        m_state &= ~(TTF_DELAY | TTF_SINGLE_LINE);
        KillTimer(kTimerDelay);
        if (m_ownerText) {
            m_ownerText = false;
            CString text;
            GetWindowText(text);
            ShowText(text, nullptr, 0);
            return;
        }
        const std::optional<POINT> at = std::exchange(m_pendingPoint, std::nullopt);
        ShowTip(m_current, at ? &*at : nullptr, FadeFlag());
    }
}

LRESULT CZQ_ToolTip::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Mouse points in the content's coordinates, where the links lie.
    const POINT point{GET_X_LPARAM(lParam) - m_contentOffset.x, GET_Y_LPARAM(lParam) - m_contentOffset.y};
    switch (message) {
    case WM_ERASEBKGND: PaintOutlined(CDC::FromHandle(reinterpret_cast<HDC>(wParam)), false); return 1;
    case WM_PAINT: {
        CPaintDC dc(this);
        PaintOutlined(&dc, true);
        return 0;
    }
    case WM_TIMER: OnTimer(static_cast<UINT_PTR>(wParam)); return 0;
    case WM_MOUSEMOVE: OnMouseMove(point, m_buttonDown); return 0;
    case WM_LBUTTONDOWN: OnLButtonDown(point); return 0;
    case WM_LBUTTONUP: OnLButtonUp(point); return 0;
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
