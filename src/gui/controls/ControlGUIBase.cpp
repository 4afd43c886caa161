#include "gui/controls/ControlGUIBase.h"

#include <cstring>

CZQ_ControlGUIBase::CZQ_ControlGUIBase()
    : Alpha(&m_owner, &Self::GetAlpha, &Self::SetAlpha), TextColor(&m_owner, &Self::GetTextColor, &Self::SetTextColor),
      TextOffset(&m_owner, &Self::GetTextOffset, &Self::SetTextOffset),
      TextFormat(&m_owner, &Self::GetTextFormat, &Self::SetTextFormat)
{
    CompleteBase();
}

std::string LongestPiece(const std::string& text, const char* separators)
{
    std::string best, piece;
    for (char c : text + separators[0]) {
        if (std::strchr(separators, c)) {
            if (piece.size() > best.size())
                best = piece;
            piece.clear();
        } else {
            piece += c;
        }
    }
    return best;
}

SmartPointer<tagsZQGUIGenericOptions> NewRendererOptions(WORD type)
{
    auto* o = new tagsZQGUIGenericOptions;
    InitGenericOptions(o);
    o->type = type;
    o->borders = {10, 0, 10, 0};
    o->left = 4;
    o->top = 2;
    o->right = 4;
    o->bottom = 2;
    o->center = 1;
    o->quality = 1;
    return SmartPointer<tagsZQGUIGenericOptions>(o);
}
