// Small helpers the capture dialog's units share: showing, enabling and
// checking controls by id (a skin may leave any control out), texts of the
// string table with a number, the click of a still picture and the log
// channel of the capture timing.
#pragma once

#include "core/LogChannels.h"
#include "platform/mfc/Wnd.h"

#include <initializer_list>
#include <string>

void ShowDlgItems(CWnd* dialog, std::initializer_list<int> ids, bool show);
void EnableDlgItems(CWnd* dialog, std::initializer_list<int> ids, bool enable);
void SetDlgItemChecked(CWnd* dialog, int id, bool checked);
bool IsDlgItemChecked(CWnd* dialog, int id);
// Texts the units share.
constexpr UINT IDS_CANNOT_CONNECT = 3258, IDS_NO_DEVICE = 9022;
// Entries of a list (CComboBox and the skinned list's own bases both count).
int ComboCount(CWnd& combo);

// The string's one "%s" filled with the number in thousands groups.
std::string FormatStringWithThousands(UINT stringId, long long number);
// "AVsync": the capture timing and device choices.
CLoggerRegistryItem& CaptureAvSyncLog();
// The click of a still picture: the first "click.wav" of the program's
// folders that plays (the system has no sound folder of its own here).
void PlayClickSound(std::initializer_list<const char*> folders);
// A number of the program ini (the default without an ini or a key).
int ReadCaptureIniInt(const char* section, const char* key, int defaultValue);
