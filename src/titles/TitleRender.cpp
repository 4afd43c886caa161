/*
 * Turns a title's rich text into a video frame. CreateBitmapFromRTF lays the text out on a grid
 * corrected for the aspect, draws it once into a colour picture and a matching coverage plane,
 * brings both down to the output grid, crops them, takes the background out of the soft edges and
 * adds the decorations. The two planes travel as a pair, and a step that replaces them frees the
 * old ones. The thread allowed to ask about large drawings is the one value kept between calls.
 */
#include "titles/TitleRender.h"

#include "core/Logger.h"
#include "core/StringTable.h"
#include "editing/Questions.h"
#include "model/EffectTable.h"
#include "model/EffectValues.h"
#include "model/ObjectExtras.h"
#include "model/Queries.h"
#include "pictures/DibToolkit.h"
#include "platform/gdi/Gdi.h"
#include "titles/Premultiplication.h"
#include "titles/TitleDecorations.h"
#include "titles/TitleEditor.h"
#include "titles/TitleLayout.h"
#include "titles/TitleMotion.h"
#include "titles/TitleValues.h"
#include "video/ObjectGeometry.h"
#include "platform/win32/Sync.h"

#include <cmath>
#include <utility>

namespace {

const char* const kRenderSource = "Ttl/TitleRender.cpp";

LONG RoundToLong(double v) { return static_cast<LONG>(std::lround(v)); }

constexpr int kHighResolutionFactor = 2;
// Drawings above this many bytes are questioned on a high-resolution title.
constexpr uint64_t kLargeRenderBytes = 0x2800000;
constexpr UINT IDS_LARGE_HQ_TITLE = 3573, IDS_APPLY_NORMAL_RESOLUTION = 3572, IDS_IGNORE = 1089;

// 0 until a thread is set, which CheckTitleHQSize takes as leave to ask nowhere.
DWORD g_questionThread = 0;

// The layout drawn once on the background (one pass gives both planes, so
// no second pass in mask colours is needed): its picture into a new packed
// 24-bit DIB and the text's coverage into a new 8-bit plane (text 255,
// background 0, soft edges between). False without memory.
bool RenderRichTextToDib(const TitleLayout& layout, COLORREF background, BITMAPINFOHEADER** colour,
                         BITMAPINFOHEADER** alpha)
{
    const SIZE size = layout.Size();
    // Each step below is skipped once an earlier one has failed, so the single test of dc covers
    // them all.
    BITMAPINFOHEADER* picture = AllocDib(size.cx, size.cy, 24, kFrameCategory);
    BITMAPINFOHEADER* plane = picture ? AllocDib(size.cx, size.cy, 8, kFrameCategory) : nullptr;
    // The text is drawn straight into the new picture's pixels.
    HBITMAP view = plane ? GdiCreateDibView(reinterpret_cast<const BITMAPINFO*>(picture), DibBits(picture)) : nullptr;
    HDC dc = view ? CreateCompatibleDC(nullptr) : nullptr;
    if (!dc) {
        if (view)
            DeleteObject(view);
        FreeDib(picture);
        FreeDib(plane);
        return false;
    }
    HGDIOBJ old = SelectObject(dc, view);
    RECT all{0, 0, size.cx, size.cy};
    HBRUSH brush = CreateSolidBrush(background);
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    FillDibBytes(plane, DibBits(plane), 0, nullptr);
    BYTE* top = DibRowAddress(plane, DibBits(plane), 0);
    // A positive height means the rows are stored bottom first: the top row has the highest
    // address and the way down is a negative step, -104 for rows of 104 bytes.
    const ptrdiff_t pitch = plane->biHeight > 0 ? -ptrdiff_t(DibRowBytes(plane)) : DibRowBytes(plane);
    GdiSetTextCoveragePlane(dc, top, pitch);
    layout.Draw(dc);
    GdiSetTextCoveragePlane(dc, nullptr, 0);
    // The view must leave the context before it is deleted, since GDI does not delete a selected
    // bitmap.
    SelectObject(dc, old);
    DeleteObject(view);
    DeleteDC(dc);
    *colour = picture;
    *alpha = plane;
    return true;
}

// Both planes resized to the output grid; the originals are replaced only
// when both resizes succeed.
void ResizePair(BITMAPINFOHEADER** colour, BITMAPINFOHEADER** alpha, SIZE target)
{
    if (target.cx < 1 || target.cy < 1 || (target.cx == (*colour)->biWidth && target.cy == DibHeight(*colour)))
        return;
    BITMAPINFOHEADER* c = AllocDib(target.cx, target.cy, 24, kFrameCategory);
    BITMAPINFOHEADER* a = AllocDib(target.cx, target.cy, 8, kFrameCategory);
    const DoubleRect to{0, 0, double(target.cx), double(target.cy)};
    const RECT from{0, 0, (*colour)->biWidth, DibHeight(*colour)};
    if (c && a && HQStretchBitmap(c, DibBits(c), to, *colour, DibBits(*colour), from) == 0 &&
        HQStretchAlpha(a, DibBits(a), to, *alpha, DibBits(*alpha), from) == 0) {
        // After the swaps c and a hold the old planes, so the two calls below free the old pair on
        // success and the unused new pair on failure.
        std::swap(*colour, c);
        std::swap(*alpha, a);
    }
    FreeDib(c);
    FreeDib(a);
}

// The decoration sizes of the record on the output grid while it renders.
class ScaledDecorations {
public:
    // Cropping and decorating are handed the object, not sizes, so the record itself is changed
    // for that time. The old sizes are saved before the divisions: with sx 1.5 a shadow offset of
    // 6 becomes 4.
    ScaledDecorations(TitleData* t, double sx, double sy)
        : m_t(t), m_saved{t->td_3DWidth, t->td_3DHeight, t->td_ShadowOffsetX, t->td_ShadowOffsetY}
    {
        t->td_3DWidth = RoundToLong(t->td_3DWidth / sx);
        t->td_3DHeight = RoundToLong(t->td_3DHeight / sy);
        t->td_ShadowOffsetX = RoundToLong(t->td_ShadowOffsetX / sx);
        t->td_ShadowOffsetY = RoundToLong(t->td_ShadowOffsetY / sy);
    }
    ~ScaledDecorations()
    {
        // The saved numbers are written back, as multiplying again could not undo the rounding.
        m_t->td_3DWidth = m_saved[0];
        m_t->td_3DHeight = m_saved[1];
        m_t->td_ShadowOffsetX = m_saved[2];
        m_t->td_ShadowOffsetY = m_saved[3];
    }
    // A copy would restore the record a second time, possibly over newer values.
    ScaledDecorations(const ScaledDecorations&) = delete;
    ScaledDecorations& operator=(const ScaledDecorations&) = delete;

private:
    TitleData* m_t;
    int32_t m_saved[4];
};

// The layout width with the arrangement's anti-cropping margins taken off.
SIZE AntiCroppedSize(PlayListEntry* object, SIZE corrected)
{
    const ProjektInfo* project = FindVIPOfObject(object);
    if (!project || !project->pi_SafeAreaOn || !SFXIsActive(object, RFX_ANTI_CROPPING))
        return corrected;
    const int32_t* m = project->pi_SafeAreaMargins;
    // Each unit of margin takes half a percent: margins 5 and 5 leave 0.95 of the width, so 1920
    // becomes 1824. CreateBitmapFromRTF uses only the width of the result.
    if (m[0] + m[2] > 0)
        corrected.cx = static_cast<LONG>(std::trunc((1.0 - (m[0] + m[2]) * 0.005) * corrected.cx + 0.5));
    if (m[1] + m[3] > 0)
        corrected.cy = static_cast<LONG>(std::trunc((1.0 - (m[1] + m[3]) * 0.005) * corrected.cy + 0.5));
    return corrected;
}

} // namespace

