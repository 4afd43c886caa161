#include "gui/controls/ControlGUIBase.h"

CZQ_ControlGUIBase::CZQ_ControlGUIBase()
    : Alpha(&m_owner, &Self::GetAlpha, &Self::SetAlpha), TextColor(&m_owner, &Self::GetTextColor, &Self::SetTextColor),
      TextOffset(&m_owner, &Self::GetTextOffset, &Self::SetTextOffset),
      TextFormat(&m_owner, &Self::GetTextFormat, &Self::SetTextFormat)
{
    CompleteBase();
}
