/*
 * Builds one-sample projects from video and picture files, both through CreateMediaProject, which
 * fills the parameters and records the source path. For a video, OpenVideoStream first gets a
 * reader that is ready to deliver frames, its start and end times give the sample length, and the
 * open stream is then handed to the project in pi_VideoReader. A picture is decoded just to learn
 * its proportions and freed again. ReleaseProjectVideoReader takes the stream back out of the
 * project and shuts it down with CloseVideoStream, which also serves when no project could be
 * made.
 */
#include "import/MediaProjects.h"

#include "import/ImportController.h"

#include "core/PathNames.h"
#include "model/Projekt.h"
#include "pictures/DibToolkit.h"
#include "pictures/PictureFiles.h"
#include "platform/com/Com.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// One sample of the media kind, named after the file and placed in its
// folder, at the parent's rate (the new-project rate without one).
ProjektInfo* CreateMediaProject(const char* path, ProjektInfo* parent, uint32_t media, int32_t length)
{
    char folder[MAX_PATH] = {}, name[MAX_PATH] = {};
    SplitPath(path, folder, name);
    NewProjektParams params;
    params.Init();
    params.npp_Kind = PROJEKT_KIND_WAVE;
    params.nsp_MediaFlags = media;
    params.nsp_Bits = 16;
    params.nsp_Length = length;
    params.npp_Name = name;
    params.npp_Folder = folder;
    params.npp_SampleRate = parent && parent->pi_Periods > 0 ? parent->pi_Periods : GlobalNewProjekt.npp_SampleRate;
    ProjektInfo* p = CreateProjekt(&params, CP_NO_OVERVIEWS);
    if (p) {
        // snprintf cuts a path longer than the field and still ends it with a zero.
        std::snprintf(p->pi_SourceFileName, sizeof p->pi_SourceFileName, "%s", path);
        p->pi_UserNamed = 1;
    }
    return p;
}

// The module's reader opened on the file with its picture stream ready; null
// when it refuses the file.
IZQVideoStream* OpenVideoStream(const char* path, const GUID& module)
{
    iFileImportController* controller = GetImportController();
    IZQVideoImportPlugIn* plugIn = nullptr;
    if (!controller || FAILED(controller->CreateReader(module, &plugIn, CREATE_READER_WRAPPED)) || !plugIn)
        return nullptr;
    IZQVideoStream* stream = nullptr;
    // The stream interface holds a reference of its own, so the plug-in's can be dropped at once;
    // stream stays null when the interface is not offered.
    plugIn->QueryInterface(IID_IZQVideoStream, reinterpret_cast<void**>(&stream));
    plugIn->Release();
    if (stream && SUCCEEDED(stream->InitVideoStream(path, MEDIASUBTYPE_RGB24, 0)) &&
        SUCCEEDED(stream->BeginFrameRead(0, 0, 0)))
        return stream;
    SafeRelease(stream);
    return nullptr;
}

// Undoes OpenVideoStream in reverse order: frame reading ends before the stream is closed, and the
// reference goes last.
void CloseVideoStream(IZQVideoStream* stream)
{
    stream->EndFrameRead();
    stream->ExitVideoStream();
    stream->Release();
}

} // namespace

ProjektInfo* CreateVideoProjectForFile(const char* path, ProjektInfo* parent, const GUID& module)
{
    if (!path || !*path)
        return nullptr;
    IZQVideoStream* stream = OpenVideoStream(path, module);
    if (!stream)
        return nullptr;
    VideoStreamInfo info{};
    info.vsi_Size = VIDEO_STREAM_INFO_SIZE;
    info.vsi_Mask = VSI_MASK_FRAME_RECT | VSI_MASK_FRAME_RATE | VSI_MASK_ASPECT;
    LONGLONG start = 0, end = 0;
    ProjektInfo* p = nullptr;
    // A stream without a frame rate or with an end not after its start yields no project, so the
    // length below comes from a positive span.
    if (SUCCEEDED(stream->GetStreamInfo(&info)) && info.vsi_FramesPerSecond > 0 &&
        SUCCEEDED(stream->GetStreamTime(1, ZQ_TIME_FORMAT_MILLISECONDS, &start)) &&
        SUCCEEDED(stream->GetStreamTime(2, ZQ_TIME_FORMAT_MILLISECONDS, &end)) && end > start) {
        const int32_t rate = parent && parent->pi_Periods > 0 ? parent->pi_Periods : GlobalNewProjekt.npp_SampleRate;
        // Milliseconds become samples at the project's rate: 2500 ms at 44100 is 110250. The
        // double product keeps long files from overflowing before the division.
        const auto length = static_cast<int32_t>(std::llround(double(end - start) * rate / 1000.0));
        p = CreateMediaProject(path, parent, MF_VIDEO, length);
    }
    if (!p) {
        // Without a project nobody else holds the stream, so it is closed here.
        CloseVideoStream(stream);
        return nullptr;
    }
    // Stored as IUnknown because ReleaseProjectVideoReader casts back from that same type.
    p->pi_VideoReader = static_cast<IUnknown*>(stream); // the project keeps the reference
    p->pi_FrameRate = info.vsi_FramesPerSecond;
    const LONG width = info.vsi_Frame[2] - info.vsi_Frame[0], height = info.vsi_Frame[3] - info.vsi_Frame[1];
    // The picture's size, which the movie's format is measured against when
    // the video is placed.
    p->pi_Res[0] = width;
    p->pi_Res[1] = height;
    // The stream's own aspect ratio wins; otherwise the frame's sides give it, 720 by 576 being
    // 1.25, and -1 marks a frame without height.
    p->pi_AspectRatio = info.vsi_AspectRatio > 0 ? info.vsi_AspectRatio : height > 0 ? double(width) / height : -1.0;
    return p;
}

ProjektInfo* CreatePictureProjectForFile(const char* path, ProjektInfo* parent)
{
    DecodedPicture decoded;
    if (!path || LoadPictureFile(path, &decoded) != PictureRead::Decoded)
        return nullptr;
    // A top-down DIB has a negative height, hence the absolute value.
    const double aspect = double(decoded.picture->biWidth) / std::abs(decoded.picture->biHeight);
    FreeDib(decoded.picture);
    FreeDib(decoded.alpha);
    // A picture lasts as long as a still placed without a length of its own.
    ProjektInfo* p = CreateMediaProject(path, parent, MF_PICTURE, GetDefaultStillLength(parent));
    if (p)
        p->pi_AspectRatio = aspect;
    return p;
}

void ReleaseProjectVideoReader(ProjektInfo* project)
{
    auto* reader = project ? static_cast<IUnknown*>(project->pi_VideoReader) : nullptr;
    if (!reader)
        return;
    // Cleared before closing, so a second call finds no reader and returns.
    project->pi_VideoReader = nullptr;
    CloseVideoStream(static_cast<IZQVideoStream*>(reader)); // as CreateVideoProjectForFile stored it
}
