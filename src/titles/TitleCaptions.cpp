/*
 * Turns a picture's caption, or a plain text, into a title by working on the title's rich edit
 * control: wrap, replace the text, format, measure, store. CreateCaptionTitle reads the caption
 * records, inserts a title and hands both to LayCaptionIntoTitle, while CreateTitleFromText goes
 * through PutTextIntoProgramTitle. The control is the shared state, and the measured extent
 * depends on its line width and font, so both must be set before anything is measured. Positions
 * are computed as shares of the frame from the aspect ratios of picture and project.
 * FinishProgramTitle closes both paths.
 */
#include "titles/TitleCaptions.h"

#include "core/Rounding.h"
#include "listeners/MusicServices.h"
#include "listeners/PictureServices.h"
#include "listeners/VideoServices.h"
#include "model/ObjectExtras.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/Edit.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/RichEdit.h"
#include "platform/user/Window.h"
#include "titles/TitleDecorations.h"
#include "titles/TitleInsertion.h"
#include "titles/TitleMotion.h"
#include "titles/TitlePlacement.h"
#include "titles/TitleRender.h"
#include "titles/TitleText.h"
#include "titles/TitleTextLines.h"
#include "titles/TitleValues.h"
#include "video/ObjectGeometry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

// A quarter of a point, as a point has 20 twips.
constexpr int32_t kHeightStep = 5; // twips
constexpr uint32_t kScrollsAcross = 0x10, kScrollsUpDown = 0x20;
constexpr int kTwipsPerInch = 1440;

template <typename T>
T At(const BYTE* record, size_t offset)
{
    // Copied byte by byte, because a value in a raw record need not be aligned for its type. The
    // caller must make sure that offset plus size stays inside the record.
    T value;
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}

double PictureAspect(PlayListEntry* picture)
{
    // -1 stands for a picture without a usable size; the test also keeps a zero height out of the
    // division.
    const SIZE size = GetSourceVideoSize(picture);
    return size.cx > 0 && size.cy > 0 ? double(size.cx) / size.cy : -1.0;
}

bool ScrollsAcross(const PlayListEntry* title) { return (title->ple_TitleMotion & kScrollsAcross) != 0; }

int32_t TextWidth(HWND control)
{
    const RECT extent = GetRichEditTextExtent(control);
    return extent.right - extent.left;
}

// Format messages sent with SCF_SELECTION, and EM_SETPARAFORMAT, act on the selection, so the
// helpers call this first. The selection stays on the whole text afterwards.
void SelectAll(HWND control)
{
    CHARRANGE all{0, static_cast<LONG>(GetWindowTextLength(control))};
    SendMessage(control, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all));
}

void SetHeight(HWND control, int32_t twips)
{
    SelectAll(control);
    CHARFORMAT2 format{};
    format.cbSize = sizeof format;
    format.dwMask = CFM_SIZE;
    format.yHeight = twips;
    SendMessage(control, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
}

int32_t Height(HWND control)
{
    SelectAll(control);
    CHARFORMAT2 format{};
    format.cbSize = sizeof format;
    SendMessage(control, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    return format.yHeight;
}

// Lowers the text height until the text is at most a pixel wider than the
// target, or until a step stops helping.
void ShrinkToWidth(HWND control, double target)
{
    // With a target of 300, a text 303 wide at 240 twips goes to 235; if it is then 297 wide, the
    // excess is -3 and the loop ends. A smaller font can pull another word onto a wrapped line and
    // widen the text, and such a step is undone. The test against the step keeps the height above
    // zero.
    double excess = TextWidth(control) - target;
    for (int32_t height = Height(control); excess > 1 && height > kHeightStep;) {
        SetHeight(control, height - kHeightStep);
        const double next = TextWidth(control) - target;
        if (next > excess) {
            SetHeight(control, height);
            break;
        }
        height -= kHeightStep;
        excess = next;
    }
}

void FitBoxToWidth(CaptionBox* box, double f)
{
    // The box takes the text's width f but keeps the edge it touches: the right edge at 1.0,
    // otherwise the left at 0.0, otherwise its centre. A box from 0.2 to 0.6 with f = 0.3 becomes
    // 0.25 to 0.55. A box over the full width counts as touching the right edge.
    if (box->right != 1.0) {
        if (box->left != 0.0) {
            const double centre = (box->left + box->right) / 2;
            box->left = centre - f / 2;
            box->right = centre + f / 2;
        } else {
            box->right = f;
        }
    } else {
        box->left = 1.0 - f;
    }
}

void SetLineWidth(HWND control, LONG pixels)
{
    HDC dc = GetDC(control);
    // EM_SETTARGETDEVICE takes the line width in twips: 960 pixels at 96 dpi make 14400. The lower
    // bound of 1 keeps a failed query out of the division below.
    const int dpi = std::max(1, GetDeviceCaps(dc, LOGPIXELSX));
    ReleaseDC(control, dc);
    SendMessage(control, EM_SETTARGETDEVICE, 0, static_cast<LPARAM>(pixels) * kTwipsPerInch / dpi);
}

// A title laid out in the reference box and wrapped at its width, or on
// endless lines for a title that scrolls across.
void WrapAtReference(HWND control, const ProjektInfo* project, bool across)
{
    // A line width of INT_MAX means the text breaks only at its own line ends, so its measured
    // width is that of the longest line. The formatting rectangle is left as it was.
    if (across) {
        SendMessage(control, EM_SETTARGETDEVICE, 0, INT_MAX);
        return;
    }
    RECT r = GetTitleReferenceRect(project);
    SendMessage(control, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&r));
    SetLineWidth(control, r.right - r.left);
}

void CentreParagraphs(HWND control)
{
    SelectAll(control);
    PARAFORMAT centred{};
    centred.cbSize = sizeof centred;
    centred.dwMask = PFM_ALIGNMENT;
    centred.wAlignment = PFA_CENTER;
    SendMessage(control, EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&centred));
}

