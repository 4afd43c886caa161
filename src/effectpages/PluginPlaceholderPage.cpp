/*
 * Builds a page whose whole content comes from its layout file: no control is registered by name,
 * and the tool tips are looked up by control id.
 */
#include "effectpages/PluginPlaceholderPage.h"

#include "ResourceIds.h"

namespace {

constexpr const char* kPlaceholderLayoutFile = "CEasyFx_VPMDummyPage.ini";

} // namespace

CEasyFxVideoPluginManagerDummy::CEasyFxVideoPluginManagerDummy() : CNonModalObjectDialog(IDD_EASYFX_VPM_DUMMY) {}

bool CEasyFxVideoPluginManagerDummy::CreatePageControls()
{
    return LoadDialogLayout(kPlaceholderLayoutFile, false, EASYFX_LAYOUT_FOLDER);
}

void CEasyFxVideoPluginManagerDummy::GetToolTipText(CString& text, int controlId) { ControlIdToolTip(text, controlId); }
