/*
 * Decodes the text, id and media count held in an album record, draws the icon or thumbnail of a
 * list item, and lays a fading wait picture over a list. The record's kind decides which offsets
 * or which member are read, so an unknown kind gives empty text or zero. For the wait picture,
 * SetWaitPicture stores an already blended copy together with its text colours. OnControlEvent
 * then draws that copy at the end of each paint, until a null or empty picture removes it.
 */
#include "online/AlbumSyncList.h"

#include "core/ResourceString.h"
#include "gui/composite/TreeListBase.h"
#include "gui/composite/TreeListEvents.h"
#include "gui/composite/TreeListView.h"
#include "platform/mfc/DC.h"
#include "platform/user/ImageList.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sys/stat.h>

namespace {

// Where the album record keeps its number of media files.
constexpr size_t kAlbumMediaCountAt = 353 - 4;
// The second text lines, from the start of each record.
constexpr size_t kFolderLineAt = 38 - 4, kAlbumLineAt = 42 - 4, kMediaLineAt = 104 - 4;
// The ends are exclusive: a folder's line runs from 34 up to 305, so at most 271 bytes are read.
constexpr size_t kFolderLineEnd = 309 - 4, kAlbumLineEnd = 297 - 4, kMediaLineEnd = 359 - 4;
constexpr int kLeftIconSize = 16;
constexpr int kIconMargin = 12;
constexpr int kIconBelowCentre = 6;
constexpr int kTextBelowPicture = 10;
constexpr UINT kWaitTextFormat = 0x851;

// The search for the terminator stops at end, so a text that fills its whole field without a
// closing zero does not run into the next one.
std::string TextAt(const uint8_t* record, size_t from, size_t end)
{
    const char* text = reinterpret_cast<const char*>(record + from);
    return std::string(text, strnlen(text, end - from));
}

// The weight runs from 0 (background alone) to 256 (picture unchanged). With picture 200,
// background 100 and weight 128 the sum is 38400, and the shift by 8 gives 150.
BYTE Blend(int picture, int background, int weight)
{
    return static_cast<BYTE>((picture * weight + background * (256 - weight)) >> 8);
}

} // namespace

std::string AlbumNode::Name() const
{
    switch (kind) {
    case zqkeb::AlbumEntryFolder: return TextAt(raw, 4, 34);
    case zqkeb::AlbumEntryAlbum: return TextAt(raw, 4, 34);
    case zqkeb::AlbumEntryItem: return TextAt(raw, 4, 104);
    default: return {};
    }
}

std::string AlbumNode::SecondLine() const
{
    switch (kind) {
    case zqkeb::AlbumEntryFolder: return TextAt(raw, kFolderLineAt, kFolderLineEnd);
    case zqkeb::AlbumEntryAlbum: return TextAt(raw, kAlbumLineAt, kAlbumLineEnd);
    case zqkeb::AlbumEntryItem: return TextAt(raw, kMediaLineAt, kMediaLineEnd);
    default: return {};
    }
}

int32_t AlbumNode::Id() const
{
    switch (kind) {
    case zqkeb::AlbumEntryFolder: return folder.id;
    case zqkeb::AlbumEntryAlbum: return album.id;
    case zqkeb::AlbumEntryItem: return item.id;
    default: return 0;
    }
}

uint32_t AlbumNode::MediaCount() const
{
    // The count lies at the odd offset 349, so it is copied bytewise rather than read through a
    // pointer. Folders and media files report 0.
    uint32_t count = 0;
    if (kind == zqkeb::AlbumEntryAlbum)
        std::memcpy(&count, raw + kAlbumMediaCountAt, sizeof count);
    return count;
}

void AlbumNode::SetMediaCount(uint32_t count)
{
    // The kind is checked because in a media record these four bytes lie inside the second text
    // line, which the count would overwrite.
    if (kind == zqkeb::AlbumEntryAlbum)
        std::memcpy(raw + kAlbumMediaCountAt, &count, sizeof count);
}

int AlbumMediaIconIndex(int32_t mediaType)
{
    switch (mediaType) {
    case zqkeb::AlbumMediaPicture: return 31;
    case zqkeb::AlbumMediaAudio: return 29;
    default: return 30;
    }
}

