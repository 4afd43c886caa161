#include "gui/core/CompositeControlTemplates.h"

#include "gui/core/TemplateSection.h"

#include <string>

namespace {

// A template a key names, stored only when it exists; false when the key
// names none.
bool ReadTemplateIfFound(const TemplateSection& s, const char* key, tagsZQTemplateRecord*& field)
{
    bool present = false;
    bool found = true;
    tagsZQTemplateRecord* record = s.TemplateRef(key, &present, &found);
    if (present && found)
        field = record;
    return found;
}

} // namespace

bool ReadFaderTemplate(CZQIniFileReader* reader, const char* section, tagsZQFaderTemplate* r,
                       CZQControlTemplateCacheEntry* entry)
{
    TemplateSection s(reader, section, entry);
    if (!r || !s.IsUsable())
        return false;
    r->backgroundDib = s.Dib("backgroundFaderDib", "dibStandard");
    r->backgroundDefaultDib = s.Dib("backgroundDefaultFaderDib", "dibStandard");
    r->thumbDib = s.Dib("thumbFaderDib", "dibPressed");
    r->thumbDefaultDib = s.Dib("thumbDefaultFaderDib", "dibStandard");
    r->thumbDisabledDib = s.Dib("thumbDisabledFaderDib", "dibDisabled");
    r->positionIndicatorDib = s.Dib("postionIndicatorDib", "dibStandard");
    bool resolved = s.Inherit(r);
    s.Options(r->options);
    const DWORD o = r->options;
    s.Flags("flags", r->flags);
    if (o & ZQF_OPT_PREGENERIC) {
        s.Rect("genericOffset", r->genericOffset);
        s.Flags("genericType", r->genericType);
    }
    if (o & ZQF_OPT_PREGENERICSTRUCT)
        s.Descriptor("genericBackground", r->genericBackground);
    if (o & ZQF_OPT_BKGDIB)
        s.Rect("backgroundDIB.placement", r->backgroundPlacement);
    if (o & ZQF_OPT_BKGDEF)
        s.Rect("backgroundDefaultDIB.placement", r->backgroundDefaultPlacement);
    if (o & ZQF_OPT_THUMBDIB)
        s.Rect("thumbDIB.placement", r->thumbPlacement);
    if (o & ZQF_OPT_THUMBDEF)
        s.Rect("thumbDIBDefault.placement", r->thumbDefaultPlacement);
    if (o & ZQF_OPT_THUMBDIS)
        s.Rect("thumbDIBDisabled.placement", r->thumbDisabledPlacement);
    if (o & ZQF_OPT_THUMBMARGINS)
        s.Rect("thumbMargins", r->thumbMargins);
    if (o & ZQF_OPT_THUMBAREAS)
        s.Rect("thumbAreas", r->thumbAreas);
    if (o & ZQF_OPT_MINTHUMBSIZE)
        s.Int("minThumbSize", r->minThumbSize);
    if (o & ZQF_OPT_PREGENERICSTRUCT_THUMB)
        s.Descriptor("genericThumb", r->genericThumb);
    if (o & ZQF_OPT_POSITIONINDICATORDIB)
        s.Rect("postionIndicatorDib.placement", r->positionIndicatorPlacement);
    if (o & ZQF_OPT_PREGENERICSTRUCT_INDICATOR)
        s.Descriptor("genericIndicator", r->genericIndicator);
    return resolved;
}

bool ReadPeakMeterTemplate(CZQIniFileReader* reader, const char* section, tagsZQPeakMeterTemplate* r,
                           CZQControlTemplateCacheEntry* entry)
{
    TemplateSection s(reader, section, entry);
    if (!r || !s.IsUsable())
        return false;
    r->backgroundDib = s.Dib("backgroundPeakmeterDib", "dibStandard");
    r->ledDib = s.Dib("ledPeakmeterDib", "dibPressed");
    bool resolved = s.Inherit(r);
    s.Options(r->options);
    const DWORD o = r->options;
    s.Flags("flags", r->flags);
    int32_t range = 0;
    if (s.Int("range", range) && range != 0)
        r->range = static_cast<float>(range);
    s.Rect("placement", r->placement);
    if (o & ZQPM_OPT_PREGENERIC) {
        s.Rect("genericOffset", r->genericOffset);
        s.Flags("genericType", r->genericType);
    }
    if (o & ZQPM_OPT_PREGENERICSTRUCT)
        s.Descriptor("genericStruct", r->genericStruct);
    if (o & ZQPM_OPT_MAXCOLOR) {
        s.Color("maxColor", r->maxColor);
        s.Narrow("maxThickness", r->maxThickness);
        s.Narrow("maxGap", r->maxGap);
    }
    if (o & ZQPM_OPT_MAXGAPS)
        s.Rect("maxDeflate", r->maxDeflate);
    if (o & ZQPM_OPT_SETBARS) {
        s.Int("barCount", r->barCount);
        s.Int("barThickness", r->barThickness);
        s.Int("barDistance", r->barDistance);
        s.Int("barOffset", r->barOffset);
        s.Color("barSeparationColor", r->barSeparationColor);
    }
    if (o & ZQPM_OPT_HIGHLOWPOS) {
        s.Int("headBuffer", r->headBuffer);
        s.Int("highPos", r->highPos);
        s.Int("lowPos", r->lowPos);
        s.Int("highLevel", r->highLevel);
        s.Int("lowLevel", r->lowLevel);
    }
    if (o & ZQPM_OPT_RECOILPARAMETERS) {
        s.Int("recoilDelayLevel", r->recoilDelayLevel);
        s.Int("recoilAccelerationLevel", r->recoilAccelerationLevel);
        s.Int("recoilDelayPeak", r->recoilDelayPeak);
        s.Int("recoilAccelerationPeak", r->recoilAccelerationPeak);
    }
    return resolved;
}

