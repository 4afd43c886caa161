/*
 * Fills the records of buttons, statics, colour frames, edits, combo boxes and list boxes from one
 * section of a template file. The readers share one order: pictures where the class has them, then
 * Inherit, then Options, then the remaining keys. Inherit assigns the base record to the whole
 * record, so the keys that refine the base have to follow it. Many keys are read only when their
 * option bit is set, and that bit may come from the base as well as from the section. A base that
 * cannot be used makes the result false, but the rest of the section is still read.
 */
#include "gui/core/TextControlTemplates.h"

#include "gui/core/TemplateSection.h"

#include <cstring>

namespace {

// The icon keys buttons and statics share, each behind its own option bit.
struct IconGates {
    DWORD dib, index, offset, animation;
};
// References into the caller's record, so ReadIcon writes straight into it and a key that is
// missing keeps the value already there.
struct IconFields {
    CZQ_DIB*& dib;
    RECT& placement;
    int32_t& count;
    int32_t& index;
    DWORD& flags;
    RECT& offset;
    tagsZQIconAnimation& animation;
};

void ReadIcon(const TemplateSection& s, DWORD options, const IconGates& gates, IconFields f)
{
    if (options & gates.dib) {
        // The picture is looked up only together with a placement. A section without iconPlacement
        // keeps both as they were, for instance as its base set them.
        if (s.Has("iconPlacement")) {
            f.dib = s.Dib("iconStaticDib", "dibStandard");
            s.Rect("iconPlacement", f.placement);
        }
        // The default goes in before the key is read: a record with count 0 and no iconCount key
        // ends with 1, while an inherited 3 stays 3.
        if (f.count == 0)
            f.count = 1;
        s.Int("iconCount", f.count);
        s.Flags("iconFlags", f.flags);
    }
    if (options & gates.index)
        s.Int("iconIndex", f.index);
    if (options & gates.offset)
        s.Rect("iconOffset", f.offset);
    if (options & gates.animation)
        ReadIconAnimation(&f.animation, s.Reader(), s.Name());
}

// Inverted rectangles count as empty too: {0, 0, 10, 0} and {10, 0, 5, 8} both do.
bool IsEmptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

} // namespace