// A scroller turned into a still title with centred lines.
void StopScrolling(PlayListEntry* title, HWND control)
{
    CentreParagraphs(control);
    // Clearing the whole field also makes ScrollsAcross false, and without that PlaceCaptionX
    // would refuse to place the title.
    title->ple_TitleMotion = 0;
}

RECT FormattingRect(HWND control)
{
    RECT r{};
    SendMessage(control, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
    return r;
}

// Whether the text, t wide and high in the formatting rectangle, fits
// inside the project's anti-cropping margins in the title's scroll direction.
bool FitsInsideMargins(const PlayListEntry* title, const ProjektInfo* project, const RECT& t, const RECT& format)
{
    // u and v are half the text's width and height as shares of the rectangle. With margins of 10
    // percent, a text 0.6 high passes as 0.1 + 0.3 < 0.9 - 0.3, while one 0.9 high fails. A title
    // with neither scroll bit gets false, whatever its size.
    const double L = project->pi_SafeAreaMargins[0] / 100.0, T = project->pi_SafeAreaMargins[1] / 100.0;
    const double R = project->pi_SafeAreaMargins[2] / 100.0, B = project->pi_SafeAreaMargins[3] / 100.0;
    const double w = std::max<LONG>(1, format.right - format.left), h = std::max<LONG>(1, format.bottom - format.top);
    const double v = (t.bottom - t.top) / h / 2, u = (t.right - t.left) / w / 2;
    if ((title->ple_TitleMotion & kScrollsUpDown) && T + v < (1 - B) - v)
        return true;
    return (title->ple_TitleMotion & kScrollsAcross) && (1 - R) - u > L + u;
}

void FinishProgramTitle(PlayListEntry* title)
{
    // The title must have its data, which the callers test beforehand. Call this after the last
    // change, so that no frame cached before it is shown again.
    GetTitleData(title)->td_Flags |= TD_TEXT_FROM_USER;
    GetPictureServices().InvalidateObjectFrameCache(title, kFrameCacheLevel);
}

// The background a caption's text colour needs: black text on black turns
// it white, white text on white turns it black.
void ChooseBackground(PlayListEntry* title, COLORREF text)
{
    // Only exact black and exact white count; other colours keep the background they have. White
    // text also gets the black bit when neither bit was set, whereas black text changes nothing
    // unless the black bit is there.
    uint32_t& flags = title->ple_PictureFlags;
    if (text == 0 && (flags & PLE_TITLE_BLACK_BACKGROUND))
        flags = (flags & ~PLE_TITLE_BLACK_BACKGROUND) | PLE_TITLE_WHITE_BACKGROUND;
    else if (text == kWhite && !(flags & PLE_TITLE_BLACK_BACKGROUND))
        flags = (flags & ~PLE_TITLE_WHITE_BACKGROUND) | PLE_TITLE_BLACK_BACKGROUND;
}

void SetCaptionLook(HWND control, const CaptionStyle& style)
{
    SelectAll(control);
    CHARFORMAT2 look{};
    look.cbSize = sizeof look;
    look.dwMask = CFM_FACE | CFM_COLOR | CFM_SIZE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
    // With CFE_AUTOCOLOR set, the control would draw in the system text colour and ignore
    // crTextColor.
    look.dwEffects = style.effects & ~CFE_AUTOCOLOR;
    look.crTextColor = style.color;
    look.yHeight = style.height;
    std::memcpy(look.szFaceName, style.face, sizeof look.szFaceName);
    look.szFaceName[sizeof look.szFaceName - 1] = '\0';
    SendMessage(control, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&look));
}

