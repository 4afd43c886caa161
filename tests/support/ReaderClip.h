// A clip made for a test, read by the program's MPEG-2 reader, as the source
// of one video object: the source project the reader hangs on, its video
// sample and the object that plays the clip from its first frame. And the
// way a movie joins the open ones in a view (so that it plays) and leaves.
// The model must be running.
#pragma once

#include "ClipReader.h"

#include "audio/SampleBase.h"
#include "core/List.h"
#include "model/Markers.h"
#include "model/records/ModelRecords.h"
#include "video/VideoObjects.h"

#include <cstdio>
#include <string>

struct ReaderClip {
    ProjektInfo source{};
    SampleInfo sample{};
    PlayListEntry object{};
    IZQVideoImportPlugIn* reader = nullptr;

    ReaderClip() = default;
    ReaderClip(const ReaderClip&) = delete;
    ReaderClip& operator=(const ReaderClip&) = delete;
    ~ReaderClip()
    {
        source.pi_VideoReader = nullptr;
        if (reader)
            reader->Release();
    }

    // Opens folder/name, a clip of that size and rate, for an object at
    // `start` of `length` samples at `rate` on `track`; false when the clip
    // cannot be read.
    bool Open(const std::string& folder, const std::string& name, SIZE size, double aspect, int fps, int rate,
              int32_t start, int32_t length, SampleInfo* track)
    {
        reader = OpenMpeg2Clip(folder + "/" + name);
        if (!reader)
            return false;
        source.pi_Kind = PROJEKT_KIND_WAVE;
        source.pi_Periods = rate;
        source.pi_FrameRate = fps;
        source.pi_Res[0] = size.cx, source.pi_Res[1] = size.cy;
        source.pi_AspectRatio = aspect;
        source.pi_Size = length;
        source.pi_VideoReader = static_cast<IUnknown*>(reader);
        std::snprintf(source.pi_DirName, sizeof source.pi_DirName, "%s/", folder.c_str());
        std::snprintf(source.pi_FileName, sizeof source.pi_FileName, "%s", name.c_str());
        sample.si_MediaFlags = MF_VIDEO;
        NewList(&source.pi_SampleInfoList, &source.pi_SampleInfoCount);
        AddTailNode(&source.pi_SampleInfoList, &sample, &source.pi_SampleInfoCount, 0);
        object.ple_SI = &sample;
        object.ple_PI = &source;
        object.ple_StartZeit = start;
        object.ple_EndZeit = start + length;
        object.ple_EndSample = object.ple_OrigEndSample = length;
        object.ple_Volume = 65535;
        object.ple_FrameSize[0] = size.cx, object.ple_FrameSize[1] = size.cy;
        object.ple_VideoFXFlags[0] = MIX_PLAIN_ALPHA;
        AddTailNode(&track->si_PlayListEntryList, &object, &track->si_PlayListEntryCount, 0);
        return true;
    }
};

inline void ShowMovie(ProjektInfo* movie, void* view)
{
    NewList(&movie->pi_CursorList, &movie->pi_CursorCount);
    movie->pi_View = view;
    AddTailNode(&SampleBase->sb_PLProjektList, movie, &SampleBase->sb_PLProjektCount, 0);
}

inline void HideMovie(ProjektInfo* movie)
{
    RemoveNode(movie, &SampleBase->sb_PLProjektCount, 0);
    movie->pi_View = nullptr;
    FreeCursorList(&movie->pi_CursorList, &movie->pi_CursorCount);
}
