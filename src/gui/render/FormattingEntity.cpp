/*
 * Holds a list of child entities and passes drawing, measuring, hit tests and mouse events on to
 * them. Breaking content into lines is left to the formatter, which is given this container as its
 * owner and takes the entities from a separate source.
 */
#include "gui/render/FormattingEntity.h"

#include "gui/render/SimpleFormatter.h"

#include <algorithm>

FormattingEntity::FormattingEntity() : FormattingEntity(std::make_shared<SimpleFormatter>()) {}

FormattingEntity::FormattingEntity(FormatterPtr formatter) : m_formatter(std::move(formatter))
{
    // The formatter receives a plain pointer to this container, so it must not use its owner after
    // the container is gone.
    if (m_formatter)
        m_formatter->SetOwner(this);
}

void FormattingEntity::Format(const EntityPtr& source, const RenderTargetPtr& target, const RECT* area)
{
    if (m_formatter)
        m_formatter->Format(target, area, source);
}

void FormattingEntity::Draw(const RenderTargetPtr& target, const RECT& origin)
{
    for (const EntityPtr& child : m_children)
        child->Draw(target, origin);
}

RECT FormattingEntity::Measure(const RenderTargetPtr& target)
{
    // Starting from zero keeps repeated calls from adding up. Children of 30x16 and 10x20 give
    // 40x20.
    m_size = {0, 0};
    for (const EntityPtr& child : m_children) {
        const RECT r = child->Measure(target);
        m_size.cx += r.right - r.left;
        m_size.cy = std::max(m_size.cy, r.bottom - r.top);
    }
    return GetRect();
}

bool FormattingEntity::HitTest(POINT point) const
{
    bool hit = false;
    // The child's call stands before the old result, so each child is asked even after a hit; the
    // other order would skip the rest.
    for (const EntityPtr& child : m_children)
        hit = child->HitTest(point) || hit;
    return hit;
}

bool FormattingEntity::OnMouse(const EntityMouseEvent& event)
{
    // Every child hears the event: a link the mouse left must go back to its colour.
    bool answer = false;
    for (const EntityPtr& child : m_children)
        answer = child->OnMouse(event) || answer;
    return answer;
}

void FormattingEntity::AddChild(const EntityPtr& child)
{
    if (!child)
        return;
    m_children.push_back(child);
    child->SetParent(this);
}

// Replaces an existing entry only; an index equal to the child count is refused, so this cannot
// append.
bool FormattingEntity::SetChildAt(const EntityPtr& child, int index)
{
    if (index < 0 || index >= GetChildCount())
        return false;
    m_children[static_cast<size_t>(index)] = child;
    return true;
}

EntityPtr FormattingEntity::GetChildAt(int index) const
{
    if (index < 0 || index >= GetChildCount())
        return nullptr;
    return m_children[static_cast<size_t>(index)];
}