void SetCaptionDecorations(TitleData* t, const CaptionStyle& style)
{
    t->td_ShadowColor = 0;
    t->td_ShadowOffsetX = t->td_ShadowOffsetY = 1;
    if (style.shadowOn) {
        t->td_Flags |= TD_SHADOW_ON;
        t->td_ShadowColor = style.shadowColor;
        t->td_ShadowOffsetX = style.shadowX;
        t->td_ShadowOffsetY = style.shadowY;
    }
    // The caption record has no outline, so one that came with the inserted title is switched off
    // here.
    t->td_Flags &= ~TD_OUTLINE_ON;
    t->td_OutlineColor = 0;
    t->td_OutlineWidth = 0;
    t->td_OutlineFilled = 1;
}

bool ReadCaption(PlayListEntry* picture, CaptionStyle* style, CaptionBox* box, std::string* text)
{
    const VideoServices& video = GetVideoServices();
    BYTE record[kCaptionStyleBytes] = {};
    char words[kCaptionTextBytes] = {};
    if (FAILED(video.GetCaptionStyle(picture, record, words, static_cast<int32_t>(sizeof words))))
        return false;
    // Guarantees an end even if the text filled the buffer completely.
    words[sizeof words - 1] = '\0';
    *style = ReadCaptionStyle(record);
    *text = words;
    BYTE boxRecord[kCaptionBoxBytes] = {};
    *box = SUCCEEDED(video.GetCaptionBox(picture, boxRecord)) ? ReadCaptionBox(boxRecord) : CaptionBox{};
    return true;
}

bool HasTitleOver(ProjektInfo* project, PlayListEntry* picture)
{
    return FindOverlappingVisualObject(picture, FindTrackOfObjectInProjekt(project, picture), MF_TITLE, 0) != nullptr;
}

} // namespace

CaptionStyle ReadCaptionStyle(const BYTE* record)
{
    CaptionStyle style;
    // The offsets are the layout of the record, which must hold at least 80 bytes. The face name
    // fills the 32 bytes from 8 to 39, and bytes 60 to 63 are skipped, which puts the two doubles
    // on multiples of 8.
    style.height = At<int32_t>(record, 0);
    style.color = At<COLORREF>(record, 4);
    std::memcpy(style.face, record + 8, sizeof style.face);
    style.face[sizeof style.face - 1] = '\0';
    style.shadowOn = At<int32_t>(record, 40);
    style.shadowX = At<int32_t>(record, 44);
    style.shadowY = At<int32_t>(record, 48);
    style.shadowColor = At<COLORREF>(record, 52);
    style.effects = At<DWORD>(record, 56);
    style.posX = At<double>(record, 64);
    style.posY = At<double>(record, 72);
    return style;
}

CaptionBox ReadCaptionBox(const BYTE* record)
{
    // A zero in the first field marks the box as present. An empty or inverted box is then treated
    // as not given, so later code can count on a positive width and height.
    CaptionBox box{At<int32_t>(record, 0) == 0, At<double>(record, 8), At<double>(record, 16), At<double>(record, 24),
                   At<double>(record, 32)};
    box.given = box.given && box.right > box.left && box.bottom > box.top;
    return box;
}

RECT GetTitleReferenceRect(const ProjektInfo* project)
{
    // The height is fixed and the width follows the project's shape, so font heights mean the same
    // in projects of different aspect. Without a project the shape is 4:3.
    const double aspect = project ? GetProjektAspectRatio(project) : 4.0 / 3.0;
    return RECT{0, 0, static_cast<LONG>(RoundToLong(kTitleReferenceHeight * aspect, ROUND_NEAREST)),
                kTitleReferenceHeight};
}

