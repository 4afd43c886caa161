// Breaks the flat entity list of a parsed text into lines that fit the
// width of an area, aligns each line horizontally and puts the entities of
// a line on a common baseline. The result under the owner: one line
// container holding one container per line, each holding that line's
// entities at their final positions (relative to the area's origin).
#pragma once

#include "gui/render/Formatter.h"

class SimpleFormatter : public IFormatter {
public:
    enum { kLeft = 0, kCenter = 1, kRight = 2 };

    SimpleFormatter() = default;
    SimpleFormatter(int horizontal, int vertical) : m_horizontal(horizontal), m_vertical(vertical) {}

    void Format(const RenderTargetPtr& target, const RECT* area, const EntityPtr& source) override;
    void SetOwner(IGraphicalEntity* owner) override { m_owner = owner; }
    void SetHorizontalAlignment(int alignment) override { m_horizontal = alignment; }
    // Kept and copied, but lines are always placed from the top.
    void SetVerticalAlignment(int alignment) override { m_vertical = alignment; }
    int GetHorizontalAlignment() const override { return m_horizontal; }
    int GetVerticalAlignment() const override { return m_vertical; }

private:
    static EntityPtr NewLine(POINT position);
    void AlignLine(const EntityPtr& line, const RenderTargetPtr& target, RECT& lineRect, int descent,
                   const RECT& area) const;

    IGraphicalEntity* m_owner = nullptr;
    int m_horizontal = kLeft;
    int m_vertical = 0;
};
