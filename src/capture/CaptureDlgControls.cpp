/*
 * Wraps dialog controls so that callers may name ids the current layout lacks: a missing control
 * is skipped when written and reads as unchecked. The rest fills a number into a string table
 * text, counts a list's entries, hands out one shared log channel and plays a click. No state is
 * kept here apart from that channel, which is built on the first call.
 */
#include "capture/CaptureDlgControls.h"

#include "core/File.h"
#include "core/MainFrameServices.h"
#include "core/ResourceString.h"
#include "core/SpecialFolders.h"
#include "core/TextFormat.h"

#include <cstdio>

void ShowDlgItems(CWnd* dialog, std::initializer_list<int> ids, bool show)
{
    for (int id : ids)
        if (CWnd* control = dialog->GetDlgItem(id))
            control->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void EnableDlgItems(CWnd* dialog, std::initializer_list<int> ids, bool enable)
{
    for (int id : ids)
        if (CWnd* control = dialog->GetDlgItem(id))
            control->EnableWindow(enable);
}

void SetDlgItemChecked(CWnd* dialog, int id, bool checked)
{
    if (dialog->GetDlgItem(id))
        dialog->CheckDlgButton(id, checked ? BST_CHECKED : BST_UNCHECKED);
}

bool IsDlgItemChecked(CWnd* dialog, int id)
{
    return dialog->GetDlgItem(id) && dialog->IsDlgButtonChecked(id) == BST_CHECKED;
}

std::string FormatStringWithThousands(UINT stringId, long long number)
{
    char digits[64] = {};
    FormatInt64Thousands(number, digits);
    char text[512] = {};
    std::snprintf(text, sizeof text, LoadStringChecked(stringId).c_str(), digits);
    return text;
}

int ComboCount(CWnd& combo) { return int(combo.SendMessage(CB_GETCOUNT)); }

CLoggerRegistryItem& CaptureAvSyncLog()
{
    static CLoggerRegistryItem channel("AVsync", 1);
    return channel;
}

// The order of the folders is their priority: one without the file, or whose file fails to play,
// passes on to the next.
void PlayClickSound(std::initializer_list<const char*> folders)
{
    for (const char* folder : folders) {
        char click[MAX_PATH] = {};
        GetProgramFolderPath(click, folder, "click.wav", false);
        if (FileExists(click) && GetMainFrameServices().PlayWave(click))
            return;
    }
}