CaptionRanges FitCaptionText(HWND control, CaptionBox* box, CaptionStyle* style, PlayListEntry* picture,
                             ProjektInfo* project)
{
    CaptionRanges ranges;
    if (!control || !box || !style || !picture || !project)
        return ranges;
    const RECT r = GetTitleReferenceRect(project);
    const double rw = std::max<LONG>(1, r.right - r.left), rh = std::max<LONG>(1, r.bottom - r.top);
    if (box->given) {
        const double e = (box->right - box->left) * 100;
        const double pa = PictureAspect(picture), qa = GetProjektAspectRatio(project);
        // A picture narrower than the project covers only pa / qa of the frame's width, so its box
        // shrinks alike. Half the width of a 4:3 picture in a 16:9 project is 50 * 0.75 = 37.5
        // percent of the reference width.
        const double share = qa <= pa ? e : e * pa / qa;
        ShrinkToWidth(control, share / 100 * rw);
        // A box over the full width counts as centred: 0.5 makes CaptionRelativeX give no
        // position. This has to be tested before FitBoxToWidth narrows the box.
        if (box->right - box->left == 1.0)
            style->posX = 0.5;
    }
    // Measured after the shrinking, as the limits and the box both rest on the final width. A text
    // 0.4 of the frame wide gets the horizontal limits 0.2 and 0.8.
    const RECT t = GetRichEditTextExtent(control);
    const double f = (t.right - t.left) / rw, g = (t.bottom - t.top) / rh;
    ranges = {f / 2, g, 1 - f / 2, 1 - g};
    if (box->given)
        FitBoxToWidth(box, f);
    return ranges;
}

std::optional<double> CaptionRelativeX(const CaptionStyle& style, const CaptionBox* box, const CaptionRanges& ranges,
                                       double pa, double qa)
{
    // No value means that the title keeps the x it has. Otherwise the result runs backwards, from
    // 1 at the left edge to 0 at the right.
    if (style.posX == 0.5)
        return std::nullopt;
    const double k = pa / qa;
    const bool given = box && box->given;
    // For a 4:3 picture in a 16:9 project k is 0.75, and a box from 0.6 to 1.0 has c = 0.2, giving
    // 1 - (0.2 + 0.75 * 0.8) = 0.2.
    if (given && (style.posX == 1.0 || box->right == 1.0)) {
        const double c = (box->right - box->left) / 2;
        return pa >= qa ? 0.0 : 1 - (c + k * (c + box->left));
    }
    if (given && (style.posX == 0.0 || box->left == 0.0))
        return pa >= qa ? 1.0 : 1 - (box->left + k / 2);
    const double c = given ? std::max(style.posX, box->left) : style.posX;
    // The inner max keeps the upper limit from falling below the lower one, which std::clamp
    // forbids. A text 1.2 wide has the limits 0.6 and 0.4, so both become 0.6 and the result is
    // 0.4.
    return 1 - std::clamp(c, ranges.minX, std::max(ranges.minX, ranges.maxX));
}

std::optional<double> CaptionRelativeY(const CaptionStyle& style, const CaptionBox* box, const CaptionRanges& ranges,
                                       double pa, double qa, bool scrollsAcross)
{
    if (style.posY == 0.5)
        return std::nullopt;
    const double m = qa / pa;
    const bool given = box && box->given;
    // Unlike x, y is not mirrored: 0 is the top and 1 the bottom. A picture wider than the project
    // leaves bars of (1 - m) / 2 above and below. For 16:9 in 4:3, m is 0.75 and the bar 0.125, so
    // a box touching the bottom gives 0.875 and one touching the top 0.125.
    if (!scrollsAcross && given) {
        const double d = (box->bottom - box->top) / 2;
        if (style.posY == 1.0 || box->bottom == 1.0)
            return pa <= qa ? 1.0 : 2 * d + box->top - (100 - m * 100) * 0.005;
        if (style.posY == 0.0 || box->top == 0.0)
            return pa <= qa ? 0.0 : box->top + (100 - m * 100) * 0.005;
    }
    const double d = given ? std::max(style.posY, box->top) : style.posY;
    return std::clamp(d, ranges.minY, std::max(ranges.minY, ranges.maxY));
}

void PlaceCaptionX(PlayListEntry* title, PlayListEntry* picture, ProjektInfo* project, const CaptionStyle& style,
                   const CaptionBox* box, const CaptionRanges& ranges)
{
    // A title that scrolls across gets its x from the motion, so nothing is set; PlaceCaptionY
    // still sets its height.
    if (!title || !project || ScrollsAcross(title))
        return;
    if (const auto x = CaptionRelativeX(style, box, ranges, PictureAspect(picture), GetProjektAspectRatio(project)))
        SetTitlePosX(title, *x);
}

void PlaceCaptionY(PlayListEntry* title, PlayListEntry* picture, ProjektInfo* project, const CaptionStyle& style,
                   const CaptionBox* box, const CaptionRanges& ranges)
{
    if (!title || !project)
        return;
    if (const auto y = CaptionRelativeY(style, box, ranges, PictureAspect(picture), GetProjektAspectRatio(project),
                                        ScrollsAcross(title)))
        SetTitlePosY(title, *y);
}

