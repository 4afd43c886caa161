// The news feed's settings as this program's host fills them for the
// centre: its template, the skin's layout and the controls' ids.
#pragma once

#include "TestSupport.h"

#include "gui/newsfeed/NewsFeedCenterDlg.h"

inline NewsFeedControlSettings NewsCentreSettings()
{
    NewsFeedControlSettings settings;
    settings.templateId = kNewsCentreTemplateId;
    settings.dialogFolder = tev::test::SourceDir() + "/resources/skin/zqgui.4.0/mainscreen/";
    settings.dialogFile = "NewsFeedControlDlg.ini";
    settings.linkCursor = 1030;
    const int ids[kNewsControlCount] = {7525, 7127, 7128, 7101, 7526, 7527, 7211, 7528};
    for (int i = 0; i < kNewsControlCount; ++i)
        settings.controls[i].id = ids[i];
    return settings;
}
