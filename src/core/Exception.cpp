/*
 * Gives the exception family its run-time class records and its way of telling the user. The
 * records chain the two derived classes through CException to CObject, and ReportError picks its
 * text by what the virtual GetErrorMessage answers.
 */
#include "core/Exception.h"

#include "core/UiSink.h"

#include <new>

const CRuntimeClass CException::classCException = {"CException", sizeof(CException), nullptr, &CObject::classCObject};

const CRuntimeClass* CException::GetRuntimeClass() const { return &classCException; }

BOOL CException::GetErrorMessage(LPSTR buffer, UINT maxChars, UINT* helpContext)
{
    if (helpContext)
        *helpContext = 0;
    if (buffer && maxChars > 0)
        buffer[0] = '\0';
    // FALSE sends ReportError on to the string table; a derived class with a text of its own
    // overrides this method.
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

const CRuntimeClass* CIndexOutOfRangeException::GetRuntimeClass() const { return &classCIndexOutOfRangeException; }

// When memory runs out this answers a null pointer instead of throwing std::bad_alloc.
CObject* CIndexOutOfRangeException::CreateObject() { return new (std::nothrow) CIndexOutOfRangeException; }

const CRuntimeClass CUnknownException::classCUnknownException = {
    "CUnknownException", sizeof(CUnknownException), &CUnknownException::CreateObject, &CException::classCException};

const CRuntimeClass* CUnknownException::GetRuntimeClass() const { return &classCUnknownException; }

CObject* CUnknownException::CreateObject() { return new (std::nothrow) CUnknownException; }
