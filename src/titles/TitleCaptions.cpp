#include "titles/TitleCaptions.h"

#include "core/Rounding.h"
#include "model/Projekt.h"
#include "platform/user/Edit.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/RichEdit.h"
#include "platform/user/Window.h"
#include "titles/TitlePlacement.h"
#include "titles/TitleRender.h"
#include "titles/TitleTextLines.h"
#include "video/ObjectGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kHeightStep = 5; // twips

double PictureAspect(PlayListEntry* picture)
{
    const SIZE size = GetSourceVideoSize(picture);
    return size.cx > 0 && size.cy > 0 ? double(size.cx) / size.cy : -1.0;
}

bool ScrollsAcross(const PlayListEntry* title) { return (title->ple_TitleMotion & 0x10) != 0; }

int32_t TextWidth(HWND control)
{
    const RECT extent = GetRichEditTextExtent(control);
    return extent.right - extent.left;
}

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

} // namespace

RECT GetTitleReferenceRect(const ProjektInfo* project)
{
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
        const double share = qa <= pa ? e : e * pa / qa;
        ShrinkToWidth(control, share / 100 * rw);
        if (box->right - box->left == 1.0)
            style->posX = 0.5;
    }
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
    if (style.posX == 0.5)
        return std::nullopt;
    const double k = pa / qa;
    const bool given = box && box->given;
    if (given && (style.posX == 1.0 || box->right == 1.0)) {
        const double c = (box->right - box->left) / 2;
        return pa >= qa ? 0.0 : 1 - (c + k * (c + box->left));
    }
    if (given && (style.posX == 0.0 || box->left == 0.0))
        return pa >= qa ? 1.0 : 1 - (box->left + k / 2);
    const double c = given ? std::max(style.posX, box->left) : style.posX;
    return 1 - std::clamp(c, ranges.minX, std::max(ranges.minX, ranges.maxX));
}

std::optional<double> CaptionRelativeY(const CaptionStyle& style, const CaptionBox* box, const CaptionRanges& ranges,
                                       double pa, double qa, bool scrollsAcross)
{
    if (style.posY == 0.5)
        return std::nullopt;
    const double m = qa / pa;
    const bool given = box && box->given;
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
