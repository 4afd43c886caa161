#include "gui/render/GraphicalEntity.h"

void IGraphicalEntity::FireAction(const EntityActionEvent& event)
{
    Walk([&](IGraphicalEntityActionEventListener* listener) {
        listener->OnAction(event);
        return true;
    });
    if (IGraphicalEntity* parent = GetParent())
        parent->FireAction(event);
}

void IGraphicalEntity::FireHover(const EntityHoverEvent& event)
{
    Walk([&](IGraphicalEntityActionEventListener* listener) {
        listener->OnHover(event);
        return true;
    });
    if (IGraphicalEntity* parent = GetParent())
        parent->FireHover(event);
}
