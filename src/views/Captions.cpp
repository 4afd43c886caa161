/*
 * Composes the arranger's texts and draws most of them into the caller's device context. For a
 * timeline object, DrawObjectCaption hands storyboard slides to their own drawing and otherwise
 * fills a band at the object's bottom with the string from BuildObjectCaption. A track's caption
 * is not drawn here: UpdateTrackCaption only writes it into the track record. The hint for an
 * empty movie appears on the project's first track alone, and its look is read from the skin once
 * and shared with EmptyProjectHintColour.
 */
#include "views/Captions.h"

#include "views/DrawingContexts.h"
#include "views/ObjectColours.h"
#include "views/ObjectDrawing.h"
#include "views/ShapeDrawing.h"
#include "views/SkinPieces.h"
#include "views/StoryboardSlides.h"
#include "views/StripRanges.h"
#include "views/TextDrawing.h"
#include "views/TrackViewGeometry.h"
#include "views/ViewModes.h"

#include "listeners/DesignSkinKeys.h"
#include "audiofx/AudioFXSlots.h"
#include "core/Messages.h"
#include "core/PathNames.h"
#include "core/Rounding.h"
#include "listeners/AudioEngineServices.h"
#include "model/EffectQueries.h"
#include "model/EffectTable.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "pictures/DIB.h"
#include "video/VideoMix.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <span>

namespace {

constexpr int kCaptionBandHeight = 13;
// The caption stops this far before the object's end without a drop-down button.
constexpr int kCaptionEndMargin = 12;
// Past the start trim handle, or a little way in without it.
constexpr int kCaptionIndentPastHandle = 15;
constexpr int kCaptionIndent = 5;
// Counts characters without the terminating zero, so the write into si_Name adds one to it.
constexpr size_t kTrackCaptionLength = 20;
// A track whose caption is not kept.
constexpr uint32_t kTrackWithoutCaption = 0x800;
constexpr UINT kEmptyProjectHintText = 5697;
// The storyboard lays out the first track alone: with that track empty and
// the material on others it would show nothing at all but for these.
constexpr UINT kFirstTrackEmptyText = 3612;
constexpr UINT kStoryboardShowsFirstTrackText = 62330;
// The note beside the empty slide, as wide as this many slides.
constexpr int kFirstTrackNoteSlides = 2;
constexpr uint32_t kAudioSources = MF_AUDIO_MASK | MF_MIDI;
// A title keeps its place in the frame in these effects: that is its layout, not an effect of its own.
constexpr int32_t kTitlePlacementEffects[] = {RFX_X_POSITION, RFX_Y_POSITION};

// The format must hold exactly one conversion, and it must take a double. A result longer than 63
// characters is cut, as snprintf keeps the last byte for the terminating zero.
void AppendFormatted(std::string* text, const char* format, double value)
{
    char part[64];
    std::snprintf(part, sizeof part, format, value);
    *text += part;
}

struct EmptyHintLook {
    COLORREF background;
    int width;
};

// The skin is read on the first call and the result is kept until the program ends, so the first
// call has to come after the skin is in place. The width travels in the left field of a rectangle,
// with 100 passed as the fallback.
const EmptyHintLook& GetEmptyHintLook()
{
    static const EmptyHintLook look = [] {
        int32_t colour[4] = {255, 250, 250, 0};
        GetDesignSkinRect("ARRANGER", "EMPTY_VIP_HINT_BKGCLR", colour);
        const RECT width = GetSkinRect("ARRANGER", "EMPTY_VIP_HINT_WIDTH", RECT{100, 0, 0, 0});
        return EmptyHintLook{RGB(colour[0], colour[1], colour[2]), static_cast<int>(width.left)};
    }();
    return look;
}

bool ProjectHasObjects(ProjektInfo* p)
{
    for (SampleInfo* track : TracksOf(p))
        if (FirstEntry<PlayListEntry>(&track->si_PlayListEntryList))
            return true;
    return false;
}

} // namespace

