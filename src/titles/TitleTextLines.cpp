/*
 * Changes, copies and measures title text inside a rich-edit control, then streams the result back
 * into the title record. The title functions share the one hidden control behind GetTitleRichEdit,
 * and each call to it loads a title over the last one, so whatever is needed from the first title
 * has to be copied out before the second is loaded. Format messages act on the selection, which is
 * why the whole text is selected before formats are read or written. Functions that change a title
 * end by storing the text and then invalidating its cached frames.
 */
#include "titles/TitleTextLines.h"

#include "listeners/PictureServices.h"
#include "model/ObjectExtras.h"
#include "platform/user/Edit.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Window.h"
#include "titles/TitleDecorations.h"
#include "titles/TitleInsertion.h"
#include "titles/TitleMotion.h"
#include "titles/TitleText.h"
#include "titles/TitleValues.h"

#include <algorithm>

#include <string>
#include <utility>
#include <vector>

namespace {

std::string ControlText(HWND control)
{
    // One extra byte holds the terminating null: for a text of 5 characters the buffer is 6 long,
    // GetWindowText returns 5, and the resize drops the null again.
    std::string text(static_cast<size_t>(GetWindowTextLength(control)) + 1, '\0');
    text.resize(static_cast<size_t>(GetWindowText(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

void ReplaceRange(HWND control, size_t from, size_t to, const std::string& text)
{
    // The range is half open, so `to` is the first position kept, and equal ends insert without
    // removing anything. FALSE in EM_REPLACESEL keeps the change out of the control's undo list.
    CHARRANGE range{static_cast<LONG>(from), static_cast<LONG>(to)};
    SendMessage(control, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
    SendMessage(control, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}

void SelectWholeText(HWND control)
{
    CHARRANGE all{0, static_cast<LONG>(ControlText(control).size())};
    SendMessage(control, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all));
}

// The common character and paragraph formats of the whole text, which is
// left selected.
std::pair<CHARFORMAT2, PARAFORMAT> ReadWholeTextFormats(HWND control)
{
    SelectWholeText(control);
    // cbSize tells the control which structure it is given and must be set before the message. On
    // return dwMask marks the attributes that are the same over the whole selection: if one word
    // is bold and the rest is not, CFM_BOLD is clear, and writing the structure back leaves
    // boldness as it is.
    CHARFORMAT2 characters{};
    characters.cbSize = sizeof characters;
    SendMessage(control, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&characters));
    PARAFORMAT paragraphs{};
    paragraphs.cbSize = sizeof paragraphs;
    SendMessage(control, EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&paragraphs));
    return {characters, paragraphs};
}

// Each line of the control from the first takes the next piece; the last
// line or the last piece takes all that remains.
void ReplaceLines(HWND control, const std::string& text)
{
    size_t lineStart = 0;
    for (size_t piece = 0;;) {
        // Read again in each round, because the previous replacement has shifted the offsets of
        // everything after it.
        const std::string current = ControlText(control);
        const size_t lineEnd = current.find('\n', lineStart);
        const size_t pieceEnd = text.find('\n', piece);
        // The range runs to the end of the text, so surplus lines of the control vanish when the
        // pieces run out first. When the lines run out first, the remaining pieces go in together
        // with their line breaks.
        if (lineEnd == std::string::npos || pieceEnd == std::string::npos) {
            ReplaceRange(control, lineStart, current.size(), text.substr(piece));
            return;
        }
        const std::string part = text.substr(piece, pieceEnd - piece);
        ReplaceRange(control, lineStart, lineEnd, part);
        // Steps over the part just written and its line feed: from 0, a part of 3 characters moves
        // lineStart to 4.
        lineStart += part.size() + 1;
        piece = pieceEnd + 1;
    }
}

PlayListEntry* LinkedTitle(ProjektInfo* project, PlayListEntry* object)
{
    // Link id 0 means not linked; without this test an unlinked object would match the first
    // unlinked title found.
    if (IsTitleObject(object) || !project || object->ple_LinkId == 0)
        return object;
    for (SampleInfo* track : TracksOf(project))
        for (PlayListEntry* o : ObjectsOf(track))
            if (o->ple_LinkId == object->ple_LinkId && IsTitleObject(o))
                return o;
    // No title shares the link, so the object comes back unchanged; the caller has to test again
    // whether it is a title.
    return object;
}

} // namespace

void ReplaceRichEditText(HWND control, const std::string& text, bool lineByLine)
{
    if (!control || text.empty())
        return;
    // Both formats are copied before the text is touched, since they are put back over the new
    // text afterwards. An empty text has already returned and leaves the control as it was.
    auto [characters, paragraphs] = ReadWholeTextFormats(control);
    if (lineByLine)
        ReplaceLines(control, text);
    else
        ReplaceRange(control, 0, ControlText(control).size(), text);
    SelectWholeText(control);
    SendMessage(control, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&characters));
    // An alignment that differs between paragraphs has its mask bit clear, and then no paragraph
    // format is written.
    if (paragraphs.dwMask & PFM_ALIGNMENT)
        SendMessage(control, EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&paragraphs));
}

void SetTitleTextLines(ProjektInfo* project, PlayListEntry* object, const std::string& text)
{
    if (!object)
        return;
    PlayListEntry* title = LinkedTitle(project, object);
    if (!IsTitleObject(title) || !GetTitleData(title))
        return;
    std::string lines;
    for (size_t i = 0; i < text.size(); ++i) {
        // The four characters A, backslash, n, B become three: A, line feed, B. A backslash at the
        // very end or before another character is kept, and a doubled backslash before n gives one
        // backslash and a line feed.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            lines += '\n';
            ++i;
        } else {
            lines += text[i];
        }
    }
    HWND control = GetTitleRichEdit(title);
    ReplaceRichEditText(control, lines, true);
    (void)StoreTitleTextFromRichEdit(title, control);
    GetPictureServices().InvalidateObjectFrameCache(title, kFrameCacheLevel);
}

