// Services of the video engine for the layers below. Each entry is
// filled by its provider at start-up; an empty entry gives the answer declared with it.
#pragma once

#include "core/ServiceCall.h"
#include "model/records/ModelRecords.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Geometry.h"
#include "platform/win32/Types.h"

#include <cstdint>
#include <string>

class CMenu;
class IZQVideoAllocator;
class IZQVideoFrame;
struct BITMAPINFOHEADER;
struct GUID;
struct VideoFrameInfo;

// The frame cache's settings that playback reads (program ini, section "Video").
struct FrameCachePlaySettings {
    bool useDynamicFrameCache = false; // UseDynamicFrameCache
    int32_t maxFrameCaches = 0;        // MaxFrameCaches
    int32_t numberOfReLoadFrames = 0;  // NumberOfReLoadFrames
    int32_t cursorDrawMode = 0;        // CursorDrawMode
};

struct VideoServices : ServiceTableBase {
    static constexpr ServiceProvider kProvider{"VideoServices", 7, "video engine"};

    // Effect data, chains, graphs, title data
    // Empty: No video effect data was attached.
    SERVICE(ReleaseObjectVideoEffect, void(PlayListEntry* object));

    // Empty: The copy shares no video effect data.
    SERVICE(CloneObjectVideoEffect, void(PlayListEntry* target, PlayListEntry* source, uint32_t mode));

    // Hands a relative source record to the object's effect data or effect
    // instance.
    // Empty: No effect instance takes the record.
    SERVICE(SetRelativeSourceRecord, void(PlayListEntry* object, const void* record, int32_t size));

    // The transition of an object for the disc maker: length in samples,
    // type and sub-number; false when it has none.
    // Empty: No video engine: the object has no transition.
    SERVICE(GetObjectTransition,
            bool(ProjektInfo* project, PlayListEntry* object, int32_t* length, int32_t* type, int32_t* sub), false);

    // Empty: No video frame is drawn.
    SERVICE(ShowVideoFrameAt, void(ProjektInfo* project, int32_t position, bool cached));

    // Playback's frames (video/PlaybackFrames.h): the play position that the
    // engine follows (false for a project that is no valid one or has no
    // tracks); the frame of a position computed into the frame cache; the
    // cached frame shown; the cache's settings of playback.
    // Empty: No video engine follows playback.
    SERVICE(SetVideoEnginePlayPosition, bool(ProjektInfo* project, int32_t position), false);

    // Empty: No frame is computed.
    SERVICE(LoadCacheFrameAt, int(ProjektInfo* project, int32_t position), 0);

    // Empty: No video frame is drawn.
    SERVICE(ShowCachedFrameAt, void(ProjektInfo* project, int32_t position));

    // Empty: No frame cache: nothing is loaded ahead.
    SERVICE(GetFrameCachePlaySettings, FrameCachePlaySettings(), FrameCachePlaySettings{});

    // Empty: No video plug-in instance on the track.
    SERVICE(ReleaseTrackVideoPlugin, void(SampleInfo* track));

    // The plug-in state and host record of an object: released when it is
    // freed, copied with it; and a plug-in source project's record.
    // Empty: No plug-in state on the object.
    SERVICE(ReleaseObjectVfxPlugin, void(PlayListEntry* object));

    // Empty: The copy gets no plug-in state.
    SERVICE(CopyObjectVfxPlugin, void(PlayListEntry* target, const PlayListEntry* source));

    // Empty: No plug-in source record on the project.
    SERVICE(ReleaseProjectVfxPlugin, void(ProjektInfo* project));

    // The JPEG-2000 companion a picture project keeps open.
    // Empty: No JPEG-2000 companion is open.
    SERVICE(ReleaseJpxSession, void(ProjektInfo* project));

    // Whether the JPEG-2000 engine decodes the object's picture.
    // Empty: No video engine, so no JPEG-2000 decoding to suppress.
    SERVICE(IsJpxDecodingAvailable, bool(const PlayListEntry* object, uint32_t options), false);