// The parts come in a fixed order, and the optional parts formatted here bring their own leading
// blank, so one that is missing leaves no gap. With only VM_CAPTION_NAME set, a muted MIDI object
// named Bass and transposed by 3 reads "MUTE Bass PS+3" if nothing else applies.
std::string BuildObjectCaption(ProjektInfo* p, PlayListEntry* o)
{
    const uint32_t mode = GetViewModeFlags(p);
    const uint32_t media = ObjectMediaFlags(o);
    std::string text;
    if (IsObjectMuted(o))
        text += "MUTE ";
    // Effects, and objects without a ple_PI to take a file name from, show their own name instead.
    if (mode & VM_CAPTION_FILE)
        text += (media & MF_EFFECT) || !o->ple_PI ? o->ple_Name : o->ple_PI->pi_FileName;
    if (mode & VM_CAPTION_NAME)
        text += o->ple_Name;
    BuildObjectEffectLabel(text, o);
    if ((media & MF_MIDI) && o->ple_Transpose != 0) {
        char part[16];
        std::snprintf(part, sizeof part, " PS%+d", static_cast<int>(o->ple_Transpose));
        text += part;
    }
    // The factor is a floating-point value, so a tiny deviation counts as normal speed: 1.0000005
    // adds nothing, 1.25 adds the mark.
    if ((media & MF_VIDEO) && std::fabs(o->ple_Tsps.ts_TempoFactor - 1.0) > 1e-6)
        text += " TS";
    // For anything but a title the span is empty, so position effects get no special treatment
    // there.
    const std::span<const int32_t> placement = media & MF_TITLE ? std::span<const int32_t>(kTitlePlacementEffects)
                                                                : std::span<const int32_t>();
    if (const std::string effects = DescribeObjectEffects(o, placement); !effects.empty())
        text += " " + effects;
    if (const int32_t mix = GetObjectMixNameId(o); mix >= 0)
        text += std::string(" ") + LoadResString(static_cast<UINT>(mix));
    if (o->ple_PI) {
        // The service pointer may be null, hence the test before the call; -1.0 then goes through
        // IsValidTempo like any other value. The two tempos are independent: pi_BPM depends on the
        // view mode, this one on the media type.
        const double tempo = GetAudioEngineServices().GetSampleTempo
                                 ? GetAudioEngineServices().GetSampleTempo(o->ple_PI)
                                 : -1.0;
        if (mode & VM_CAPTION_TEMPO)
            AppendFormatted(&text, " %6.2f BPM", o->ple_PI->pi_BPM);
        if ((media & kAudioSources) && IsValidTempo(tempo))
            AppendFormatted(&text, "  %.2f BPM", tempo);
    }
    if (o->ple_AVOffset)
        text += " AVOffset";
    return text;
}

void DrawObjectCaption(CDC* dc, ProjektInfo* p, SampleInfo* track, const TrackViewRect& rect, PlayListEntry* o,
                       const ObjectHandles* handles)
{
    if (!dc || !p || !o)
        return;
    if (IsObjectInStoryboardMode(track, p)) {
        DrawSlideCaption(dc, p, track, rect, o);
        return;
    }
    // The text also loses 5 pixels of width on the right. An object from x 100 to 300 without
    // handles gets left 105 and right 288, which leaves 178 pixels; with a start trim handle left
    // becomes 115 and 168 remain.
    int left = PositionToRangeX(rect, o->ple_StartZeit);
    int right = PositionToRangeX(rect, o->ple_TempEndZeit) - kCaptionEndMargin;
    // The button's left edge replaces the end margin, it does not add to it.
    if (handles && handles->Has(HANDLE_DROP_DOWN))
        right = handles->rects[HANDLE_DROP_DOWN].left;
    const int bottom = rect.tv_Top + rect.tv_Height;
    // An object waiting for its new file shows no handles to keep clear of.
    const bool pastHandle = handles && handles->Has(HANDLE_START_TRIM) && !(o->ple_Flags & PLE_AWAITING_REPLACEMENT);
    left += pastHandle ? kCaptionIndentPastHandle : kCaptionIndent;
    const std::string text = BuildObjectCaption(p, o);
    DrawTextInRect(dc, left, bottom - kCaptionBandHeight, text.c_str(), right - left - kCaptionIndent,
                   kCaptionBandHeight, GetObjectCaptionTextColor(o), nullptr, 0, nullptr);
}

void DrawHintText(CDC* dc, const TrackViewRect& body, const char* text, CFont* font)
{
    // DrawTextInRect indents by 5 pixels of its own.
    DrawTextInRect(dc, body.tv_X - 1, body.tv_Top + 2, text, body.tv_Width - 6, body.tv_Height - 3,
                   GetObjectHintTextColor(), nullptr, 0, font);
}

// The device context is not used, so callers may pass null. A track without objects loses its name
// but still gets its number.
void UpdateTrackCaption(ProjektInfo* p, SampleInfo* track, CDC*)
{
    if (!p || !track || p->pi_Kind != PROJEKT_KIND_VIP || !p->pi_View || (track->si_Flags & kTrackWithoutCaption))
        return;
    const int32_t index = GetProjektTrackIndex(p, track);
    if (index < 0)
        return;
    const PlayListEntry* first = FirstEntry<PlayListEntry>(&track->si_PlayListEntryList);
    if (!first) {
        track->si_Name[0] = 0;
        track->si_TrackNumber = index;
        return;
    }
    // A name that already contains the category is left whole, so words around it survive: "My
    // Video" stays for the category "Video". The track number is not touched in that case either.
    char path[MODEL_NAME_LEN] = {}, category[MODEL_NAME_LEN] = {};
    if (!GetProjektSourceName(first->ple_PI, path, sizeof path) || !GetFileCategoryName(path, category) ||
        std::strstr(track->si_Name, category))
        return;
    track->si_TrackNumber = index;
    std::snprintf(track->si_Name, kTrackCaptionLength + 1, "%s", category);
}