bool ReadKnobTemplate(CZQIniFileReader* reader, const char* section, tagsZQKnobTemplate* r,
                      CZQControlTemplateCacheEntry* entry)
{
    TemplateSection s(reader, section, entry);
    if (!r || !s.IsUsable())
        return false;
    r->backgroundDib = s.Dib("backgroundKnobDib", "dibStandard");
    r->positionIndicatorDib = s.Dib("postionIndicatorDib", "dibStandard");
    r->initValues[0] = 100;
    r->initValues[1] = 0;
    r->initValues[2] = 50;
    bool resolved = s.Inherit(r);
    s.Options(r->options);
    const DWORD o = r->options;
    if (o & ZQK_OPT_INIT)
        s.Flags("flags", r->flags);
    if (o & ZQK_OPT_PIVOTPOINT)
        s.Point("pivotPoint", r->pivotPoint);
    if (o & ZQK_OPT_INIT)
        s.Rect("placement", r->placement);
    if (o & ZQK_OPT_POSITIONINDICATORDIB)
        s.Rect("PostionIndicatorDibPlacement", r->positionIndicatorPlacement);
    if (o & ZQK_OPT_KNOBDIB)
        s.Rect("knobDibPlacement", r->knobPlacement);
    if (o & ZQK_OPT_KNOBCOLOR) {
        s.Color("colorPen", r->colorPen);
        s.Color("colorDefault", r->colorDefault);
    }
    if (o & ZQK_OPT_NEEDLEREDUCTION)
        s.Long("needleReduction", r->needleReduction);
    return resolved;
}

bool ReadColorWheelTemplate(CZQIniFileReader* reader, const char* section, tagsZQColorWheelTemplate* r,
                            CZQControlTemplateCacheEntry* entry)
{
    TemplateSection s(reader, section, entry);
    if (!r || !s.IsUsable())
        return false;
    r->backgroundDib = s.Dib("backgroundKnobDib", "dibStandard");
    bool resolved = s.Inherit(r);
    s.Options(r->options);
    const DWORD o = r->options;
    if (o & ZQCW_OPT_BACKGROUND_COLOR)
        s.Color("backgroundColor", r->backgroundColor);
    if (o & ZQCW_OPT_INIT)
        s.Flags("flags", r->flags);
    if (o & ZQCW_OPT_RETICLE_GRAPHICS)
        s.Rect("reticle.placement", r->reticlePlacement);
    if (o & ZQCW_OPT_LINE_COLOR)
        s.Color("lineColor", r->lineColor);
    if (o & ZQCW_OPT_RETICLE_OFFSET) {
        r->reticleOffset = 0;
        s.Int("reticleOffset", r->reticleOffset);
    }
    if (o & ZQCW_OPT_SET_L_VALUE) {
        int32_t value = 255;
        s.Int("lValue", value);
        float l = static_cast<float>(value) * (1.0f / 255.0f);
        r->lValue = l >= 1.0f ? 1.0f : (l > 0.0f ? l : 0.0f);
    }
    return resolved;
}

bool ReadSpinButtonTemplate(CZQIniFileReader* reader, const char* section, tagsZQSpinButtonTemplate* r,
                            CZQControlTemplateCacheEntry* entry)
{
    TemplateSection s(reader, section, entry);
    if (!r || !s.IsUsable())
        return false;
    const char* keys[6][2] = {{"defaultUpSpinButtonDib", "dibStandard"}, {"defaultDownSpinButtonDib", "dibStandard"},
                              {"pressedUpSpinButtonDib", "dibPressed"},  {"pressedDownSpinButtonDib", "dibPressed"},
                              {"highliteUpSpinButtonDib", "dibHilite"},  {"highliteDownSpinButtonDib", "dibHilite"}};
    for (int i = 0; i < 6; ++i)
        r->dibs[i] = s.Dib(keys[i][0], keys[i][1]);
    bool resolved = s.Inherit(r);
    s.Options(r->options, true);
    s.Flags("flags", r->flags);
    s.Rect("correction", r->correction);
    if (r->options & ZQSP_OPT_SETDIBS) {
        // One rectangle serves the default, pressed and highlighted state.
        auto spread = [&s](const char* key, RECT(&fields)[6], int first) {
            RECT value{};
            if (s.Rect(key, value))
                for (int i = first; i < 6; i += 2)
                    fields[i] = value;
        };
        spread("placementUp", r->placements, 0);
        spread("placementDown", r->placements, 1);
        spread("bordersUp", r->borders, 0);
        spread("bordersDown", r->borders, 1);
    }
    return resolved;
}

