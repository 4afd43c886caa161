// A formatter lays the entities of a source out into lines under the
// container that owns it.
#pragma once

#include "gui/render/GraphicalEntity.h"

class IFormatter {
public:
    virtual ~IFormatter() = default;
    virtual void Format(const RenderTargetPtr& target, const RECT* area, const EntityPtr& source) = 0;
    virtual void SetOwner(IGraphicalEntity* owner) = 0;
    virtual void SetHorizontalAlignment(int alignment) = 0;
    virtual void SetVerticalAlignment(int alignment) = 0;
    virtual int GetHorizontalAlignment() const = 0;
    virtual int GetVerticalAlignment() const = 0;
};

using FormatterPtr = std::shared_ptr<IFormatter>;
