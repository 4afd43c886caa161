// The export engine's way of failing a step: the trace line with the source
// unit and line, then a CInfoException with the code and text.
#pragma once

#include "core/InfoException.h"
#include "platform/win32/Errors.h"

[[noreturn]] inline void ExportFail(HRESULT code, const char* text, int line)
{
    ThrowInfoException(code, text, "Formate/vidx_export", line);
}

inline void ExportCheck(HRESULT result, const char* text, int line)
{
    if (FAILED(result))
        ExportFail(result, text, line);
}

// The export configuration (its easy settings, option combos and presets)
// fails under its own source unit.
inline constexpr const char* kExportConfigUnit = "Formate/vidx_export_config";

[[noreturn]] inline void ExportConfigFail(HRESULT code, int line) { ThrowInfoException(code, kExportConfigUnit, line); }
[[noreturn]] inline void ExportConfigFail(HRESULT code, const char* text, int line)
{
    ThrowInfoException(code, text, kExportConfigUnit, line);
}

#define EXPORT_FAIL(code, text) ExportFail((code), (text), __LINE__)
#define EXPORT_CHECK(result, text) ExportCheck((result), (text), __LINE__)
