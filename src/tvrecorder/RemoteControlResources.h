// The recorder's remote-control resource module: a module of resources only
// (the recorder explorer's icon strips) that the class library takes its
// resources from while it is the current resource handle.
#pragma once

// The module's file, in the program's folder.
constexpr const char* kRemoteControlResourceModule = "ZQVCRRemote.so";

// True: the module, loaded on first use, becomes the current resource
// handle; false when it cannot be loaded or already is. False: the
// program's own resources again; false when they already are.
bool SwitchToRemoteControlResources(bool use);
// Frees a loaded module first, then loads `path` (absolute; anything else
// loads nothing). True when it is loaded.
bool LoadRemoteControlResources(const char* path);
// The handle is forgotten only once the module is freed.
void FreeRemoteControlResources();
