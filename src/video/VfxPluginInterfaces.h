// The interfaces between the video plug-in host and COM-style video effect
// and transition plug-ins: identifiers, operations in slot order and the
// records they exchange. Plug-in libraries are built against this header.
#pragma once

#include "import/ProgressCallback.h"
#include "platform/com/Com.h"

#include <cstdint>

class IZQVideoAllocator;
class IZQVideoFrame;

// clang-format off
inline constexpr IID IID_IZQVFXPlugin = {0x28D064C4, 0xE5A1, 0x42D3, {0xA0, 0x0C, 0x4A, 0xAB, 0x58, 0x47, 0x0F, 0xED}};
inline constexpr CLSID CLSID_VfxModulePlugin = {0x1FBD9D0E, 0x3539, 0x489D, {0x88, 0x09, 0x87, 0x24, 0x29, 0x87, 0x5D, 0xFF}};
inline constexpr IID IID_IZQVFXDevice = {0xAF2FAF37, 0x21DF, 0x455D, {0xBE, 0x5F, 0xBD, 0xA8, 0xED, 0xE8, 0x3D, 0x83}};
inline constexpr IID IID_IZQVFXParameters = {0x977C0E9C, 0x59D8, 0x4D43, {0x99, 0x3F, 0x84, 0x96, 0x84, 0xA5, 0x10, 0xD7}};
inline constexpr IID IID_IZQVFXConnection = {0xBE3EC662, 0x7F15, 0x4908, {0xAB, 0x9C, 0xF4, 0xE0, 0xB3, 0xEE, 0x1A, 0xEA}};
inline constexpr IID IID_IZQVFXPluginConnector = {0x7A45E9C0, 0x1701, 0x4391, {0xA4, 0x91, 0xA2, 0x48, 0x06, 0x56, 0x98, 0x22}};
inline constexpr IID IID_IZQVFXPrivateData = {0xE42557CF, 0x3F5A, 0x440B, {0xBE, 0xAF, 0x58, 0x6C, 0x25, 0x0F, 0x67, 0x75}};
inline constexpr IID IID_IZQVFXPluginHost = {0xAF24BF1F, 0xA006, 0x491D, {0x8B, 0x72, 0xE0, 0x92, 0x72, 0x97, 0xD5, 0x09}};
// Render targets of the device interface.
inline constexpr GUID VFX_TARGET_TRANSITION = {0xC9A84444, 0x8D9A, 0x4E42, {0x81, 0xF8, 0x05, 0x8F, 0xF6, 0x19, 0xA6, 0x4B}};
inline constexpr GUID VFX_TARGET_SINGLE = {0x64F855A6, 0xBEAF, 0x4EC6, {0x84, 0x31, 0x54, 0x06, 0x2F, 0x4F, 0x15, 0xAA}};
// The two inputs and the output of a transition the output device mixes;
// the inputs are also the own targets of a device cross fade's entries.
inline constexpr GUID VFX_TARGET_FIRST_INPUT = {0x2682BF5B, 0x1F3B, 0x4E52, {0xA9, 0x7C, 0x08, 0xC0, 0xB9, 0x9A, 0xCC, 0xE6}};
inline constexpr GUID VFX_TARGET_SECOND_INPUT = {0x564A079F, 0xEC52, 0x47BD, {0xA8, 0x49, 0x17, 0x46, 0x97, 0x60, 0x5D, 0xCA}};
inline constexpr GUID VFX_TARGET_OUTPUT = {0x43FDBF14, 0xFFE5, 0x4BB3, {0xAE, 0x30, 0xF8, 0xE8, 0xE8, 0xBF, 0xB8, 0xC3}};
// clang-format on

// Answer types of the query record.
constexpr uint32_t VFX_ANSWER_INT = 4, VFX_ANSWER_RECT = 5, VFX_ANSWER_DOUBLE = 6, VFX_ANSWER_PAIR = 10,
                   VFX_ANSWER_GUID = 11;
// Query ids.
constexpr uint32_t VFX_QUERY_OPTION_22 = 22, VFX_QUERY_ID = 31, VFX_QUERY_OPTION_32 = 32;
constexpr uint32_t VFX_HOST_LENGTH = 13, VFX_HOST_FRAME_RATE = 14, VFX_HOST_VIDEO_SIZE = 15, VFX_HOST_ASPECT = 16,
                   VFX_HOST_MAPPED_RECT = 19, VFX_HOST_3D_STATE = 23, VFX_HOST_3D_FLAG = 24, VFX_HOST_POST_ERROR = 25,
                   VFX_HOST_PREVIEW = 26;
// Value kinds of the device's set-value operation.
constexpr uint32_t VFX_VALUE_POSITION = 12, VFX_VALUE_LENGTH = 13;

// Plug-in types: transition, single effect, 3D series (inputs from the
// tracks below).
constexpr uint32_t VFX_TYPE_TRANSITION = 1, VFX_TYPE_SINGLE = 2, VFX_TYPE_3D_SERIES = 3;

