// The front of the markup engine for a control renderer: a caption, its
// alignment flags and its font become one textblock element, parsed once
// into entities, laid out into the rectangle of the first draw that has a
// device context, and drawn from that layout on every paint. Copies share
// one state; a caller that needs another caption, font or width makes a new
// document.
#pragma once

#include "gui/core/ControlRC.h"
#include "gui/core/Property.h"
#include "gui/render/LanguageMapper.h"

#include <memory>
#include <string>

class CZQMarkupTextDocument {
public:
    // Every language selector selects the one markup language.
    explicit CZQMarkupTextDocument(int language = 0);
    virtual ~CZQMarkupTextDocument() = default;

    // 0 when the caption's markup was parsed, 1 when the engine failed.
    int SetText(const char* caption, int alignment, const SmartPointer<LOGFONT>& font);
    // Lays out once, then draws; nothing without a device context (and then
    // no layout either, so a later draw with one still lays out).
    void Draw(IZQMemoryRC* rc, const RECT* rect);
    // Replaces the parsed root; 0 or 1 as SetText. A failure keeps the previous root.
    int Parse(const std::string& markup);
    // Null without a root; an exception while formatting leaves what was laid out so far.
    static EntityPtr Layout(const RenderTargetPtr& target, const EntityPtr& root, const RECT* rect);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

// <textblock fontfamily=".." fontsize=".." [textalignment=".."] >caption</textblock>
// from DrawText alignment flags (DT_CENTER, else DT_RIGHT; DT_BOTTOM alone)
// and the font's height and face; the caption is inserted unchanged.
std::string MakeTextBlockMarkup(const char* caption, int alignment, const LOGFONT* font);
LanguageMapperPtr CreateLanguageMapper(int language);
