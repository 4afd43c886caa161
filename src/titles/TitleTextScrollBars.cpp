/*
 * Replaces a rich edit's scroll bars by skinned ones, both cut from the same two bitmaps. The
 * rectangles come from a layout section or from built-in defaults; they are turned into button and
 * track records, gathered into one record per bar and handed to the control's Setup. Those records
 * refer to each other by address, so they have to stay in place until Setup has returned. The
 * corner piece hangs on the vertical bar and can be made only after that, and the pieces are
 * raised above the text last.
 */
#include "titles/TitleTextScrollBars.h"

#include "gui/core/CompositeControlTemplates.h"
#include "gui/core/ControlTemplate.h"
#include "gui/core/GuiLibrary.h"
#include "gui/core/SkinIni.h"
#include "gui/core/TextControlTemplates.h"

namespace {

// Ties a layout key to the member it fills through a pointer to member, so a single loop reads the
// whole table. A new rectangle needs a field and a row here.
struct Key {
    const char* name;
    RECT TitleTextBarPlacements::*field;
    RECT fallback;
};

// The default pieces join edge to edge: the horizontal track runs from 26, where the left button
// ends, to 80, where the right one starts. Its thumb, 27 to 79, lies one pixel inside the track at
// both ends and two at top and bottom.
constexpr Key kKeys[] = {
    {"placementStatic", &TitleTextBarPlacements::corner, {105, 157, 120, 172}},
    {"placementScrollLeft", &TitleTextBarPlacements::left, {1, 157, 26, 171}},
    {"placementScrollRight", &TitleTextBarPlacements::right, {80, 157, 105, 171}},
    {"placementScrollHorz", &TitleTextBarPlacements::horizontalTrack, {26, 157, 80, 171}},
    {"placementThumbHorz", &TitleTextBarPlacements::horizontalThumb, {27, 159, 79, 169}},
    {"placementScrollUp", &TitleTextBarPlacements::up, {105, 53, 119, 78}},
    {"placementScrollDown", &TitleTextBarPlacements::down, {105, 132, 119, 157}},
    {"placementScrollVert", &TitleTextBarPlacements::verticalTrack, {105, 78, 119, 132}},
    {"placementThumbVert", &TitleTextBarPlacements::verticalThumb, {107, 79, 117, 131}},
    {"genericBordersHorz", &TitleTextBarPlacements::bordersHorizontal, {5, 0, 5, 0}},
    {"genericBordersVert", &TitleTextBarPlacements::bordersVertical, {0, 5, 0, 5}},
    {"offsetScrollHorz", &TitleTextBarPlacements::offsetHorizontal, {-4, 0, 0, 0}},
    {"offsetScrollVert", &TitleTextBarPlacements::offsetVertical, {0, -4, 0, 0}},
};

// Moves a bitmap rectangle to the origin: {80, 157, 105, 171} becomes {0, 0, 25, 14}.
RECT SizeOf(const RECT& r) { return {0, 0, r.right - r.left, r.bottom - r.top}; }

// One placement serves both states, so the pressed picture has to lie at the same place in its
// bitmap as the standard one.
tagsZQBDescription Button(CZQ_DIB* standard, CZQ_DIB* pressed, const RECT& placement)
{
    tagsZQBDescription b;
    b.options = ZQB_OPT_INIT;
    b.flags = ZQB_BITMAP_SIZE;
    b.standardDib = standard;
    b.pressedDib = pressed;
    b.placement = placement;
    return b;
}

tagsZQFDescription Track(CZQ_DIB* standard, CZQ_DIB* pressed, const RECT& track, const RECT& thumb, const RECT& borders,
                         bool vertical)
{
    tagsZQFDescription f;
    // The two pre-generic options go with the border settings filled in below for the background
    // and the thumb.
    f.options = ZQF_OPT_INIT | ZQF_OPT_BKGDIB | ZQF_OPT_THUMBDIB | ZQF_OPT_PREGENERICSTRUCT |
                ZQF_OPT_PREGENERICSTRUCT_THUMB;
    f.flags = ZQF_GADGETFADER | ZQF_GENERIC_DRAWING | (vertical ? 0u : ZQF_HORIZONTAL);
    f.backgroundDib = standard;
    f.backgroundPlacement = track;
    f.thumbDib = pressed;
    f.thumbPlacement = thumb;
    // The borders at their size, the rest stretched.
    for (tagsZQGUIGenericOptions* o : {&f.genericBackground, &f.genericThumb}) {
        // With the default horizontal borders of 5 left and right, a thumb 52 pixels wide keeps 5
        // at each end and stretches the middle 42.
        o->borders = borders;
        o->center = ZQDIB_IMG_STRETCH;
    }
    return f;
}

// The records one bar's pieces are made from; they live until the bar is
// set up.
struct BarPieces {
    tagsZQBDescription less, more;
    tagsZQFDescription track;
    tagsZQSBDescription bar;
};

// Links the records of one bar. p.bar receives the addresses of the other members of p, so p must
// not be copied or moved afterwards: a copy would still point into the first one.
void Describe(BarPieces& p, bool vertical, const RECT& lessPlace, const RECT& morePlace, const RECT& trackPlace,
              const RECT& offset)
{
    p.bar.options = ZQSB_OPT_INIT | ZQSB_OPT_CREATEZQCONTROLS | ZQSB_OPT_BUTTONLESS | ZQSB_OPT_BUTTONMORE |
                    ZQSB_OPT_FADERSCROLL;
    p.bar.flags = ZQSB_FLAG_USEZQCONTROLS | (vertical ? ZQSB_FLAG_VERTICAL : ZQSB_FLAG_HORIZONTAL);
    const std::pair<tagsZQScrollBarPart*, std::pair<tagsZQTemplateRecord*, RECT>> parts[] = {
        {&p.bar.buttonLess, {&p.less, SizeOf(lessPlace)}},
        {&p.bar.buttonMore, {&p.more, SizeOf(morePlace)}},
        {&p.bar.faderScroll, {&p.track, SizeOf(trackPlace)}},
    };
    for (const auto& [part, made] : parts) {
        // The rectangles give the size alone here, at position 0, 0; where a piece lies in the
        // bitmap is already in its own record.
        part->templateRecord = made.first;
        part->style = WS_CHILD | WS_VISIBLE;
        part->windowRect = made.second;
    }
    // Only the track takes an offset; the buttons have none.
    p.bar.faderScroll.offset = offset;
}

} // namespace