bool ReadUniButtonTemplate(CZQIniFileReader* reader, const char* section, tagsZQUniButtonTemplate* r,
                           CZQControlTemplateCacheEntry* entry)
{
    TemplateSection s(reader, section, entry);
    if (!r || !s.IsUsable())
        return false;
    r->standardDib = s.Dib("standardButtonDib", "dibStandard");
    r->pressedDib = s.Dib("pressedButtonDib", "dibPressed");
    r->disabledDib = s.Dib("disabledButtonDib", "dibDisabled");
    r->hiliteDib = s.Dib("hiliteButtonDib", "dibHilite");
    r->secondDib = s.Dib("secondButtonDib", "dibDisabled");
    r->thirdDib = s.Dib("thirdButtonDib", "dibDisabled");
    // Kept for the return value instead of leaving at once, so a button whose base is missing
    // still gets its own keys.
    bool resolved = s.Inherit(r);
    s.Options(r->options);
    // Taken after Options has applied the section's additions and removals. A copy taken earlier
    // would test the bits of the base alone.
    const DWORD o = r->options;
    if (o & ZQB_OPT_STYLEEX)
        s.Flags("styleEx", r->styleEx);
    s.Flags("flags", r->flags);
    s.Flags("extendedFlags", r->extendedFlags);
    s.Color("backgroundColor", r->backgroundColor);
    // The highlight placement follows only when the section gives a placement of its own;
    // otherwise both keep their earlier values.
    if (s.Rect("placement", r->placement))
        r->hilitePlacement = r->placement;
    if (o & ZQB_OPT_PREGENERIC) {
        s.Rect("genericOffset", r->genericOffset);
        s.Flags("genericType", r->genericType);
    }
    if (o & ZQB_OPT_PREGENERICSTRUCT)
        s.Descriptor("genericDrawing", r->genericDrawing);
    if (o & ZQB_OPT_SETFONT)
        s.Font("font", r->font);
    if (o & ZQB_OPT_TEXTCOLOR) {
        s.Color("textColor", r->textColor);
        s.Color("pressedColor", r->pressedColor);
        s.Color("mouseOverColor", r->mouseOverColor);
        s.Color("hiliteColor", r->hiliteColor);
        s.Color("disabledColor", r->disabledColor);
    }
    if (o & ZQB_OPT_TEXTOFFSET)
        s.Rect("textOffset", r->textOffset);
    if (o & ZQB_OPT_TEXTFORMAT)
        s.Flags("textFormat", r->textFormat);
    if (o & ZQB_OPT_MINTEXTEXT)
        s.Size("minimumTextExtend", r->minimumTextExtent);
    if (o & ZQB_OPT_MAXTEXTEXT)
        s.Size("maximumTextExtend", r->maximumTextExtent);
    if (o & ZQB_OPT_SECONDDIB)
        s.Rect("secondDibPlacement", r->secondDibPlacement);
    if (o & ZQB_OPT_THIRDDIB)
        s.Rect("thirdDibPlacement", r->thirdDibPlacement);
    if (o & ZQB_OPT_MARKERDIB) {
        r->markerDib = s.Dib("markerButtonDib", "dibStandard");
        s.Rect("markerPlacement", r->markerPlacement);
    }
    if (o & ZQB_OPT_SETMARKER) {
        s.Color("markerColor", r->markerColor);
        s.Rect("markerRect", r->markerRect);
        s.Flags("markerStyle", r->markerStyle);
    }
    if (o & ZQB_OPT_BORDERSTYLESTRUCT) {
        // The last argument makes Narrow read flag names instead of a number. The field is
        // narrower than the parsed value, so a result that does not fit is logged and the old
        // value stays.
        s.Narrow("borderStyle.style", r->borderStyle.style, true);
        s.Narrow("borderStyle.nBorder", r->borderStyle.borderCount);
        s.Rect("borderStyle.borderRect", r->borderStyle.borderRect);
        s.Color("borderStyle.borderColor", r->borderStyle.borderColor);
    }
    if (o & ZQB_OPT_MOUSEOVERDIBS) {
        s.Narrow("hoverDIBIndex", r->hoverDibIndex, true);
        s.Narrow("hoverCheckedDIBIndex", r->hoverCheckedDibIndex, true);
    }
    if (o & ZQB_OPT_DISABLEDDIBS) {
        s.Narrow("disabledDIBIndex", r->disabledDibIndex, true);
        s.Narrow("disabledCheckedDIBIndex", r->disabledCheckedDibIndex, true);
    }
    if (o & ZQB_OPT_ANIMATIONDIBS) {
        s.Narrow("animationDIBIndex", r->animationDibIndex, true);
        s.Narrow("animationHighlightDIBIndex", r->animationHighlightDibIndex, true);
    }
    // The rectangle only carries four numbers: left, top, right and bottom become entries 0 to 3.
    // Without the key the array is not touched.
    RECT animation{};
    if ((o & ZQB_OPT_SETANIMATION) && s.Rect("animationType", animation)) {
        r->animationType[0] = animation.left;
        r->animationType[1] = animation.top;
        r->animationType[2] = animation.right;
        r->animationType[3] = animation.bottom;
    }
    if (o & ZQB_OPT_HANDLEKEYS)
        s.Flags("handledKeys", r->handledKeys);
    if (o & ZQB_OPT_MARKUPTEXTFORMAT) {
        // Created only when the record has none, so a format already present is handed to the
        // reader and not replaced.
        if (!r->multiFormat.get())
            r->multiFormat.reset(new CZQMultipleTextFormat);
        ReadMultipleTextFormat(dynamic_cast<CZQMultipleTextFormat*>(r->multiFormat.get()), reader, section,
                               "multiFormat");
    }
    // Both lists are matched by position. The gates are all DWORDs, so two of them swapped would
    // still compile and put a key behind the wrong option bit; their order must stay that of
    // IconGates.
    ReadIcon(s, o, {ZQB_OPT_SETICONDIB, ZQB_OPT_SETICONINDEX, ZQB_OPT_SETICONOFFSET, ZQB_OPT_SETICONANIMATION},
             {r->iconDib, r->iconPlacement, r->iconCount, r->iconIndex, r->iconFlags, r->iconOffset, r->iconAnimation});
    return resolved;
}