    // The object geometry, which the old size and position interpretation
    // (model/OldGeometry.h) builds on. The object's placement area in an
    // output of the size; the whole output.
    // Empty: No geometry: the object fills the whole output.
    SERVICE(ComputeObjectPlacement, RECT(PlayListEntry* object, const ProjektInfo* arrangement, SIZE output),
            [](PlayListEntry*, const ProjektInfo*, SIZE output) {
                return RECT{0, 0, output.cx, output.cy};
            });

    // Its source fitted into the placement, before the size and position
    // effects; false: the placement.
    // Empty: No geometry: the caller uses the placement.
    SERVICE(GetObjectBaseRect,
            bool(PlayListEntry* object, const ProjektInfo* arrangement, int32_t position, SIZE output, double aspect,
                 DoubleRect* out),
            false);

    // The rectangle under the current interpretation (exact or rounded);
    // false: the old interpretation's.
    // Empty: No geometry: the caller uses the old interpretation's rectangle.
    SERVICE(GetObjectDestQuad,
            bool(PlayListEntry* object, const ProjektInfo* arrangement, int32_t position, SIZE output, double aspect,
                 bool exact, DoubleRect* out),
            false);

    // The current interpretation's writers: static values, or curve points
    // at the position, that give the object the rectangle.
    // Empty: No size and position values are written.
    SERVICE(SetObjectSizePosFromScale,
            void(PlayListEntry* object, const ProjektInfo* arrangement, int32_t position, SIZE output, double aspect,
                 double left, double top, double width, double height));

    // Empty: No size and position values are written.
    SERVICE(SetObjectSizePosFromRect, void(PlayListEntry* object, const ProjektInfo* arrangement, int32_t position,
                                           SIZE output, double aspect, const DoubleRect& rect));

    // Empty: No video engine: the source size is unknown.
    SERVICE(GetSourceVideoSize, SIZE(PlayListEntry* object), SIZE{0, 0});

    // The caption a picture's media carries: its 96-byte style record and
    // its text (at most `size` bytes with the closing zero).
    // Empty: No picture media offers a caption.
    SERVICE(GetCaptionStyle, HRESULT(PlayListEntry* picture, void* style, char* text, int32_t size), E_FAIL);

    // The caption's 40-byte box record.
    // Empty: No picture media offers a caption box.
    SERVICE(GetCaptionBox, HRESULT(PlayListEntry* picture, void* box), E_FAIL);

    // Empty: No video reader: no frame rate is known.
    SERVICE(GetSourceFrameRate, double(ProjektInfo* waveProject), 0.0);

    // Empty: No video plug-in host: no folder on the path holds video plug-ins.
    SERVICE(HasAnyVfxPluginsFolder, bool(), false);

    // Empty: No video engine, so the transition file is not applied.
    SERVICE(ApplyTransitionFile, bool(PlayListEntry* object, const char* path, int32_t* length), false);

    // A 3D transition series spread over the junctions first..last, every
    // `every`-th one, with its default length (samples) and static length
    // (milliseconds); the number of junctions laid, -1 when refused.
    // Empty: No video engine, so no series is laid.
    SERVICE(ApplyTransitionSeries,
            int(PlayListEntry* first, PlayListEntry* last, int32_t every, const char* file, int32_t defaultLength,
                int32_t staticLength, int mode),
            -1);

    // A built-in transition of `type` applied to the object with the length.
    // Empty: No video engine, the album's transitions are left out.
    SERVICE(ApplyTransition, void(PlayListEntry* object, int32_t type, int32_t lengthSamples));

    // Empty: The settings default of [system] ThreadedArrangerHandlingFlags.
    SERVICE(ThreadedArrangerHandlingFlags, uint32_t(), 31u);

