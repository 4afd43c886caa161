// The render target of the markup engine on a device context (not owned).
// Each text draw creates and deletes its own font; the context keeps the
// transparent background mode and the last text colour afterwards.
#pragma once

#include "gui/render/GraphicalEntity.h"

class GDIRenderTarget : public IRenderTarget {
public:
    explicit GDIRenderTarget(HDC dc) : m_dc(dc) {}

    void FillRect(RECT rect, ColorRGB color) override;
    SIZE DrawText(const std::string& text, const TextStyle& style, const RECT& rect, int* descent,
                  UINT format) override;

private:
    HDC m_dc;
};
