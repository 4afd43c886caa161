// What the running program hands to the tables of the layers below once
// the shell's requesters exist: the questions and file requesters of the
// model, the import and the record window, and the settings' links into
// the user's folder. The start-up installs them before it loads the
// settings and the exit removes them; without them (tests of a lower
// layer) every entry keeps its neutral answer.
#pragma once

void InstallStartUpLinks();
void RemoveStartUpLinks();
