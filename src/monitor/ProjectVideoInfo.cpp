/*
 * Finds the reader that supplies a project's picture and asks it for stream information. The
 * functions build on each other: the frame rate comes from the stream information and the snapping
 * from the frame rate, so a missing reader ends in a failure code or, for the snapping, in an
 * unchanged position.
 */
#include "monitor/ProjectVideoInfo.h"

#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/TimeFormats.h"
#include "model/records/ModelRecords.h"

IUnknown* GetProjektVideoReader(ProjektInfo* project)
{
    if (!project)
        return nullptr;
    // The pointer is returned without an added reference, so the caller must not release it.
    if (project->pi_Kind == PROJEKT_KIND_VIP) {
        const PlayListEntry* object = FindFirstVideoObject(project);
        return object && object->ple_PI ? static_cast<IUnknown*>(object->ple_PI->pi_VideoReader) : nullptr;
    }
    return IsWaveProjektVideo(project) ? static_cast<IUnknown*>(project->pi_VideoReader) : nullptr;
}

HRESULT GetProjektVideoInfo(ProjektInfo* project, VideoStreamInfo* info)
{
    if (!info)
        return E_INVALIDARG;
    IUnknown* reader = GetProjektVideoReader(project);
    IZQVideoStream* stream = nullptr;
    if (!reader || FAILED(reader->QueryInterface(IID_IZQVideoStream, reinterpret_cast<void**>(&stream))) || !stream)
        return E_FAIL;
    *info = VideoStreamInfo{};
    // The size goes in after the clearing and before the call, so the reader receives an empty
    // record that states its size. Earlier failures leave the caller's record untouched.
    info->vsi_Size = VIDEO_STREAM_INFO_SIZE;
    const HRESULT hr = stream->GetStreamInfo(info);
    stream->Release();
    return hr;
}

HRESULT GetProjektVideoFrameRate(ProjektInfo* project, double* rate)
{
    if (!rate)
        return E_INVALIDARG;
    VideoStreamInfo info;
    const HRESULT hr = GetProjektVideoInfo(project, &info);
    if (SUCCEEDED(hr))
        *rate = info.vsi_FramesPerSecond;
    return hr;
}

int32_t SnapPreviewPosition(ProjektInfo* project, int32_t position, double factor)
{
    double fps = 0;
    if (!project || project->pi_Periods <= 0 || FAILED(GetProjektVideoFrameRate(project, &fps)) || fps <= 0)
        return position;
    return SnapToVideoFrameAtRate(project->pi_Periods, position, fps, factor);
}