bool ReadStaticTemplate(CZQIniFileReader* reader, const char* section, tagsZQStaticTemplate* r,
                        CZQControlTemplateCacheEntry* entry)
{
    TemplateSection s(reader, section, entry);
    if (!r || !s.IsUsable())
        return false;
    r->backgroundDib = s.Dib("backgroundStaticDib", "dibStandard");
    bool resolved = s.Inherit(r);
    s.Options(r->options);
    const DWORD o = r->options;
    // These four keys have no option bit and are read for every static, unlike those that follow.
    s.Flags("flags", r->flags);
    s.Int("textHeight", r->textHeight);
    s.Color("textColor", r->textColor);
    s.Rect("placement", r->placement);
    if (o & ZQS_OPT_PREGENERIC) {
        s.Rect("genericOffset", r->genericOffset);
        s.Flags("genericType", r->genericType);
    }
    if (o & ZQS_OPT_PREGENERICSTRUCT)
        s.Descriptor("genericStruct", r->genericStruct);
    if (o & ZQS_OPT_BKGCOLOR)
        s.Color("backgroundColor", r->backgroundColor);
    if (o & ZQS_OPT_SETFONT)
        s.Font("font", r->font);
    if (o & ZQS_OPT_SETTEXTOFFSET)
        s.Rect("textOffset", r->textOffset);
    if (o & ZQS_OPT_MINTEXTEXT)
        s.Size("minimumTextExtend", r->minimumTextExtent);
    if (o & ZQS_OPT_MAXTEXTEXT)
        s.Size("maximumTextExtend", r->maximumTextExtent);
    if (o & ZQS_OPT_DISABLEDCOLOR)
        s.Color("disabledColor", r->disabledColor);
    if (o & ZQS_OPT_ACTIVECOLOR)
        s.Color("activeColor", r->activeColor);
    // The same shared reader as for buttons, with the option bits of statics in the order dib,
    // index, offset, animation.
    ReadIcon(s, o, {ZQS_OPT_SETICONDIB, ZQS_OPT_SETICONINDEX, ZQS_OPT_SETICONOFFSET, ZQS_OPT_SETICONANIMATION},
             {r->iconDib, r->iconPlacement, r->iconCount, r->iconIndex, r->iconFlags, r->iconOffset, r->iconAnimation});
    if (o & ZQS_OPT_SETDRAWTEXTFLAGS)
        s.Flags("textFormat", r->textFormat);
    return resolved;
}