// The caption is updated even when no context could be had; only one that was obtained is
// released.
void UpdateTrackCaptionInView(ProjektInfo* p, SampleInfo* track)
{
    CDC* dc = GetViewDC(p, 0);
    UpdateTrackCaption(p, track, dc);
    if (dc)
        ReleaseViewDC(p, 0, dc);
}

bool DrawEmptyProjectHint(ProjektInfo* p, SampleInfo* track, const TrackViewRect& strip, CDC* dc)
{
    if (!p || !dc || track != FirstEntry<SampleInfo>(&p->pi_SampleInfoList))
        return false;
    const bool slides = IsProjectInSlideLayout(p);
    // Two cases get past the next test: a project without a single object in any layout, and a
    // slide layout whose first track is empty while other tracks hold material.
    const bool materialElsewhere = ProjectHasObjects(p);
    if (materialElsewhere && (!slides || track->si_PlayListEntryCount > 0))
        return false;
    const EmptyHintLook& look = GetEmptyHintLook();
    TrackViewRect content{};
    GetObjectViewRect(&content, strip, nullptr, track, p, TV_LEVEL_CONTENT, TV_ORIGIN_STRIP, 0);
    // Slides stand in the middle of the strip's height.
    const int bodyTop = slides ? content.tv_Top + (content.tv_Height - GetStoryboardSlideHeight()) / 2 : content.tv_Top;
    const int bodyBottom = content.tv_Top + content.tv_Height - kObjectCaptionHeight;
    RECT hint{content.tv_X, bodyTop, content.tv_X + look.width, bodyBottom};
    // The slide's frame is given relative to the slide, so it has to be moved to where the slide
    // stands. It replaces the rectangle built from the skin's width.
    if (slides) {
        GetStoryboardSlideFrameRect(&hint);
        OffsetRect(&hint, content.tv_X, bodyTop);
    }
    if (IsRectEmpty(&hint))
        return false;
    // The last conditions are checked before anything is drawn, so a return of false means that
    // the strip was left untouched.
    const char* text = LoadResString(materialElsewhere ? kFirstTrackEmptyText : kEmptyProjectHintText);
    if (!*text)
        return false;
    // An empty slide holds the hint in its picture area.
    if (slides) {
        const CDIB* slide = GetStoryboardSkin().slide;
        if (!slide)
            return false;
        slide->DrawTransparent(dc->GetSafeHdc(), content.tv_X, bodyTop, 0, 0, -1, -1, kSlideKeyColour);
    }
    DrawCenteredText(dc, hint, text, look.background);
    if (materialElsewhere) {
        // The note starts where the empty slide ends. With the content at x 10 and slides 100 wide
        // it covers x 110 to 310.
        const int slideWidth = GetStoryboardSlideWidth(true);
        const RECT note{content.tv_X + slideWidth, hint.top, content.tv_X + (1 + kFirstTrackNoteSlides) * slideWidth,
                        hint.bottom};
        DrawCenteredText(dc, note, LoadResString(kStoryboardShowsFirstTrackText), look.background);
    }
    return true;
}

COLORREF EmptyProjectHintColour() { return GetEmptyHintLook().background; }

void DrawCenteredText(CDC* dc, const RECT& rect, const char* text, COLORREF background)
{
    DrawSolidRect(dc, rect, background);
    const int mode = dc->SetBkMode(TRANSPARENT);
    CFont* oldFont = dc->SelectObject(GetDefaultSmallFont());
    constexpr UINT kFormat = DT_WORDBREAK | DT_CENTER | DT_WORD_ELLIPSIS;
    RECT measured = rect;
    // DrawText centres vertically only for single lines, so the wrapped text is measured first, on
    // a copy because DT_CALCRECT changes the rectangle. A text 40 high in a rectangle of 100
    // starts 30 down; one taller than the rectangle starts at its top. The font must already be
    // selected here, or the height would be that of another font.
    const int height = dc->DrawText(text, -1, &measured, kFormat | DT_CALCRECT);
    RECT centred = rect;
    centred.top += std::max(0, (static_cast<int>(rect.bottom - rect.top) - height) / 2);
    dc->DrawText(text, -1, &centred, kFormat);
    dc->SelectObject(oldFont);
    dc->SetBkMode(mode);
}