void PutTextIntoProgramTitle(ProjektInfo* project, PlayListEntry* title, const std::string& text)
{
    if (!project || !title || !GetTitleData(title))
        return;
    HWND control = GetTitleRichEdit(title);
    WrapAtReference(control, project, ScrollsAcross(title));
    ReplaceRichEditText(control, text, false);
    // A text that fits needs no scrolling and becomes a still title in the middle of the frame. A
    // longer one keeps its motion and position.
    if (FitsInsideMargins(title, project, GetRichEditTextExtent(control), FormattingRect(control))) {
        const double aspect = GetProjektAspectRatio(project);
        const RECT format = FormattingRect(control);
        // Centring needs a finite line, which a title that scrolled across does not have yet. An
        // aspect outside 0.1 to 10 is not used, and the formatting rectangle's width takes its
        // place.
        const LONG width = aspect >= 0.1 && aspect <= 10
                               ? static_cast<LONG>(RoundToLong(kTitleReferenceHeight * aspect, ROUND_NEAREST))
                               : format.right - format.left;
        SetLineWidth(control, width);
        StopScrolling(title, control);
        SetTitlePosX(title, 0.5);
        SetTitlePosY(title, 0.5);
    }
    (void)StoreTitleTextFromRichEdit(title, control);
    FinishProgramTitle(title);
}

PlayListEntry* CreateTitleFromText(ProjektInfo* project, const std::string& text, const char* templateName,
                                   int32_t position)
{
    if (!project || text.empty() || !templateName || !*templateName)
        return nullptr;
    PlayListEntry* title = InsertTitleFromFile(project, position, templateName, false, -1);
    if (!title || !GetTitleData(title))
        return nullptr;
    PutTextIntoProgramTitle(project, title, text);
    return title;
}

void LayCaptionIntoTitle(ProjektInfo* project, PlayListEntry* picture, PlayListEntry* title, CaptionStyle style,
                         CaptionBox box, const std::string& text, uint32_t flags)
{
    TitleData* t = title ? GetTitleData(title) : nullptr;
    if (!project || !picture || !t)
        return;
    // style and box are copies, because FitCaptionText adjusts both and the placement below has to
    // use the adjusted values.
    HWND control = GetTitleRichEdit(title);
    WrapAtReference(control, project, ScrollsAcross(title));
    ReplaceRichEditText(control, text + "\n", false);
    ChooseBackground(title, style.color);
    SetCaptionLook(control, style);
    // Has to follow SetCaptionLook, since font and height decide how wide the text is.
    const CaptionRanges ranges = FitCaptionText(control, &box, &style, picture, project);
    // minX < maxX holds just when the text is narrower than the frame: a width of 0.8 gives 0.4 <
    // 0.6. Such a scroller is wrapped again at the reference width and stopped before its text is
    // stored.
    if (ranges.minX < ranges.maxX && box.given && ScrollsAcross(title)) {
        WrapAtReference(control, project, false);
        StopScrolling(title, control);
        (void)StoreTitleTextFromRichEdit(title, control);
        CopyObjectPictureSize(title, project);
        // A default that PlaceCaptionX replaces if the caption asks for another x.
        SetTitlePosX(title, 0.5);
    } else {
        (void)StoreTitleTextFromRichEdit(title, control);
    }
    PlaceCaptionX(title, picture, project, style, &box, ranges);
    PlaceCaptionY(title, picture, project, style, &box, ranges);
    SetCaptionDecorations(t, style);
    title->ple_Flags |= flags;
    FinishProgramTitle(title);
}

int CreateCaptionTitle(PlayListEntry* picture, const char* /*mediaName*/, uint32_t flags)
{
    CaptionStyle style;
    CaptionBox box;
    std::string text;
    // The checks run before the insertion, so a refused caption leaves the project unchanged.
    if (!picture || !ReadCaption(picture, &style, &box, &text) || text.empty())
        return 0;
    ProjektInfo* project = FindVIPOfObject(picture);
    // A title already lying over the picture also ends it here, so a repeated call does not stack
    // a second one.
    if (!project || project == GetMusicServices().GetSmartPreviewProject() || HasTitleOver(project, picture))
        return 0;
    PlayListEntry* title = InsertTitleFromFile(project, picture->ple_StartZeit, "ticker1.tfx", false, -1);
    if (!title || !GetTitleData(title))
        return 0;
    LayCaptionIntoTitle(project, picture, title, style, box, text, flags);
    return 1;
}
