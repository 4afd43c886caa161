#include "gui/render/SimpleFormatter.h"

#include "gui/render/FormattingEntity.h"

#include <algorithm>

EntityPtr SimpleFormatter::NewLine(POINT position)
{
    auto line = std::make_shared<FormattingEntity>();
    line->SetPosition(position);
    return line;
}

void SimpleFormatter::Format(const RenderTargetPtr& target, const RECT* area, const EntityPtr& source)
{
    if (!m_owner)
        return;
    m_owner->RemoveAllChildren();
    if (!source || !area)
        return;
    const int areaWidth = area->right - area->left;
    int used = 0;
    int descent = 0; // the largest of the whole layout, never reset between lines
    RECT lineRect{0, 0, 0, 0};
    POINT linePosition{0, 0};
    bool first = true, newLine = true;
    EntityPtr lines, line;
    for (int i = 0; i < source->GetChildCount(); ++i) {
        const EntityPtr entity = source->GetChildAt(i);
        if (!entity)
            continue;
        if (entity->IsContainer()) {
            m_owner->AddChild(entity);
            continue;
        }
        const RECT measured = entity->Measure(target);
        const int width = measured.right - measured.left, height = measured.bottom - measured.top;
        descent = std::max(descent, entity->GetDescent());
        if (areaWidth < used + width || entity->IsLineBreak())
            newLine = true;
        if (first) {
            lines = NewLine({0, 0});
            m_owner->AddChild(lines);
            first = false;
        }
        if (newLine) {
            // Lines follow each other by the height of the line aligned last.
            linePosition = {0, linePosition.y + (lineRect.bottom - lineRect.top)};
            used = 0;
            line = NewLine(linePosition);
            lines->AddChild(line);
            newLine = false;
        }
        if (!entity->IsLineBreak() && (width > 0 || height > 0)) {
            line->AddChild(entity);
            AlignLine(line, target, lineRect, descent, *area);
        }
        used += width;
    }
}

void SimpleFormatter::AlignLine(const EntityPtr& line, const RenderTargetPtr& target, RECT& lineRect, int descent,
                                const RECT& area) const
{
    int x = 0;
    const int top = line->GetPosition().y;
    lineRect = line->Measure(target);
    const int lineWidth = lineRect.right - lineRect.left;
    const int areaWidth = area.right - area.left;
    if (m_horizontal == kCenter || m_horizontal == kRight) {
        lineRect.left = m_horizontal == kCenter ? (areaWidth - lineWidth) / 2 : areaWidth - lineWidth;
        lineRect.right = lineRect.left + lineWidth;
        x = lineRect.left;
    }
    const int lineHeight = lineRect.bottom - lineRect.top;
    for (int i = 0; i < line->GetChildCount(); ++i) {
        const EntityPtr child = line->GetChildAt(i);
        const RECT r = child->GetRect();
        const int height = r.bottom - r.top;
        child->SetPositionXY(x, top + lineHeight - descent - height + child->GetDescent());
        x += r.right - r.left;
    }
}
