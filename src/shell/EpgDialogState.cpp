/*
 * Passes the question to the recorder's service table, keeping no state.
 */
#include "shell/EpgDialogState.h"

#include "listeners/TvRecorderServices.h"

bool IsEpgDialogOpen() { return GetTvRecorderServices().IsEpgDialogWindowOpen(); }
