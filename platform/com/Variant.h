// Wide strings of COM interfaces: the counted string (BSTR) in task memory,
// the variant that carries one or a number through property bags, and the
// conversion of UTF-8 text to and from UTF-16.
#pragma once

#include "platform/com/Com.h"

#include <string>

using OLECHAR = char16_t;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
using BSTR = OLECHAR*;
using VARTYPE = unsigned short;

constexpr VARTYPE VT_EMPTY = 0, VT_I4 = 3, VT_BSTR = 8;

struct VARIANT {
    VARTYPE vt = VT_EMPTY;
    union {
        LONG lVal;
        BSTR bstrVal;
    };
};

// Null for null text or no memory.
BSTR SysAllocString(LPCOLESTR text);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);

void VariantInit(VARIANT* value);
// Frees a string the variant holds and empties it.
HRESULT VariantClear(VARIANT* value);

std::u16string Utf8ToUtf16(const char* text);
std::string Utf16ToUtf8(const char16_t* text);
// A UTF-8 text as a new task-memory wide string (CoTaskMemFree), null without memory.
LPOLESTR CoTaskWideStrDup(const char* text);