COLORREF GetTitleBackground(const PlayListEntry* object)
{
    return object && (object->ple_PictureFlags & PLE_TITLE_BLACK_BACKGROUND) ? 0x000000 : 0xFFFFFF;
}

namespace {
// The division drops the remainder: 235, 235 and 234 give 234, which IsTooLightForWhite still lets
// pass.
int Brightness(COLORREF c) { return (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3; }
} // namespace

DWORD TitleQuestionThread() { return g_questionThread; }
void SetTitleQuestionThread(DWORD thread) { g_questionThread = thread; }

SIZE CheckTitleHQSize(PlayListEntry* object, SIZE bitmap, DWORD askOn)
{
    TitleData* t = GetTitleData(object);
    if (!t || !(t->td_Flags & kHighResolution))
        return bitmap;
    const SIZE large{bitmap.cx * kHighResolutionFactor, bitmap.cy * kHighResolutionFactor};
    // Rows are padded to four bytes: 101 pixels need 303 bytes and take 304. The arithmetic is in
    // 64 bits so that large sizes do not overflow.
    const uint64_t rowBytes = ((uint64_t(large.cx) * 24 + 31) / 8) & ~uint64_t(3);
    const bool mayAsk = (t->td_Flags & TD_CONFIRMING) && !(t->td_Flags & TITLE_FLAG_LARGE_RENDER_ANSWERED);
    // A text of 2000 x 1800 is drawn at 4000 x 3600, which takes 43,200,000 bytes and is over the
    // limit; one of 1920 x 1080 takes 24,883,200 and is not. Other threads draw large without
    // asking.
    if (large.cx > 0 && rowBytes * uint64_t(large.cy) > kLargeRenderBytes && mayAsk && askOn != 0 &&
        askOn == GetCurrentThreadId()) {
        const int answer = AskKeyedRequester(StringTableText(IDS_LARGE_HQ_TITLE),
                                             {IDS_APPLY_NORMAL_RESOLUTION, IDS_IGNORE}, MB_ICONEXCLAMATION,
                                             "TitleHQRender");
        if (answer == 1) {
            t->td_Flags &= ~(kHighResolution | TITLE_FLAG_LARGE_RENDER_ANSWERED);
            return bitmap;
        }
        // Any other answer sets no flag, so the question can come again with the next drawing.
        if (answer == 2)
            t->td_Flags |= TITLE_FLAG_LARGE_RENDER_ANSWERED;
    }
    return large;
}

bool IsTooLightForWhite(COLORREF text) { return Brightness(text) > 234; }
bool IsTooDarkForBlack(COLORREF text) { return Brightness(text) <= 20; }

IZQVideoFrame* CreateBitmapFromRTF(PlayListEntry* object, SIZE output, double aspect)
{
    if (!object) {
        TracePrintf("%s(%ld) CreateBitmapFromRTF:  ERROR - PLE is NULL\n", kRenderSource, 0L + __LINE__);
        return nullptr;
    }
    TitleData* t = GetTitleData(object);
    if (!t) {
        TracePrintf("%s(%ld) CreateBitmapFromRTF:  ERROR - PLE has no title data\n", kRenderSource, 0L + __LINE__);
        return nullptr;
    }
    // Written as a negated range so that an aspect that is not a number is refused as well.
    if (output.cx < 1 || output.cy < 1 || !(aspect >= 0.1 && aspect <= 10.0)) {
        TracePrintf("%s(%ld) CreateBitmapFromRTF:  ERROR - invalid render parameters (invalis res or aspect ratio)\n",
                    kRenderSource, 0L + __LINE__);
        return nullptr;
    }
    const SIZE corrected = CorrectSizeForAspect(output, aspect);
    const double sx = double(corrected.cx) / output.cx, sy = double(corrected.cy) / output.cy;
    // For a corrected height of 1080 the fonts grow by 1080 / 180 = 6.
    const double fontFactor = double(corrected.cy) / kTitleReferenceHeight;
    const SIZE area = AntiCroppedSize(object, corrected);

    RichTextDocument document;
    int32_t length = 0;
    const char* text = GetTitleText(object, &length);
    if (text && !ParseRichTextForm(std::string(text, static_cast<size_t>(length)), &document))
        return nullptr;
    // A title moving horizontally is laid out with width 0, not tied to the width of the picture.
    const bool scrolls = (object->ple_TitleMotion & TITLE_MOTION_HORIZONTAL) != 0;
    const bool smooth = (object->ple_PictureFlags & PLE_TITLE_SOFT_EDGES) != 0;
    const TitleLayout layout(document, fontFactor, scrolls ? 0 : area.cx, smooth);
    const SIZE textSize = layout.Size();
    if (textSize.cx <= 0 || textSize.cy <= 0)
        return nullptr;

    // A high-resolution title is laid out and drawn larger, then brought
    // down to the output grid like any other.
    const SIZE bitmap = CheckTitleHQSize(object, textSize, g_questionThread);
    // Taken from the size that came back, so it falls to 1 when the user chose the normal
    // resolution.
    const double drawFactor = double(bitmap.cx) / textSize.cx;
    const COLORREF background = GetTitleBackground(object);
    BITMAPINFOHEADER *colour = nullptr, *alpha = nullptr;
    if (drawFactor > 1.0) {
        // Font and width grow by the same factor, so that the lines break as they do at normal
        // size.
        const TitleLayout large(document, fontFactor * drawFactor, scrolls ? 0 : RoundToLong(area.cx * drawFactor),
                                smooth);
        if (large.Size().cx <= 0 || large.Size().cy <= 0 || !RenderRichTextToDib(large, background, &colour, &alpha))
            return nullptr;
    } else if (!RenderRichTextToDib(layout, background, &colour, &alpha)) {
        return nullptr;
    }
    // Measured from the normal layout even after a larger drawing, so both kinds end equally big:
    // a text 300 wide with sx 1.5 becomes 200.
    ResizePair(&colour, &alpha, SIZE{RoundToLong(textSize.cx / sx), RoundToLong(textSize.cy / sy)});
    {
        const ScaledDecorations scaled(t, sx, sy);
        BITMAPINFOHEADER *croppedColour = nullptr, *croppedAlpha = nullptr;
        // Without a crop the uncropped pair simply goes on to the next steps.
        if (CropTitleBitmaps(object, &croppedColour, &croppedAlpha, colour, alpha, background)) {
            FreeDib(colour);
            FreeDib(alpha);
            colour = croppedColour;
            alpha = croppedAlpha;
        }
        (void)RemovePremultiplication(colour, DibBits(colour), alpha, DibBits(alpha), background);
        (void)ApplyTitleDecorations(object, &colour, &alpha);
    }
    // The planes are freed here only when no frame was made; otherwise they stay with the frame.
    CZQVideoFrame* frame = CreateVideoFrameFromDib(colour, alpha, -1.0, 0);
    if (!frame) {
        FreeDib(colour);
        FreeDib(alpha);
        return nullptr;
    }
    frame->SetMemoryCategory(kFrameCategory);
    return frame;
}