bool ReadColorFrameTemplate(CZQIniFileReader* reader, const char* section, tagsZQColorFrameTemplate* r,
                            CZQControlTemplateCacheEntry* entry)
{
    TemplateSection s(reader, section, entry);
    if (!r || !s.IsUsable())
        return false;
    r->graphicDib = s.Dib("graphicColorFrameDib", "dibStandard");
    bool resolved = s.Inherit(r);
    s.Options(r->options);
    // A reference, unlike in the other readers: the margins step below adds an option bit that a
    // later test must see and that must stay in the record.
    DWORD& o = r->options;
    if (o & ZQCOLF_OPT_INIT) {
        s.Flags("flags", r->flags);
        s.Rect("placement", r->placement);
        // Three spellings of one field. Each key present overwrites the one before, so
        // "graphic.Placement" wins over "graphics.Placement", and that over "placement".
        s.Rect("graphics.Placement", r->placement);
        s.Rect("graphic.Placement", r->placement);
        // Has to come after the flags key, which replaces the whole word and would drop the bit.
        // An inherited placement sets it as well, since the field is tested and not the key.
        if (!IsEmptyRect(r->placement))
            r->flags |= ZQCOLF_FLG_GRAPHIC;
    }
    if (o & ZQCOLF_OPT_GENERICOPTIONS) {
        s.Descriptor("generic", r->generic);
        RECT& source = r->generic.source;
        // Moves the source to the origin and keeps its size: {10, 20, 110, 60} becomes {0, 0, 100,
        // 40}. A rectangle that already starts at the origin is unchanged, so an inherited one can
        // pass through here again.
        source = RECT{0, 0, source.right - source.left, source.bottom - source.top};
        r->flags |= ZQCOLF_FLG_GENERICDRAWING;
    }
    if (o & ZQCOLF_OPT_PREGENERIC) {
        s.Rect("genericOffset", r->genericOffset);
        // "graphics.Margins" overrides "genericOffset" and also serves as the frame margins.
        // Setting the option bit makes the frameMargins test below succeed, so a "frameMargins"
        // key in the section can still replace them.
        if (s.Rect("graphics.Margins", r->genericOffset)) {
            r->frameMargins = r->genericOffset;
            o |= ZQCOLF_OPT_FRAMEMARGINS;
        }
        r->flags |= ZQCOLF_FLG_GENERICDRAWING;
    }
    if (o & ZQCOLF_OPT_FRAMECOLOR)
        s.Color("frameColor", r->frameColor);
    if (o & ZQCOLF_OPT_BKGCOLOR)
        s.Color("backgroundColor", r->backgroundColor);
    if (o & ZQCOLF_OPT_TRANSPARENCY)
        s.Color("transparencyColor", r->transparencyColor);
    if (o & ZQCOLF_OPT_CAPTIONHEIGHT)
        s.Long("captionHeight", r->captionHeight);
    if (o & ZQCOLF_OPT_SETFONT) {
        s.Font("font", r->font);
        s.Color("captionColor", r->captionColor);
    }
    if (o & ZQCOLF_OPT_FRAMEMARGINS)
        s.Rect("frameMargins", r->frameMargins);
    if (o & ZQCOLF_OPT_TEXTOFFSET)
        s.Rect("textOffset", r->textOffset);
    if (o & ZQCOLF_OPT_DRAWTEXTFORMAT)
        s.Flags("textFormat", r->textFormat);
    return resolved;
}

bool ReadEditTemplate(CZQIniFileReader* reader, const char* section, tagsZQEditTemplate* r,
                      CZQControlTemplateCacheEntry* entry)
{
    TemplateSection s(reader, section, entry);
    if (!r || !s.IsUsable())
        return false;
    r->backgroundDib = s.Dib("backgroundEditDib", "dibStandard");
    bool resolved = s.Inherit(r);
    s.Options(r->options);
    const DWORD o = r->options;
    s.Flags("flags", r->flags);
    s.Flags("extendedFlags", r->extendedFlags);
    if (o & ZQE_OPT_CUSTOMCOLORS) {
        s.Color("backgroundColor", r->backgroundColor);
        s.Color("textColor", r->textColor);
        s.Color("dialogColor", r->dialogColor);
    }
    if (o & ZQE_OPT_BORDERINDENT)
        s.Rect("border", r->border);
    if (o & ZQE_OPT_LEVELDISPLAY) {
        s.Color("levelDisplayColor", r->levelDisplayColor);
        s.Color("levelBkgndColor", r->levelBkgndColor);
        // Plain numbers here, not flag names. One outside the range of the field is logged and the
        // field keeps its value.
        s.Narrow("levelOffset", r->levelOffset);
        s.Narrow("levelBarHeight", r->levelBarHeight);
    }
    if (o & ZQE_OPT_FONTINDIRECT)
        s.Font("font", r->font);
    if (o & ZQE_OPT_SCROLLBARSIZE)
        s.Size("sizeScrollBars", r->scrollBarSize);
    if (o & ZQE_OPT_ZQSCROLLBARH)
        s.Rect("scrollBarH.offset", r->scrollBarHOffset);
    if (o & ZQE_OPT_ZQSCROLLBARV)
        s.Rect("scrollBarV.offset", r->scrollBarVOffset);
    // A scroll bar that names an unknown template makes the result false, yet reading goes on. The
    // &= keeps an earlier failure and still calls SubControl, which a short-circuiting && would
    // skip once resolved is false.
    if (o & ZQE_OPT_ZQSCROLLBARH)
        resolved &= s.SubControl("scrollBarH", r->scrollBarH);
    if (o & ZQE_OPT_ZQSCROLLBARV)
        resolved &= s.SubControl("scrollBarV", r->scrollBarV);
    if (o & ZQE_OPT_NONCLIENTEDGE)
        s.Rect("nonClientEdge", r->nonClientEdge);
    if (o & ZQE_OPT_BACKGROUND) {
        s.Rect("framePlacement", r->background.source);
        // Margins given in the short form also reset the four side values and the centre of the
        // descriptor, which may hold inherited ones. Without the key they all stay.
        if (s.Rect("frameMargins", r->background.borders)) {
            r->background.left = r->background.top = r->background.right = r->background.bottom = 0;
            r->background.center = 1;
        }
        // Read last, so that the keys of the full descriptor can override what the two short keys
        // have just set.
        s.Descriptor("background", r->background);
    }
    return resolved;
}

