#include "gui/render/MarkupTextDocument.h"

#include "gui/render/DefaultException.h"
#include "gui/render/EntityBuilder.h"
#include "gui/render/GDIRenderTarget.h"
#include "gui/render/SimpleFormatter.h"
#include "platform/mfc/DC.h"

struct CZQMarkupTextDocument::State {
    int language = 0;
    EntityPtr laidOut;
    EntityPtr root;
    bool isLaidOut = false;
};

namespace {

constexpr char kDefaultFamily[] = "Orvex Corpid";
constexpr char kDefaultSize[] = "14";

std::string Attribute(const char* name, const std::string& value) { return std::string(name) + "=\"" + value + "\""; }

} // namespace

std::string MakeTextBlockMarkup(const char* caption, int alignment, const LOGFONT* font)
{
    std::string family = kDefaultFamily, size = kDefaultSize;
    if (font) {
        size = std::to_string(font->lfHeight);
        family = font->lfFaceName;
    }
    std::string markup = "<textblock " + Attribute(markup::kFontFamily, family) + " " +
                         Attribute(markup::kFontSize, size) + " ";
    // One alignment attribute: the bottom flag (which the language ignores)
    // only when no horizontal alignment is asked for, so the markup stays well-formed.
    if (alignment & DT_CENTER)
        markup += Attribute(markup::kTextAlignment, markup::kCenter);
    else if (alignment & DT_RIGHT)
        markup += Attribute(markup::kTextAlignment, markup::kRight);
    else if (alignment & DT_BOTTOM)
        markup += Attribute(markup::kTextAlignment, markup::kBottom);
    return markup + " >" + (caption ? caption : "") + "</textblock>";
}

LanguageMapperPtr CreateLanguageMapper(int) { return std::make_shared<XAMLLanguageMapper>(); }

CZQMarkupTextDocument::CZQMarkupTextDocument(int language) : m_state(std::make_shared<State>())
{
    m_state->language = language;
}

int CZQMarkupTextDocument::SetText(const char* caption, int alignment, const SmartPointer<LOGFONT>& font)
{
    return Parse(MakeTextBlockMarkup(caption, alignment, font.Get()));
}

int CZQMarkupTextDocument::Parse(const std::string& markup)
{
    try {
        EntityBuilder builder(CreateLanguageMapper(m_state->language), DEFAULT_CHARSET);
        m_state->root = builder.generateEntities(markup);
        return 0;
    } catch (const DefaultException&) {
        return 1;
    }
}

void CZQMarkupTextDocument::Draw(IZQMemoryRC* rc, const RECT* rect)
{
    CDC* dc = rc ? rc->GetDC() : nullptr;
    if (!dc || !dc->GetSafeHdc() || !rect)
        return;
    auto target = std::make_shared<GDIRenderTarget>(dc->GetSafeHdc());
    if (!m_state->isLaidOut) {
        m_state->laidOut = Layout(target, m_state->root, rect);
        m_state->isLaidOut = true;
    }
    if (m_state->laidOut)
        m_state->laidOut->Draw(target, *rect);
}

EntityPtr CZQMarkupTextDocument::Layout(const RenderTargetPtr& target, const EntityPtr& root, const RECT* rect)
{
    if (!root)
        return nullptr;
    std::shared_ptr<FormattingEntity> entity;
    if (auto* formatted = dynamic_cast<FormattingEntity*>(root.get())) {
        const FormatterPtr& formatter = formatted->GetFormatter();
        if (!formatter)
            return nullptr;
        entity = std::make_shared<FormattingEntity>(
            std::make_shared<SimpleFormatter>(formatter->GetHorizontalAlignment(), formatter->GetVerticalAlignment()));
    } else {
        entity = std::make_shared<FormattingEntity>();
    }
    try {
        entity->Format(root, target, rect);
    } catch (const DefaultException&) {
    }
    return entity;
}
