// An output device for the tests that records its calls with the names of
// their render targets, and answers every fetch with one picture; and an
// engine whose entries that device renders.
#pragma once

#include "pictures/VideoFrame.h"
#include "video/VfxPluginInterfaces.h"
#include "video/VideoAllocator.h"
#include "video/VideoEngine.h"
#include "video/VideoListEntry.h"

#include <string>

inline std::string TargetName(const GUID& target)
{
    if (target == VFX_TARGET_TRANSITION)
        return "fade";
    if (target == VFX_TARGET_FIRST_INPUT)
        return "first";
    if (target == VFX_TARGET_SECOND_INPUT)
        return "second";
    if (target == VFX_TARGET_SINGLE)
        return "engine";
    if (target == VFX_TARGET_OUTPUT)
        return "output";
    return "other";
}

class TargetRecordingDevice final : public IZQVFXDevice {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT Begin(GUID target, uint32_t, GUID, uint32_t, uint32_t) override
    {
        return Log("begin " + TargetName(target));
    }
    HRESULT End(GUID target, uint32_t) override { return Log("end " + TargetName(target)); }
    HRESULT Reserved5() override { return E_NOTIMPL; }
    HRESULT SetValue(GUID target, GUID, GUID, uint32_t kind, uint32_t, int64_t value) override
    {
        return Log(TargetName(target) + " " + std::to_string(kind) + "=" + std::to_string(value));
    }
    HRESULT Parameter(GUID, GUID, GUID, uint32_t, uint32_t, void*) override { return S_OK; }
    HRESULT SubmitFrame(GUID target, uint32_t, GUID, IZQVideoFrame*) override
    {
        return Log("frame " + TargetName(target));
    }
    HRESULT Reserved9() override { return E_NOTIMPL; }
    HRESULT SetAllocator(GUID, IZQVideoAllocator*, uint32_t) override { return S_OK; }
    HRESULT Reserved11() override { return E_NOTIMPL; }
    HRESULT FetchResult(GUID target, uint32_t, IZQVideoFrame** result) override
    {
        Log("fetch " + TargetName(target));
        *result = nullptr;
        if (!mixed)
            return E_FAIL;
        mixed->AddRef();
        *result = mixed;
        return S_OK;
    }

    std::string log;
    IZQVideoFrame* mixed = nullptr; // what the device answers for its mix

private:
    HRESULT Log(const std::string& text)
    {
        log += text + ";";
        return S_OK;
    }
};

// The engine of the arrangement at the position with its list prepared for
// the device: every entry is offered it, and the device pass gives it the
// entries it can render.
inline CVideoEngine* PreparedForDevice(ProjektInfo* arrangement, int32_t position, const VideoFrameInfo& request,
                                       IZQVFXDevice* device)
{
    IZQVideoAllocator* allocator = GetDefaultVideoAllocator();
    CVideoEngine* engine = CVideoEngine::Create(arrangement, position, request, 0, allocator);
    allocator->Release();
    engine->BuildList();
    engine->PrepareList();
    for (CVideoListEntry* e = engine->FirstListEntry(); e; e = e->Next())
        e->device = device;
    engine->PrepareDeviceEntries();
    engine->PrepareDirectFormat();
    return engine;
}