void TakeTitleLook(PlayListEntry* title, PlayListEntry* from)
{
    TitleData* own = IsTitleObject(title) ? GetTitleData(title) : nullptr;
    const TitleData* look = IsTitleObject(from) ? GetTitleData(from) : nullptr;
    // With one shared record there is nothing to take.
    if (!own || !look || own == look)
        return;
    // The text and the mark saying whose it is stay the title's own.
    TitleData settings = *look;
    // The text pointer stays with its own length and read position. Taking the other record's
    // pointer would leave two records on one text and lose this title's own.
    settings.td_StoredTextWord = own->td_StoredTextWord;
    settings.td_RTFLength = own->td_RTFLength;
    settings.td_ReadPos = own->td_ReadPos;
    settings.td_pRTF = own->td_pRTF;
    // The look's flags lose the ownership bit, then the title's own is added: a look with it set
    // and a title without it give a result without it.
    settings.td_Flags = (look->td_Flags & ~TD_TEXT_FROM_USER) | (own->td_Flags & TD_TEXT_FROM_USER);
    *own = settings;
    // The background it is edited and drawn on belongs to the look.
    constexpr uint32_t kBackgrounds = PLE_TITLE_BLACK_BACKGROUND | PLE_TITLE_WHITE_BACKGROUND;
    title->ple_PictureFlags = (title->ple_PictureFlags & ~kBackgrounds) | (from->ple_PictureFlags & kBackgrounds);

    HWND control = GetTitleRichEdit(from);
    if (!control)
        return;
    // The formats are held by value, so they survive the next call, which loads the title's own
    // text over the other's.
    auto [characters, paragraphs] = ReadWholeTextFormats(control);
    control = GetTitleRichEdit(title);
    SelectWholeText(control);
    SendMessage(control, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&characters));
    if (paragraphs.dwMask & PFM_ALIGNMENT) {
        // A fresh structure with only the alignment in its mask, so the paragraphs keep their own
        // indents and tabs.
        PARAFORMAT alignment{};
        alignment.cbSize = sizeof alignment;
        alignment.dwMask = PFM_ALIGNMENT;
        alignment.wAlignment = paragraphs.wAlignment;
        SendMessage(control, EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&alignment));
    }
    (void)StoreTitleTextFromRichEdit(title, control);
    GetPictureServices().InvalidateObjectFrameCache(title, kFrameCacheLevel);
}

RECT GetRichEditTextExtent(HWND control)
{
    RECT extent{0, 0, 0, 0};
    if (!control)
        return extent;
    const auto length = static_cast<LONG>(ControlText(control).size());
    for (LONG i = 0; i < length; ++i) {
        const auto at = static_cast<DWORD>(SendMessage(control, EM_POSFROMCHAR, static_cast<WPARAM>(i), 0));
        // Each coordinate is a signed 16-bit half of the result. A character 10 pixels left of the
        // origin comes as 0xFFF6, which would read as 65526 without the cast.
        const auto x = static_cast<LONG>(static_cast<int16_t>(LOWORD(at)));
        const auto y = static_cast<LONG>(static_cast<int16_t>(HIWORD(at)));
        extent.left = std::min(extent.left, x);
        extent.top = std::min(extent.top, y);
        extent.right = std::max(extent.right, x);
        extent.bottom = std::max(extent.bottom, y);
    }
    return extent;
}

int GetTitleStyleInfo(PlayListEntry* title, TitleStyleInfo* info)
{
    const TitleData* t = IsTitleObject(title) ? GetTitleData(title) : nullptr;
    if (!t || !info)
        return 0;
    HWND control = GetTitleRichEdit(title);
    SelectWholeText(control);
    CHARFORMAT2 characters{};
    characters.cbSize = sizeof characters;
    SendMessage(control, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&characters));
    constexpr LONG kBold = 700;
    info->text = ControlText(control);
    info->face = characters.szFaceName;
    // A 12 point font is 240 twips high and gives 24.
    info->height = characters.yHeight / 10;
    // Either sign is enough: a weight of at least 700 or the bold effect.
    info->weight = characters.wWeight >= kBold || (characters.dwEffects & CFE_BOLD) ? "BOLD" : "NORMAL";
    info->shadow = (t->td_Flags & TD_SHADOW_ON) ? "TRUE" : "FALSE";
    info->textColor = characters.crTextColor;
    info->shadowColor = t->td_ShadowColor;
    info->shadowX = t->td_ShadowOffsetX;
    info->shadowY = t->td_ShadowOffsetY;
    info->outlineColor = t->td_OutlineColor;
    info->outlineWidth = t->td_OutlineWidth;
    info->outlineFilled = t->td_OutlineFilled;
    info->threeDColor = t->td_3DColor;
    info->threeDWidth = t->td_3DWidth;
    info->threeDHeight = t->td_3DHeight;
    return 1;
}
