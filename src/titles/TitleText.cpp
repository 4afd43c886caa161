/*
 * Moves a title's rich text between its record and a rich edit control through stream callbacks
 * that get the object as their cookie. Loading advances a read position kept in the record;
 * storing empties the record, lets the callback grow the text block by block, and puts the old
 * text back if the stream fails. One hidden control is shared by all titles and holds the text
 * last loaded, so changes made in it must be stored before it is requested for another title.
 */
#include "titles/TitleText.h"

#include "core/Memory.h"
#include "model/ObjectExtras.h"
#include "platform/user/Edit.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Window.h"
#include "model/Queries.h"
#include "titles/TitleRender.h"

#include <cstring>
#include <limits>

namespace {

// The size of the main window's title control at 96 dpi.
constexpr int kTitleControlWidth = 255;
constexpr int kTitleControlHeight = 183;

HWND g_titleControl = nullptr;

DWORD StreamIn(DWORD_PTR cookie, BYTE* buffer, LONG size, LONG* done)
{
    *done = 0;
    TitleData* t = GetTitleData(reinterpret_cast<PlayListEntry*>(cookie));
    if (!t || !t->td_pRTF)
        return 0;
    // Each call hands over what is left, up to the block size: 10000 bytes in blocks of 4096 go as
    // 4096, 4096 and 1808. Zero bytes then tell the control that the text has ended.
    const LONG n = std::min<LONG>(size, t->td_RTFLength - t->td_ReadPos);
    if (n <= 0)
        return 0;
    std::memcpy(buffer, t->td_pRTF + t->td_ReadPos, static_cast<size_t>(n));
    t->td_ReadPos += n;
    *done = n;
    return 0;
}

} // namespace

bool IsTitleObject(const PlayListEntry* object) { return (ObjectMediaFlags(object) & MF_TITLE) != 0; }

void SetTitleTextBackColour(HWND control, COLORREF colour, bool standard)
{
    if (!control)
        return;
    // The range 0 to -1 selects the whole text, which stays selected afterwards.
    CHARRANGE all{0, -1};
    SendMessage(control, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all));
    CHARFORMAT2 format{};
    format.cbSize = sizeof format;
    // The mask limits the change to the background, so fonts, sizes and text colours survive.
    format.dwMask = CFM_BACKCOLOR;
    format.crBackColor = colour;
    SendMessage(control, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    if (standard)
        SendMessage(control, EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
}

DWORD TitleTextStreamOut(DWORD_PTR cookie, BYTE* block, LONG size, LONG* done)
{
    *done = 0;
    TitleData* t = GetTitleData(reinterpret_cast<PlayListEntry*>(cookie));
    // The block is reported as taken though nothing is kept, so the stream runs on without an
    // error.
    if (!t || size <= 0) {
        *done = size;
        return 0;
    }
    // A block that cannot be appended stops the stream: a text with a hole
    // in it is never stored.
    if (t->td_RTFLength > std::numeric_limits<LONG>::max() - size)
        return 1;
    const LONG grown = t->td_RTFLength + size;
    auto* buffer = static_cast<char*>(AllocMem(grown, CAT_TITLE));
    if (!buffer)
        return 1;
    if (t->td_pRTF)
        std::memcpy(buffer, t->td_pRTF, static_cast<size_t>(t->td_RTFLength));
    // Both parts must be in the new buffer before the record's old text is cleared on the next
    // line.
    std::memcpy(buffer + t->td_RTFLength, block, static_cast<size_t>(size));
    (void)SetTitleText(reinterpret_cast<PlayListEntry*>(cookie), nullptr, 0);
    // The record takes over the buffer itself. Its length must equal the allocated size, since
    // that length is passed on when the text is freed.
    t->td_pRTF = buffer;
    t->td_RTFLength = grown;
    *done = size;
    return 0;
}

int StoreTitleTextFromRichEdit(PlayListEntry* object, HWND control)
{
    if (!object || !control)
        return 0;
    if (!GetTitleData(object) && !CreateTitleData(object))
        return 0;
    TitleData* t = GetTitleData(object);
    char* previous = t->td_pRTF;
    const int32_t previousLength = t->td_RTFLength;
    // Detached so that the callback starts from an empty text and its clearing cannot touch the
    // previous one, which is needed if the stream fails.
    t->td_pRTF = nullptr;
    t->td_RTFLength = 0;
    EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(object), 0, &TitleTextStreamOut};
    const auto written = static_cast<int>(
        SendMessage(control, EM_STREAMOUT, SF_RTF, reinterpret_cast<LPARAM>(&stream)));
    // Set when the callback returned nonzero. The partial text is cleared first, then the old
    // pointer and length return together.
    if (stream.dwError != 0) {
        (void)SetTitleText(object, nullptr, 0);
        t->td_pRTF = previous;
        t->td_RTFLength = previousLength;
        return 0;
    }
    if (previous)
        FreeMem(previous, previousLength, CAT_TITLE);
    return written;
}

void LoadTitleTextIntoRichEdit(PlayListEntry* object, HWND control)
{
    TitleData* t = GetTitleData(object);
    if (!t || !control)
        return;
    // The position is still at the end after an earlier load; without the reset the control would
    // receive an empty text.
    t->td_ReadPos = 0;
    EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(object), 0, &StreamIn};
    SendMessage(control, EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&stream));
}

HWND GetTitleRichEdit(PlayListEntry* object)
{
    // Created on first use and, lacking WS_VISIBLE, not shown.
    if (!g_titleControl)
        g_titleControl = CreateWindowEx(0, RICHEDIT_CLASS, "", WS_POPUP | ES_MULTILINE, 0, 0, kTitleControlWidth,
                                        kTitleControlHeight, nullptr, nullptr, nullptr, nullptr);
    LoadTitleTextIntoRichEdit(object, g_titleControl);
    return g_titleControl;
}

void DestroyTitleRichEdit()
{
    if (g_titleControl)
        DestroyWindow(g_titleControl);
    // Cleared so that the next request creates a new control instead of using a destroyed handle.
    g_titleControl = nullptr;
}

void ScaleTitleFontsForDpi(PlayListEntry* object)
{
    // The reference box of old titles was 216 pixels high.
    constexpr int32_t kOldReferenceHeight = 216;
    // A record is required because the shared control is filled only from a title that has one.
    if (!IsTitleObject(object) || !GetTitleData(object))
        return;
    HWND control = GetTitleRichEdit(object);
    // Runs from the last character to the first; an empty text skips the loop.
    for (auto at = static_cast<LONG>(GetWindowTextLength(control)); at-- > 0;) {
        // One character at a time, since each may have its own size and a wider selection reports
        // a single one.
        CHARRANGE range{at, at + 1};
        SendMessage(control, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
        CHARFORMAT2 format{};
        format.cbSize = sizeof format;
        SendMessage(control, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
        format.dwMask = CFM_SIZE;
        // Multiplying before dividing keeps the integer precision: a height of 432 becomes exactly
        // twice the new reference height. Every call scales again, so a title must pass through
        // here only once.
        format.yHeight = format.yHeight * kTitleReferenceHeight / kOldReferenceHeight;
        SendMessage(control, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    }
    (void)StoreTitleTextFromRichEdit(object, control);
}
