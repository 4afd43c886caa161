// A render target that measures exactly: every character but a line feed is one unit wide,
// a text is as high as its style's height and its descent is a quarter of
// that. Draws are recorded.
#pragma once

#include "gui/render/GraphicalEntity.h"

#include <algorithm>
#include <string>
#include <vector>

namespace tev::test {

struct DrawnText {
    std::string text;
    RECT rect;
    ColorRGB color;
};

class FixedWidthTarget : public IRenderTarget {
public:
    void FillRect(RECT, ColorRGB) override {}
    SIZE DrawText(const std::string& text, const TextStyle& style, const RECT& rect, int* descent, UINT format) override
    {
        *descent = style.height / 4;
        if (!(format & DT_CALCRECT))
            drawn.push_back({text, rect, style.color});
        const auto width = std::count_if(text.begin(), text.end(), [](char c) { return c != '\n'; });
        return {static_cast<LONG>(width), style.height};
    }
    std::vector<DrawnText> drawn;
};

} // namespace tev::test
