// A container of entities with the formatter that lays out its lines.
// Children carry positions relative to the drawing origin, so drawing a
// container does not apply its own position.
#pragma once

#include "gui/render/Formatter.h"

#include <vector>

class FormattingEntity : public PlacedEntity {
public:
    // With a new left-aligned SimpleFormatter.
    FormattingEntity();
    explicit FormattingEntity(FormatterPtr formatter);

    // Lays source's children out into this container's lines (replacing the
    // previous ones) through the formatter; nothing without one.
    void Format(const EntityPtr& source, const RenderTargetPtr& target, const RECT* area);
    const FormatterPtr& GetFormatter() const { return m_formatter; }

    void Draw(const RenderTargetPtr& target, const RECT& origin) override;
    // The children's widths summed, the largest height.
    RECT Measure(const RenderTargetPtr& target) override;
    bool HitTest(POINT point) const override;
    bool OnMouse(const EntityMouseEvent& event) override;
    bool IsContainer() const override { return true; }
    void AddChild(const EntityPtr& child) override;
    bool SetChildAt(const EntityPtr& child, int index) override;
    void RemoveAllChildren() override { m_children.clear(); }
    EntityPtr GetChildAt(int index) const override;
    int GetChildCount() const override { return static_cast<int>(m_children.size()); }

private:
    FormatterPtr m_formatter;
    std::vector<EntityPtr> m_children;
};