    // Empty: No 3D render-manager connection is made.
    SERVICE(Create3dManager, void*(), nullptr);

    // Empty: No 3D connection to destroy.
    SERVICE(Destroy3dManager, void(void* manager));

    // Empty: No video plug-in host is made.
    SERVICE(CreateVFXPluginHost, void*(), nullptr);

    // Empty: No video plug-in host to destroy.
    SERVICE(DestroyVFXPluginHost, void(void* host));

    // Empty: No video-effects object to destroy.
    SERVICE(DestroyVideoEffects, void(void* videoEffects));

    // Empty: The video is not redrawn.
    SERVICE(DrawVideoAtPlayCursor, void(ProjektInfo* project));

    // The preview precision becomes the engine's and every arrangement's
    // sources are read anew in the subtype; the number of readers that took it.
    // Empty: No video engine: no preview to rebuild.
    SERVICE(ForEachVIPRefreshVideo, int(int32_t precision, uint32_t selection, const GUID& subtype), 0);

    // The current data of the object's video plug-in: its size, copied to
    // `buffer` when it is not null and `size` is large enough; 0 for none.
    // Empty: No plug-in host, so no current data and the bytes read are written back.
    SERVICE(GetVfxPluginData, int32_t(PlayListEntry* object, void* buffer, int32_t size), 0);

    // Creates the plug-in state of a plug-in transition object, hands it
    // the data and attaches the plug-in; false: not taken.
    // Empty: Not taken, the bytes are kept as read.
    SERVICE(AttachVfxPluginData, bool(PlayListEntry* object, const void* data, int32_t size), false);

    // Empty: No video plug-in host, the plug-in is not loaded.
    SERVICE(LoadVideoPluginProjekt, ProjektInfo*(const char* path, ProjektInfo* parent, double value), nullptr);

    // A video-effect plug-in: a description file or an entry-point library.
    // Empty: No video plug-in host: no file is a video plug-in.
    SERVICE(IsVfxPluginFile, bool(const char* path), false);

    // The video output draws the object's frame at an arrangement position.
    // Empty: No frame is drawn on the video output.
    SERVICE(DrawObjectVideoFrame, void(PlayListEntry* object, int32_t position, int mode));

    // Empty: No hardware acceleration is started.
    SERVICE(StartHardwareAcceleration, void());

    // Empty: No hardware acceleration to stop.
    SERVICE(StopHardwareAcceleration, void());

    // Empty: The video effects stay.
    SERVICE(RemoveAllVideoEffects, void(ProjektInfo* project, int mode));

    // The object's transition copied to all objects (or the following ones).
    // Empty: No transition is copied.
    SERVICE(CopyTransitionToAllObjects, void(ProjektInfo* project, PlayListEntry* object, int following));

    // Empty: No transitions are added.
    SERVICE(ApplyTransitionsToAllObjects, void(ProjektInfo* project, PlayListEntry* object));

    // Empty: The cuts stay where they are.
    SERVICE(CutsToBeats, void(ProjektInfo* project));

    // 0 when the object's reader answers and no analysis is attached; -1.
    // Empty: No video engine: never "ready" (0), so the analysis commands stay disabled.
    SERVICE(GetVideoAnalysisState, int(PlayListEntry* object), -1);

    // Empty: No scene recognition runs.
    SERVICE(RunSceneRecognition, void(PlayListEntry* object));

    // Splits each object at the scene-cut markers of its media between its
    // start and end.
    // Empty: No splitting: the objects stay whole.
    SERVICE(SplitObjectsAtSceneCuts, void(ProjektInfo* project, PlayListEntry** objects, int count));

    // Adapts an object's context menu (resource id) to the object: checks,
    // greys and removes items.
    // Empty: The menu shows its items as the resource has them.
    SERVICE(PrepareObjectMenu, void(CMenu* menu, UINT resourceId, PlayListEntry* object, int flags));

