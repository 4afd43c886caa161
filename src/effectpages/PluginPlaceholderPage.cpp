#include "effectpages/PluginPlaceholderPage.h"

#include "ResourceIds.h"

namespace {

constexpr const char* kLayoutFile = "CEasyFx_VPMDummyPage.ini";
constexpr const char* kLayoutFolder = "Bitmaps/zqgui.4.0/mainscreen/easyfx/";

} // namespace

CEasyFxVideoPluginManagerDummy::CEasyFxVideoPluginManagerDummy() : CNonModalObjectDialog(IDD_EASYFX_VPM_DUMMY) {}

bool CEasyFxVideoPluginManagerDummy::CreatePageControls()
{
    return LoadDialogLayout(kLayoutFile, false, kLayoutFolder);
}

void CEasyFxVideoPluginManagerDummy::GetToolTipText(CString& text, int controlId) { ControlIdToolTip(text, controlId); }