bool ReadComboBoxTemplate(CZQIniFileReader* reader, const char* section, tagsZQComboBoxTemplate* r,
                          CZQControlTemplateCacheEntry* entry)
{
    TemplateSection s(reader, section, entry);
    if (!r || !s.IsUsable())
        return false;
    r->standardDib = s.Dib("standardComboBoxDib", "dibStandard");
    r->pressedDib = s.Dib("pressedComboBoxDib", "dibPressed");
    r->disabledDib = s.Dib("disabledComboBoxDib", "dibDisabled");
    r->hiliteDib = s.Dib("hiliteComboBoxDib", "dibHilite");
    bool resolved = s.Inherit(r);
    s.Options(r->options);
    const DWORD o = r->options;
    s.Flags("style", r->style);
    // Both keys fill the same field, and Flags replaces instead of combining. If a section has
    // both, "flags" decides alone.
    s.Flags("comboBoxFlags", r->flags);
    s.Flags("flags", r->flags);
    s.Rect("comboDIB.placement", r->comboPlacement);
    s.Rect("buttonDIB.placement", r->buttonPlacement);
    s.Flags("buttonFlags", r->buttonFlags);
    s.Flags("buttonXFlags", r->buttonXFlags);
    if (o & ZQCB_OPT_LEFTPIXELS)
        s.Long("leftPixels", r->leftPixels);
    if (o & ZQCB_OPT_MENUCOLOR) {
        s.Color("backgroundColor", r->backgroundColor);
        s.Color("backgroundSelectedColor", r->backgroundSelectedColor);
    }
    if (o & ZQCB_OPT_DISTEXTCOLOR) {
        s.Color("textColor", r->textColor);
        s.Color("selectedTextColor", r->selectedTextColor);
        s.Color("disabledTextColor", r->disabledTextColor);
    }
    if (o & ZQCB_OPT_BUTTONTEXTCOLOR) {
        s.Color("buttonTextColor", r->buttonTextColor);
        s.Color("buttonPressedColor", r->buttonPressedColor);
        s.Color("buttonMouseOverColor", r->buttonMouseOverColor);
        s.Color("buttonHighlightColor", r->buttonHighlightColor);
        s.Color("buttonDisabledColor", r->buttonDisabledColor);
        s.Color("buttonBackgroundColor", r->buttonBackgroundColor);
    }
    if (o & ZQCB_OPT_CHANGEFONT)
        s.Font("font", r->font);
    if (o & ZQCB_OPT_SETDISABLED)
        s.Rect("comboDisabledDIB.placement", r->disabledPlacement);
    if (o & ZQCB_OPT_MOUSEOVERSTATE)
        s.Rect("comboMouseOverDIB.placement", r->mouseOverPlacement);
    // Set after Inherit, so a section without "menuAlign" gets this alignment whatever its base
    // holds.
    r->menuAlign = ZQCB_MENUALIGN_BUTTONBOTTOMRIGHT;
    s.Flags("menuAlign", r->menuAlign);
    s.Flags("menuPopupFlagsToAdd", r->menuPopupFlagsToAdd);
    s.Flags("menuPopupFlagsToRemove", r->menuPopupFlagsToRemove);
    if (o & ZQCB_OPT_CUSTOMCOMBO) {
        // The picture is looked up only when the section describes a custom background; otherwise
        // the earlier one stays.
        if (s.Descriptor("custom.background", r->customBackground))
            r->customBackgroundDib = s.Dib("customBkgComboBoxDib", "dibStandard");
        // With null for both out parameters, a missing key and an unknown name look the same: the
        // field keeps its value and the result of the reader does not change.
        if (tagsZQTemplateRecord* custom = s.TemplateRef("custom.template", nullptr, nullptr))
            r->customTemplate = custom;
        if (tagsZQTemplateRecord* edit = s.TemplateRef("custom.edit", nullptr, nullptr))
            r->customEdit = edit;
    }
    if (o & ZQCB_OPT_BUTTONTEXTOFFSET) {
        s.Rect("buttonTextOffset", r->buttonTextOffset);
        s.Flags("buttonTextFormat", r->buttonTextFormat);
    }
    if (o & ZQCB_OPT_MENUBREAK) {
        // Starts out empty and is assigned in either case, so a missing key gives an empty text
        // and not the inherited one. The buffer holds 511 bytes and the terminator.
        char text[512] = {};
        s.Text("menuBreakString", text, sizeof text);
        r->menuBreakString = text;
    }
    if (o & ZQCB_OPT_MENUPROPS) {
        std::string name = s.Value("menuTemplate");
        tagsZQTemplateRecord* record = name.empty() ? nullptr : entry->FindRecord(name.c_str());
        // The menu is copied into the record by value. A template of another class is logged and
        // the old menu stays; neither that nor an unknown name makes the result false.
        if (auto* menu = dynamic_cast<tagsZQMenuTemplate*>(record))
            r->menu = *menu;
        else if (record)
            s.ReportWrongClass("menuTemplate", name);
    }
    return resolved;
}

