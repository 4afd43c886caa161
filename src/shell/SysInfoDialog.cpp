/*
 * Fills the dialog once, when it opens: both memory figures are shown in units of 1024 bytes, and
 * nothing here refreshes them while it stays open.
 */
#include "shell/SysInfoDialog.h"

#include "ResourceIds.h"
#include "core/Memory.h"
#include "core/TextFormat.h"
#include "platform/mfc/StandardControls.h"
#include "shell/MemoryDisplay.h"

#include <ctime>
#include <string>
#include <sys/sysinfo.h>

CSysInfo::CSysInfo(CWnd* parent) : CDialog(IDD_SYS_INFO, parent) {}

BOOL CSysInfo::OnInitDialog()
{
    CDialog::OnInitDialog();
    int64_t accounted = 0;
    for (const auto& category : g_AllocCategoryBytes)
        accounted += category.load();
    char number[32];
    FormatThousands64(accounted / 1024, number);
    SetDlgItemText(IDC_SYS_MEMORY, number);
    struct sysinfo info {};
    // The free counts come in blocks of mem_unit bytes, so 1000 blocks of 4096 bytes become 4000
    // before grouping; a failed call shows 0.
    const int64_t available = ::sysinfo(&info) == 0 ? int64_t(info.freeram + info.freeswap) * info.mem_unit : 0;
    FormatThousands64(available / 1024, number);
    SetDlgItemText(IDC_SYS_VIRTUAL, number);
    const std::time_t now = std::time(nullptr);
    char stamp[32] = {};
    ctime_r(&now, stamp);
    std::string text = stamp;
    // ctime_r ends its text with a line break, which does not belong in the field.
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    SetDlgItemText(IDC_SYS_TIME, text.c_str());
    if (auto* drives = static_cast<CListBox*>(GetDlgItem(IDC_MEM_DRIVES)))
        for (const std::string& line : DriveFreeSpaceLines(true))
            drives->AddString(line.c_str());
    return TRUE;
}

void ShowSysInfo()
{
    CSysInfo dialog;
    dialog.DoModal();
}
