// The few framework exception classes the program uses, on the framework's
// CObject and run-time class records (platform/object/Object.h). Exceptions of this
// family are thrown as heap pointers and the catcher calls Delete.
#pragma once

#include "platform/object/Object.h"
#include "platform/win32/MessageBoxCodes.h"
#include "platform/win32/Types.h"

class CException : public CObject {
public:
    const CRuntimeClass* GetRuntimeClass() const override;
    // Fills the buffer (at most maxChars characters with the terminator);
    // false when there is no message.
    virtual BOOL GetErrorMessage(LPSTR buffer, UINT maxChars, UINT* helpContext = nullptr);
    // Shows the message to the user and answers the box's result; without a
    // message shows the string messageId (61472 when 0) and answers 1.
    virtual int ReportError(UINT type = MB_OK, UINT messageId = 0);
    // Frees an exception that was thrown as a pointer.
    void Delete() { delete this; }

    static const CRuntimeClass classCException;
};

// Unused by the program itself but creatable by class, as the framework's.
class CIndexOutOfRangeException : public CException {
public:
    const CRuntimeClass* GetRuntimeClass() const override;
    static CObject* CreateObject();
    static const CRuntimeClass classCIndexOutOfRangeException;
};

class CUnknownException : public CException {
public:
    const CRuntimeClass* GetRuntimeClass() const override;
    static CObject* CreateObject();
    static const CRuntimeClass classCUnknownException;
};