    // The kind of the last dynamic pop-up menu built (48: the transitions); 0.
    // Empty: No menu builder: no transition menu was built, so transition ids do nothing.
    SERVICE(GetPopupMenuKind, int(), 0);

    // Empty: No transition is applied.
    SERVICE(ApplyTransitionBetweenObjects, void(ProjektInfo* project, PlayListEntry* object, int number, int flags));

    // The first object with the transition mark; none.
    // Empty: No transition mark known: the current or first object is taken instead.
    SERVICE(FindTransitionFocusObject, PlayListEntry*(ProjektInfo* project), nullptr);

    // The video-effect plug-in folder; empty: none.
    // Empty: No plug-in folder: no path counts as plug-in content.
    SERVICE(GetVfxPluginFolder, const char*(), nullptr);

    // Whether a path under a "\Plugins" folder is one of the plug-ins'.
    // Empty: No video plug-in host: no folder on the path holds video plug-ins.
    SERVICE(HasVfxPluginsFolder, bool(const char* path), false);

    // A ".T3D" file that reads as a 3D transition.
    // Empty: No plug-in host: no file reads as a 3D transition.
    SERVICE(IsT3DFile, bool(const char* path), false);

    // Empty: No renderer: no hardware reader is ever allowed.
    SERVICE(DescribeRenderer, bool(std::string* description, uint64_t* totalBytes), false);

    // Empty: No renderer: free memory unknown, so no hardware reader fits.
    SERVICE(UsedVideoMemory, bool(uint64_t* bytes), false);

    // Empty: No video effect preview is active.
    SERVICE(EndVideoEffectPreview, void(ProjektInfo* project));

    // Empty: No 3D transition is known, so none blocks threaded drawing.
    SERVICE(Is3DTransitionObject, bool(PlayListEntry* object), false);

    // A 3D transition object's source takes the file name its module wrote
    // into the settings (the folder stays).
    // Empty: No 3D module: the source keeps its name.
    SERVICE(TakeThreeDSettingsFileName, void(PlayListEntry* object));

    // The source frame of a video object at a media time (milliseconds + 1)
    // in the wanted description, from the allocator; null when none.
    // Empty: No source reader: the object has no frame.
    SERVICE(GetVideoFrameFromPhysicalPI,
            IZQVideoFrame*(ProjektInfo* source, int64_t mediaTime, int32_t position, const VideoFrameInfo* wanted,
                           uint32_t readFlags, PlayListEntry* object, IZQVideoAllocator* allocator),
            nullptr);

    // Applies the object's video effects to a frame in place (mode bit 0:
    // build the alpha plane, bit 1: warped placement); 0 when done or none.
    // Empty: No effects applied: the frame stays as it is.
    SERVICE(DoVideoFX24,
            HRESULT(BITMAPINFOHEADER* header, BYTE* bits, BITMAPINFOHEADER* alphaHeader, BYTE* alphaBits,
                    const RECT* placement, PlayListEntry* object, SampleInfo* track, int32_t position, uint32_t mode,
                    const CEffFlags* leftOut, uint32_t requestFlags),
            S_OK);

    // The 3D state word and SampleBase's 3D flag (entry-point host, render manager).
    // Empty: No state word: bit 0 reads as clear.
    SERVICE(ThreeDStateWord, uint32_t*(), nullptr);

    // Empty: The object does not enter the transition preview.
    SERVICE(EnterTransitionPreviewMode, void(PlayListEntry* object, ProjektInfo* project));

    // Recomputes the markers bound to objects before the markers are drawn.
    // Empty: No video engine: the object markers stay as they are.
    SERVICE(RefreshObjectMarkers, void(ProjektInfo* project));
    // Empty: No scene analysis: every scene marker counts as a strong cut.
    SERVICE(IsStrongSceneCut, bool(const MarkerListEntry* marker), true);
};

inline VideoServices& GetVideoServices() { return ServiceTable<VideoServices>(); }
