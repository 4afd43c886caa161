/*
 * Counts nested wait cursors, so that the first sets the cursor and the last to end resets it, and
 * wraps the please-wait window.
 */
#include "tempo/dialogs/TempoWait.h"

#include "audio/RequesterServices.h"
#include "audio/ShellServices.h"
#include "core/Messages.h"

namespace {

int g_depth = 0;

} // namespace

TempoWaitCursor::TempoWaitCursor()
{
    if (g_depth++ == 0)
        GetShellServices().SetWaitCursor(true);
}

TempoWaitCursor::~TempoWaitCursor()
{
    if (--g_depth == 0)
        GetShellServices().SetWaitCursor(false);
}

int TempoWaitCursor::Depth() { return g_depth; }

// m_cursor is built before this body and destroyed after the destructor's, so the cursor outlasts
// the window.
TempoPleaseWait::TempoPleaseWait()
{
    GetRequesterServices().OpenPleaseWait(
        LoadResStringDefault(3389, "Please wait ... Processing BPM- and bar wizard actions"));
}

TempoPleaseWait::~TempoPleaseWait() { GetRequesterServices().ClosePleaseWait(); }