// ---- items ----

void CZqKEBSyncDlgTreeViewItem::LoadThumbnail(const std::string& path)
{
    // Every failure returns before the member is touched, so a missing or unreadable file leaves
    // the earlier thumbnail in place.
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return;
    auto picture = std::make_unique<CZQ_DIB>();
    if (!picture->LoadFile(path.c_str()) || picture->IsEmpty())
        return;
    m_thumbnail = std::move(picture);
}

// Returns false when nothing was drawn, and then leaves the drawn rectangle unset; the caller may
// pass null for it. A thumbnail takes precedence over the icon on either side.
bool CZqKEBSyncDlgTreeViewItem::DrawIcon(CDC* dc, int left, int top, int right, int bottom, UINT, RECT* drawn)
{
    if (!dc)
        return false;
    if (m_thumbnail) {
        const int width = m_thumbnail->GetWidth(), height = m_thumbnail->GetHeight();
        // The thumbnail keeps its own size and is not clipped here: one larger than the cell
        // extends past its edges. In a cell from 0 to 100 a width of 60 starts at 20.
        const int x = (left + right) / 2 - width / 2, y = (top + bottom) / 2 - height / 2;
        m_thumbnail->Draw(dc->GetSafeHdc(), x, y, SRCCOPY);
        if (drawn)
            *drawn = RECT{x, y, x + width, y + height};
        return true;
    }
    if (!m_imageList || !m_imageList->GetSafeHandle())
        return false;
    const int index = AlbumMediaIconIndex(m_mediaType);
    RECT placed{};
    if (m_side == kLeftSide) {
        // The left list's images are of the icon size.
        ImageList_Draw(m_imageList->GetSafeHandle(), index, dc->GetSafeHdc(), left, top, ILD_TRANSPARENT);
        placed = RECT{left, top, left + kLeftIconSize, top + kLeftIconSize};
    } else if (m_side == kRightSide) {
        int width = 0, height = 0;
        // This corner position holds only when the icon size can't be read. Otherwise the icon is
        // centred 6 pixels below the middle: in a cell from 0 to 100, a 32 pixel icon starts at 50
        // + 6 - 16 = 40.
        POINT at{left + kIconMargin, top + kIconMargin};
        if (ImageList_GetIconSize(m_imageList->GetSafeHandle(), &width, &height) && width > 0 && height > 0)
            at = POINT{(left + right) / 2 - width / 2, (top + bottom) / 2 + kIconBelowCentre - height / 2};
        m_imageList->Draw(dc, index, at, ILD_TRANSPARENT);
        placed = RECT{at.x, at.y, at.x + width, at.y + height};
    } else {
        // An item whose side was never set ends here without an icon.
        return false;
    }
    if (drawn)
        *drawn = placed;
    return true;
}

// ---- the wait picture ----

AlbumWaitColours BlendAlbumWaitPicture(CZQ_DIB& picture, COLORREF transparent, COLORREF background, COLORREF windowText,
                                       double opacity)
{
    // Clamping keeps the weight within 0 to 256; beyond that the blended values could leave the
    // range of a byte.
    opacity = std::clamp(opacity, 0.0, 1.0);
    const int weight = static_cast<int>(opacity * 256.0);
    const int bytes = picture.GetBitCount() / 8;
    // A picture below 24 bits per pixel is left as it is, but the text colour is still worked out.
    if (!picture.IsEmpty() && bytes >= 3) {
        const BYTE bgRed = GetRValue(background), bgGreen = GetGValue(background), bgBlue = GetBValue(background);
        for (int row = 0; row < picture.GetHeight(); ++row) {
            BYTE* pixel = picture.GetRowAddress(row);
            for (int column = 0; column < picture.GetWidth(); ++column, pixel += bytes) {
                // Pixels are kept blue, green, red.
                if (RGB(pixel[2], pixel[1], pixel[0]) == transparent) {
                    // Transparent pixels take the exact background at any opacity. The comparison
                    // needs the unblended colour, so the picture must not have been through this
                    // function before.
                    pixel[0] = bgBlue, pixel[1] = bgGreen, pixel[2] = bgRed;
                    continue;
                }
                pixel[0] = Blend(pixel[0], bgBlue, weight);
                pixel[1] = Blend(pixel[1], bgGreen, weight);
                pixel[2] = Blend(pixel[2], bgRed, weight);
            }
        }
    }
    // With background 255, text 0 and opacity 0.25 the result is 191.25, rounded to 191.
    const auto mix = [opacity](int back, int text) {
        return static_cast<BYTE>(std::lround(back * (1.0 - opacity) + text * opacity));
    };
    AlbumWaitColours colours;
    colours.text = RGB(mix(GetRValue(background), GetRValue(windowText)),
                       mix(GetGValue(background), GetGValue(windowText)),
                       mix(GetBValue(background), GetBValue(windowText)));
    colours.background = background;
    return colours;
}

