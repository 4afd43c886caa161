/*
 * Shows the warning modally; any result other than IDOK, even a failed creation, gives false.
 */
#include "recording/FreezeWarning.h"

#include "ResourceIds.h"

CDirectSoundFreezeWarning::CDirectSoundFreezeWarning(CWnd* parent)
    : CZQPako_BeautyDialog(IDD_DIRECTSOUND_FREEZE_WARNING, parent)
{
}

bool ShowFreezeWarning()
{
    CDirectSoundFreezeWarning warning;
    return warning.DoModal() == IDOK;
}
