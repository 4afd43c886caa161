// The titles' entries of the service tables, filled at start-up.
#pragma once

void InstallTitleServices();
// Empties them and destroys the title control.
void RemoveTitleServices();
