// The host side of module libraries: finding and loading a library (alone,
// or into the process-wide pool that keeps it until exit), handing it the
// host object and creating a component through its class factory; the host
// object through which libraries ask the program for data, show messages
// and write to the log; and the creators of the library export modules.
//
// Libraries are shared objects named like their Windows originals with the
// extension ".so" ("zqexp.dll" is "zqexp.so"); they are loaded by absolute
// path only, from the program's "RegModule" folder (or a program folder a
// caller names), never through the loader's search path.
#pragma once

#include "export/ModuleInterfaces.h"
#include "model/records/ModelRecords.h"

#include <string>

// Flags of CreateModuleInstance.
constexpr uint32_t MODULE_POOLED = 0x1;
constexpr uint32_t MODULE_GIVE_HOST = 0x2;
constexpr uint32_t MODULE_FULL_PATH = 0x4; // moduleName is an absolute path
constexpr uint32_t MODULE_POOLED_WITH_HOST = MODULE_POOLED | MODULE_GIVE_HOST;

HRESULT CreateModuleInstance(const char* moduleName, const GUID* classId, const GUID* interfaceId, void** out,
                             uint32_t flags, const char* folderName);
HRESULT CreatePooledModuleInstance(const char* path, const GUID* classId, const GUID* interfaceId, void** out,
                                   uint32_t giveHost);
// The pooled handle of the library at path (loaded on first use).
HRESULT LoadPoolDll(const char* path, void** handle, uint32_t giveHost);
// Hands the host object to a library loaded elsewhere; E_FAIL without ZQSetHost.
HRESULT SetLibraryHost(void* library);
// Takes the host back from every pooled library, unloads them in load order
// and closes the pool for good (the application's exit).
HRESULT FreeDllPool();
// Tests: FreeDllPool, then the pool opens again as at start-up, so that
// the next test finds it as this one did.
void ReopenDllPool();

// The folder libraries are loaded from: the program's "RegModule" folder,
// or the folder set here (tests; an empty text restores the default).
void SetModuleLibraryFolder(const char* folder);
std::string GetModuleLibraryFolder();
// "name.dll" becomes "name.so"; other names stay.
std::string ModuleLibraryFileName(const char* moduleName);

IZQHostComm* GetHostCommObject();

// Video standard from a frame size: 1 PAL-like, 2 NTSC-like, 0 unknown.
int32_t VideoStandardOfFrameSize(int32_t width, int32_t height);

// What the host object asks of the shell (filled at start-up, empty until
// the shell's usage counters, requester and help exist).
struct FlexRequest {
    uint32_t style;      // the requester's style bits (Escape and Enter buttons...)
    uint32_t icon;       // MB_ICON* bits
    uint32_t helpIds[4]; // a button with a help id opens that topic, and the requester stays
    const char* text;
    const char* buttons[4];
    int rememberMode; // 0 none, 1 check box with checkText, 2 remembered under key
    const char* checkText;
    const char* key;
    bool checked; // in: initial state, out: state after the requester
};

// Creators of the library export modules: the module's IZQVideoExport with
// one reference, or null.
IZQVideoExport* CreateMp3sExportModule();
IZQVideoExport* CreateDefaultExportModule(); // Windows Media
IZQVideoExport* CreateAviExportModule();
IZQVideoExport* CreateAviExportModule2();
IZQVideoExport* CreateRealMediaExportModule();
IZQVideoExport* CreateBitmapExportModule();
IZQVideoExport* CreateQuickTimeExportModule();
IZQVideoExport* CreateExportModule3(); // MPEG
IZQVideoExport* CreateMpeg4ExportModule();
IZQVideoExport* CreateSecondaryExportModule(); // wave through a codec
// The module of cards with their own MPEG-2 encoder ("ZqMpegHWEncExp.dll").
IZQVideoExport* CreateHWEncoderLibraryExporter();
// The QuickTime import component's second interface, or null.
void* CreateQuickTimeImportModule();

// Class identifiers of the library modules.
// clang-format off
inline constexpr CLSID CLSID_Mp3sExport = {0x6295AB64, 0xA05E, 0x43D2, {0x84, 0x55, 0x56, 0xF1, 0x66, 0x2E, 0xA7, 0xB7}};
inline constexpr CLSID CLSID_WindowsMediaExport = {0x779008D9, 0xBE3E, 0x4779, {0xA3, 0xDD, 0xFE, 0x63, 0xE6, 0xA7, 0x57, 0xBC}};
inline constexpr CLSID CLSID_AviExport = {0x63CF667A, 0x1999, 0x4E86, {0xA3, 0x59, 0x1F, 0xF5, 0x15, 0x54, 0xA6, 0x35}};
inline constexpr CLSID CLSID_AviExport2 = {0x788DF3BC, 0xE362, 0x4736, {0xB4, 0xF2, 0x40, 0x2A, 0x70, 0xF8, 0x2B, 0xAE}};
inline constexpr CLSID CLSID_RealMediaExport = {0x8279F406, 0x3300, 0x4721, {0xB2, 0xDF, 0xF5, 0x12, 0x3D, 0x53, 0xD7, 0xFD}};
inline constexpr CLSID CLSID_BitmapExport = {0x357EBBB9, 0x8F38, 0x4279, {0xA7, 0xFF, 0x2C, 0xE9, 0x07, 0x60, 0x22, 0xDD}};
inline constexpr CLSID CLSID_QuickTimeExport = {0x54C297F9, 0xC99F, 0x4D38, {0x8B, 0x61, 0x6E, 0x55, 0xA3, 0xB9, 0x68, 0xA8}};
inline constexpr CLSID CLSID_MpegExport = {0x13F8A732, 0x13FE, 0x4740, {0xAD, 0x44, 0xD2, 0xD9, 0x7C, 0x1A, 0x9B, 0xB2}};
inline constexpr CLSID CLSID_Mpeg4Export = {0xDD1ADC3C, 0x62AE, 0x4F84, {0x8A, 0xF9, 0x8E, 0x42, 0xBE, 0xCB, 0x5F, 0x8C}};
inline constexpr CLSID CLSID_HWEncoderExport = {0x4C61E0B5, 0x93A2, 0x4F1D, {0x8E, 0x37, 0x2B, 0xD5, 0x90, 0x6A, 0x1C, 0x44}};
inline constexpr CLSID CLSID_SecondaryWaveExport = {0x631266BC, 0xC6C2, 0x4D8D, {0x8A, 0xBB, 0x6C, 0x79, 0xB0, 0xB0, 0x28, 0x6C}};
inline constexpr CLSID CLSID_QuickTimeImport = {0x9959C85D, 0x67A9, 0x4290, {0xBF, 0xFD, 0x57, 0xB4, 0xA7, 0xCD, 0x9F, 0x0B}};
inline constexpr IID IID_QuickTimeImport = {0xC128C7C3, 0xFFD2, 0x4E82, {0x98, 0x37, 0x5E, 0x8E, 0x6C, 0x4F, 0x67, 0xC2}};
// clang-format on
