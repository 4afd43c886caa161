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

#define EXPORT_FAIL(code, text) ExportFail((code), (text), __LINE__)
#define EXPORT_CHECK(result, text) ExportCheck((result), (text), __LINE__)