CZqKEBSyncDlgBaseListbox::CZqKEBSyncDlgBaseListbox()
{
    m_font.CreateFont(20, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                      PROOF_QUALITY, DEFAULT_PITCH, "Arial");
}

CZqKEBSyncDlgBaseListbox::~CZqKEBSyncDlgBaseListbox() = default;

bool CZqKEBSyncDlgBaseListbox::HandleCreated(CREATESTRUCT* create)
{
    // The base class goes first, and the hover setting is skipped without failing the creation if
    // there is no view or control yet.
    if (!CZQ_ZQTLCBaseListbox::HandleCreated(create))
        return false;
    // Tool tips follow the pointer after a second over an item.
    if (CZQ_ZQTLCView* view = GetView(); view && view->GetControl())
        view->GetControl()->SetHoverNotify(1, 1000 / 100 + 1);
    return true;
}

void CZqKEBSyncDlgBaseListbox::SetWaitPicture(const CZQ_DIB* picture, COLORREF transparent, COLORREF background,
                                              double opacity)
{
    if (!picture || picture->IsEmpty()) {
        m_wait.reset();
        return;
    }
    // Blending changes pixels in place, so it works on a fresh copy; the caller's picture stays
    // intact and can be passed again with another opacity. No repaint is requested here.
    auto copy = std::make_unique<CZQ_DIB>(*picture);
    const AlbumWaitColours colours = BlendAlbumWaitPicture(*copy, transparent, background,
                                                           ::GetSysColor(COLOR_WINDOWTEXT), opacity);
    m_textColour = colours.text;
    m_background = colours.background;
    m_wait = std::move(copy);
}

void CZqKEBSyncDlgBaseListbox::DrawWaitPicture()
{
    CZQ_ZQTLCView* view = GetView();
    CWnd* window = view ? view->GetControl() : nullptr;
    if (!m_wait || !window || !window->GetSafeHwnd())
        return;
    RECT client{};
    window->GetClientRect(&client);
    // Drawn straight to the window outside its paint cycle, so the device context must be released
    // on every path after this check.
    HDC dc = ::GetDC(window->GetSafeHwnd());
    if (!dc)
        return;
    const int width = m_wait->GetWidth(), height = m_wait->GetHeight();
    const int x = (client.left + client.right - width) / 2, y = (client.top + client.bottom - height) / 2;
    m_wait->Draw(dc, x, y, SRCCOPY);
    RECT text{client.left, y + height + kTextBelowPicture, client.right, client.bottom};
    const std::string waiting = LoadStringChecked(5162);
    // The old font is put back before the context is released, as m_font belongs to the list and
    // is used again at the next paint.
    HGDIOBJ oldFont = ::SelectObject(dc, m_font.GetSafeHandle());
    ::SetTextColor(dc, m_textColour);
    ::SetBkColor(dc, m_background);
    ::DrawText(dc, waiting.c_str(), -1, &text, kWaitTextFormat);
    ::SelectObject(dc, oldFont);
    ::ReleaseDC(window->GetSafeHwnd(), dc);
}

LRESULT CZqKEBSyncDlgBaseListbox::OnControlEvent(int code, LPARAM data)
{
    // Waiting for the end of painting puts the picture above the items, which would otherwise
    // cover it. The base class still receives the event and supplies the result.
    if (code == TLN_PAINT_END && m_wait && m_wait->GetWidth() > 0 && m_wait->GetHeight() > 0)
        DrawWaitPicture();
    return CZQ_ZQTLCBaseListbox::OnControlEvent(code, data);
}