#pragma pack(push, 4)
// The query record (24 bytes on the plug-ins' original platform; the answer
// address is pointer-sized here).
struct VfxQueryRecord {
    uint32_t size;       // sizeof(VfxQueryRecord)
    uint32_t answerSize; // bytes at answer
    uint32_t answerType;
    uint32_t queryId;
    uint32_t reserved;
    void* answer;
};

// One node of a plug-in's parameter tree.
constexpr uint32_t VFX_PARAMETER_GROUP = 0x1;
struct VfxParameterRecord {
    uint32_t size; // sizeof(VfxParameterRecord)
    uint32_t flags;
    GUID id;
    GUID firstChild;
    char name[192];
};

// A value handed to the parameter interface or the device.
struct VfxValueRecord {
    uint32_t size; // sizeof(VfxValueRecord)
    uint32_t type; // VFX_ANSWER_*
    double value;
};
#pragma pack(pop)

// Value kinds asked of the parameter interface.
constexpr uint32_t VFX_PARAMETER_MINIMUM = 0, VFX_PARAMETER_MAXIMUM = 1, VFX_PARAMETER_DEFAULT = 2;

class IZQVFXPlugin : public IUnknown {
public:
    // Slot 3: mode 1 single effect, 2 transition.
    virtual HRESULT Initialize(uint32_t mode) = 0;
    // Slot 4: answers a query record.
    virtual HRESULT Query(uint32_t reserved, VfxQueryRecord* record) = 0;
    // Slot 5: 0 opens the settings, 1 closes them.
    virtual HRESULT Settings(uint32_t close) = 0;
    // Slot 6: notifications of the 3D render manager (1 lost, 2 restored).
    virtual HRESULT Notify(uint32_t code) = 0;

protected:
    ~IZQVFXPlugin() = default;
};

class IZQVFXDevice : public IUnknown {
public:
    virtual HRESULT Begin(GUID target, uint32_t reserved, GUID id, uint32_t a, uint32_t b) = 0;              // 3
    virtual HRESULT End(GUID target, uint32_t reserved) = 0;                                                 // 4
    virtual HRESULT Reserved5() = 0;                                                                         // 5
    virtual HRESULT SetValue(GUID target, GUID a, GUID b, uint32_t kind, uint32_t subId, int64_t value) = 0; // 6
    virtual HRESULT Parameter(GUID target, GUID a, GUID parameter, uint32_t mode, uint32_t reserved,
                              void* record) = 0;                                                    // 7
    virtual HRESULT SubmitFrame(GUID target, uint32_t reserved, GUID id, IZQVideoFrame* frame) = 0; // 8
    virtual HRESULT Reserved9() = 0;                                                                // 9
    virtual HRESULT SetAllocator(GUID target, IZQVideoAllocator* allocator, uint32_t reserved) = 0; // 10
    virtual HRESULT Reserved11() = 0;                                                               // 11
    virtual HRESULT FetchResult(GUID target, uint32_t reserved, IZQVideoFrame** result) = 0;        // 12

protected:
    ~IZQVFXDevice() = default;
};

class IZQVFXParameters : public IUnknown {
public:
    // Slot 3: the first child of a node (GUID_NULL: the root), slot 4 the
    // next sibling; a failure ends the walk.
    virtual HRESULT GetFirstChild(GUID node, VfxParameterRecord* record) = 0;
    virtual HRESULT GetNextSibling(GUID node, VfxParameterRecord* record) = 0;
    // Slot 5: the value of a kind (VFX_PARAMETER_*).
    virtual HRESULT GetValue(GUID parameter, uint32_t kind, VfxValueRecord* value) = 0;

protected:
    ~IZQVFXParameters() = default;
};

class IZQVFXConnection : public IUnknown {
public:
    // Slot 3: hands the plug-in the connector, then the host object.
    virtual HRESULT Connect(IUnknown* object, uint32_t reserved) = 0;

protected:
    ~IZQVFXConnection() = default;
};

class IZQVFXPluginConnector : public IUnknown {
public:
    virtual HRESULT GetInputFrame(uint32_t which, uint32_t flags, double relativeTime, IZQVideoFrame** frame) = 0;
    virtual HRESULT GetPrivateData(IUnknown** data) = 0;
    virtual HRESULT GetHostValue(uint32_t reserved, VfxQueryRecord* query) = 0;

protected:
    ~IZQVFXPluginConnector() = default;
};

class IZQVFXPrivateData : public IUnknown {
public:
    virtual HRESULT Allocate(int32_t size, void** data) = 0;
    virtual HRESULT Reallocate(int32_t size, void** data) = 0;
    virtual HRESULT Free() = 0;
    virtual HRESULT GetData(void** data) = 0;
    virtual HRESULT GetSize(int32_t* size) = 0;

protected:
    ~IZQVFXPrivateData() = default;
};

class IZQVFXPluginHost : public IUnknown {
public:
    virtual HRESULT Reserved() = 0;
    virtual HRESULT AllocMemory(void** block, int32_t size) = 0;
    virtual HRESULT FreeMemory(void** block) = 0;
    virtual HRESULT GetMainWindow(void** window) = 0;

protected:
    ~IZQVFXPluginHost() = default;
};
