// The JPEG-2000 engine behind companion pictures: items, one per opened
// file, with options, properties and values, and a run that decodes the
// file into a frame of the given allocator. Built on the picture unit's
// JPEG-2000 decoder (libopenjp2) and linked in.
#pragma once

#include "platform/com/Com.h"

#include <cstdint>

class IZQVideoFrame;
class IZQVideoAllocator;

// {3FEEE0EF-12FF-4837-948C-479110D0DD7E}: the item type and the frame pin.
inline constexpr GUID JPX_ITEM_TYPE = {0x3FEEE0EF, 0x12FF, 0x4837, {0x94, 0x8C, 0x47, 0x91, 0x10, 0xD0, 0xDD, 0x7E}};
// Value keys.
inline constexpr GUID JPX_VALUE_FILE_NAME = {
    0x3AC72F45, 0x91A4, 0x4079, {0xA3, 0x0D, 0x47, 0xB3, 0x29, 0x3E, 0xBA, 0xFC}};
inline constexpr GUID JPX_VALUE_HAS_DATA = {
    0x11D36015, 0xE708, 0x404D, {0x80, 0x7A, 0x62, 0xD7, 0xBD, 0x5D, 0x46, 0x3D}};
inline constexpr GUID JPX_VALUE_TIME = {0x17D9771C, 0xF032, 0x40ED, {0xBA, 0xF1, 0xFB, 0x8A, 0x33, 0x43, 0x4D, 0x6F}};
// Option groups and options.
inline constexpr GUID JPX_GROUP_PICTURE = {
    0x7E683550, 0xF7B3, 0x4F52, {0xBB, 0xD5, 0xD8, 0xAE, 0xC0, 0xD3, 0x29, 0xB1}};
inline constexpr GUID JPX_GROUP_SECOND = {0xBD36D21C, 0x62BE, 0x47E8, {0x94, 0x3D, 0xAF, 0x8B, 0x59, 0xE8, 0xCD, 0xE3}};
inline constexpr GUID JPX_OPTION_PICTURE = {
    0x891CE262, 0xAFE3, 0x47A7, {0xAD, 0x6F, 0x1B, 0x3D, 0xE9, 0xD6, 0xE7, 0x99}};
inline constexpr GUID JPX_OPTION_SECOND = {
    0x19F5BC71, 0x8CF8, 0x4041, {0xAA, 0x2C, 0xC8, 0x47, 0x19, 0xCE, 0x4D, 0x18}};
// Properties.
inline constexpr GUID JPX_PROPERTY_ROTATION = {
    0x25C37F4F, 0x879C, 0x4C86, {0xA8, 0x13, 0xF3, 0x03, 0x62, 0xEB, 0x28, 0xA0}};
inline constexpr GUID JPX_PROPERTY_RECT = {
    0xB9031DEF, 0x0141, 0x448A, {0xB5, 0x9E, 0xC8, 0x1D, 0x6D, 0x12, 0xCE, 0x5D}};
inline constexpr GUID JPX_PROPERTY_A = {0x8346204B, 0x5BCD, 0x4A5D, {0x8F, 0x0B, 0x66, 0x96, 0xD0, 0x8D, 0x8D, 0xEF}};
inline constexpr GUID JPX_PROPERTY_B = {0x83F85503, 0x280F, 0x4CF5, {0x9A, 0x93, 0x8B, 0xCC, 0x01, 0x1E, 0x0B, 0x85}};
inline constexpr GUID JPX_PROPERTY_C = {0x16D5044C, 0x3E8B, 0x4466, {0xA6, 0x80, 0x0E, 0x28, 0xBC, 0xCD, 0x4A, 0x4B}};

// Value types of properties.
constexpr uint32_t JPX_TYPE_RECT = 5;   // four 32-bit values
constexpr uint32_t JPX_TYPE_DOUBLE = 6; // a double
constexpr uint32_t JPX_TYPE_BYTES = 7;
constexpr uint32_t JPX_TYPE_RECORD = 8;

// The descriptor of a property's value: the caller's buffer.
struct JpxValueDescriptor {
    uint32_t size; // 24
    uint32_t length;
    uint32_t type;
    uint32_t reserved;
    void* buffer;
};
static_assert(sizeof(JpxValueDescriptor) == 24);

constexpr uint32_t JPX_PATH_BYTES = 260;

class IZQJpxEngine : public IUnknown {
public:
    virtual HRESULT CreateItem(const GUID& parent, GUID* item, const GUID& type, DWORD reserved, int32_t* result) = 0;
    virtual HRESULT DestroyItem(const GUID& item, DWORD reserved) = 0;
    virtual HRESULT GetOption(const GUID& item, const GUID& group, const GUID& option, DWORD, DWORD,
                              int32_t* value) = 0;
    virtual HRESULT SetOption(const GUID& item, const GUID& group, const GUID& option, DWORD, DWORD, int32_t value) = 0;
    virtual HRESULT GetProperty(const GUID& item, const GUID& group, const GUID& property, DWORD kind, DWORD,
                                JpxValueDescriptor* value) = 0;
    virtual HRESULT SetInputFrame(const GUID& item, DWORD, const GUID& pin, IZQVideoFrame* frame) = 0;
    // In: the file name (the buffer holds the path). Out: the other keys
    // (the engine writes into the buffer, at most *bytes).
    virtual HRESULT ExchangeValue(const GUID& item, const GUID& key, DWORD kind, void** buffer, DWORD* bytes) = 0;
    virtual HRESULT SetAllocator(const GUID& item, IZQVideoAllocator* allocator, DWORD) = 0;
    virtual HRESULT Run(const GUID& item, DWORD, const GUID& pin) = 0;
    virtual HRESULT GetResultFrame(const GUID& item, DWORD, IZQVideoFrame** frame) = 0;

protected:
    ~IZQJpxEngine() = default;
};

// A new engine with one reference; negative without memory.
HRESULT CreateJpxEngine(DWORD reserved, IZQJpxEngine** engine);
