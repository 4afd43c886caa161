#include "shell/PakoToolTip.h"

#include "gui/dialogs/SkinFiles.h"
#include "shell/CommonSkin.h"
#include "shell/SaveSampleBase.h"

#include <cstdio>

CZQPako_ToolTip::CZQPako_ToolTip()
{
    LOGFONT look{};
    look.lfHeight = 14;
    look.lfWeight = FW_MEDIUM;
    look.lfCharSet = DEFAULT_CHARSET;
    look.lfQuality = GetFontQuality();
    std::snprintf(look.lfFaceName, sizeof look.lfFaceName, "%s", GetDefaultFontName(0));
    SetSharedFont(look);
}

bool CZQPako_ToolTip::ReadColor(const char* file, const char* section, const char* key, COLORREF* colour)
{
    if (const int skin = GetActiveSkinNumber(); skin > 0 && key) {
        char skinKey[128];
        std::snprintf(skinKey, sizeof skinKey, "%s_SKIN%02d", key, skin);
        if (CZQ_ToolTip::ReadColor(file, section, skinKey, colour))
            return true;
    }
    return CZQ_ToolTip::ReadColor(file, section, key, colour);
}

bool CZQPako_ToolTip::CanShow(bool checkOwner)
{
    if (!(SaveSampleBase.Flags2 & kTooltipsOnFlag)) {
        HideAndDismiss();
        return false;
    }
    return CZQ_ToolTip::CanShow(checkOwner);
}

std::string CZQPako_ToolTip::AdjustBitmapPath(const std::string& path) { return GetSkinFilePath(path); }

void CZQPako_ToolTip::GetFallbackColors(COLORREF* first, COLORREF* second)
{
    *first = RGB(240, 240, 255);
    *second = RGB(0, 0, 0);
}

UINT CZQPako_ToolTip::MapNotifyMessage(UINT message)
{
    return message == kToolTipLinkMessage ? WM_TOOLTIP_LINK : message;
}
