// The page in the place of the video plug-in manager's page among the
// effect pages: it shows its layout and nothing else. It never takes an
// object and listens to no events.
#pragma once

#include "effectpages/NonModalObjectDialog.h"

class CEasyFxVideoPluginManagerDummy : public CNonModalObjectDialog {
public:
    CEasyFxVideoPluginManagerDummy();

    void SetActive(bool) override {}
    void RefreshObject(bool) override {}
    bool CreatePageControls() override;
    void GetToolTipText(CString& text, int controlId) override;
};
