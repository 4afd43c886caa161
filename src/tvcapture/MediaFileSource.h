// The file source of an audio extraction graph ("AsyncReader"): loaded with
// a media file, its one output pin carries the file's first sound stream as
// 16-bit PCM, decoded by the import's stream reader; the pin tells the
// stream's length and how far it came (IMediaSeeking). While the graph runs
// it pushes the whole stream downstream on a thread of its own and then
// reports the end (EC_COMPLETE) to the graph; a stop ends the pushing.
#pragma once

#include "platform/com/Variant.h"
#include "platform/dshow/DShow.h"

// clang-format off
inline constexpr CLSID CLSID_AsyncReader = {0xE436EBB5, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr IID IID_IFileSourceFilter = {0x56A868A6, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
// clang-format on

class IFileSourceFilter : public IUnknown {
public:
    // E_FAIL when no decoder reads the file's sound; the type is not used.
    virtual HRESULT Load(LPCOLESTR name, const AM_MEDIA_TYPE* type) = 0;
    // Task memory (CoTaskMemFree); the type is not filled.
    virtual HRESULT GetCurFile(LPOLESTR* name, AM_MEDIA_TYPE* type) = 0;

protected:
    ~IFileSourceFilter() = default;
};

// Enters the source among the classes CoCreateInstance makes (once).
void RegisterMediaFileSourceClass();
