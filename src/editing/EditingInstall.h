// What the editing subsystem provides below it: the default colours of
// objects read from object files and the file-name key of the running
// colour index. Start-up calls them after the project files.
#pragma once

void InstallEditingServices();
void RemoveEditingServices();