TitleTextBarPlacements ReadTitleTextBarPlacements(CZQIniFileReader* layout, const char* section)
{
    TitleTextBarPlacements p{};
    for (const Key& k : kKeys) {
        // The default goes in first, so the field holds a usable rectangle even without a reader
        // or section.
        p.*k.field = k.fallback;
        if (layout && section)
            (void)ReadIniRect(layout, section, k.name, &(p.*k.field), &k.fallback);
    }
    return p;
}

bool AttachTitleTextScrollBars(CZQ_RichEditCtrlEx& text, CWnd* dialog, CZQControlTemplateCacheEntry* file,
                               const TitleTextBarPlacements& at)
{
    CZQ_DIB* standard = file ? file->GetStateDib(ZQ_STATE_STANDARD) : nullptr;
    CZQ_DIB* pressed = file ? file->GetStateDib(ZQ_STATE_PRESSED) : nullptr;
    // Tested before the control is touched, so this failure leaves it unchanged.
    if (!standard || !pressed || !dialog || !text.GetSafeHwnd())
        return false;
    // The bar record starts out empty, and Describe fills it once the pieces have their final
    // addresses.
    BarPieces horizontal{Button(standard, pressed, at.left),
                         Button(standard, pressed, at.right),
                         Track(standard, pressed, at.horizontalTrack, at.horizontalThumb, at.bordersHorizontal, false),
                         {}};
    Describe(horizontal, false, at.left, at.right, at.horizontalTrack, at.offsetHorizontal);
    BarPieces vertical{Button(standard, pressed, at.up),
                       Button(standard, pressed, at.down),
                       Track(standard, pressed, at.verticalTrack, at.verticalThumb, at.bordersVertical, true),
                       {}};
    Describe(vertical, true, at.up, at.down, at.verticalTrack, at.offsetVertical);

    tagsZQREDescription d;
    d.options = ZQRE_OPT_INIT | ZQRE_OPT_ZQSCROLLBARH | ZQRE_OPT_ZQSCROLLBARV | ZQRE_OPT_CREATEZQSCROLLBARS;
    d.flags = ZQRE_FLAG_USEZQSCROLLBARS;
    d.scrollBarH.templateRecord = &horizontal.bar;
    d.scrollBarH.style = WS_CHILD | WS_VISIBLE;
    d.scrollBarV.templateRecord = &vertical.bar;
    d.scrollBarV.style = WS_CHILD | WS_VISIBLE | SBS_VERT;
    // The control keeps its dialog and its id.
    if (!text.Setup(dialog, text.GetDlgCtrlID(), &d))
        return false;
    // Where the two bars meet: a piece of its own below the vertical one.
    if (CZQ_ScrollBar* bar = text.GetScrollBar(true)) {
        tagsZQSDescription corner;
        corner.options = ZQS_OPT_CREATE | ZQS_OPT_INIT;
        corner.style = WS_CHILD | WS_VISIBLE;
        // The size comes from the same rectangle as the placement: the default {105, 157, 120,
        // 172} makes a piece of 15 by 15.
        corner.windowRect = SizeOf(at.corner);
        corner.backgroundDib = standard;
        corner.placement = at.corner;
        // The id is looked up as free in the dialog, so it does not collide with that of another
        // control there.
        bar->CreateSubControl(CZQ_ScrollBar::kMoreStatic, GetFreeControlId(dialog->GetSafeHwnd()), &corner, nullptr);
    }
    // Above the text and its frame, which the pieces lie over.
    for (bool vertical : {false, true})
        if (CZQ_ScrollBar* bar = text.GetScrollBar(vertical))
            for (int piece = CZQ_ScrollBar::kLessButton; piece <= CZQ_ScrollBar::kMoreStatic; ++piece)
                if (CWnd* w = bar->GetSubControl(piece, false); w && w->GetSafeHwnd())
                    ::SetWindowPos(w->GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Success needs both bars; whether the corner piece was made does not count.
    return text.GetScrollBar(false) && text.GetScrollBar(true);
}
