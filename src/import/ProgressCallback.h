// The progress and cancel callback that long operations are handed (an
// export, a frame-table rebuild, a module's own pass), and the second
// interface through which an operation asks the host a question.
#pragma once

#include "platform/com/Com.h"

#include <cstdint>

class IZQUserInterfaceCallback : public IUnknown {
public:
    // A reserved value above 0 makes the call a no-op.
    virtual HRESULT SetProgressText(const char* text, int32_t reserved) = 0;
    virtual HRESULT OpenProgress(const char* title, int32_t start, int32_t end) = 0;
    // value >= 0: absolute position; value < 0: advance by -value times the scale.
    virtual HRESULT SetProgress(int32_t value) = 0;
    virtual HRESULT CloseProgress() = 0;
    // The user interface was closed: the operation must stop (E_ABORT).
    virtual HRESULT CloseUI() = 0;
    // 0 to go on, a negative code to stop.
    virtual HRESULT CheckContinue() = 0;
    virtual HRESULT ReportMessage(const char* text, int32_t level) = 0;
    virtual HRESULT SetMode(uint32_t flags, void* data, uint32_t size) = 0;

protected:
    ~IZQUserInterfaceCallback() = default;
};

// clang-format off
inline constexpr IID IID_IZQUserInterfaceCallback = {0xCED48C11, 0x2DEA, 0x406B, {0xAB, 0x3D, 0x3A, 0x68, 0x8D, 0x76, 0xA7, 0xA9}};
// clang-format on

// SetMode flags.
constexpr uint32_t SET_CONTINUE_RESULT = 0x10;
constexpr uint32_t SET_PROGRESS_SCALE = 0x20;
constexpr uint32_t GET_CONTINUE_RESULT = 0x80;

class IZQUserInterfaceCallback2 : public IUnknown {
public:
    // The host's answer to a request code (0x4000E: a frame table was
    // rebuilt; answer 0 to write it into the file, above 0 to keep it in
    // memory, below 0 not to rebuild).
    virtual HRESULT QueryHostAnswer(HRESULT code, void* data, void* unused) = 0;
    virtual HRESULT GetHostText(UINT id, char* buffer, DWORD* size) = 0;

protected:
    ~IZQUserInterfaceCallback2() = default;
};

// clang-format off
inline constexpr IID IID_IZQUserInterfaceCallback2 = {0x3D3ABAA9, 0x324F, 0x4367, {0x87, 0x9E, 0x64, 0xE6, 0xA0, 0xEA, 0x29, 0xD3}};
// clang-format on
