// What the editing subsystem provides below it: the default colours of
// objects read from object files, the file-name key of the running colour
// index, the removal of a filled template-slot object (its slot shrinks or
// gets its place-holder back) and the album reader. Start-up calls them
// after the project files.
#pragma once

void InstallEditingServices();
void RemoveEditingServices();
