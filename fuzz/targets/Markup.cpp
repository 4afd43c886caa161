// Markup text (captions from skins, downloaded news items) through the XML
// reader, the entity builder, the line formatter and the mouse handling of
// the laid-out entities, measured by a fixed-width target.
#include "gui/render/DefaultException.h"
#include "gui/render/EntityBuilder.h"
#include "gui/render/MarkupTextDocument.h"

#include <cstdint>
#include <string>

namespace {

class MeasureByLength : public IRenderTarget {
public:
    void FillRect(RECT, ColorRGB) override {}
    SIZE DrawText(const std::string& text, const TextStyle& style, const RECT&, int* descent, UINT) override
    {
        *descent = style.height / 4;
        return {static_cast<LONG>(text.size() * 7), style.height};
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string markup(reinterpret_cast<const char*>(data), size);
    try {
        EntityBuilder builder(CreateLanguageMapper(0), DEFAULT_CHARSET);
        auto root = builder.generateEntities(markup);
        auto target = std::make_shared<MeasureByLength>();
        const RECT area{0, 0, 120, 400};
        EntityPtr laidOut = CZQMarkupTextDocument::Layout(target, root, &area);
        if (laidOut) {
            laidOut->Draw(target, area);
            for (int y = 0; y < 60; y += 7) {
                (void)laidOut->OnMouse({y * 2, y, EntityMouseEvent::kMove});
                (void)laidOut->OnMouse({y * 2, y, EntityMouseEvent::kClick});
            }
        }
    } catch (const DefaultException&) {
    }
    return 0;
}
