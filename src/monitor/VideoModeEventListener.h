// The listeners the video modes hand their outside parts (the hardware
// mixer, the playback source filter): of the program's user-interface
// callback only the notification (SetMode, its first argument the event)
// means something; the progress calls answer neutrally.
#pragma once

#include "import/ProgressCallback.h"

class CVideoModeEventListener : public IZQUserInterfaceCallback {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = iid == IID_IZQUserInterfaceCallback ? static_cast<IZQUserInterfaceCallback*>(this) : nullptr;
        if (!*object)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    HRESULT SetProgressText(const char*, int32_t) override { return S_OK; }
    HRESULT OpenProgress(const char*, int32_t, int32_t) override { return E_NOTIMPL; }
    HRESULT SetProgress(int32_t) override { return E_NOTIMPL; }
    HRESULT CloseProgress() override { return S_OK; }
    HRESULT CloseUI() override { return S_OK; }
    HRESULT CheckContinue() override { return S_OK; }
    HRESULT ReportMessage(const char*, int32_t) override { return S_OK; }

protected:
    ~CVideoModeEventListener() = default;
};