bool ReadScrollBarTemplate(CZQIniFileReader* reader, const char* section, tagsZQScrollBarTemplate* r,
                           CZQControlTemplateCacheEntry* entry)
{
    TemplateSection s(reader, section, entry);
    if (!r || !s.IsUsable())
        return false;
    bool resolved = s.Inherit(r);
    s.Options(r->options);
    const DWORD o = r->options;
    if (o & ZQSB_OPT_INIT)
        s.Flags("flags", r->flags);
    struct Part {
        const char* name;
        DWORD gate;
        tagsZQScrollBarPart tagsZQScrollBarTemplate::*field;
    };
    static const Part parts[] = {
        {"buttonLess", ZQSB_OPT_BUTTONLESS, &tagsZQScrollBarTemplate::buttonLess},
        {"buttonMore", ZQSB_OPT_BUTTONMORE, &tagsZQScrollBarTemplate::buttonMore},
        {"faderScroll", ZQSB_OPT_FADERSCROLL, &tagsZQScrollBarTemplate::faderScroll},
        {"staticLess", ZQSB_OPT_STATICLESS, &tagsZQScrollBarTemplate::staticLess},
        {"staticMore", ZQSB_OPT_STATICMORE, &tagsZQScrollBarTemplate::staticMore},
    };
    for (const Part& p : parts) {
        if (!(o & p.gate))
            continue;
        tagsZQScrollBarPart& part = r->*p.field;
        resolved &= s.SubControl(p.name, part);
        s.Rect((std::string(p.name) + ".offset").c_str(), part.offset);
    }
    return resolved;
}

bool ReadRichEditTemplate(CZQIniFileReader* reader, const char* section, tagsZQRichEditTemplate* r,
                          CZQControlTemplateCacheEntry* entry)
{
    TemplateSection s(reader, section, entry);
    if (!r || !s.IsUsable())
        return false;
    bool resolved = s.Inherit(r);
    s.Options(r->options);
    const DWORD o = r->options;
    if (o & ZQRE_OPT_INIT)
        s.Flags("flags", r->flags);
    if (o & ZQRE_OPT_BACKGROUNDCOLOR)
        s.Color("colorBackground", r->colorBackground);
    if (o & ZQRE_OPT_INIT)
        s.Size("sizeScrollBars", r->scrollBarSize);
    if (o & ZQRE_OPT_ZQSCROLLBARH)
        resolved &= s.SubControl("scrollBarH", r->scrollBarH);
    if (o & ZQRE_OPT_ZQSCROLLBARV)
        resolved &= s.SubControl("scrollBarV", r->scrollBarV);
    return resolved;
}

bool ReadDateTimeTemplate(CZQIniFileReader* reader, const char* section, tagsZQDateTimeTemplate* r,
                          CZQControlTemplateCacheEntry* entry)
{
    TemplateSection s(reader, section, entry);
    if (!r || !s.IsUsable())
        return false;
    r->backgroundDib = s.Dib("backgroundDateTimeDib", "dibStandard");
    bool resolved = s.Inherit(r);
    s.Options(r->options);
    const DWORD o = r->options;
    if (o & ZQDTC_OPTION_INIT) {
        s.Flags("flags", r->flags);
        resolved &= ReadTemplateIfFound(s, "dropdown.template", r->dropDownTemplate);
        resolved &= ReadTemplateIfFound(s, "spin.template", r->spinTemplate);
    }
    if (o & ZQDTC_OPTION_SETFONT)
        s.Font("font", r->font);
    if (o & ZQDTC_OPTION_BACKGROUND)
        s.Descriptor("background", r->background);
    if (o & ZQDTC_OPTION_NONCLIENTEDGE)
        s.Rect("nonclientedge", r->nonClientEdge);
    return resolved;
}

bool ReadFarbTafelTemplate(CZQIniFileReader* reader, const char* section, tagsZQFarbTafelTemplate* r,
                           CZQControlTemplateCacheEntry* entry)
{
    TemplateSection s(reader, section, entry);
    if (!r || !s.IsUsable())
        return false;
    r->backgroundDib = s.Dib("backgroundFarbTafelDib", "dibStandard");
    (void)s.Inherit(r);
    s.Options(r->options);
    if (r->options & ZQFTC_OPTION_INIT) {
        s.Rect("placement", r->placement);
        s.Flags("flags", r->flags);
    }
    return true;
}
