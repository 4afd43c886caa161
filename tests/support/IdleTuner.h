// A tuner that takes every request and does nothing: the channel store needs
// one to register a device; tests override what they watch.
#pragma once

#include "tvcapture/CaptureControllerInterface.h"

class IdleTuner : public IZQTuner {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT SetChannel(const void*) override { return S_OK; }
    HRESULT SetScanState(const void*, int32_t) override { return S_OK; }
    HRESULT GetTuningState(void*, int32_t) override { return S_OK; }
    HRESULT ShowChannelPage(void*) override { return S_OK; }
};
