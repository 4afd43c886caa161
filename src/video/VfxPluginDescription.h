// The description of a video plug-in: read from its ".VXX" ini file (or, for
// the two 3D transition kinds ".T3D" and ".M3D", filled in for their
// module), and the library file of an entry-point plug-in, recognised by
// reading it, never by loading it.
#pragma once

#include "platform/com/Com.h"

#include <cstdint>

constexpr uint32_t VFX_CREATION_COCREATE = 1, VFX_CREATION_MODULE = 2;
constexpr int VFX_DISPLAY_NAME_LEN = 255, VFX_MODULE_PATH_LEN = 261;
// The ini section of a description; the series of 3D transitions keep their lengths in it too.
constexpr char kVfxDescriptionSection[] = "ORVEX VFX Plugin";

struct VfxPluginDescription {
    int32_t version;
    int32_t compatibleVersion;
    uint32_t type;     // VFX_TYPE_*
    GUID interfaceId;  // IID_IZQVFXPlugin
    uint32_t creation; // VFX_CREATION_*
    char displayName[VFX_DISPLAY_NAME_LEN];
    char modulePath[VFX_MODULE_PATH_LEN];
    GUID classId;
};

// Fills the description from the file; true when it is valid.
bool ReadVfxPluginDescription(const char* path, VfxPluginDescription* description);
// The same from the file's text (the extension decides the 3D fallback).
bool ParseVfxPluginDescription(const char* text, int length, const char* path, VfxPluginDescription* description);
// Whether an imported plug-in may stand in an arrangement: a transition of
// a host interface version this program speaks.
bool IsAcceptableVfxPlugin(const VfxPluginDescription& description);

// A shared library (ELF) that exports a defined function "xEffect", found
// by reading its dynamic symbol table.
bool IsEntryPointPluginLibrary(const char* path);
bool IsEntryPointPluginImage(const uint8_t* data, size_t size);
