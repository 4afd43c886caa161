#include "gui/render/HyperLink.h"

bool HyperLink::OnMouse(const EntityMouseEvent& event)
{
    TextStyle style = GetStyle();
    if (HitTest({event.x, event.y})) {
        if (event.kind == EntityMouseEvent::kClick) {
            style.color = kClickColor;
            FireAction({1, m_target});
        } else {
            style.color = kHoverColor;
            FireHover({event.x, event.y, event.kind, 1});
        }
    } else {
        style.color = m_normal;
    }
    SimpleString::SetStyle(style);
    return true;
}

void HyperLink::SetStyle(const TextStyle& style)
{
    SimpleString::SetStyle(style);
    m_normal = style.color;
}
