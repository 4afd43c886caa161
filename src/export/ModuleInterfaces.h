// What the program and its module libraries exchange: the host object's
// interfaces (IZQHostComm, IZQLogDelegator) and the two entries every module
// library exports, DllGetClassObject and ZQSetHost. Module libraries include
// this header and the exporter interfaces, nothing of the host's own code.
#pragma once

#include "export/ExportInterfaces.h"

class IZQHostComm : public IUnknown {
public:
    // kind 1: the current project record; kind 2: null; other kinds leave *out.
    virtual HRESULT GetHostObject(uint32_t kind, void** out) = 0;
    // Fills the fields whose bits are set in value->sv_Code from the project
    // (one of the program's) or the program's defaults; 1 for a project that
    // is not the program's.
    virtual HRESULT GetDefaultSettings(const void* project, SettingValue* value, uint32_t flags) = 0;

protected:
    ~IZQHostComm() = default;
};

class IZQLogDelegator : public IUnknown {
public:
    // channel 1: the 3D effect modules, 2: the video effect plug-ins.
    virtual HRESULT LogMessage(uint32_t channel, uint32_t echo, const char* text) = 0;

protected:
    ~IZQLogDelegator() = default;
};

// clang-format off
inline constexpr IID IID_IZQHostComm = {0xD98D117A, 0xFB42, 0x4AD4, {0xBE, 0x22, 0xFC, 0x5E, 0x48, 0xD8, 0x2D, 0xA1}};
inline constexpr IID IID_IZQLogDelegator = {0xCE32BB15, 0x896D, 0x4F10, {0xA4, 0xF6, 0xAC, 0x5B, 0x37, 0xD6, 0xE5, 0x9D}};
// clang-format on

// Types of IZQParameter values.
constexpr uint32_t PARAM_TYPE_TEXT = 1;
constexpr uint32_t PARAM_TYPE_RECORD = 3;
constexpr uint32_t PARAM_TYPE_LEVEL = 4;
constexpr uint32_t PARAM_TYPE_CODE = 5;
constexpr uint32_t PARAM_TYPE_MESSAGE = 10;
constexpr uint32_t PARAM_TYPE_SWITCH = 13;

// The host's parameter 14: a message dialog (40 bytes in the libraries'
// 32-bit layout; here with native pointers).
struct HostMessageRecord {
    uint32_t hm_Size; // HOST_MESSAGE_RECORD_SIZE
    uint32_t hm_Flags;
    const char* hm_Text;
    const char* hm_CheckText;
    const char* hm_Key;
    const char* hm_Buttons[4];
    int32_t hm_Result;
};
constexpr uint32_t HOST_MESSAGE_RECORD_SIZE = sizeof(HostMessageRecord);
constexpr uint32_t HOST_MESSAGE_CHECKED = 0x1;
constexpr uint32_t HOST_MESSAGE_KEYED = 0x800000;
constexpr uint32_t HOST_MESSAGE_CHECK_TEXT = 0x1000000;

// The entries a module library exports (C linkage, no name decoration).
using DllGetClassObjectFn = HRESULT (*)(REFCLSID classId, REFIID iid, void** factory);
using ZQSetHostFn = HRESULT (*)(IZQHostComm* host, uint32_t reserved);
