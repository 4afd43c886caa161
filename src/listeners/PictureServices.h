// Services of the pictures and frame cache for the layers below. Each entry is
// filled by its provider at start-up; an empty entry gives the answer declared with it.
#pragma once

#include "core/ServiceCall.h"
#include "model/records/ModelRecords.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Types.h"

#include <cstdint>

class IUnknown;
struct GUID;

struct PictureServices : ServiceTableBase {
    static constexpr ServiceProvider kProvider{"PictureServices", 6, "pictures and frame cache"};

    // Drops cached frames of an object at a level (1 all, 2 red-eye,
    // 4 geometry, 5 image effects).
    // Empty: No frame cache holds frames of the object.
    SERVICE(InvalidateObjectFrameCache, void(PlayListEntry* object, int level));

    // Empty: No frame cache to flush.
    SERVICE(FlushVideoFrameCache, void());

    // A video media project written anew to a path from its open reader
    // (RGB24, the program's video output flags); false when not written.
    // Empty: Not written, so the missing source is copied as it is.
    SERVICE(RewriteVideoFromReader, bool(ProjektInfo* media, const char* path), false);

    // Empty: No picture loader, the file is not loaded.
    SERVICE(LoadPictureProjekt, ProjektInfo*(const char* path, ProjektInfo* parent, double value, DWORD options),
            nullptr);

    // The wave project of a video; extraText (260) may receive a reason.
    // Empty: No wave project for the video, the step answers not loaded.
    SERVICE(CreateWaveProjektForFile,
            ProjektInfo*(const char* path, ProjektInfo* parent, double value, const GUID& module, int videoArg,
                         char* extraText),
            nullptr);

    // Empty: The project's own stored aspect ratio.
    SERVICE(GetProjektAspectRatio, double(ProjektInfo* project),
            [](ProjektInfo* project) { return project->pi_AspectRatio; });

    // Empty: No picture module: no file is known to be protected, so editing goes ahead.
    SERVICE(IsProtectedPicture, bool(const char* path), false);

    // Empty: No frame-cache settings dialog.
    SERVICE(ShowFrameCacheSettingsDialog, void());

    // Empty: No frame-cache debug window.
    SERVICE(ShowFrameCacheDebugWindow, void());

    // Empty: No measurement runs.
    SERVICE(MeasureFrameCacheSpeed, void(ProjektInfo* project, int reserved1, int reserved2, int reserved3));

    // Empty: No reader test runs.
    SERVICE(TestFrameCacheReaders, void(ProjektInfo* project));

    // Empty: No probe opener: the probe is not opened.
    SERVICE(OpenReaderProbe,
            HRESULT(IUnknown* probe, const char* path, void* description, const GUID& subtype, ProjektInfo* project,
                    const GUID& moduleId),
            E_NOTIMPL);

    // Empty: No frame cache holds the object's frames.
    SERVICE(DropObjectFromFrameCache, void(int cache, PlayListEntry* object));

    // Empty: The frame cache keeps its play mode.
    SERVICE(SetFrameCachePlayMode, void(int cache, int32_t mode));

    // Empty: No frame cache to flush.
    SERVICE(RefreshAllFrameCaches, void(int32_t cache));

    // Empty: No picture cache flags to clear.
    SERVICE(ResetPictureCacheFlags, void());

    // Empty: Video processing stays where it is.
    SERVICE(SwitchVideoProcessingToCpu, void());

    // Empty: The processing flag word stays unchanged.
    SERVICE(SetVideoProcessingFlags, void(uint32_t bits));

    // The arrangement frames playback loaded ahead (pictures/FrameCache.h):
    // dropped when their project goes; the end of a playback; whether the
    // frame of a position is kept; the overload bit; how many are kept.
    // Empty: No frame cache holds frames of the project.
    SERVICE(ReleaseProjectFrames, void(ProjektInfo* project));

    // Empty: No frame cache has a playback to end.
    SERVICE(FrameCachePlaybackStopped, void(ProjektInfo* project));

    // Empty: No frame cache: no frame is kept.
    SERVICE(FindCachedFrame, bool(ProjektInfo* project, int32_t position), false);

    // Empty: No frame cache to fall behind.
    SERVICE(IsFrameCacheOverloaded, bool(), false);

    // Empty: No frame cache: it keeps no frames.
    SERVICE(CountCachedProjectFrames, int32_t(), 0);

    // The dynamic frame cache is on and the video output mode (when it has
    // the extension interface) reports ready.
    // Empty: No frame cache in use: timers are shown plain.
    SERVICE(FrameCacheInUse, bool(), false);
};

inline PictureServices& GetPictureServices() { return ServiceTable<PictureServices>(); }
