/*
 * Supplies the interface lookup that the video readers inherit and three helpers they share.
 * GetProjectFrameRate prefers a rate set by SetLoadFrameRate, then a country default, and
 * otherwise asks the readers of a project's objects through the same IZQVideoStream interface that
 * QueryInterface hands out. The load rate is global state, so a loader has to reset it when it is
 * done.
 */
#include "import/VideoStream.h"

#include "audio/SampleBase.h"
#include "model/records/ModelRecords.h"
#include "listeners/VideoServices.h"
#include "audio/TvCaptureServices.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

HRESULT VideoStream::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    // COM compares objects by their IUnknown pointer, so IUnknown must keep giving this same base,
    // whichever part was asked.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IZQVideoStream))
        *object = static_cast<IZQVideoStream*>(this);
    else if (IsEqualIID(iid, IID_IZQVideoImportPlugIn))
        *object = static_cast<IZQVideoImportPlugIn*>(this);
    else
        *object = QueryOwnInterface(iid);
    if (!*object)
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

namespace {
double g_loadFrameRate = -1.0;
}

// Zero or a negative rate switches the override off again.
void SetLoadFrameRate(double fps) { g_loadFrameRate = fps > 0 ? fps : -1.0; }

double GetProjectFrameRate(ProjektInfo* project)
{
    if (g_loadFrameRate > 0)
        return g_loadFrameRate;
    if (!project || project->pi_Kind == PROJEKT_KIND_WAVE)
        return GetTvCaptureServices().IsNTSCCountry() ? 30000.0 / 1001.0 : 25.0;
    double fps = project->pi_FrameRate;
    for (SampleInfo* track : TracksOf(project)) {
        for (PlayListEntry* object : ObjectsOf(track)) {
            auto* reader = object->ple_PI ? static_cast<IUnknown*>(object->ple_PI->pi_VideoReader) : nullptr;
            IZQVideoStream* stream = nullptr;
            if (!reader || FAILED(reader->QueryInterface(IID_IZQVideoStream, reinterpret_cast<void**>(&stream))))
                continue;
            VideoStreamInfo info{};
            info.vsi_Size = VIDEO_STREAM_INFO_SIZE;
            // A DV export stream of 25 frames per second counts as 50 and so wins over a project
            // rate of 30.
            if (SUCCEEDED(stream->GetStreamInfo(&info)))
                fps = std::max(fps, info.vsi_Kind == VSI_KIND_DV_EXPORT ? 2 * info.vsi_FramesPerSecond
                                                                        : info.vsi_FramesPerSecond);
            stream->Release();
        }
    }
    return fps;
}

bool IsPlugInContent(const char* path)
{
    if (!path)
        return false;
    const size_t length = std::strlen(path);
    const char* folder = GetVideoServices().GetVfxPluginFolder();
    const size_t folderLength = folder ? std::strlen(folder) : 0;
    // The last character of the folder is left out of the comparison, so a trailing separator
    // there need not occur in the path.
    if (folderLength >= 2 && folderLength <= 259 && strncasecmp(path, folder, folderLength - 1) == 0)
        return true;
    return length >= 2 && length <= 259 && strcasestr(path, "\\Plugins") &&
           GetVideoServices().HasVfxPluginsFolder(path);
}

HRESULT GetFieldFilterFlags(DWORD initFlags, DWORD timeFormat, LONGLONG time, double fps)
{
    // Written as a negated comparison so that a NaN rate is refused too.
    if (timeFormat != ZQ_TIME_FORMAT_MILLISECONDS || !(fps >= 1.0))
        return E_FAIL;
    // The order sets the priority: 0x80 wins over 0x100, and both win over 0x10.
    if (initFlags & 0x80)
        return FIELD_REBUILD_0;
    if (initFlags & 0x100)
        return FIELD_REBUILD_1;
    if (!(initFlags & 0x10))
        return 0;
    // At 25 frames per second the period is 40 ms. Time 50 leaves 10, the first half, and gives
    // FIELD_DOUBLE_0 with 0x200 set; time 70 leaves 30 and gives FIELD_DOUBLE_1.
    const double period = 1000.0 / fps;
    const bool firstHalf = std::fmod(static_cast<double>(time), period) < period / 2;
    const bool evenFirst = (initFlags & 0x200) != 0;
    return firstHalf == evenFirst ? FIELD_DOUBLE_0 : FIELD_DOUBLE_1;
}