bool ReadListBoxTemplate(CZQIniFileReader* reader, const char* section, tagsZQListBoxTemplate* r,
                         CZQControlTemplateCacheEntry* entry)
{
    TemplateSection s(reader, section, entry);
    if (!r || !s.IsUsable())
        return false;
    bool resolved = s.Inherit(r);
    s.Options(r->options);
    const DWORD o = r->options;
    s.Flags("flags", r->flags);
    if (o & ZQL_OPT_SETCOLOR) {
        s.Color("backgroundColor", r->backgroundColor);
        s.Color("backgroundSelectedColor", r->backgroundSelectedColor);
        s.Color("textColor", r->textColor);
        s.Color("selectedTextColor", r->selectedTextColor);
    }
    if (o & ZQL_OPT_SETFONT)
        s.Font("font", r->font);
    if (o & ZQL_OPT_SETITEMHEIGHT)
        s.Int("itemHeight", r->itemHeight);
    // Leaves early because only the scroll bars remain. Keys that do not depend on this option
    // have to be read above this line.
    if (!(o & ZQL_OPT_ZQSCROLLBARS))
        return resolved;
    struct Bar {
        const char* key;
        DWORD flag;
        DWORD direction;
        tagsZQScrollBarTemplate*& field;
    };
    // Each entry holds a reference to a pointer in the record, so assigning bar.field sets the
    // vertical or horizontal bar of the list box.
    for (const Bar& bar :
         {Bar{"vScrollBar.template", ZQL_FLG_ZQ_VSCROLLBAR, ZQSB_FLAG_VERTICAL, r->verticalScrollBar},
          Bar{"hScrollBar.template", ZQL_FLG_ZQ_HSCROLLBAR, ZQSB_FLAG_HORIZONTAL, r->horizontalScrollBar}}) {
        // The option alone is not enough: each bar also needs its own bit in the flags, which were
        // read above.
        if (!(r->flags & bar.flag))
            continue;
        std::string name = s.Value(bar.key);
        int index = name.empty() ? -1 : entry->FindTemplate(name.c_str());
        // Only a name that finds no template counts as unresolved. A missing key does not, and a
        // failure on the vertical bar still lets the horizontal one be read.
        if (!name.empty() && index < 0) {
            resolved = false;
            continue;
        }
        tagsZQControlTemplate found = entry->GetTemplate(index);
        auto* scrollBar = dynamic_cast<tagsZQScrollBarTemplate*>(found.record);
        // A template of another class or for the other direction is passed over and the field
        // keeps its value, with the result unchanged. An accepted one is stored as a pointer, so
        // the list box shares that record and does not get a copy.
        if (scrollBar && found.controlClass == "CZQ_ScrollBar" && (scrollBar->flags & bar.direction))
            bar.field = scrollBar;
    }
    return resolved;
}
