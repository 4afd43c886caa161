/*
 * Fills template records from the sections of an ini file. A TemplateSection wraps reader and
 * section, and most keys go straight through it into a record field. ReadDialogTemplate reads an
 * option mask first and then just the groups it names; ReadTreeListTemplate works the other way
 * round and notes in r->mask which groups it found. LoadTreeListViewTemplate calls Inherit and
 * sets the pictures and scroll templates before it hands the record to ReadTreeListTemplate, which
 * depends on a mask bit left there.
 */
#include "gui/core/DialogMenuTemplates.h"

#include "gui/core/GuiLibrary.h"
#include "gui/core/TemplateSection.h"

namespace {

bool IsAllZero(const RECT& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

// The dialog background: the "background" descriptor, or when it has no
// key the older generic.* keys.
void ReadDialogBackground(const TemplateSection& s, tagsZQGUIGenericOptions& options)
{
    // Once the descriptor is found the older keys are not looked at, so the two forms do not mix.
    if (s.Descriptor("background", options))
        return;
    s.Narrow("generic.Type", options.type, true);
    s.Rect("generic.Borders", options.borders);
    s.Narrow("generic.Tile", options.center, true);
    // Keys and fields are paired by index, so both arrays must keep the same order.
    const char* edges[4] = {"generic.TileLeft", "generic.TileTop", "generic.TileRight", "generic.TileBottom"};
    LONG* fields[4] = {&options.left, &options.top, &options.right, &options.bottom};
    for (int i = 0; i < 4; ++i) {
        // Flags fills a DWORD while the fields are LONG, so the value goes through a copy that
        // starts from the current mode and is written back only when the key was found.
        DWORD mode = static_cast<DWORD>(*fields[i]);
        if (s.Flags(edges[i], mode))
            *fields[i] = static_cast<LONG>(mode);
    }
    options.quality = 1;
}

} // namespace

bool ReadDialogTemplate(CZQIniFileReader* reader, const char* section, tagsZQBDLGTemplate* record,
                        CZQControlTemplateCacheEntry* entry)
{
    TemplateSection s(reader, section, entry);
    if (!record || !s.IsUsable())
        return false;
    record->backgroundDib = s.Dib("backgroundDialogDib", "dibStandard");
    record->regionDib = s.Dib("regionDialogDib", "dibStandard");
    // Inherit runs before the options and the groups below, so the section's own keys are laid
    // over what it puts into the record. A false result does not stop the reading; it is only
    // returned at the end.
    bool resolved = s.Inherit(record);
    s.Options(record->options);
    // From here on the mask decides. A group whose bit is clear is skipped even if its keys are in
    // the section, and the record keeps what it held.
    const DWORD o = record->options;
    if (o & ZQBDLG_OPT_PREINITGENERIC)
        ReadDialogBackground(s, record->backgroundOptions);
    if (o & ZQBDLG_OPT_INIT) {
        s.Flags("flags", record->flags);
        s.Color("backgroundColor", record->backgroundColor);
    }
    if (o & ZQBDLG_OPT_BACKGROUNDDIB)
        s.Rect("backgroundplacement", record->backgroundPlacement);
    if (o & ZQBDLG_OPT_CAPTIONFONT) {
        record->captionFont.background = record->backgroundDib;
        ReadCaptionDescriptor(&record->captionFont, entry->GetFolder().c_str(), reader, section, "caption");
    }
    if (o & ZQBDLG_OPT_CAPTIONBARHEIGHT)
        s.Long("captionbar", record->captionBarHeight);
    if (o & ZQBDLG_OPT_REGIONDIB)
        s.Descriptor("regionDIB", record->regionOptions);
    if (o & ZQBDLG_OPT_REGIONCORNERS) {
        // Starts from zero, and both fields are written whether or not the key is found.
        SIZE corners{};
        s.Size("regionCorners", corners);
        record->regionCornerWidth = corners.cx;
        record->regionCornerHeight = corners.cy;
    }
    if (o & ZQBDLG_OPT_REGIONPOINTS) {
        // Empty text leaves the record's points as they are.
        std::string points = ReadRegionPointText(reader, section, entry->GetFolder().c_str());
        if (!points.empty())
            ParseRegionPoints(points.c_str(), &record->regionPoints);
    }
    if (o & ZQBDLG_OPT_DARKEN_SURFACE) {
        s.Long("darkensurface.blendInDuration", record->blendInDuration);
        s.Long("darkensurface.blendInDelay", record->blendInDelay);
        s.Long("darkensurface.blendOutDuration", record->blendOutDuration);
        s.Long("darkensurface.blendOutDelay", record->blendOutDelay);
        s.Narrow("darkensurface.targetAlpha", record->targetAlpha);
        s.Color("darkensurface.blendColor", record->blendColor);
    }
    return resolved;
}

bool ReadMenuTemplate(CZQIniFileReader* reader, const char* section, const char* prefix, tagsZQMenuTemplate* record)
{
    // Nothing to read or nothing to fill counts as success; no path in this function returns
    // false.
    if (!reader || !record)
        return true;
    TemplateSection s(reader, section, nullptr);
    // Builds a key name under the prefix. The lambda returns by value, and that temporary lives
    // until the end of the calling statement, so c_str() stays valid for the whole call.
    auto key = [prefix](const char* name) { return TemplateKey(prefix, name); };
    s.Flags(key("options").c_str(), record->options);
    s.Flags(key("flags").c_str(), record->flags);
    s.Rect(key("ItemMargins").c_str(), record->itemMargins);
    s.Int(key("TextHeight").c_str(), record->textHeight);
    s.Int(key("SelTextHeight").c_str(), record->selTextHeight);
    s.Color(key("TextColor").c_str(), record->textColor);
    s.Color(key("SelTextColor").c_str(), record->selTextColor);
    s.Color(key("BkgColor").c_str(), record->bkgColor);
    s.Color(key("SelBkgColor").c_str(), record->selBkgColor);
    s.Color(key("HeadColor").c_str(), record->headColor);
    s.Color(key("HeadTextColor").c_str(), record->headTextColor);
    s.Color(key("HeadULColor").c_str(), record->headULColor);
    s.Color(key("DefaultItemColor").c_str(), record->defaultItemColor);
    s.Color(key("SelDefaultItemColor").c_str(), record->selDefaultItemColor);
    s.Font(key("font").c_str(), record->font);
    s.Font(key("fontSelected").c_str(), record->fontSelected);
    s.Font(key("fontHeadline").c_str(), record->fontHeadline);
    s.Font(key("fontDefault").c_str(), record->fontDefault);
    return true;
}

bool LoadTreeListViewTemplate(CZQControlTemplateCacheEntry* file, const char* section, tagsZQTLCViewTemplate* record)
{
    if (!file || !section || !*section || !record || !file->GetIniReader())
        return false;
    // The result of Inherit is dropped below, so a failure there does not stop the load.
    TemplateSection s(file->GetIniReader(), section, file);
    (void)s.Inherit(record);
    record->standardDib = s.Dib("standardZQTLCViewDib", "dibStandard");
    record->pressedDib = s.Dib("pressedZQTLCViewDib", "dibPressed");
    record->hiliteDib = s.Dib("hiliteZQTLCViewDib", "dibHilite");
    record->parentButtonsDib = s.Dib("parentButtonsZQTLCViewDib", "dibStandard");
    record->headerDib = s.Dib("headerZQTLCViewDib", "dibStandard");
    bool present = false;
    // present, not the returned pointer, decides whether the field is replaced. The mask bit must
    // be set before ReadTreeListTemplate runs, because near its end that function gives the fader
    // areas to the scrollbars only when it finds the bit.
    tagsZQTemplateRecord* h = s.TemplateRef("DynamicHScroll.template", &present, nullptr);
    if (present) {
        record->dynamicHScroll = h;
        record->mask |= ZQTLC_MASK_DYNAMICSCROLL;
    }
    tagsZQTemplateRecord* v = s.TemplateRef("DynamicVScroll.template", &present, nullptr);
    if (present) {
        record->dynamicVScroll = v;
        record->mask |= ZQTLC_MASK_DYNAMICSCROLL;
    }
    ReadTreeListTemplate(file->GetIniReader(), section, record);
    return true;
}

bool ReadTreeListTemplate(CZQIniFileReader* reader, const char* section, tagsZQTLCViewTemplate* r)
{
    TemplateSection s(reader, section, nullptr);
    if (!reader || !r || !GetStringAndIntTable())
        return false;
    // Adds bits instead of replacing the field, so flags already in the record survive: 0x1 in the
    // field and 0x4 in the key give 0x5.
    auto orIn = [&s](const char* key, DWORD& field) {
        DWORD value = 0;
        s.Flags(key, value);
        field |= value;
    };
    // Built-in flags go in first. The keys read next can add bits to either mask but cannot clear
    // these.
    r->treeFlagsToRemove |= ZQTV_VARIABLEITEMHEIGHT;
    r->treeFlagsToAdd |= ZQTV_ENABLEKEYBOARD | ZQTV_MULTISELECT_MOUSE;
    orIn("flagsToRemove", r->treeFlagsToRemove);
    orIn("flagsToAdd", r->treeFlagsToAdd);
    r->mask |= ZQTLC_MASK_FLAGS;
    orIn("extendedFlagsToRemove", r->extendedFlagsToRemove);
    orIn("extendedFlagsToAdd", r->extendedFlagsToAdd);
    r->mask |= ZQTLC_MASK_EXTENDEDFLAGS;
    // hFaderFlagsToAdd is the switch for the whole group: without it the other seven fader keys
    // are not read.
    if (s.Has("hFaderFlagsToAdd")) {
        s.Flags("hFaderExFlagsToAdd", r->hFaderExFlagsToAdd);
        s.Flags("hFaderExFlagsToRemove", r->hFaderExFlagsToRemove);
        s.Flags("hFaderFlagsToAdd", r->hFaderFlagsToAdd);
        s.Flags("hFaderFlagsToRemove", r->hFaderFlagsToRemove);
        s.Flags("vFaderExFlagsToAdd", r->vFaderExFlagsToAdd);
        s.Flags("vFaderExFlagsToRemove", r->vFaderExFlagsToRemove);
        s.Flags("vFaderFlagsToAdd", r->vFaderFlagsToAdd);
        s.Flags("vFaderFlagsToRemove", r->vFaderFlagsToRemove);
        r->mask |= ZQTLC_MASK_FADERFLAGS;
    }

    // Pairs a key with a pointer to member, so that one loop can fill all the colours in the
    // table.
    struct ColorKey {
        const char* key;
        COLORREF tagsZQTLCViewTemplate::*field;
    };
    static const ColorKey colors[] = {
        {"textColor", &tagsZQTLCViewTemplate::textColor},
        {"backgroundColor", &tagsZQTLCViewTemplate::backgroundColor},
        {"cmtColor", &tagsZQTLCViewTemplate::cmtColor},
        {"selectedBkgColor", &tagsZQTLCViewTemplate::selectedBkgColor},
        {"selectedTextColor", &tagsZQTLCViewTemplate::selectedTextColor},
        {"selectedPassiveColor", &tagsZQTLCViewTemplate::selectedPassiveColor},
        {"alternativeTextColor", &tagsZQTLCViewTemplate::alternativeTextColor},
        {"alternativeBkgColor", &tagsZQTLCViewTemplate::alternativeBkgColor},
        {"lineColor", &tagsZQTLCViewTemplate::lineColor},
        {"frameColor", &tagsZQTLCViewTemplate::frameColor},
        {"frameShadowColor", &tagsZQTLCViewTemplate::frameShadowColor},
        {"selectedTextBkgColor", &tagsZQTLCViewTemplate::selectedTextBkgColor},
        {"dotFrameColor", &tagsZQTLCViewTemplate::dotFrameColor},
        {"inactiveTextColor", &tagsZQTLCViewTemplate::inactiveTextColor},
    };
    // A single colour found is enough to set the bit, so the bit does not say that every colour
    // came from this section.
    for (const ColorKey& c : colors)
        if (s.Color(c.key, r->*c.field))
            r->mask |= ZQTLC_MASK_COLORS;
    if (s.Font("font", r->font))
        r->mask |= ZQTLC_MASK_FONT;

    if (s.Rect("placement", r->placement)) {
        // background may be null, and the placement counts all the same. Borders and modes get
        // fixed starting values first, so the descriptor, read last, can override them.
        if (tagsZQGUIGenericOptions* background = r->background) {
            background->borders = RECT{};
            s.Rect("borders", background->borders);
            background->left = 4;
            background->top = 2;
            background->right = 4;
            background->bottom = 2;
            background->center = 1;
            s.Descriptor("generic", *background);
        }
        r->mask |= ZQTLC_MASK_PLACEMENT;
    }
    // The opened placement is read only together with the closed one. It is cleared first, so an
    // earlier rectangle does not linger when its key is missing.
    if (s.Rect("placementParentClosed", r->placementParentClosed)) {
        r->placementParentOpened = RECT{};
        s.Rect("placementParentOpened", r->placementParentOpened);
        r->mask |= ZQTLC_MASK_PARENTBUTTONS;
    }

    RECT offset{};
    if (s.Rect("offset", offset)) {
        // Takes its size from placement, which therefore has to be read earlier; if that key was
        // absent, the value already in the record is used.
        r->client = RECT{0, 0, r->placement.right - r->placement.left, r->placement.bottom - r->placement.top};
        // Shifts an area by the left and top of offset; its right and bottom play no part. An
        // offset starting at (10, 20) turns a vscroll of (110, 30, 126, 200) into (100, 10, 116,
        // 180).
        auto moved = [&](const char* key, RECT& field, bool headerDefault) {
            RECT value{};
            if (!s.Rect(key, value))
                return;
            // An all-zero rectangle counts as not given and leaves the field alone. The header is
            // the exception: it becomes (0, 0, 100, 0) and is then shifted like the others.
            if (headerDefault && IsAllZero(value))
                value = RECT{0, 0, 100, 0};
            if (IsAllZero(value))
                return;
            field = RECT{value.left - offset.left, value.top - offset.top, value.right - offset.left,
                         value.bottom - offset.top};
        };
        moved("headctrl", r->headerArea, true);
        moved("vscroll", r->vScroll, false);
        moved("faderup", r->fadeUp, false);
        moved("faderdown", r->fadeDown, false);
        moved("hscroll", r->hScroll, false);
        moved("faderleft", r->fadeLeft, false);
        moved("faderright", r->fadeRight, false);
        moved("foregroundclip", r->foregroundClip, false);
        moved("treelist", r->treeList, false);
        // The dynamic scrollbar block further down takes this bit out again, so it has to stay
        // after this one.
        r->treeFlagsToRemove |= ZQTV_DYNAMIC_WINCONTROLS;
        r->mask |= ZQTLC_MASK_AREAS;
    }
    if (s.Size("minimumMainSize", r->minimumMainSize))
        r->mask |= ZQTLC_MASK_MINIMUMSIZE;
    if (s.Rect("headerPlacement", r->headerPlacement)) {
        r->headerBorders = RECT{};
        s.Rect("headerBorders", r->headerBorders);
        // Set before the read, so it replaces an earlier value and stands when the key is missing.
        r->headerTextFlags = 32805; // DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS
        s.Flags("headerTextFlags", r->headerTextFlags);
        s.Int("headerStates", r->headerStates);
        s.Int("headerMouseOverState", r->headerMouseOverState);
        s.Int("headerPressedState", r->headerPressedState);
        r->mask |= ZQTLC_MASK_HEADER;
    }
    bool headerColors = s.Color("headerTextColor", r->headerTextColor);
    // |= makes this call in any case; with || the divider colour would not be read once the text
    // colour was found.
    headerColors |= s.Color("headerDividerColor", r->headerDividerColor);
    if (headerColors)
        r->mask |= ZQTLC_MASK_HEADERCOLORS;
    if (s.Font("headerFont", r->headerFont))
        r->mask |= ZQTLC_MASK_HEADERFONT;

    // Scrollbars with their own templates take over the fader areas. With fadeUp from 0 to 16,
    // vScroll from 16 to 184 and fadeDown from 184 to 200, vScroll ends up from 0 to 200. This
    // needs the areas read above. Clearing the bits in the remove masks keeps a flag from being
    // both added and removed.
    if (r->mask & ZQTLC_MASK_DYNAMICSCROLL) {
        r->treeFlagsToAdd |= ZQTV_DYNAMIC_WINCONTROLS;
        r->treeFlagsToRemove &= ~ZQTV_DYNAMIC_WINCONTROLS;
        r->extendedFlagsToAdd |= ZQTVX_CUSTOM_WINCONTROLS;
        r->extendedFlagsToRemove &= ~ZQTVX_CUSTOM_WINCONTROLS;
        r->vScroll.top = r->fadeUp.top;
        r->vScroll.bottom = r->fadeDown.bottom;
        r->hScroll.left = r->fadeLeft.left;
        r->hScroll.right = r->fadeRight.right;
        // Emptied last, after the scrollbars have taken over their outer edges.
        r->fadeUp = r->fadeDown = r->fadeLeft = r->fadeRight = RECT{};
    }
    if (s.Size("foregroundCorners", r->foregroundCorners))
        r->mask |= ZQTLC_MASK_FOREGROUNDCORNERS;
    if (s.Size("bigIconSize", r->bigIconSize))
        r->mask |= ZQTLC_MASK_BIGICONSIZE;
    // The current value is passed as the default, so a missing key keeps an earlier height. Zero
    // means not set, and the mask bit follows the final value wherever it came from; childIndent
    // below works the same way.
    r->itemHeight = reader->GetInt(section, "itemHeight", r->itemHeight, nullptr);
    if (r->itemHeight != 0)
        r->mask |= ZQTLC_MASK_ITEMHEIGHT;
    r->childIndent = reader->GetInt(section, "childIndent", r->childIndent, nullptr);
    if (r->childIndent != 0)
        r->mask |= ZQTLC_MASK_CHILDINDENT;
    return true;
}
