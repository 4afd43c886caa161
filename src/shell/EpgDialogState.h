// Whether the programme guide is open, for the recorder's requests; the
// recorder fills its entry when it starts.
#pragma once

bool IsEpgDialogOpen();
