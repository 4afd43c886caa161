#include "effectpages/PluginPlaceholderPage.h"

#include "ResourceIds.h"

namespace {

constexpr const char* kLayoutFile = "CEasyFx_VPMDummyPage.ini";

} // namespace

CEasyFxVideoPluginManagerDummy::CEasyFxVideoPluginManagerDummy() : CNonModalObjectDialog(IDD_EASYFX_VPM_DUMMY) {}

bool CEasyFxVideoPluginManagerDummy::CreatePageControls()
{
    return LoadDialogLayout(kLayoutFile, false, EASYFX_LAYOUT_FOLDER);
}

void CEasyFxVideoPluginManagerDummy::GetToolTipText(CString& text, int controlId) { ControlIdToolTip(text, controlId); }
