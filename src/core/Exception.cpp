#include "core/Exception.h"

#include "core/UiSink.h"

#include <new>

CObject* CRuntimeClass::CreateObject() const
{
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
        if (c == base)
            return true;
    return false;
}

const CRuntimeClass CObject::classCObject = {"CObject", sizeof(CObject), nullptr, nullptr};

const CRuntimeClass* CObject::GetRuntimeClass() const
{
    return &classCObject;
}

bool CObject::IsKindOf(const CRuntimeClass* runtimeClass) const
{
    return GetRuntimeClass()->IsDerivedFrom(runtimeClass);
}

const CRuntimeClass CException::classCException = {"CException", sizeof(CException), nullptr,
                                                   &CObject::classCObject};

const CRuntimeClass* CException::GetRuntimeClass() const
{
    return &classCException;
}

BOOL CException::GetErrorMessage(LPSTR buffer, UINT maxChars, UINT* helpContext)
{
    if (helpContext)
        *helpContext = 0;
    if (buffer && maxChars > 0)
        buffer[0] = '\0';
    return FALSE;
}

int CException::ReportError(UINT type, UINT messageId)
{
    char text[1024];
    if (GetErrorMessage(text, sizeof text, nullptr))
        return ShowMessageText(text, type);
    ShowMessageId(messageId ? messageId : 61472, type);
    return 1;
}

const CRuntimeClass CIndexOutOfRangeException::classCIndexOutOfRangeException = {
    "CIndexOutOfRangeException", sizeof(CIndexOutOfRangeException), &CIndexOutOfRangeException::CreateObject,
    &CException::classCException};

const CRuntimeClass* CIndexOutOfRangeException::GetRuntimeClass() const
{
    return &classCIndexOutOfRangeException;
}

CObject* CIndexOutOfRangeException::CreateObject()
{
    return new (std::nothrow) CIndexOutOfRangeException;
}

const CRuntimeClass CUnknownException::classCUnknownException = {
    "CUnknownException", sizeof(CUnknownException), &CUnknownException::CreateObject, &CException::classCException};

const CRuntimeClass* CUnknownException::GetRuntimeClass() const
{
    return &classCUnknownException;
}

CObject* CUnknownException::CreateObject()
{
    return new (std::nothrow) CUnknownException;
}
