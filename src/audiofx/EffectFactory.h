// The effect factory: every audio effect is made from its type number here.
// For some types the processing lives in a DSP module, a shared library in
// the program's module folder (DspDll beside the program), loaded only by
// its absolute path there: the factory asks the module first and falls back
// to the built-in class unless the caller asked for the module only.
#pragma once

#include "audiofx/AudioEffect.h"

#include <string>

// CreateAudioEffect flags.
constexpr uint32_t AFX_CREATE_RESTORATION = 0x1;
constexpr uint32_t AFX_CREATE_MODULE_ONLY = 0x8;

// A new effect (one reference) or null. The factory writes into the play record.
CAudioEffect* CreateAudioEffect(int32_t type, AFXPlaySpec* playSpec, uint32_t flags, CAudioHost* host);
CAudioEffect* LoadDspModuleEffect(int32_t type, AFXPlaySpec* playSpec, uint32_t flags);
bool IsQuietDspModuleType(int32_t type);
// The module's name ("DSP_DLL_14"), empty for a type without module.
std::string GetDspModuleName(int32_t type);
void FreeDspModules();

// The folder the modules are loaded from: DspDll beside the program unless set.
void SetDspModuleFolder(const char* folder);
std::string GetDspModuleFolder();

// What a module reports when it fails to give an effect.
struct DspModuleLoadRecord {
    int32_t major = 0, minor = 0;
    std::string path;
    int32_t error = 0;
};
void ReportDspModuleError(int code, const char* moduleName, int32_t type, const DspModuleLoadRecord* record);

// The entry every module exports: the effect of the type, or null. The host
// passes its interface version (3.1) and the module may write its own back.
using DspDllMainFunction = CAudioEffect* (*)(int32_t type, AFXPlaySpec* playSpec, int32_t* hostMajor,
                                             int32_t* hostMinor, uint32_t flags, int32_t* status);
constexpr int32_t DSP_HOST_MAJOR = 3;
constexpr int32_t DSP_HOST_MINOR = 1;
